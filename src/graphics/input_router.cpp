/*
 * Carries the window's input into the game. RouteInputEvent turns key, text, mouse and button
 * events into input events from the window source. FinishInputMessages runs after each batch of
 * messages: it sends the keys game code synthesised, then compares two joystick slots with the
 * platform's reading and sends one event per change. InstallInputHooks resets the input state and
 * key map and fills the device hooks and the step's keyboard, joystick and mouse phases, which
 * RemoveInputHooks clears; the mouse phase converts the window mouse position into room
 * coordinates through WindowPointToRoom.
 */
#include "graphics/input_router.h"

#include <cstdint>

#include "graphics/game_window.h"
#include "graphics/room_draw.h"
#include "platform/window.h"
#include "world/input_devices.h"
#include "world/input_events.h"
#include "world/input_state.h"
#include "world/main_loop.h"

namespace lx {

namespace {

using platform::WindowEventKind;

void Deliver(InputEventKind kind, int32_t code) {
  RInputEvent e;
  e.kind = kind;
  e.code = code;
  DeliverInput(e, InputSource::kWindow);
}

void DeliverStick(InputEventKind kind, int32_t stick, int32_t code, double value) {
  RInputEvent e;
  e.kind = kind;
  e.stick = stick;
  e.code = code;
  e.value = value;
  DeliverInput(e, InputSource::kWindow);
}

// A negative reading means centred and becomes -1; any other reading is divided by 100, so 9000
// becomes 90.
double PovEventValue(int pov) { return pov < 0 ? -1 : pov / 100.0; }

// Brings one joystick slot up to what the platform reads, as events, so that
// a recording holds every change.
void RefreshJoystick(platform::Window* window, int slot) {
  RJoystickState& state = InputDevices().joysticks[static_cast<size_t>(slot)];
  // Slots count from 0 but events number sticks from 1, so slot 0 is stick 1.
  const int32_t stick = slot + 1;
  platform::JoystickReading now;
  // A missing window counts as an absent joystick.
  const bool present = window && window->ReadJoystick(slot, now);
  if (!present) {
    if (!state.present) return;
    // Unplugged: its buttons go up and its stick and hat back to the
    // centre first.
    for (int32_t b = 1; b <= 32; ++b) {
      // Button b is bit b-1 of the mask, so button 1 is bit 0 and button 32 is bit 31.
      if (state.buttons_down & (1u << (b - 1))) {
        DeliverStick(InputEventKind::kJoystickButtonUp, stick, b, 0);
      }
    }
    for (int32_t a = 0; a < RJoystickState::kAxisCount; ++a) {
      if (state.axis[static_cast<size_t>(a)] != RJoystickState::kCentre) {
        DeliverStick(InputEventKind::kJoystickAxis, stick, a, 0);
      }
    }
    if (state.pov != RJoystickState::kPovCentred) {
      DeliverStick(InputEventKind::kJoystickPov, stick, 0, -1);
    }
    // After the release events the slot goes back to a default, absent state.
    state = RJoystickState();
    return;
  }
  if (!state.present) {
    state = RJoystickState();
    state.present = true;
    // Plugged in: the point of view is told even when centred, so that a
    // recording makes the joystick exist.
    DeliverStick(InputEventKind::kJoystickPov, stick, 0, PovEventValue(now.pov));
  } else if (PovValue(PovEventValue(now.pov)) != state.pov) {
    DeliverStick(InputEventKind::kJoystickPov, stick, 0, PovEventValue(now.pov));
  }
  state.name = now.name;
  state.axes = now.axes;
  state.buttons = now.buttons;
  state.has_pov = now.has_pov;
  // Only differences are sent; the axis positions and held buttons are not copied into the state
  // here.
  for (int32_t a = 0; a < RJoystickState::kAxisCount; ++a) {
    const uint32_t p = now.axis[static_cast<size_t>(a)];
    if (p != state.axis[static_cast<size_t>(a)]) {
      DeliverStick(InputEventKind::kJoystickAxis, stick, a, AxisValue(p));
    }
  }
  for (int32_t b = 1; b <= 32; ++b) {
    const uint32_t bit = 1u << (b - 1);
    if ((now.buttons_down & bit) != (state.buttons_down & bit)) {
      DeliverStick(now.buttons_down & bit ? InputEventKind::kJoystickButtonDown
                                          : InputEventKind::kJoystickButtonUp,
                   stick, b, 0);
    }
  }
}

}  // namespace

// Client coordinates become desktop ones by adding the window's origin, then go through the region
// conversion.
void WindowPointToRoom(int window_x, int window_y, double& x, double& y) {
  const GameWindow& window = GetGameWindow();
  int32_t rx = 0, ry = 0;
  window.DesktopToRegion(window.x() + window_x, window.y() + window_y, rx, ry);
  RegionToRoomAllViews(rx, ry, x, y);
}

void InstallInputHooks() {
  ResetInput();
  ResetKeyMap();
  ResetInputDevices();
  MousePositions() = RMousePositions();
  RInputDevices& d = InputDevices();
  // Num lock is read only when a platform window exists.
  if (platform::Window* w = GetGameWindow().window()) d.num_lock = w->NumLockOn();
  d.place_pointer = [](int32_t x, int32_t y) {
    GameWindow& window = GetGameWindow();
    platform::Window* w = window.window();
    if (!w) return;
    int dx = 0, dy = 0;
    w->DesktopMouse(dx, dy);
    // The target is given in client coordinates and shifted by the window's origin; the pointer is
    // moved only when it is not already there.
    if (dx != window.x() + x || dy != window.y() + y) {
      w->SetDesktopMouse(window.x() + x, window.y() + y);
    }
  };
  // Without a window no key counts as held, and in the next hook the player counts as absent.
  d.key_held_now = [](int32_t key) {
    platform::Window* w = GetGameWindow().window();
    return w && w->KeyHeld(key);
  };
  d.player_present = [] {
    platform::Window* w = GetGameWindow().window();
    return w && w->Shown();
  };
  StepHooks& hooks = GetStepHooks();
  hooks.keyboard_events = KeyboardEvents;
  hooks.joystick_events = JoystickEvents;
  // The mouse phase takes the window-relative position kept in the devices and hands room
  // coordinates to MouseEvents.
  hooks.mouse_events = [] {
    double x = 0, y = 0;
    WindowPointToRoom(InputDevices().mouse_x, InputDevices().mouse_y, x, y);
    MouseEvents(x, y);
  };
}

void RemoveInputHooks() {
  StepHooks& hooks = GetStepHooks();
  hooks.keyboard_events = nullptr;
  hooks.joystick_events = nullptr;
  hooks.mouse_events = nullptr;
  ResetInputDevices();
}

bool RouteInputEvent(const platform::WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::kKeyDown:
      Deliver(InputEventKind::kKeyDown, event.code);
      return true;
    case WindowEventKind::kKeyUp:
      Deliver(InputEventKind::kKeyUp, event.code);
      return true;
    case WindowEventKind::kText: {
      RInputEvent e;
      e.kind = InputEventKind::kText;
      e.text = event.text;
      // Empty text sends nothing but is still reported as input.
      if (!e.text.empty()) DeliverInput(e, InputSource::kWindow);
      return true;
    }
    case WindowEventKind::kMouseMoved: {
      // A script moves the mouse on its own; the pointer it placed must not
      // move it back.
      RInputDevices& d = InputDevices();
      // While input is scripted, or when the position has not changed, nothing is sent, yet the
      // event still counts as input.
      if (d.scripted || (event.x == d.mouse_x && event.y == d.mouse_y)) return true;
      RInputEvent e;
      e.kind = InputEventKind::kMouseMove;
      e.x = event.x;
      e.y = event.y;
      DeliverInput(e, InputSource::kWindow);
      return true;
    }
    case WindowEventKind::kButtonDown:
      Deliver(InputEventKind::kButtonDown, event.code);
      return true;
    case WindowEventKind::kButtonUp:
      Deliver(InputEventKind::kButtonUp, event.code);
      return true;
    case WindowEventKind::kWheel:
      Deliver(InputEventKind::kWheel, event.code);
      return true;
    // Every other kind of window event is left to the caller.
    default:
      return false;
  }
}

void FinishInputMessages() {
  DeliverSyntheticKeys();
  // While input is scripted the joysticks are not read, so no joystick events come from the
  // platform.
  if (InputDevices().scripted) return;
  platform::Window* window = GetGameWindow().window();
  for (int slot = 0; slot < 2; ++slot) RefreshJoystick(window, slot);
}

}  // namespace lx
