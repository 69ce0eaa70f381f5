// 3D drawing for real, headless: depth, lights, fog, culling, textured
// solids and models, through the game functions.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing_fixture.h"
#include "graphics/d3d_state.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;

constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class D3dDrawTest : public testing::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Reset3DState();
    Call("d3d_start");
    // The eye 48 before the plane z = 0, looking along +z with y up, a
    // quarter turn of view: in that plane one unit is one pixel and (0, 0)
    // falls on (64, 48). At distance d from the eye a point (x, y) is at
    // (64 + 48x/d, 48 - 48y/d).
    Call("d3d_set_projection_ext", {0, 0, -48, 0, 0, 0, 0, 1, 0, 90, 128.0 / 96, 1, 1000});
    Clear();
  }
  void TearDown() override { Reset3DState(); }

  void Clear() { r->Clear(0xFF000000, true, true); }
  static void Colour(int32_t colour) { Call("draw_set_color", {colour}); }
  static void Block(double x1, double y1, double z1, double x2, double y2, double z2,
                    int32_t texture = -1) {
    Call("d3d_draw_block", {x1, y1, z1, x2, y2, z2, texture, 1, 1});
  }
  // A rectangle in a plane z = constant.
  static void Floor(double x1, double y1, double x2, double y2, double z, int32_t texture = -1,
                    double hrepeat = 1) {
    Call("d3d_draw_floor", {x1, y1, z, x2, y2, z, texture, hrepeat, 1});
  }
};

TEST_F(D3dDrawTest, NearerSolidHidesTheFartherOneWhicheverComesFirst) {
  auto near = [] {
    Colour(kRed);
    Block(-30, -20, 0, 0, 20, 10);
  };
  auto far = [] {
    Colour(kGreen);
    Block(-30, -20, 40, 30, 20, 50);
  };
  near();
  far();
  EXPECT_TRUE(PixelNear(40, 48, kRed));
  EXPECT_TRUE(PixelNear(56, 48, kRed));  // both cover it
  EXPECT_TRUE(PixelNear(72, 48, kGreen));
  Clear();
  far();
  near();
  EXPECT_TRUE(PixelNear(56, 48, kRed));
  EXPECT_TRUE(PixelNear(72, 48, kGreen));
  // Without hidden-surface removal the last drawn wins.
  Clear();
  Call("d3d_set_hidden", {0});
  near();
  far();
  EXPECT_TRUE(PixelNear(56, 48, kGreen));
}

TEST_F(D3dDrawTest, LitBlockShowsEachFaceByItsAngleToTheLights) {
  Colour(kWhite);
  Call("d3d_set_lighting", {1});
  Call("d3d_light_define_direction", {0, 1, 0, 0, kRed});    // travelling along +x
  Call("d3d_light_define_direction", {1, 0, 0, 1, kGreen});  // into the screen
  Call("d3d_light_enable", {0, 1});
  Call("d3d_light_enable", {1, 1});
  // Turned 30 degrees about y and moved away: the face that was -x shows on
  // the left, nearly edge-on to the eye, the one that was -z on the right.
  Call("d3d_transform_set_rotation_y", {30});
  Call("d3d_transform_add_translation", {0, 0, 100});
  auto draw = [this] {
    Clear();
    Block(-40, -40, -40, 40, 40, 40);
  };
  draw();
  const int32_t cos30 = 221, cos60 = 128;  // × 255
  EXPECT_TRUE(PixelNear(52, 48, cos30 + cos60 * 256, 2));
  EXPECT_TRUE(PixelNear(72, 48, cos30 * 256, 2));  // the red light from behind
  Call("d3d_light_enable", {1, 0});
  draw();
  EXPECT_TRUE(PixelNear(52, 48, cos30, 2));
  EXPECT_TRUE(PixelNear(72, 48, 0));
  Call("d3d_set_lighting", {0});
  draw();
  EXPECT_TRUE(PixelNear(52, 48, kWhite));
  EXPECT_TRUE(PixelNear(72, 48, kWhite));
}

