/*
 * Exercises GameWindow bound to a testing::FakeWindow, checking what the window state pushes to
 * the fake and what it reads back. Each fixture test starts from Reset then Bind, so the fake
 * first shows the default placement of 640 × 480 at (100, 100) with a sizeable border. The tests
 * cover how the border style is derived, a full-screen round trip, placement changed by the user,
 * how the region scale bounds the window size, where the region sits in the client area, and point
 * mapping. They also cover centring on the fake's 1920 × 1080 desktop and a window that keeps its
 * state until it is bound.
 */
#include "graphics/game_window.h"

#include <gtest/gtest.h>

#include "support/fake_window.h"

namespace lx {
namespace {

class GameWindowTest : public ::testing::Test {
 protected:
  // Bind pushes the whole remembered state to the fake at once, which is what the first test
  // observes.
  void SetUp() override {
    w.Reset();
    w.Bind(&fake);
  }
  GameWindow w;
  testing::FakeWindow fake;
};

TEST_F(GameWindowTest, BindingAppliesTheRememberedPlacement) {
  EXPECT_EQ(fake.x, 100);
  EXPECT_EQ(fake.y, 100);
  EXPECT_EQ(fake.width, 640);
  EXPECT_EQ(fake.height, 480);
  EXPECT_EQ(fake.border, platform::BorderStyle::kSizeable);
}

// The two flags combine: border and sizeable give kSizeable, border without sizeable gives
// kSingle, and no border gives kNone.
TEST_F(GameWindowTest, BorderStyleFollowsBorderAndSizeable) {
  w.SetSizeable(false);
  EXPECT_EQ(fake.border, platform::BorderStyle::kSingle);
  w.SetShowBorder(false);
  EXPECT_EQ(fake.border, platform::BorderStyle::kNone);
  w.SetShowBorder(true);
  w.SetSizeable(true);
  EXPECT_EQ(fake.border, platform::BorderStyle::kSizeable);
  w.SetShowIcons(false);
  EXPECT_FALSE(fake.icons);
}

TEST_F(GameWindowTest, LeavingFullScreenRestoresTheWindowedPlacement) {
  w.SetRegionScale(0, false);  // no lower bound on the size
  w.SetRectangle(50, 60, 300, 200);
  w.SetFullScreen(true);
  EXPECT_TRUE(fake.full_screen);
  EXPECT_EQ(fake.border, platform::BorderStyle::kNone);
  // While full screen, the width reported is the fake desktop's 1920, not the 300 set before.
  EXPECT_EQ(w.width(), 1920);
  // Setting the value it has changes nothing (the placement is not taken
  // from the full-screen window).
  w.SetFullScreen(true);
  // Only this change of value restores the windowed rectangle that was remembered before entering
  // full screen.
  w.SetFullScreen(false);
  EXPECT_FALSE(fake.full_screen);
  EXPECT_EQ(fake.x, 50);
  EXPECT_EQ(fake.y, 60);
  EXPECT_EQ(fake.width, 300);
  EXPECT_EQ(fake.height, 200);
}

TEST_F(GameWindowTest, WhatTheUserDidToTheWindowIsRemembered) {
  fake.x = 10;
  fake.width = 700;
  // OnResized copies the fake's current placement into the state, so the later re-application
  // pushes 10 and 700 rather than 100 and 640.
  w.OnResized();
  w.SetCaption("x");
  w.SetSizeable(false);  // re-applies the state
  EXPECT_EQ(fake.x, 10);
  EXPECT_EQ(fake.width, 700);
}

TEST_F(GameWindowTest, PositiveScaleKeepsTheWindowAboveTheScaledRegion) {
  // At scale 2 a 200 × 100 region needs 400 × 200, and adapting sets both the size and the minimum
  // size to that.
  w.SetRegionScale(2.0, false);
  w.SetRegionSize(200, 100, true);
  EXPECT_EQ(fake.width, 400);
  EXPECT_EQ(fake.height, 200);
  EXPECT_EQ(fake.min_width, 400);
  EXPECT_EQ(fake.min_height, 200);
  // Without adapting the window only grows.
  w.SetRegionSize(100, 50, false);
  EXPECT_EQ(fake.width, 400);
  w.SetRegionSize(300, 50, false);
  EXPECT_EQ(fake.width, 600);
  // Asking for less than the scaled region gives the scaled region.
  w.SetSize(10, 10);
  EXPECT_EQ(fake.width, 600);
  // The request is raised to the scaled region from the last SetRegionSize: 2 × 300 = 600 by 2 ×
  // 50 = 100.
  EXPECT_EQ(fake.height, 100);
}

TEST_F(GameWindowTest, StretchAndFitNeverResizeTheWindow) {
  // Scale 0 stretches and a negative scale fits, so adapting keeps 640 and the minimum drops to 1.
  w.SetRegionScale(0, true);
  w.SetRegionSize(100, 100, true);
  EXPECT_EQ(fake.width, 640);
  EXPECT_EQ(fake.min_width, 1);
  w.SetRegionScale(-1, true);
  EXPECT_EQ(fake.width, 640);
}

// Letter-box example: the 640 × 300 client fits 320 × 240 at min(2, 1.25) = 1.25, giving 400 × 300
// at x = (640 − 400) / 2 = 120. At scale 1.5, 150 × 150 is centred at (245, 165).
TEST_F(GameWindowTest, PlacementOfTheRegionInTheWindow) {
  struct Case {
    double scale;
    int rw, rh, cw, ch;
    RPlacement want;
  };
  const Case cases[] = {
      {1.0, 320, 240, 640, 480, {160, 120, 320, 240}},  // centred
      {0.0, 320, 240, 500, 100, {0, 0, 500, 100}},      // stretched to any shape
      {-1, 320, 240, 640, 300, {120, 0, 400, 300}},     // letter-boxed
      {-1, 320, 240, 1000, 480, {180, 0, 640, 480}},
      {1.5, 100, 100, 640, 480, {245, 165, 150, 150}},
  };
  for (const Case& c : cases) {
    w.Reset();
    w.Bind(&fake);
    w.SetRegionScale(c.scale, false);
    w.SetRegionSize(c.rw, c.rh, false);
    // The client size goes on the fake after the region is set, so Placement works from exactly
    // this size.
    fake.width = c.cw;
    fake.height = c.ch;
    const RPlacement p = w.Placement();
    EXPECT_EQ(p.x, c.want.x) << c.scale;
    EXPECT_EQ(p.y, c.want.y) << c.scale;
    EXPECT_EQ(p.width, c.want.width) << c.scale;
    EXPECT_EQ(p.height, c.want.height) << c.scale;
  }
}

TEST_F(GameWindowTest, DesktopPointsMapToRegionPointsAndBack) {
  w.SetRegionScale(2.0, false);
  w.SetRegionSize(100, 50, false);
  w.SetRectangle(100, 100, 400, 200);  // region placed at (100, 50) in the client
  int32_t rx = 0, ry = 0;
  // Window x 100, plus region offset 100, plus 20 pixels in, is 20 / 2 = 10 in the region.
  w.DesktopToRegion(100 + 100 + 20, 100 + 50 + 10, rx, ry);
  EXPECT_EQ(rx, 10);
  EXPECT_EQ(ry, 5);
  int32_t dx = 0, dy = 0;
  w.RegionToDesktop(10, 5, dx, dy);
  // Back again: 100 + 100 + 2 × 10 = 220 and 100 + 50 + 2 × 5 = 160.
  EXPECT_EQ(dx, 220);
  EXPECT_EQ(dy, 160);

  w.SetRegionScale(0, false);  // stretched: 400 × 200 shows 100 × 50
  // The client's centre (200, 100) maps to the region's centre.
  w.DesktopToRegion(100 + 200, 100 + 100, rx, ry);
  EXPECT_EQ(rx, 50);
  EXPECT_EQ(ry, 25);
}

TEST_F(GameWindowTest, DefaultAndCentreUseTheDesktop) {
  w.SetRegionScale(1.0, false);
  w.SetRegionSize(320, 200, false);
  // Default sizes the window to the region at scale 1 and centres it on the 1920 × 1080 desktop.
  // Centre moves the window there again without resizing it.
  w.Default();
  EXPECT_EQ(fake.width, 320);
  EXPECT_EQ(fake.height, 200);
  EXPECT_EQ(fake.x, (1920 - 320) / 2);
  EXPECT_EQ(fake.y, (1080 - 200) / 2);
  w.SetPosition(0, 0);
  w.Centre();
  EXPECT_EQ(fake.x, (1920 - 320) / 2);
}

TEST(GameWindowUnbound, KeepsItsStateWithoutAWindow) {
  GameWindow w;
  w.SetRegionScale(0, false);
  w.SetRectangle(5, 6, 70, 80);
  w.SetCaption("cap");
  w.SetFullScreen(true);
  EXPECT_TRUE(w.full_screen());
  w.SetFullScreen(false);
  EXPECT_EQ(w.x(), 5);
  EXPECT_EQ(w.width(), 70);
  EXPECT_EQ(w.caption(), "cap");
  testing::FakeWindow fake;
  w.Bind(&fake);
  EXPECT_EQ(fake.caption, "cap");
  EXPECT_EQ(fake.x, 5);
  EXPECT_EQ(fake.height, 80);
}

}  // namespace
}  // namespace lx
