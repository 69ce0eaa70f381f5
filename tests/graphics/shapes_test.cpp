// Shapes, colours and the primitive builder, drawn through the game
// functions and read back.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/drawing_fixture.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;
using testing::CallFunction;

class ShapesTest : public testing::DrawingTest {};

constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

TEST_F(ShapesTest, FilledAndOutlinedRectangles) {
  Call("draw_set_color", {kRed});
  Call("draw_rectangle", {10, 10, 40, 30, 0});
  Call("draw_set_color", {kGreen});
  Call("draw_rectangle", {60, 10, 90, 30, 1});
  EXPECT_TRUE(PixelNear(25, 20, kRed));
  EXPECT_TRUE(PixelNear(75, 20, 0));  // an outline leaves the inside
  EXPECT_TRUE(PixelNear(75, 10, kGreen));
  EXPECT_TRUE(PixelNear(60, 20, kGreen));
}

TEST_F(ShapesTest, ColouredShapesUseTheCurrentAlpha) {
  Call("draw_set_color", {kBlue});
  Call("draw_rectangle", {0, 0, 50, 50, 0});
  Call("draw_set_alpha", {0.5});
  Call("draw_rectangle_color", {0, 0, 50, 50, kRed, kRed, kRed, kRed, 0});
  EXPECT_TRUE(PixelNear(25, 25, 0x7F0080, 2));
  // The current colour keeps its own channels.
  EXPECT_EQ(Call("draw_get_color").real(), kBlue);
  EXPECT_EQ(Call("draw_get_alpha").real(), 0.5);
}

TEST_F(ShapesTest, CirclesEllipsesAndRoundedRectangles) {
  Call("draw_set_color", {kWhite});
  Call("draw_circle", {30, 30, 15, 0});
  Call("draw_ellipse", {60, 10, 100, 30, 1});
  Call("draw_roundrect", {10, 60, 60, 90, 0});
  EXPECT_TRUE(PixelNear(30, 30, kWhite));
  EXPECT_TRUE(PixelNear(30, 18, kWhite));
  EXPECT_TRUE(PixelNear(30, 10, 0));   // outside the radius
  EXPECT_TRUE(PixelNear(80, 20, 0));   // inside an outline
  EXPECT_TRUE(PixelNear(35, 75, kWhite));
  EXPECT_TRUE(PixelNear(10, 60, 0));  // a rounded corner
  // The centre colour of a coloured circle.
  Call("draw_circle_color", {100, 70, 20, kRed, kBlue, 0});
  EXPECT_TRUE(PixelNear(100, 70, kRed, 2));
}

TEST_F(ShapesTest, CirclePrecisionIsAMultipleOfFourIn4To64) {
  const std::pair<int, int> cases[] = {{3, 4}, {10, 8}, {100, 64}, {24, 24}, {-5, 4}};
  for (auto [given, kept] : cases) {
    Call("draw_set_circle_precision", {given});
    EXPECT_EQ(CirclePrecision(), kept) << given;
  }
}

TEST_F(ShapesTest, HealthBarColourFollowsTheAmount) {
  // Full beyond 100, in the max colour.
  Call("draw_healthbar", {10, 10, 110, 20, 150, 0, kRed, kGreen, 0, 0, 0});
  EXPECT_TRUE(PixelNear(105, 15, kGreen));
  // A quarter: from the left, half way from the min colour to the middle.
  Call("draw_healthbar", {10, 40, 110, 50, 25, kWhite, kRed, kBlue, 0, 1, 0});
  const int32_t mid = static_cast<int32_t>(Call("merge_color", {kRed, kBlue, 0.5}).real());
  const int32_t want = static_cast<int32_t>(Call("merge_color", {kRed, mid, 0.5}).real());
  EXPECT_TRUE(PixelNear(20, 45, want, 1));
  EXPECT_TRUE(PixelNear(80, 45, kWhite));  // the back shows past the bar
}

TEST_F(ShapesTest, ArrowOfNoLengthDrawsNothing) {
  Call("draw_set_color", {kWhite});
  Call("draw_arrow", {50, 50, 50, 50, 10});
  EXPECT_TRUE(PixelNear(50, 50, 0));
  Call("draw_arrow", {10, 50, 90, 50, 20});
  EXPECT_TRUE(PixelNear(84, 50, kWhite));  // inside the head
}

TEST_F(ShapesTest, PrimitiveBuilderDrawsTheKindAndStopsAt1001Vertices) {
  Call("draw_primitive_begin", {4});  // triangle list
  Call("draw_vertex_color", {10, 10, kRed, 1});
  Call("draw_vertex_color", {60, 10, kRed, 1});
  Call("draw_vertex_color", {10, 60, kRed, 1});
  Call("draw_primitive_end");
  EXPECT_TRUE(PixelNear(20, 20, kRed));

  Call("draw_set_color", {kGreen});
  Call("draw_primitive_begin", {1});  // point list
  for (int i = 0; i < 1001; ++i) Call("draw_vertex", {100, 80});
  Call("draw_vertex", {120, 90});  // the 1002nd
  Call("draw_primitive_end");
  EXPECT_TRUE(PixelNear(100, 80, kGreen));
  EXPECT_TRUE(PixelNear(120, 90, 0));
  // Unknown kinds draw nothing.
  Call("draw_primitive_begin", {9});
  Call("draw_vertex", {5, 90});
  Call("draw_primitive_end");
  EXPECT_TRUE(PixelNear(5, 90, 0));
}

TEST_F(ShapesTest, ClearFillsTheViewport) {
  Call("draw_clear", {kBlue});
  EXPECT_TRUE(PixelNear(0, 0, kBlue));
  EXPECT_TRUE(PixelNear(127, 95, kBlue));
}

TEST(ColourFunctions, ChannelsAndConversions) {
  EXPECT_EQ(Call("make_color_rgb", {300, 0, 0}).real(), 300);
  EXPECT_EQ(Call("color_get_red", {300}).real(), 44);
  EXPECT_EQ(Call("make_color", {1, 2, 3}).real(), 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(Call("color_get_blue", {0x123456}).real(), 0x12);
  // Pure red, green and blue in hue, saturation, value.
  EXPECT_EQ(Call("make_color_hsv", {0, 255, 255}).real(), kRed);
  EXPECT_EQ(Call("make_color_hsv", {85, 255, 255}).real(), kGreen);
  EXPECT_EQ(Call("color_get_hue", {kBlue}).real(), 170);
  EXPECT_EQ(Call("color_get_saturation", {kBlue}).real(), 255);
  EXPECT_EQ(Call("color_get_value", {0x808080}).real(), 128);
  EXPECT_EQ(Call("color_get_hue", {0x808080}).real(), 0);
  EXPECT_EQ(Call("merge_color", {0, 0xFFFFFF, 0.25}).real(), 0x404040);
}

}  // namespace
}  // namespace lx
