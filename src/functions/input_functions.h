// The functions through which game code reads and drives the keyboard, the
// mouse and the joysticks.
#pragma once

namespace lx {

// keyboard_*, mouse_check_button*, mouse_clear, mouse_wait, io_clear,
// io_handle, joystick_*.
void RegisterInputFunctions();

}  // namespace lx
