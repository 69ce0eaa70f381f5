// The window's input on its way into the game: keys, characters, the mouse
// and its buttons, joysticks plugged in and out, and window points through
// the region's scale into the room.
#include "graphics/input_router.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/settings.h"
#include "graphics/device.h"
#include "graphics/game_window.h"
#include "graphics/graphics_start.h"
#include "graphics/room_draw.h"
#include "support/fake_window.h"
#include "world/input_devices.h"
#include "world/input_state.h"
#include "world/main_loop.h"

namespace lx {
namespace {

using platform::WindowEvent;
using platform::WindowEventKind;

class InputRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGameWindow().Reset();
    ResetDeviceState();
    ClearViewMappings();
    platform::SetWindowOpener([this](const platform::WindowOptions&, std::string&) {
      auto w = std::make_unique<testing::FakeWindow>();
      w->num_lock = true;
      fake = w.get();
      return std::unique_ptr<platform::Window>(std::move(w));
    });
    settings.Reset();
  }
  void TearDown() override {
    ShutdownGraphics();
    platform::SetWindowOpener(nullptr);
    GetGameWindow().Reset();
  }
  void Start() {
    ASSERT_TRUE(PrepareGraphics(settings, {}, true));
    InputDevices().observe = [this](const RInputEvent& e) { seen.push_back(e); };
  }
  void Send(WindowEventKind kind, int code = 0, int x = 0, int y = 0, std::string text = "") {
    WindowEvent e;
    e.kind = kind;
    e.code = code;
    e.x = x;
    e.y = y;
    e.text = std::move(text);
    fake->events.push_back(e);
  }
  static void Messages() { GetStepHooks().process_messages(); }

  testing::FakeWindow* fake = nullptr;
  GameSettings settings;
  std::vector<RInputEvent> seen;
};

TEST_F(InputRouterTest, KeysTextAndMouseReachTheInputState) {
  Start();
  EXPECT_TRUE(InputDevices().num_lock);  // as the desktop has it
  EXPECT_TRUE(GetStepHooks().keyboard_events && GetStepHooks().mouse_events &&
              GetStepHooks().joystick_events);
  Send(WindowEventKind::kKeyDown, 160);
  Send(WindowEventKind::kKeyDown, 16);
  Send(WindowEventKind::kText, 0, 0, 0, "h\xE9");
  Send(WindowEventKind::kMouseMoved, 0, 30, 40);
  Send(WindowEventKind::kMouseMoved, 0, 30, 40);  // no move: nothing recorded
  Send(WindowEventKind::kButtonDown, 2);
  Send(WindowEventKind::kWheel, -1);
  Send(WindowEventKind::kResized);
  Messages();
  const RInputState& s = InputState();
  EXPECT_TRUE(s.key_down[160] && s.key_down[16]);
  EXPECT_EQ(s.last_key, 16);
  EXPECT_EQ(s.typed, "h\xE9");
  EXPECT_EQ(s.current_button, 2);
  EXPECT_TRUE(s.wheel_down);
  EXPECT_EQ(InputDevices().mouse_x, 30);
  EXPECT_EQ(InputDevices().mouse_y, 40);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[2].kind, InputEventKind::kText);
  EXPECT_EQ(seen[3].kind, InputEventKind::kMouseMove);
  EXPECT_EQ(seen[5].kind, InputEventKind::kWheel);

  // While a script drives the mouse, the pointer it placed does not move it
  // back.
  InputDevices().scripted = true;
  Send(WindowEventKind::kMouseMoved, 0, 1, 2);
  Messages();
  EXPECT_EQ(InputDevices().mouse_x, 30);
}

TEST_F(InputRouterTest, JoysticksPluggedInAndOutBecomeEvents) {
  Start();
  platform::JoystickReading pad;
  pad.name = "Pad";
  pad.axes = 5;
  pad.buttons = 10;
  pad.has_pov = true;
  pad.axis[0] = 0;
  pad.buttons_down = 0b101;
  fake->joysticks[1] = pad;
  Messages();
  const RJoystickState& stick = InputDevices().joysticks[1];
  EXPECT_FALSE(InputDevices().joysticks[0].present);
  ASSERT_TRUE(stick.present);
  EXPECT_EQ(stick.name, "Pad");
  EXPECT_EQ(stick.axes, 5);
  EXPECT_EQ(stick.axis[0], 0u);
  EXPECT_EQ(stick.buttons_down, 0b101u);
  // Plugging in tells the point of view (so a recording makes the stick
  // exist), then what differs from a centred stick.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, InputEventKind::kJoystickPov);
  EXPECT_EQ(seen[0].value, -1);
  EXPECT_EQ(seen[1].kind, InputEventKind::kJoystickAxis);
  EXPECT_EQ(seen[1].stick, 2);
  EXPECT_EQ(seen[1].value, -1);

  seen.clear();
  Messages();
  EXPECT_TRUE(seen.empty());  // nothing changed
  fake->joysticks[1]->pov = 9000;
  fake->joysticks[1]->axis[4] = 65535;
  Messages();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(stick.pov, 9000u);
  EXPECT_EQ(stick.axis[4], 65535u);

  // Unplugged: buttons up, stick and hat centred first, so that a replay
  // does not keep them held.
  seen.clear();
  fake->joysticks[1].reset();
  Messages();
  EXPECT_FALSE(stick.present);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, InputEventKind::kJoystickButtonUp);
  EXPECT_EQ(seen[3].kind, InputEventKind::kJoystickAxis);
  EXPECT_EQ(seen[3].value, 0);
  EXPECT_EQ(seen[4].kind, InputEventKind::kJoystickPov);
}

TEST_F(InputRouterTest, WindowPointsThroughTheRegionScale) {
  settings.scaling = 200;
  Start();
  GetGameWindow().SetRegionSize(320, 240, true);
  double x = 0, y = 0;
  WindowPointToRoom(100, 50, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);
  WindowPointToRoom(-10, 7, x, y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 4);  // 3.5 rounds to even
}

}  // namespace
}  // namespace lx
