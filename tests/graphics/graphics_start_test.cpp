/*
 * Tests PrepareGraphics through a window opener that creates a FakeWindow reporting the fixture's
 * desktop colour depth and records it in fake. Settings are checked to reach the game window and
 * the fake, and an unusual depth leads to a question dialog and a mode change. A close request is
 * checked to become an Escape press. The pure helpers WantedModeFromSettings and TransitionStep
 * are checked on their own. TearDown clears the global graphics, opener, window and pending-room
 * state so that no test sees another test's state.
 */
#include "graphics/graphics_start.h"

#include <gtest/gtest.h>

#include "data/settings.h"
#include "graphics/device.h"
#include "graphics/game_window.h"
#include "support/fake_window.h"
#include "support/recording_dialogs.h"
#include "world/input_state.h"
#include "world/main_loop.h"
#include "world/room_change.h"

namespace lx {
namespace {

class GraphicsStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGameWindow().Reset();
    ResetDeviceState();
    // The opener reads depth when PrepareGraphics opens a window, so a test can change it first.
    // The graphics code owns the window and fake only observes it.
    platform::SetWindowOpener([this](const platform::WindowOptions&, std::string&) {
      auto w = std::make_unique<testing::FakeWindow>();
      w->desktop.depth = depth;
      fake = w.get();
      return std::unique_ptr<platform::Window>(std::move(w));
    });
    settings.Reset();
  }
  void TearDown() override {
    ShutdownGraphics();
    platform::SetWindowOpener(nullptr);
    GetGameWindow().Reset();
    ClearPendingRoomCode();
  }
  int depth = 32;
  testing::FakeWindow* fake = nullptr;
  GameSettings settings;
};

TEST_F(GraphicsStartTest, SettingsShapeTheWindow) {
  // Scaling is in percent: 200 becomes a region scale of 2.0.
  settings.scaling = 200;
  settings.colour_outside_room = 0x123456;
  settings.no_border = true;
  settings.always_on_top = true;
  settings.full_screen = true;
  ASSERT_TRUE(PrepareGraphics(settings, {}, true));
  const GameWindow& w = GetGameWindow();
  EXPECT_DOUBLE_EQ(w.region_scale(), 2.0);
  EXPECT_EQ(w.region_width(), 8);
  EXPECT_EQ(w.colour(), 0x123456);
  EXPECT_FALSE(w.show_border());
  EXPECT_TRUE(fake->stay_on_top);
  EXPECT_TRUE(fake->full_screen);
  EXPECT_FALSE(HasDevice());  // the fake window has no renderer
}

TEST_F(GraphicsStartTest, UnusualColourDepthAsksToSwitch) {
  // A 24-bit desktop makes PrepareGraphics ask once with kMessageColourMode. No fails with no mode
  // change, and Yes requests a single change to depth 16 with width 0.
  depth = 24;
  testing::ScopedRecordingDialogs dialogs;
  dialogs->answers = {platform::Button::No};
  EXPECT_FALSE(PrepareGraphics(settings, {}, true));
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0], kMessageColourMode);
  EXPECT_TRUE(fake->changes.empty());
  // Graphics are shut down so the second PrepareGraphics starts afresh.
  ShutdownGraphics();

  dialogs->answers = {platform::Button::Yes};
  EXPECT_TRUE(PrepareGraphics(settings, {}, true));
  ASSERT_EQ(fake->changes.size(), 1u);
  EXPECT_EQ(fake->changes[0].depth, 16);
  EXPECT_EQ(fake->changes[0].width, 0);  // left as it is
}

// A close request is turned into an Escape key press (code 27) in the input state rather than
// ending the game there.
TEST_F(GraphicsStartTest, ClosingTheWindowIsEscape) {
  ASSERT_TRUE(PrepareGraphics(settings, {}, true));
  platform::WindowEvent close;
  close.kind = platform::WindowEventKind::kCloseRequested;
  fake->events.push_back(close);
  GetStepHooks().process_messages();
  // The Escape setting decides at the next step whether the game ends.
  EXPECT_EQ(PendingRoomCode(), kNothingPending);
  EXPECT_EQ(InputState().last_key, 27);
  EXPECT_TRUE(InputState().key_down[27]);
}

// The codes index fixed tables: colour depth 2 gives 32, resolution 4 gives 1024 × 768 and
// frequency 3 gives 85. The codes 7, 0 and 6 give -1.
TEST(WantedMode, FromTheSettingsCodes) {
  GameSettings s;
  EXPECT_FALSE(WantedModeFromSettings(s).change);
  s.set_resolution = true;
  s.colour_depth = 2;
  s.resolution = 4;
  s.frequency = 3;
  RWantedMode m = WantedModeFromSettings(s);
  EXPECT_TRUE(m.change);
  EXPECT_EQ(m.depth, 32);
  EXPECT_EQ(m.width, 1024);
  EXPECT_EQ(m.height, 768);
  EXPECT_EQ(m.refresh, 85);
  s.colour_depth = 7;
  s.resolution = 0;
  s.frequency = 6;
  m = WantedModeFromSettings(s);
  EXPECT_EQ(m.depth, -1);
  EXPECT_EQ(m.width, -1);
  EXPECT_EQ(m.refresh, -1);
}

// TransitionStep gives source and destination rectangles as fractions of the frame. Kinds 0 and 14
// give nothing, and kind 1 at step 40 is halfway.
TEST(TransitionSteps, KindsAndStrips) {
  EXPECT_FALSE(TransitionStep(0, 1));
  EXPECT_FALSE(TransitionStep(14, 1));
  const RTransitionStep a = *TransitionStep(1, 40);
  EXPECT_DOUBLE_EQ(a.sx2, 0.5);
  EXPECT_DOUBLE_EQ(a.dx2, 0.5);
  const RTransitionStep slide = *TransitionStep(6, 20);
  EXPECT_DOUBLE_EQ(slide.sx1, 0.75);  // the new frame's right part...
  EXPECT_DOUBLE_EQ(slide.dx2, 0.25);  // ...comes in from the left
  // Kind 10: 39 separate strips, then a sweep from the left.
  const RTransitionStep s1 = *TransitionStep(10, 1);
  // Kind 10 step n draws the strip from (2n − 1) / 80 to 2n / 80, so step 39 starts at 77 / 80.
  EXPECT_DOUBLE_EQ(s1.sx1, 1 / 80.0);
  EXPECT_DOUBLE_EQ(s1.sx2, 2 / 80.0);
  const RTransitionStep s39 = *TransitionStep(10, 39);
  EXPECT_DOUBLE_EQ(s39.sx1, 77 / 80.0);
  const RTransitionStep s60 = *TransitionStep(10, 60);
  EXPECT_DOUBLE_EQ(s60.sx1, 0.0);
  EXPECT_DOUBLE_EQ(s60.sx2, 0.5);
  const RTransitionStep v = *TransitionStep(13, 1);  // as 11 along y
  EXPECT_DOUBLE_EQ(v.sy1, 79 / 80.0);
  EXPECT_DOUBLE_EQ(v.sx2, 1.0);
  // At step 80 kind 5 covers the whole frame.
  const RTransitionStep c = *TransitionStep(5, 80);
  EXPECT_DOUBLE_EQ(c.sx1, 0.0);
  EXPECT_DOUBLE_EQ(c.sy2, 1.0);
}

}  // namespace
}  // namespace lx
