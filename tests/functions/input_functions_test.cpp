// The input state as window events fill it, and the functions through which
// game code reads and drives the keyboard, the mouse and the joysticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/call_function.h"
#include "world/input_devices.h"
#include "world/input_state.h"
#include "world/main_loop.h"
#include "world/room_change.h"

namespace lx {
namespace {

using testing::Call;

double Real(std::string_view name, std::initializer_list<RValue> args = {}) {
  return Call(name, args).real();
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    ResetInput();
    ResetKeyMap();
    ResetInputDevices();
    GetStepHooks() = StepHooks();
    ClearPendingRoomCode();
  }
  // Window messages as the graphics layer processes them: the keys game
  // code synthesised arrive.
  static void UseMessages() { GetStepHooks().process_messages = DeliverSyntheticKeys; }
};

TEST_F(InputTest, KeysGoThroughTheMapAndAutoRepeatPressesOnce) {
  SetKeyMap(65, 66);
  InputKeyDown(65);
  InputKeyDown(65);  // auto-repeat
  RInputState& s = InputState();
  EXPECT_TRUE(s.key_down[66] && s.key_pressed[66]);
  EXPECT_FALSE(s.key_down[65]);
  EXPECT_EQ(s.last_key, 66);
  EXPECT_EQ(s.current_key, 66);
  ClearStepInput();
  InputKeyDown(65);  // still held: no new press
  EXPECT_FALSE(s.key_pressed[66]);

  // A key mapped out of range is dropped.
  SetKeyMap(67, 300);
  InputKeyDown(67);
  EXPECT_EQ(s.last_key, 66);

  // Another key goes down and up: the current key stays the held one only
  // while it is the last pressed.
  InputKeyDown(40);
  InputKeyUp(40);
  EXPECT_EQ(s.current_key, 0);
  EXPECT_EQ(s.last_key, 40);
  EXPECT_TRUE(s.key_pressed[40] && s.key_released[40] && !s.key_down[40]);

  // The reset of a room start keeps the map.
  ResetInput();
  EXPECT_FALSE(s.key_down[66]);
  EXPECT_EQ(KeyMap(65), 66);
}

TEST_F(InputTest, TypedStringKeepsItsLastCharactersAndTakesBackspace) {
  RInputState& s = InputState();
  for (char c : std::string("ab\tc")) InputKeyTyped(static_cast<unsigned char>(c));
  EXPECT_EQ(s.typed, "abc");  // the tab is no character of the string
  EXPECT_EQ(s.last_char, 'c');
  InputKeyTyped(8);
  EXPECT_EQ(s.typed, "ab");
  EXPECT_EQ(s.last_char, '\b');

  s.typed = std::string(1025, 'x');
  InputKeyTyped('y');
  EXPECT_EQ(s.typed.size(), 1025u);  // trimmed to 1024, then one added
  EXPECT_EQ(s.typed.back(), 'y');
  InputKeyTyped('z');
  EXPECT_EQ(s.typed.size(), 1025u);
  EXPECT_EQ(s.typed.substr(1022), "xyz");
  s.typed.clear();
  InputKeyTyped(8);  // nothing to take away
  EXPECT_EQ(s.typed, "");
}

TEST_F(InputTest, ButtonsWheelAndTheCloseButton) {
  RInputState& s = InputState();
  InputButtonDown(2);
  InputButtonDown(1);
  InputButtonUp(2);  // releasing any button clears the current one
  EXPECT_EQ(s.current_button, 0);
  EXPECT_EQ(s.last_button, 1);
  EXPECT_TRUE(s.button_down[1] && !s.button_down[2] && s.button_released[2]);
  InputButtonDown(4);
  EXPECT_EQ(s.last_button, 1);
  InputWheel(false);
  EXPECT_TRUE(s.wheel_down && !s.wheel_up);
  ClearStepInput();
  EXPECT_FALSE(s.wheel_down || s.button_pressed[1] || s.button_released[2]);
  EXPECT_TRUE(s.button_down[1]);

  InputCloseRequested();
  EXPECT_TRUE(s.key_down[27]);
  EXPECT_EQ(s.last_key, 27);
  EXPECT_EQ(s.current_key, 27);
}

TEST_F(InputTest, KeyAndButtonTests) {
  EXPECT_EQ(Real("keyboard_check", {0}), 1);  // no key held
  EXPECT_EQ(Real("keyboard_check", {1}), 0);
  InputKeyDown(37);
  struct Case {
    const char* function;
    double arg;
    double expected;
  };
  InputButtonDown(2);
  const Case cases[] = {
      {"keyboard_check", 0, 0},
      {"keyboard_check", 1, 1},
      {"keyboard_check", 37, 1},
      {"keyboard_check", 36.6, 1},
      {"keyboard_check", 38, 0},
      {"keyboard_check", 256, 0},
      {"keyboard_check", -1, 0},
      {"keyboard_check_pressed", 37, 1},
      {"keyboard_check_released", 1, 0},
      {"keyboard_check_released", 0, 1},
      {"mouse_check_button", -1, 1},
      {"mouse_check_button", 2, 1},
      {"mouse_check_button", 0, 0},
      {"mouse_check_button", 1, 0},
      {"mouse_check_button", 4, 0},
      {"mouse_check_button_pressed", 2, 1},
      {"mouse_check_button_released", -1, 0},
      {"mouse_check_button_released", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real(c.function, {c.arg}), c.expected) << c.function << "(" << c.arg << ")";
  }

  Call("keyboard_clear", {37});
  Call("mouse_clear", {2});
  EXPECT_EQ(Real("keyboard_check", {37}), 0);
  EXPECT_EQ(Real("keyboard_check_pressed", {37}), 0);
  EXPECT_EQ(Real("mouse_check_button", {-1}), 0);
  EXPECT_EQ(InputState().last_key, 37);  // last and current key stay

  InputKeyDown(40);
  InputKeyTyped('q');
  Call("io_clear");
  EXPECT_EQ(InputState().last_key, 0);
  EXPECT_EQ(InputState().typed, "");
  EXPECT_EQ(Real("keyboard_check", {0}), 1);
}

TEST_F(InputTest, KeyMapFunctions) {
  EXPECT_EQ(Real("keyboard_get_map", {300}), 300);
  EXPECT_EQ(Real("keyboard_get_map", {-2}), -2);
  Call("keyboard_set_map", {65, 66});
  Call("keyboard_set_map", {256, 1});  // ignored
  EXPECT_EQ(Real("keyboard_get_map", {65}), 66);
  EXPECT_EQ(Real("keyboard_get_map", {256}), 256);
  Call("keyboard_unset_map");
  EXPECT_EQ(Real("keyboard_get_map", {65}), 65);
}

TEST_F(InputTest, SynthesisedKeysArriveWithTheNextMessagesThroughTheMap) {
  UseMessages();
  Call("keyboard_set_map", {65, 90});
  Call("keyboard_key_press", {65});
  EXPECT_EQ(Real("keyboard_check", {90}), 0);  // not before the messages run
  EXPECT_EQ(Real("keyboard_check_direct", {65}), 0);
  Call("io_handle");
  EXPECT_EQ(Real("keyboard_check", {90}), 1);
  // The direct test sees the key itself, not its mapping.
  EXPECT_EQ(Real("keyboard_check_direct", {65}), 1);
  EXPECT_EQ(Real("keyboard_check_direct", {90}), 0);
  Call("keyboard_key_release", {65});
  Call("keyboard_key_press", {300});  // no virtual key: nothing
  Call("io_handle");
  EXPECT_EQ(Real("keyboard_check_released", {90}), 1);
  EXPECT_EQ(Real("keyboard_check_direct", {65}), 0);

  // Num Lock toggles by a synthesised press and release, which the game
  // sees as keys.
  EXPECT_EQ(Real("keyboard_get_numlock"), 0);
  Call("keyboard_set_numlock", {1});
  Call("io_handle");
  EXPECT_EQ(Real("keyboard_get_numlock"), 1);
  EXPECT_EQ(Real("keyboard_check_pressed", {144}), 1);
  Call("keyboard_set_numlock", {1});  // already on: nothing more
  EXPECT_TRUE(InputDevices().synthetic.empty());
  Call("keyboard_set_numlock", {0});
  Call("io_handle");
  EXPECT_EQ(Real("keyboard_get_numlock"), 0);
}

TEST_F(InputTest, WaitsEndOnInputOrWhenNoneCanCome) {
  UseMessages();
  // Nobody plays and nothing is scripted: the waits end at once.
  InputState().last_key = 40;
  Call("keyboard_wait");
  EXPECT_EQ(InputState().last_key, 0);

  // A script brings its next events; an earlier click does not count.
  InputState().last_button = 1;
  std::vector<int> brought;
  InputDevices().player_present = [] { return true; };
  InputDevices().bring_input = [&] {
    brought.push_back(1);
    if (brought.size() == 2) InputButtonDown(3);
    return true;
  };
  Call("mouse_wait");
  EXPECT_EQ(brought.size(), 2u);
  EXPECT_EQ(InputState().last_button, 3);

  // A close request ends a key wait: Escape becomes the last key.
  InputDevices().bring_input = [] {
    InputCloseRequested();
    return true;
  };
  Call("keyboard_wait");
  EXPECT_EQ(InputState().last_key, 27);

  // So does the end of the game (a stop signal).
  InputDevices().bring_input = nullptr;
  SetPendingRoomCode(kPendingEndGame);
  Call("keyboard_wait");
  EXPECT_EQ(InputState().last_key, 0);
}

TEST_F(InputTest, JoysticksAsTheDevicesReportThem) {
  // None there.
  EXPECT_EQ(Real("joystick_exists", {1}), 0);
  EXPECT_EQ(Real("joystick_direction", {1}), 101);
  EXPECT_EQ(Real("joystick_pov", {1}), -1);
  EXPECT_EQ(Real("joystick_xpos", {1}), 0);
  EXPECT_EQ(Call("joystick_name", {1}).text(), "");

  RJoystickState& second = InputDevices().joysticks[1];
  second.present = true;
  second.name = std::string(40, 'n');
  second.axes = 4;
  second.buttons = 12;
  second.has_pov = true;
  // Id 2 exactly is the second joystick; 2.2 is the first.
  EXPECT_EQ(Real("joystick_exists", {2}), 1);
  EXPECT_EQ(Real("joystick_exists", {2.2}), 0);
  EXPECT_EQ(Real("joystick_direction", {2}), 101);  // centred
  EXPECT_EQ(Call("joystick_name", {2}).text().size(), 32u);
  EXPECT_EQ(Real("joystick_axes", {2}), 4);
  EXPECT_EQ(Real("joystick_buttons", {2}), 12);
  EXPECT_EQ(Real("joystick_has_pov", {2}), 1);
  EXPECT_EQ(Real("joystick_pov", {2}), -1);

  RInputEvent e;
  e.stick = 2;
  e.kind = InputEventKind::kJoystickAxis;
  e.code = 0;  // x full left
  e.value = -1;
  DeliverInput(e, InputSource::kScript);
  e.code = 1;  // y a little down, still centre
  e.value = 0.3;
  DeliverInput(e, InputSource::kScript);
  e.code = 5;
  e.value = 1;
  DeliverInput(e, InputSource::kScript);
  e.kind = InputEventKind::kJoystickButtonDown;
  e.code = 32;
  DeliverInput(e, InputSource::kScript);
  e.kind = InputEventKind::kJoystickPov;
  e.value = 90;
  DeliverInput(e, InputSource::kScript);

  EXPECT_EQ(Real("joystick_direction", {2}), 100);  // left
  EXPECT_EQ(Real("joystick_xpos", {2}), -1);
  EXPECT_NEAR(Real("joystick_ypos", {2}), 0.3, 1e-4);
  EXPECT_NEAR(Real("joystick_vpos", {2}), 1, 1e-4);
  EXPECT_NEAR(Real("joystick_zpos", {2}), 0, 1e-4);
  EXPECT_EQ(Real("joystick_check_button", {2, 32}), 1);
  EXPECT_EQ(Real("joystick_check_button", {2, 31}), 0);
  EXPECT_EQ(Real("joystick_check_button", {2, 33}), 0);
  EXPECT_EQ(Real("joystick_pov", {2}), 90);

  // The corners of the direction grid: up-right and down-left.
  second.axis[0] = 50000;
  second.axis[1] = 10000;
  EXPECT_EQ(Real("joystick_direction", {2}), 105);
  second.axis[0] = 19999;
  second.axis[1] = 44001;
  EXPECT_EQ(Real("joystick_direction", {2}), 97);
  second.axis[0] = 20000;
  second.axis[1] = 44000;
  EXPECT_EQ(Real("joystick_direction", {2}), 101);
}

TEST(AxisValues, RoundTripEveryPosition) {
  for (uint32_t p = 0; p <= 65535; ++p) ASSERT_EQ(AxisPosition(AxisValue(p)), p) << p;
  EXPECT_EQ(AxisPosition(-5), 0u);
  EXPECT_EQ(AxisPosition(5), 65535u);
  EXPECT_EQ(PovValue(-1), RJoystickState::kPovCentred);
  EXPECT_EQ(PovDegrees(PovValue(359.99)), 359.99);
  EXPECT_EQ(PovDegrees(RJoystickState::kPovCentred), -1);
}

}  // namespace
}  // namespace lx
