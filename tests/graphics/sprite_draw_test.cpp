// Sprites and backgrounds drawn through the game functions: origins, image
// numbers, rotation, stretching, parts and tiling.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/drawing_fixture.h"
#include "graphics/textured_quad.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;
using testing::CallFunction;

// Bitmaps hold pixels as 0xAARRGGBB, while the game functions and PixelNear take colours with red
// in the low byte. So the same red is 0xFFFF0000 in a bitmap and 0x0000FF in a call.
constexpr uint32_t kRedArgb = 0xFFFF0000, kGreenArgb = 0xFF00FF00, kBlueArgb = 0xFF0000FF;
constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class SpriteDrawTest : public testing::DrawingTest {
 protected:
  // The game data is shared by every test, so it is cleared first and sprite and background
  // indices start afresh. Interpolation is turned off so that pixels near image edges read back
  // unblended.
  void SetUp() override {
    DrawingTest::SetUp();
    GetGameData().Clear();
    SetInterpolation(false);
  }
  void TearDown() override { GetGameData().Clear(); }

  // Sizes the sprite from the first frame, so frames must not be empty. Frame i gets the texture
  // at texture_ids[i].
  int32_t AddSprite(std::vector<CBitmap32> frames, int32_t xo = 0, int32_t yo = 0) {
    auto s = std::make_unique<CSprite>();
    s->width = frames[0].width;
    s->height = frames[0].height;
    s->xorigin = xo;
    s->yorigin = yo;
    // Textures are made before the frames are moved into the sprite, because the moved-from vector
    // can no longer be relied on.
    for (const CBitmap32& f : frames) s->texture_ids.push_back(TextureFromBitmap(f));
    s->frames = std::move(frames);
    return GetGameData().sprites.Add("spr", std::move(s));
  }
  int32_t AddBackground(const CBitmap32& image) {
    auto b = std::make_unique<CBackground>();
    b->width = image.width;
    b->height = image.height;
    b->image = image;
    b->texture_id = TextureFromBitmap(image);
    return GetGameData().backgrounds.Add("bg", std::move(b));
  }
};

// Origin (2, 2) drawn at (20, 20) puts the 4 × 4 image over 18 to 21 on each axis, so 17 and 22
// lie just outside.
TEST_F(SpriteDrawTest, SpritesDrawAroundTheirOrigin) {
  const int32_t s = AddSprite({CBitmap32(4, 4, kRedArgb)}, 2, 2);
  Call("draw_sprite", {s, 0, 20, 20});
  EXPECT_TRUE(PixelNear(18, 18, kRed));
  EXPECT_TRUE(PixelNear(21, 21, kRed));
  EXPECT_TRUE(PixelNear(17, 17, 0));
  EXPECT_TRUE(PixelNear(22, 22, 0));
}

TEST_F(SpriteDrawTest, ImageNumbersWrapAroundTheFrames) {
  const int32_t s = AddSprite(
      {CBitmap32(2, 2, kRedArgb), CBitmap32(2, 2, kGreenArgb), CBitmap32(2, 2, kBlueArgb)});
  // Image 4 of three frames wraps to 4 mod 3 = 1, the green frame.
  Call("draw_sprite", {s, 4, 10, 10});
  EXPECT_TRUE(PixelNear(10, 10, kGreen));
  // Below 0 the calling instance's image (none here: image 0).
  Call("draw_sprite", {s, -1, 20, 10});
  EXPECT_TRUE(PixelNear(20, 10, kRed));
  // TextureId wraps negative numbers too: −2 + 3 = 1.
  EXPECT_EQ(GetGameData().sprites.Get(s)->TextureId(-2), GetGameData().sprites.Get(s)->texture_ids[1]);
}

TEST_F(SpriteDrawTest, RotationIsCounterClockwiseAboutThePosition) {
  const int32_t s = AddSprite({CBitmap32(10, 4, kWhite | 0xFF000000u)});
  // With no origin, the 10 × 4 image turned 90° runs from y 80 up to 70 and from x 100 right to
  // 103.
  Call("draw_sprite_ext", {s, 0, 100, 80, 1, 1, 90, kWhite, 1});
  EXPECT_TRUE(PixelNear(101, 75, kWhite));  // extends upwards
  EXPECT_TRUE(PixelNear(101, 85, 0));
  EXPECT_TRUE(PixelNear(106, 75, 0));
}

