// Rooms drawn by the main loop through the headless window: depth order,
// background colour, Draw events, views, and points through the views.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/game_window.h"
#include "graphics/graphics_start.h"
#include "graphics/room_draw.h"
#include "graphics/texture.h"
#include "world/room_fixture.h"

namespace lx {
namespace {

using testing::WorldLog;

constexpr uint32_t kRedArgb = 0xFFFF0000, kBlueArgb = 0xFF0000FF;
constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class RoomDrawTest : public testing::RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    GetGameWindow().Reset();
    ResetDeviceState();
    ResetDrawState();
    ClearViewMappings();
  }
  void TearDown() override {
    ShutdownGraphics();
    GetGameWindow().Reset();
    RoomGameTest::TearDown();
  }

  int32_t AddSprite(int32_t w, int32_t h, uint32_t argb) {
    auto s = std::make_unique<CSprite>();
    s->width = w;
    s->height = h;
    s->frames.push_back(CBitmap32(w, h, argb));
    return GetGameData().sprites.Add("spr", std::move(s));
  }
  int32_t AddObjectWith(int32_t sprite, double depth, bool visible = true) {
    const int32_t o = AddObject("obj");
    Object(o).sprite = sprite;
    Object(o).depth = depth;
    Object(o).visible = visible;
    return o;
  }
  // Graphics start, then the game plays; the last frame stays in the back
  // buffer after the game ends.
  bool PlayDrawn(int64_t steps) {
    if (!PrepareGraphics(GetGameData().settings, {}, true)) return false;
    if (!HasDevice()) return false;
    SetInterpolation(false);
    return Play(steps);
  }
};

TEST_F(RoomDrawTest, InstancesTilesAndBackgroundInDepthOrder) {
  const int32_t room = AddRoom("r");
  Room(room).width = 100;
  Room(room).height = 80;
  Room(room).background_colour = kGreen;
  const int32_t deep = AddObjectWith(AddSprite(20, 20, kRedArgb), 10);
  const int32_t near = AddObjectWith(AddSprite(20, 20, kBlueArgb), 0);
  Place(room, near, 20, 20);  // placed first, drawn last
  Place(room, deep, 10, 10);
  auto bg = std::make_unique<CBackground>();
  bg->width = bg->height = 8;
  bg->image = CBitmap32(8, 8, 0xFFFFFFFF);
  const int32_t b = GetGameData().backgrounds.Add("bg", std::move(bg));
  RTile tile;
  tile.background = b;
  tile.width = tile.height = 8;
  tile.x = 8;
  tile.y = 8;
  tile.depth = 10;  // level with the red instance: the tile goes on top
  tile.id = 10000001;
  Room(room).tiles.push_back(tile);
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_EQ(ReadPixel(2, 2), kGreen);
  EXPECT_EQ(ReadPixel(13, 13), kWhite);
  EXPECT_EQ(ReadPixel(17, 17), kRed);
  EXPECT_EQ(ReadPixel(25, 25), kBlue);
  EXPECT_EQ(ReadPixel(35, 35), kBlue);
}

TEST_F(RoomDrawTest, DrawEventsReplaceTheSpriteAndInvisibleInstancesAreSkipped) {
  const int32_t room = AddRoom("r");
  Room(room).width = 100;
  Room(room).height = 80;
  Room(room).background_colour = 0;
  const int32_t shown = AddObjectWith(-1, 0);
  On(shown, kEventDraw, 0, "draw_set_color(c_white) draw_rectangle(x, y, x + 10, y + 10, false)");
  const int32_t hidden = AddObjectWith(AddSprite(10, 10, kRedArgb), 0, false);
  On(hidden, kEventDraw, 0, "draw_set_color(c_red) draw_rectangle(x, y, x + 10, y + 10, false)");
  Place(room, shown, 20, 20);
  Place(room, hidden, 50, 20);
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_EQ(ReadPixel(25, 25), kWhite);
  EXPECT_EQ(ReadPixel(55, 25), 0);
}

TEST_F(RoomDrawTest, ViewsShowTheirAreaInTheirPort) {
  const int32_t room = AddRoom("r");
  CRoom& r = Room(room);
  r.width = 400;
  r.height = 300;
  r.background_colour = 0;
  r.views_enabled = true;
  r.views[0].visible = true;
  r.views[0].view_x = 100;
  r.views[0].view_y = 50;
  r.views[0].view_width = 100;
  r.views[0].view_height = 80;
  r.views[0].port_x = 0;
  r.views[0].port_y = 0;
  r.views[0].port_width = 100;
  r.views[0].port_height = 80;
  r.views[1] = r.views[0];
  r.views[1].port_x = 100;  // the same area again, beside it
  const int32_t obj = AddObjectWith(AddSprite(10, 10, kRedArgb), 0);
  On(obj, kEventStep, 0, "world_log(draw_getpixel(x + 5, y + 5) == c_red)");
  Place(room, obj, 150, 100);
  ASSERT_TRUE(PlayDrawn(2));
  // The region is the union of the ports.
  EXPECT_EQ(GetGameWindow().region_width(), 200);
  EXPECT_EQ(GetGameWindow().region_height(), 80);
  EXPECT_EQ(ReadPixel(55, 55), kRed);
  EXPECT_EQ(ReadPixel(155, 55), kRed);
  EXPECT_EQ(ReadPixel(45, 45), 0);
  // The room is drawn when it starts, so every step finds the pixel
  // through the view.
  EXPECT_EQ(WorldLog(), "1 1");
}