TEST_F(D3dDrawTest, PointLightFadesWithDistanceAndEndsAtItsRange) {
  Colour(kWhite);
  Call("d3d_set_lighting", {1});
  Call("d3d_light_enable", {3, 1});
  // A square facing the eye with the light 10 before its centre: every
  // corner is sqrt(300) from the light, so the square is evenly lit.
  auto square = [] {
    Call("d3d_primitive_begin", {6});
    const double corners[4][2] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
    for (const auto& c : corners) Call("d3d_vertex_normal", {c[0], c[1], 0, 0, 0, -1});
    Call("d3d_primitive_end");
  };
  Call("d3d_light_define_point", {3, 0, 0, -10, 100, kWhite});
  square();
  const double d = std::sqrt(300.0);
  const int32_t lit = static_cast<int32_t>(std::lround(255 * (10 / d) / (1 + 4 / 100.0 * d)));
  EXPECT_TRUE(PixelNear(64, 48, lit * 0x010101, 2));
  Clear();
  Call("d3d_light_define_point", {3, 0, 0, -10, 15, kWhite});  // out of reach
  square();
  EXPECT_TRUE(PixelNear(64, 48, 0));
}

TEST_F(D3dDrawTest, VerticesWithoutNormalsAreUnlit) {
  Colour(kWhite);
  Call("d3d_set_lighting", {1});
  Call("d3d_light_define_direction", {0, 0, 0, 1, kWhite});
  Call("d3d_light_enable", {0, 1});
  r->Clear(0xFF0000FF, true, true);  // blue: black below means drawn black
  Call("d3d_primitive_begin", {6});
  const double corners[4][2] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
  for (const auto& c : corners) Call("d3d_vertex", {c[0], c[1], 0});
  Call("d3d_primitive_end");
  EXPECT_TRUE(PixelNear(64, 48, 0));
}

TEST_F(D3dDrawTest, NormalsTurnWithTheSurfaceUnderUnevenScaling) {
  // A normal tilted towards +x: stretching the world along x tilts the
  // surface it stands for back towards the eye, and its normal with it.
  Colour(kWhite);
  Call("d3d_set_lighting", {1});
  Call("d3d_light_define_direction", {0, 0, 0, 1, kWhite});
  Call("d3d_light_enable", {0, 1});
  Call("d3d_transform_set_scaling", {2, 1, 1});
  Call("d3d_primitive_begin", {6});
  const double corners[4][2] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
  for (const auto& c : corners) Call("d3d_vertex_normal", {c[0], c[1], 0, 1, 0, -1});
  Call("d3d_primitive_end");
  // The normal becomes (0.5, 0, -1), of cosine 2 / sqrt(5) with the light.
  const int32_t lit = static_cast<int32_t>(std::lround(255 * 2 / std::sqrt(5.0)));
  EXPECT_TRUE(PixelNear(64, 48, lit * 0x010101, 2));
}

TEST_F(D3dDrawTest, FogMixesTheFogColourInWithDistance) {
  Colour(kWhite);
  Call("d3d_set_fog", {1, kBlue, 50, 150});
  Floor(-50, -30, -30, 30, -8);  // 40 from the eye: before the fog starts
  Floor(-10, -30, 10, 30, 52);   // 100: half way
  Floor(40, -30, 80, 30, 152);   // 200: beyond its end
  EXPECT_TRUE(PixelNear(16, 48, kWhite, 2));
  EXPECT_TRUE(PixelNear(64, 48, 0xFF8080, 2));
  EXPECT_TRUE(PixelNear(78, 48, kBlue, 2));
  Clear();
  Call("d3d_set_fog", {0, kBlue, 50, 150});
  Floor(40, -30, 80, 30, 152);
  EXPECT_TRUE(PixelNear(78, 48, kWhite));
}

TEST_F(D3dDrawTest, CullingDropsTheFacesTurnedAway) {
  // Without hidden-surface removal the back face, drawn after the front
  // one, covers it unless culled. The light reaches the front face only.
  Colour(kWhite);
  Call("d3d_set_hidden", {0});
  Call("d3d_set_lighting", {1});
  Call("d3d_light_define_direction", {0, 0, 0, 1, kWhite});
  Call("d3d_light_enable", {0, 1});
  Block(-20, -20, 80, 20, 20, 120);
  EXPECT_TRUE(PixelNear(64, 48, 0));
  Clear();
  Call("d3d_set_culling", {1});
  Block(-20, -20, 80, 20, 20, 120);
  EXPECT_TRUE(PixelNear(64, 48, kWhite));
}

