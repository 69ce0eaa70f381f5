// A game that draws in 3D, played in-process through room drawing.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/d3d_state.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/game_window.h"
#include "graphics/graphics_start.h"
#include "graphics/room_draw.h"
#include "world/room_fixture.h"

namespace lx {
namespace {

constexpr int32_t kRed = 0x0000FF, kLime = 0x00FF00, kWhite = 0xFFFFFF;

class D3dGameTest : public testing::RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    GetGameWindow().Reset();
    ResetDeviceState();
    ResetDrawState();
    ClearViewMappings();
    Reset3DState();
  }
  void TearDown() override {
    ShutdownGraphics();
    GetGameWindow().Reset();
    Reset3DState();
    RoomGameTest::TearDown();
  }
};

TEST_F(D3dGameTest, RoomDrawingClearsDepthAndDrawEventsDrawTheScene) {
  const int32_t room = AddRoom("r");
  Room(room).width = 128;
  Room(room).height = 96;
  Room(room).background_colour = 0;
  const int32_t scene = AddObject("scene");
  On(scene, kEventCreate, 0, "d3d_start()");
  // The nearer block first: it must hide the farther one in every frame.
  On(scene, kEventDraw, 0,
     "d3d_set_projection_ext(0, 0, -48, 0, 0, 0, 0, 1, 0, 90, 128 / 96, 1, 1000)"
     " draw_set_color(c_red) d3d_draw_block(-30, -20, 0, 0, 20, 10, -1, 1, 1)"
     " draw_set_color(c_lime) d3d_draw_block(-30, -20, 40, 30, 20, 50, -1, 1, 1)");
  // A 2D rectangle at the instance's depth, behind the scene's blocks.
  const int32_t flat = AddObject("flat");
  Object(flat).depth = 100;
  On(flat, kEventDraw, 0, "draw_set_color(c_white) draw_rectangle(0, 0, 128, 10, false)");
  Place(room, scene);
  Place(room, flat);
  ASSERT_TRUE(PrepareGraphics(GetGameData().settings, {}, true));
  ASSERT_TRUE(HasDevice());
  ASSERT_TRUE(Play(3));
  EXPECT_TRUE(In3DMode());
  EXPECT_EQ(ReadPixel(40, 48), kRed);
  EXPECT_EQ(ReadPixel(56, 48), kRed);
  EXPECT_EQ(ReadPixel(72, 48), kLime);
  // The room's view in 3D mode shows depth 100 in perspective, 128 / 228
  // of its size: y = 0..10 falls on rows 21 to 26.
  EXPECT_EQ(ReadPixel(64, 2), 0);
  EXPECT_EQ(ReadPixel(64, 24), kWhite);
}

}  // namespace
}  // namespace lx