TEST_F(SpriteDrawTest, StretchedPartAndGeneralForms) {
  CBitmap32 quarters(4, 4, kRedArgb);
  for (int y = 0; y < 2; ++y) {
    for (int x = 2; x < 4; ++x) quarters.Set(x, y, kGreenArgb);
  }
  const int32_t s = AddSprite({quarters});
  // Stretching to 40 × 20 makes each 2 × 2 quarter 20 × 10, so the green top-right quarter covers
  // x 30 to 49 and y 10 to 19.
  Call("draw_sprite_stretched", {s, 0, 10, 10, 40, 20});  // 10 × 5 times
  EXPECT_TRUE(PixelNear(40, 13, kGreen));
  EXPECT_TRUE(PixelNear(15, 25, kRed));
  // Takes the 2 × 2 part at (2, 0), which is the green quarter, and draws only it, at 60 to 61.
  Call("draw_sprite_part", {s, 0, 2, 0, 2, 2, 60, 60});
  EXPECT_TRUE(PixelNear(60, 60, kGreen));
  EXPECT_TRUE(PixelNear(61, 61, kGreen));
  EXPECT_TRUE(PixelNear(62, 60, 0));
  // Colour per corner: a white image takes the corner colours.
  const int32_t w = AddSprite({CBitmap32(20, 20, 0xFFFFFFFF)});
  // After sprite and image come the part's left, top, width and height, then position 80, 10,
  // scales 1, rotation 0, four corner colours and alpha. The red top corners fade to the blue
  // bottom ones over the 20 rows.
  Call("draw_sprite_general", {w, 0, 0, 0, 20, 20, 80, 10, 1, 1, 0, kRed, kRed, kBlue, kBlue, 1});
  EXPECT_TRUE(PixelNear(90, 10, kRed, 8));  // colours blend from the top to the bottom
  EXPECT_TRUE(PixelNear(90, 29, kBlue, 8));
  EXPECT_TRUE(PixelNear(90, 19, 0x7F0080, 16));
}

TEST_F(SpriteDrawTest, TilesStartBeforeTheArea) {
  // The first tile is the largest point of the form pos + k × size that is not past the third
  // argument: 40 − 2 × 32 = −24 and 5 + 31 × 32 = 997.
  EXPECT_EQ(FirstTile(-10, 32, 0), -10);
  EXPECT_EQ(FirstTile(40, 32, 0), -24);
  EXPECT_EQ(FirstTile(0, 32, 0), 0);
  EXPECT_EQ(FirstTile(5, 32, 1000), 997);

  CBitmap32 tile(8, 8, kBlueArgb);
  tile.Set(0, 0, kRedArgb);
  const int32_t b = AddBackground(tile);
  // Tiles the 8 × 8 image both ways from (3, 2) across the 128 × 96 area, with a white blend and
  // alpha 1.
  DrawTextureTiled(GetGameData().backgrounds.Get(b)->texture_id, true, true, 0, 0, 3, 2, 1, 1, 0,
                   0, 128, 96, kWhite, 1);
  // The red corner repeats every 8 pixels from (3, 2).
  EXPECT_TRUE(PixelNear(3, 2, kRed));
  EXPECT_TRUE(PixelNear(11, 10, kRed));
  EXPECT_TRUE(PixelNear(123, 90, kRed));
  EXPECT_TRUE(PixelNear(4, 2, kBlue));
}

TEST_F(SpriteDrawTest, BackgroundsWithBlendColourAndAlpha) {
  const int32_t b = AddBackground(CBitmap32(16, 16, 0xFFFFFFFF));
  // Scale 2 makes the 16 × 16 white image cover 10 to 41, and the green blend colour tints all of
  // it.
  Call("draw_background_ext", {b, 10, 10, 2, 2, 0, kGreen, 1});
  EXPECT_TRUE(PixelNear(38, 38, kGreen));
  Call("draw_background_stretched_ext", {b, 60, 10, 20, 20, kRed, 0.5});
  // Red at alpha 0.5 over the black screen leaves half-strength red, 0x80 in the low byte.
  EXPECT_TRUE(PixelNear(70, 20, 0x000080, 2));
}

TEST_F(SpriteDrawTest, MissingResourcesAreReported) {
  EXPECT_EQ(CallFunction("draw_sprite", {7, 0, 0, 0}).error, "Trying to draw non-existing sprite.");
  EXPECT_EQ(CallFunction("draw_background", {7, 0, 0}).error,
            "Trying to draw non-existing background.");
  const auto t = CallFunction("sprite_get_texture", {7, 0});
  EXPECT_EQ(t.error, "Trying to get texture from non-existing sprite.");
  EXPECT_EQ(CallFunction("background_get_texture", {7}).error,
            "Trying to get texture from non-existing background.");
  const int32_t s = AddSprite({CBitmap32(3, 5, kRedArgb)});
  const double texture = Call("sprite_get_texture", {s, 0}).real();
  EXPECT_EQ(Call("texture_exists", {texture}).real(), 1);
  EXPECT_EQ(Call("texture_get_width", {texture}).real(), 1.0);  // exact-size textures
}

}  // namespace
}  // namespace lx
