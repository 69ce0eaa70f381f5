// Where the window's input goes: key, text, mouse and button events into the
// input state, the joysticks read after every batch of window messages, the
// mouse through the region and the views into the room, and the input phases
// of the step.
#pragma once

namespace lx {

namespace platform {
struct WindowEvent;
}

// Installs the input phases and the device hooks, and resets the input
// state and the key map (the graphics start does this once the window is
// there).
void InstallInputHooks();
void RemoveInputHooks();

// False for window events that carry no input.
bool RouteInputEvent(const platform::WindowEvent& event);
// After the window's messages: the keys game code synthesised, then the
// joysticks as the platform reads them now.
void FinishInputMessages();

// A point of the window's client area in room coordinates: through the
// region's placement and scale, then through whichever view holds it.
void WindowPointToRoom(int window_x, int window_y, double& x, double& y);

}  // namespace lx