TEST_F(RoomDrawTest, ViewsFollowTheirInstance) {
  const int32_t room = AddRoom("r");
  CRoom& r = Room(room);
  r.width = 2000;
  r.height = 300;
  r.views_enabled = true;
  CView& v = r.views[0];
  v.visible = true;
  v.view_width = v.port_width = 300;
  v.view_height = v.port_height = 200;
  v.hborder = 200;  // twice the border is wider than the view: centred
  v.vborder = 10;
  const int32_t obj = AddObjectWith(-1, 0);
  v.follow = obj;
  On(obj, kEventStep, 1, "world_log(view_xview[0], view_yview[0])");
  Place(room, obj, 500, 250);
  ASSERT_TRUE(PlayDrawn(2));
  // Centred on x; on y the instance sits past the bottom border.
  EXPECT_EQ(WorldLog(), "350 60 350 60");
}

TEST_F(RoomDrawTest, TheMouseMapsThroughTheViews) {
  const int32_t room = AddRoom("r");
  CRoom& r = Room(room);
  r.width = 400;
  r.height = 300;
  r.views_enabled = true;
  r.views[0].visible = true;
  r.views[0].view_x = 100;
  r.views[0].view_y = 50;
  r.views[0].view_width = 200;
  r.views[0].view_height = 100;
  r.views[0].port_width = 100;  // the view shown at half size
  r.views[0].port_height = 50;
  const int32_t obj = AddObjectWith(-1, 0);
  On(obj, kEventStep, 0,
     "display_mouse_set(window_get_x() + 10, window_get_y() + 20) "
     "world_log(window_views_mouse_get_x(), window_views_mouse_get_y(), "
     "window_view_mouse_get_x(3)) "
     "window_view_mouse_set(0, 200, 100) "
     "world_log(window_mouse_get_x(), window_mouse_get_y())");
  Place(room, obj, 0, 0);
  ASSERT_TRUE(PlayDrawn(2));
  // Region (10, 20) is room (120, 90) through view 0; view 3 is not
  // registered and leaves the region point. Room (200, 100) is region
  // (50, 25).
  EXPECT_EQ(WorldLog(), "120 90 10 50 25 120 90 10 50 25");
}

TEST_F(RoomDrawTest, ParticlesGoBeforeInstancesOfTheirDepth) {
  const int32_t room = AddRoom("r");
  Room(room).width = 60;
  Room(room).height = 60;
  const int32_t obj = AddObjectWith(AddSprite(20, 20, kRedArgb), 5);
  Place(room, obj, 10, 10);
  std::vector<double> drawn;
  ParticleDrawHooks().depth_below = [](double below) { return below > 5 ? 5.0 : -1e9; };
  ParticleDrawHooks().draw_at = [&drawn](double depth) {
    drawn.push_back(depth);
    const uint32_t white = 0xFFFFFFFF;
    DrawRectangle(0, 0, 40, 40, white, white, white, white, false);
  };
  ASSERT_TRUE(PlayDrawn(1));
  ParticleDrawHooks() = RParticleDrawHooks();
  EXPECT_EQ(ReadPixel(15, 15), kRed);
  EXPECT_EQ(ReadPixel(35, 35), kWhite);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], 5.0);
}

TEST_F(RoomDrawTest, OverlappingAndTurnedViewsMapPoints) {
  const int32_t room = AddRoom("r");
  CRoom& r = Room(room);
  r.width = 1000;
  r.height = 1000;
  r.views_enabled = true;
  for (int i = 0; i < 2; ++i) {
    CView& v = r.views[static_cast<size_t>(i)];
    v.visible = true;
    v.view_x = i == 0 ? 0 : 500;
    v.view_width = v.port_width = 100;
    v.view_height = v.port_height = 100;
  }
  r.views[2] = r.views[1];
  r.views[2].visible = false;
  const int32_t obj = AddObjectWith(-1, 0);
  // Both views share the port: the higher-numbered one maps the point.
  On(obj, kEventStep, 0,
     "display_mouse_set(window_get_x() + 30, window_get_y() + 40) "
     "world_log(window_views_mouse_get_x(), window_views_mouse_get_y()) "
     "view_angle[1] = 90");
  Place(room, obj, 0, 0);
  ASSERT_TRUE(PlayDrawn(2));
  // Turned by 90 degrees, region (30, 40) is 20 left of and 10 above the
  // port's centre, turned back about the view's centre (550, 50): (560, 30).
  EXPECT_EQ(WorldLog(), "530 40 560 30");
}

TEST_F(RoomDrawTest, CaptionShowsScoreLivesAndHealth) {
  const int32_t room = AddRoom("r");
  Room(room).caption = "Hall";
  const int32_t obj = AddObjectWith(-1, 0);
  On(obj, kEventCreate, 0, "score = 12 show_lives = true lives = 3");
  Place(room, obj, 0, 0);
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_EQ(GetGameWindow().caption(), "Hall Score: 12 Lives: 3");
}

}  // namespace
}  // namespace lx