TEST_F(D3dDrawTest, SolidsRepeatTheirTextureAndRestoreClamping) {
  CBitmap32 picture(2, 1);
  picture.Set(0, 0, 0xFFFF0000);  // red, green (ARGB)
  picture.Set(1, 0, 0xFF00FF00);
  const int32_t texture = TextureFromBitmap(picture);
  ASSERT_GE(texture, 0);
  Call("texture_set_interpolation", {0});
  Colour(kWhite);
  Floor(-32, -16, 32, 16, 0, texture, 2);  // the picture twice across
  EXPECT_TRUE(PixelNear(40, 48, kRed));
  EXPECT_TRUE(PixelNear(56, 48, kGreen));
  EXPECT_TRUE(PixelNear(72, 48, kRed));
  EXPECT_TRUE(PixelNear(88, 48, kGreen));
  // The builder follows the repeat setting again: clamped, the second
  // picture is the last column stretched.
  auto strip = [texture] {
    Call("d3d_primitive_begin_texture", {6, texture});
    Call("d3d_vertex_texture", {-32, 20, 0, 0, 0});
    Call("d3d_vertex_texture", {32, 20, 0, 2, 0});
    Call("d3d_vertex_texture", {32, 40, 0, 2, 1});
    Call("d3d_vertex_texture", {-32, 40, 0, 0, 1});
    Call("d3d_primitive_end");
  };
  strip();
  EXPECT_TRUE(PixelNear(40, 18, kRed));
  EXPECT_TRUE(PixelNear(72, 18, kGreen));
  Call("texture_set_repeat", {1});
  strip();
  EXPECT_TRUE(PixelNear(72, 18, kRed));
  Call("texture_set_repeat", {0});
  FreeTexture(texture);
}

TEST_F(D3dDrawTest, ModelDrawsItsCommandsAtThePosition) {
  const double m = Call("d3d_model_create").real();
  Call("d3d_model_primitive_begin", {m, 6});
  const double corners[4][2] = {{-20, -5}, {-20, 5}, {-10, 5}, {-10, -5}};
  for (const auto& c : corners) Call("d3d_model_vertex_color", {m, c[0], c[1], 0, kRed, 1});
  Call("d3d_model_primitive_end", {m});
  Call("d3d_model_block", {m, 10, -5, -5, 20, 5, 5, 1, 1});
  Colour(kGreen);  // for the block, at drawing time
  Call("d3d_model_draw", {m, 0, 10, 0, -1});
  EXPECT_TRUE(PixelNear(49, 38, kRed));
  EXPECT_TRUE(PixelNear(80, 37, kGreen));
  EXPECT_TRUE(PixelNear(49, 50, 0));  // where it is without the offset
}

TEST_F(D3dDrawTest, TwoDimensionalDrawingTakesTheDepth) {
  // The room's view in 3D mode: in perspective, the plane z = 0 at scale 1.
  SetDeviceView(0, 0, 128, 96, 0);
  Call("d3d_set_depth", {0});
  Colour(kRed);
  Call("draw_rectangle", {0, 0, 64, 96, 0});
  Colour(kWhite);
  Call("draw_rectangle", {0, 0, 20, 20, 0});  // the top left stays there
  EXPECT_TRUE(PixelNear(10, 10, kWhite));
  EXPECT_TRUE(PixelNear(10, 85, kRed));
  Call("d3d_set_depth", {100});
  Colour(kGreen);
  Call("draw_rectangle", {32, 0, 128, 96, 0});
  // The farther rectangle is smaller and lies behind the nearer one.
  EXPECT_TRUE(PixelNear(55, 48, kRed));
  EXPECT_TRUE(PixelNear(80, 48, kGreen));
  EXPECT_TRUE(PixelNear(110, 48, 0));
  // Orthographic: depth no longer changes the size.
  Clear();
  Call("d3d_set_projection_ortho", {0, 0, 128, 96, 0});
  Call("draw_rectangle", {32, 0, 128, 96, 0});
  EXPECT_TRUE(PixelNear(40, 48, kGreen));
  EXPECT_TRUE(PixelNear(110, 48, kGreen));
  Clear();
  Call("d3d_set_projection_perspective", {0, 0, 128, 96, 0});
  Call("draw_rectangle", {32, 0, 128, 96, 0});
  EXPECT_TRUE(PixelNear(110, 48, 0));
}

}  // namespace
}  // namespace lx
