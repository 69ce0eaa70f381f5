// The input phases of a step: keyboard, key press and key release events;
// joystick events; mouse events for the instances under the mouse and for
// all, enter and leave, the wheel.
#pragma once

namespace lx {

// Keyboard events for every key held or pressed (8..255), then "no key" or
// "any key"; the same on the pressed marks (key press) and on the released
// marks (key release).
void KeyboardEvents();
// For joystick 1, then 2, when it is there: the directions of its stick and
// its buttons 1..8 held, to every instance of the listed objects.
void JoystickEvents();
// The mouse is now at this room point: button, pressed and released events
// (under the mouse and global), enter and leave, the wheel.
void MouseEvents(double room_x, double room_y);

// The mouse positions the mouse phase compares (room coordinates).
struct RMousePositions {
  double previous_x = 0, previous_y = 0;
  double current_x = 0, current_y = 0;
};
RMousePositions& MousePositions();

}  // namespace lx
