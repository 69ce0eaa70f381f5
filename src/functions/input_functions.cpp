/*
 * Game-code functions over the keyboard, mouse and joysticks. Most of them read the per-step marks
 * in InputState (down, pressed, released) or the device snapshot in InputDevices. Key presses and
 * releases made by code are only queued as synthetic events on the devices. The wait functions
 * clear a last-key or last-button value and then pump window messages until input sets it again,
 * the game starts ending, or no more input can arrive.
 */
#include "functions/input_functions.h"

#include <cstdint>
#include <string>

#include "code/function_registry.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "platform/platform.h"
#include "world/input_devices.h"
#include "world/input_state.h"
#include "world/main_loop.h"
#include "world/room_change.h"

namespace lx {

namespace {

// The virtual key whose toggle state keyboard_get_numlock reports and keyboard_set_numlock
// changes.
constexpr int32_t kNumLock = 144;

// Arguments are rounded to whole numbers before any range test, so 2.6 tests key 3.
int64_t Int(const RValue& v) { return RoundToInt64(v.real()); }
void Flag(RValue& result, bool on) { result.SetReal(on ? 1 : 0); }

// Runs the message step hook only when one is set; without it the call does nothing.
void ProcessMessages() {
  if (GetStepHooks().process_messages) GetStepHooks().process_messages();
}

// The key tests: 0 no key at all, 1 any key, 2..255 that key.
bool KeyTest(const std::array<bool, RInputState::kKeyCount>& marks, int64_t key) {
  // Keys 0 and 1 ask about the whole array: with a single key marked, key 1 gives true and key 0
  // gives false.
  if (key == 0 || key == 1) {
    bool any = false;
    for (bool m : marks) any = any || m;
    return key == 1 ? any : !any;
  }
  // Negative keys and keys at or past kKeyCount give false rather than reading outside the array.
  return key >= 2 && key < RInputState::kKeyCount && marks[static_cast<size_t>(key)];
}

// The button tests: -1 any button, 0 none, 1..3 that button.
bool ButtonTest(const std::array<bool, 4>& marks, int64_t button) {
  // Slot 0 of the button marks is never read; buttons are numbered 1 to 3.
  const bool any = marks[1] || marks[2] || marks[3];
  if (button == -1) return any;
  if (button == 0) return !any;
  return button >= 1 && button <= 3 && marks[static_cast<size_t>(button)];
}

bool NumLockState() {
  const RInputDevices& d = InputDevices();
  // Toggled on and not held at this moment.
  return d.num_lock && !d.raw_down[kNumLock];
}

void Synthesise(int64_t key, bool down) {
  // Virtual keys are bytes; 0 and 255 are no keys.
  if (key < 1 || key > 254) return;
  // The event is only appended to the synthetic queue; no key mark in InputState is set by this
  // call.
  InputDevices().synthetic.emplace_back(static_cast<int32_t>(key), down);
}

// True while a room change that ends or aborts the game is pending, and that stops any wait at
// once.
bool GameEnding() {
  const int32_t code = PendingRoomCode();
  return code == kPendingEndGame || code == kPendingAbort;
}

// Waits with window messages running until `done`. A script brings its next
// events at once; without a player and with nothing scripted left nothing
// can come, so the wait ends there, as it does when the game is ending.
template <typename Done>
void WaitFor(Done done) {
  RInputDevices& d = InputDevices();
  for (;;) {
    ProcessMessages();
    if (done() || GameEnding()) return;
    // When a script hands over input, the loop goes round again at once without sleeping.
    if (d.bring_input && d.bring_input()) continue;
    // A missing player_present hook counts as no player and ends the wait.
    if (!d.player_present || !d.player_present()) return;
    platform::GetClock().Sleep(50000);
  }
}

// ---- Keyboard ------------------------------------------------------------------------

LX_FUNCTION(KeyboardCheck) { Flag(result, KeyTest(InputState().key_down, Int(args[0]))); }
LX_FUNCTION(KeyboardCheckPressed) { Flag(result, KeyTest(InputState().key_pressed, Int(args[0]))); }
LX_FUNCTION(KeyboardCheckReleased) {
  Flag(result, KeyTest(InputState().key_released, Int(args[0])));
}

LX_FUNCTION(KeyboardCheckDirect) {
  const int64_t key = Int(args[0]);
  // Out-of-range keys return without setting the result. Unlike keyboard_check, this reads the raw
  // device state and also asks key_held_now when that hook is set.
  if (key < 0 || key >= RInputState::kKeyCount) return;
  const RInputDevices& d = InputDevices();
  const auto k = static_cast<int32_t>(key);
  Flag(result, d.raw_down[static_cast<size_t>(k)] || (d.key_held_now && d.key_held_now(k)));
}

LX_FUNCTION(KeyboardSetMap) {
  const int64_t key = Int(args[0]);
  // Out-of-range keys are ignored; the key being mapped to is rounded but not range-checked here.
  if (key >= 0 && key < RInputState::kKeyCount) {
    SetKeyMap(static_cast<int32_t>(key), RoundToInt32(args[1].real()));
  }
}

LX_FUNCTION(KeyboardGetMap) {
  const int64_t key = Int(args[0]);
  // A key outside the table maps to itself, so keyboard_get_map(300) gives 300.
  result.SetReal(key >= 0 && key < RInputState::kKeyCount ? KeyMap(static_cast<int32_t>(key))
                                                          : static_cast<double>(key));
}

LX_FUNCTION(KeyboardUnsetMap) { ResetKeyMap(); }

LX_FUNCTION(KeyboardGetNumlock) { Flag(result, NumLockState()); }

LX_FUNCTION(KeyboardSetNumlock) {
  // Only a change is acted on. An argument of 0.5 or more asks for on, and when the state already
  // matches, nothing is queued; otherwise a press and a release are queued to toggle it.
  if (NumLockState() == (args[0].real() >= 0.5)) return;
  Synthesise(kNumLock, true);
  Synthesise(kNumLock, false);
}

LX_FUNCTION(KeyboardKeyPress) { Synthesise(Int(args[0]), true); }
LX_FUNCTION(KeyboardKeyRelease) { Synthesise(Int(args[0]), false); }

LX_FUNCTION(KeyboardClear) {
  // Messages are handled first, so input already waiting is taken in before this key's marks are
  // cleared.
  ProcessMessages();
  const int64_t key = Int(args[0]);
  if (key < 0 || key >= RInputState::kKeyCount) return;
  RInputState& s = InputState();
  const auto k = static_cast<size_t>(key);
  s.key_down[k] = s.key_pressed[k] = s.key_released[k] = false;
}

LX_FUNCTION(KeyboardWait) {
  // Cleared first, so a key from an earlier step cannot end the wait at once.
  InputState().last_key = 0;
  WaitFor([] { return InputState().last_key != 0; });
}

// ---- Mouse ---------------------------------------------------------------------------

LX_FUNCTION(MouseCheckButton) { Flag(result, ButtonTest(InputState().button_down, Int(args[0]))); }
LX_FUNCTION(MouseCheckButtonPressed) {
  Flag(result, ButtonTest(InputState().button_pressed, Int(args[0])));
}
LX_FUNCTION(MouseCheckButtonReleased) {
  Flag(result, ButtonTest(InputState().button_released, Int(args[0])));
}

LX_FUNCTION(MouseClear) {
  ProcessMessages();
  const int64_t button = Int(args[0]);
  // Only buttons 1 to 3 can be cleared; -1 and 0 are not accepted here as they are by the checks.
  if (button < 1 || button > 3) return;
  RInputState& s = InputState();
  const auto b = static_cast<size_t>(button);
  s.button_down[b] = s.button_pressed[b] = s.button_released[b] = false;
}

LX_FUNCTION(MouseWait) {
  InputState().last_button = 0;
  WaitFor([] { return InputState().last_button != 0; });
}

LX_FUNCTION(IoClear) {
  ProcessMessages();
  ResetInput();
}

LX_FUNCTION(IoHandle) { ProcessMessages(); }

// ---- Joysticks -----------------------------------------------------------------------

const RJoystickState& Stick(const RValue& id) { return JoystickById(id.real()); }

LX_FUNCTION(JoystickExists) { Flag(result, Stick(args[0]).present); }

LX_FUNCTION(JoystickDirection) {
  const RJoystickState& s = Stick(args[0]);
  if (!s.present) {
    // A present stick resting in the middle gives the same value: x and y both from 20000 to 44000
    // make 96+3+2 = 101.
    result.SetReal(101);
    return;
  }
  const uint32_t x = s.axis[0], y = s.axis[1];
  // Each axis falls in one of three bands. For example, x 10000 and y 50000 give row 0 and column
  // 1, so 97, while x 50000 and y 10000 give 96+6+3 = 105.
  const int row = y < 20000 ? 6 : y <= 44000 ? 3 : 0;
  const int column = x < 20000 ? 1 : x <= 44000 ? 2 : 3;
  result.SetReal(96 + row + column);
}

LX_FUNCTION(JoystickName) {
  const RJoystickState& s = Stick(args[0]);
  // Names are cut to their first 32 characters; an absent stick gives the empty string.
  result.SetString(s.present ? std::string_view(s.name).substr(0, 32) : std::string_view());
}

LX_FUNCTION(JoystickAxes) {
  const RJoystickState& s = Stick(args[0]);
  result.SetReal(s.present ? s.axes : 0);
}

LX_FUNCTION(JoystickButtons) {
  const RJoystickState& s = Stick(args[0]);
  result.SetReal(s.present ? s.buttons : 0);
}

LX_FUNCTION(JoystickHasPov) {
  const RJoystickState& s = Stick(args[0]);
  Flag(result, s.present && s.has_pov);
}

LX_FUNCTION(JoystickCheckButton) {
  const RJoystickState& s = Stick(args[0]);
  const int64_t button = Int(args[1]);
  // Buttons 1 to 32 are bits 0 to 31 of buttons_down, so button 3 tests the bit of value 4.
  Flag(result, s.present && button >= 1 && button <= 32 && (s.buttons_down >> (button - 1)) & 1);
}

// One handler per axis index; the registrations bind indices 0 to 5 to the x, y, z, r, u and v
// positions.
template <int kAxis>
LX_FUNCTION(JoystickAxis) {
  const RJoystickState& s = Stick(args[0]);
  result.SetReal(s.present ? AxisValue(s.axis[kAxis]) : 0);
}

LX_FUNCTION(JoystickPov) {
  const RJoystickState& s = Stick(args[0]);
  // An absent stick gives -1; for a present one the value goes through PovDegrees.
  result.SetReal(s.present ? PovDegrees(s.pov) : -1);
}

}  // namespace

// The number after each handler equals how many arguments that handler reads.
void RegisterInputFunctions() {
  RegisterFunction("keyboard_check", KeyboardCheck, 1);
  RegisterFunction("keyboard_check_pressed", KeyboardCheckPressed, 1);
  RegisterFunction("keyboard_check_released", KeyboardCheckReleased, 1);
  RegisterFunction("keyboard_check_direct", KeyboardCheckDirect, 1);
  RegisterFunction("keyboard_set_map", KeyboardSetMap, 2);
  RegisterFunction("keyboard_get_map", KeyboardGetMap, 1);
  RegisterFunction("keyboard_unset_map", KeyboardUnsetMap, 0);
  RegisterFunction("keyboard_get_numlock", KeyboardGetNumlock, 0);
  RegisterFunction("keyboard_set_numlock", KeyboardSetNumlock, 1);
  RegisterFunction("keyboard_key_press", KeyboardKeyPress, 1);
  RegisterFunction("keyboard_key_release", KeyboardKeyRelease, 1);
  RegisterFunction("keyboard_clear", KeyboardClear, 1);
  RegisterFunction("keyboard_wait", KeyboardWait, 0);
  RegisterFunction("mouse_check_button", MouseCheckButton, 1);
  RegisterFunction("mouse_check_button_pressed", MouseCheckButtonPressed, 1);
  RegisterFunction("mouse_check_button_released", MouseCheckButtonReleased, 1);
  RegisterFunction("mouse_clear", MouseClear, 1);
  RegisterFunction("mouse_wait", MouseWait, 0);
  RegisterFunction("io_clear", IoClear, 0);
  RegisterFunction("io_handle", IoHandle, 0);
  RegisterFunction("joystick_exists", JoystickExists, 1);
  RegisterFunction("joystick_direction", JoystickDirection, 1);
  RegisterFunction("joystick_name", JoystickName, 1);
  RegisterFunction("joystick_axes", JoystickAxes, 1);
  RegisterFunction("joystick_buttons", JoystickButtons, 1);
  RegisterFunction("joystick_has_pov", JoystickHasPov, 1);
  RegisterFunction("joystick_check_button", JoystickCheckButton, 2);
  RegisterFunction("joystick_xpos", JoystickAxis<0>, 1);
  RegisterFunction("joystick_ypos", JoystickAxis<1>, 1);
  RegisterFunction("joystick_zpos", JoystickAxis<2>, 1);
  RegisterFunction("joystick_rpos", JoystickAxis<3>, 1);
  RegisterFunction("joystick_upos", JoystickAxis<4>, 1);
  RegisterFunction("joystick_vpos", JoystickAxis<5>, 1);
  RegisterFunction("joystick_pov", JoystickPov, 1);
}

}  // namespace lx
