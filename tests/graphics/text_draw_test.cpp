// Drawn text on the headless device: the pixels of a font of solid blocks
// appear where alignment, line breaks, wrapping, separation, scaling and
// rotation put them, in the colours and gradients asked for; sprite fonts
// and the default font draw too.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/drawing_fixture.h"
#include "graphics/font_list.h"
#include "graphics/text.h"
#include "graphics/text_fixture.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;

constexpr int32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class TextDrawTest : public testing::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    GetGameData().Clear();
    ResetTextState();
    SetInterpolation(false);
    auto font = testing::BlockFont();
    font->CreateTexture();
    ASSERT_GE(font->texture, 0);
    font_ = GetGameData().fonts.Add("fnt_blocks", std::move(font));
    Call("draw_set_font", {font_});
    Call("draw_set_color", {kWhite});
  }
  void TearDown() override {
    ResetTextState();
    GetGameData().Clear();
  }

  // The block of a character with its top-left at (x, y), 4 × 5, is white
  // and the pixels just outside it are black.
  static void ExpectBlock(int32_t x, int32_t y, int32_t w = 4, int32_t h = 5) {
    EXPECT_TRUE(PixelNear(x, y, kWhite));
    EXPECT_TRUE(PixelNear(x + w - 1, y + h - 1, kWhite));
    EXPECT_TRUE(PixelNear(x - 1, y + 1, 0));
    EXPECT_TRUE(PixelNear(x + w, y + 1, 0));
    EXPECT_TRUE(PixelNear(x + 1, y - 1, 0));
    EXPECT_TRUE(PixelNear(x + 1, y + h, 0));
  }

  static void ExpectBlockNear(int32_t x, int32_t y, int32_t colour) {
    EXPECT_TRUE(PixelNear(x, y, colour, 2));
    EXPECT_TRUE(PixelNear(x + 3, y + 4, colour, 2));
    EXPECT_TRUE(PixelNear(x + 4, y + 2, 0));
  }

  int32_t font_ = -1;
};

TEST_F(TextDrawTest, LeftAndTopPutTheTextAtThePoint) {
  Call("draw_text", {10, 10, "AB"});
  ExpectBlock(10, 10);
  ExpectBlock(15, 10);
}

TEST_F(TextDrawTest, CentreAndRightMoveEachLineByItsWidth) {
  Call("draw_set_halign", {1});
  Call("draw_text", {64, 10, "AB"});  // 10 wide: from 59
  ExpectBlock(59, 10);
  ExpectBlock(64, 10);
  Call("draw_text", {64, 30, "ABC#A"});  // 15 wide: from 57 (div 2 rounds down); 5: from 62
  ExpectBlock(57, 30);
  ExpectBlock(62, 36);
  Call("draw_set_halign", {2});
  Call("draw_text", {64, 50, "AB"});
  ExpectBlock(54, 50);
  ExpectBlock(59, 50);
}

TEST_F(TextDrawTest, MiddleAndBottomMoveTheTextUp) {
  Call("draw_set_valign", {1});
  Call("draw_text", {10, 60, "A#A"});  // two lines of 6: up by 6
  ExpectBlock(10, 54);
  ExpectBlock(10, 60);
  Call("draw_set_valign", {2});
  Call("draw_text", {30, 60, "A#A"});
  ExpectBlock(30, 48);
  ExpectBlock(30, 54);
  // One line of 6, middle: up by 3.
  Call("draw_set_valign", {1});
  Call("draw_text", {50, 60, "A"});
  ExpectBlock(50, 57);
}

TEST_F(TextDrawTest, WrappingAndSeparationPlaceTheLines) {
  Call("draw_text_ext", {10, 10, "AA AA AA", -1, 30});
  // "AA AA " on the first line, "AA" on the second.
  ExpectBlock(10, 10);
  ExpectBlock(25, 10);
  ExpectBlock(30, 10);
  ExpectBlock(10, 16);
  ExpectBlock(15, 16);
  EXPECT_TRUE(PixelNear(25, 18, 0));
  // Separation 10 between the lines.
  Call("draw_text_ext", {60, 10, "A#B", 10, -1});
  ExpectBlock(60, 10);
  ExpectBlock(60, 20);
  // Centred wrapped lines: each by its own width.
  Call("draw_set_halign", {1});
  Call("draw_text_ext", {64, 60, "AA AA AA", -1, 30});
  ExpectBlock(49, 60);  // 30 wide
  ExpectBlock(59, 66);  // 10 wide
}

TEST_F(TextDrawTest, HashEscapesAndCharactersOutsideTheRange) {
  Call("draw_text", {10, 10, "A\\#A"});  // one line of three blocks
  ExpectBlock(10, 10);
  ExpectBlock(15, 10);
  ExpectBlock(20, 10);
  // A character outside the range advances by the space without drawing.
  Call("draw_text", {10, 30, std::string("A\x01" "A")});
  ExpectBlock(10, 30);
  EXPECT_TRUE(PixelNear(16, 32, 0));
  ExpectBlock(20, 30);
  // Reals are drawn as their text: 3.5 is "3.50", four blocks.
  Call("draw_text", {10, 50, 3.5});
  ExpectBlock(25, 50);
  EXPECT_TRUE(PixelNear(31, 52, 0));
}

TEST_F(TextDrawTest, TextTakesTheDrawingColourAndAlpha) {
  Call("draw_set_color", {kRed});
  Call("draw_text", {10, 10, "A"});
  EXPECT_TRUE(PixelNear(11, 12, kRed));
  Call("draw_set_alpha", {0.5});
  Call("draw_set_color", {kWhite});
  Call("draw_text", {30, 10, "A"});
  EXPECT_TRUE(PixelNear(31, 12, 0x808080, 2));
}

TEST_F(TextDrawTest, ColouredTextIsGradedAlongEachLine) {
  Call("draw_text_color", {10, 10, "AAAA", kRed, kBlue, kBlue, kRed, 1});
  // The first block starts red, the last ends blue.
  const int32_t first = ReadPixel(10, 12), last = ReadPixel(28, 12);
  EXPECT_GT(first & 0xFF, (first >> 16) & 0xFF);
  EXPECT_GT((last >> 16) & 0xFF, last & 0xFF);
  // Top colours white, bottom black: the top row is brighter.
  Call("draw_text_color", {10, 40, "A", kWhite, kWhite, 0, 0, 1});
  EXPECT_GT(ReadPixel(11, 40) & 0xFF, ReadPixel(11, 44) & 0xFF);
  // The alpha is the one given, not the drawing alpha.
  Call("draw_text_color", {40, 40, "A", kGreen, kGreen, kGreen, kGreen, 0.5});
  EXPECT_TRUE(PixelNear(41, 42, 0x008000, 2));
  Call("draw_text_ext_color", {70, 40, "A A", -1, 0, kGreen, kGreen, kGreen, kGreen, 1});
  ExpectBlockNear(70, 40, kGreen);
  ExpectBlockNear(70, 46, kGreen);
}

TEST_F(TextDrawTest, TransformedTextIsScaledAndRotated) {
  Call("draw_text_transformed", {10, 10, "A", 2, 2, 0});
  ExpectBlock(10, 10, 8, 10);
  // 90 degrees: the line runs upwards from the point.
  Call("draw_text_transformed", {50, 60, "AB", 1, 1, 90});
  EXPECT_TRUE(PixelNear(52, 58, kWhite));  // A covers y 56 to 59
  EXPECT_TRUE(PixelNear(52, 53, kWhite));  // B covers y 51 to 54
  EXPECT_TRUE(PixelNear(56, 58, 0));       // the empty row of the box
  EXPECT_TRUE(PixelNear(52, 61, 0));
  EXPECT_TRUE(PixelNear(57, 58, 0));
  // Centred with x scale 2: moved back by round(2 × 10 ÷ 2).
  Call("draw_set_halign", {1});
  Call("draw_text_transformed", {100, 80, "AB", 2, 1, 0});
  ExpectBlock(90, 80, 8, 5);
  ExpectBlock(100, 80, 8, 5);
}

TEST_F(TextDrawTest, TransformedLinesStepAlongTheAngle) {
  // Two lines, y scale 2: the second 12 lower.
  Call("draw_text_ext_transformed", {10, 10, "A#A", -1, -1, 1, 2, 0});
  EXPECT_TRUE(PixelNear(10, 10, kWhite));
  EXPECT_TRUE(PixelNear(13, 19, kWhite));
  EXPECT_TRUE(PixelNear(11, 21, 0));
  EXPECT_TRUE(PixelNear(10, 22, kWhite));
  EXPECT_TRUE(PixelNear(13, 31, kWhite));
  EXPECT_TRUE(PixelNear(11, 32, 0));
  EXPECT_TRUE(PixelNear(14, 20, 0));
  // Bottom alignment moves back by both lines.
  Call("draw_set_valign", {2});
  Call("draw_text_ext_transformed", {60, 60, "A#A", 8, -1, 1, 1, 0});
  ExpectBlock(60, 44);
  ExpectBlock(60, 52);
  // Coloured and transformed together.
  Call("draw_set_valign", {0});
  Call("draw_text_transformed_color", {90, 10, "A", 2, 2, 0, kRed, kRed, kRed, kRed, 1});
  EXPECT_TRUE(PixelNear(97, 19, kRed));
  Call("draw_text_ext_transformed_color",
       {90, 40, "A#A", 0, -1, 1, 1, 0, kBlue, kBlue, kBlue, kBlue, 1});
  EXPECT_TRUE(PixelNear(91, 42, kBlue));
}

TEST_F(TextDrawTest, SpriteFontsDrawTheirImages) {
  auto sprite = std::make_unique<CSprite>();
  sprite->width = 3;
  sprite->height = 4;
  sprite->frames = {CBitmap32(3, 4, 0xFFFF0000), CBitmap32(3, 4, 0xFF00FF00)};
  for (const CBitmap32& f : sprite->frames) sprite->texture_ids.push_back(TextureFromBitmap(f));
  GetGameData().sprites.Add("spr_letters", std::move(sprite));
  const RValue font = Call("font_add_sprite", {0, 65, 0, 1});
  Call("draw_set_font", {font});
  Call("draw_text", {10, 10, "AB"});
  EXPECT_TRUE(PixelNear(10, 10, kRed));
  EXPECT_TRUE(PixelNear(12, 13, kRed));
  EXPECT_TRUE(PixelNear(13, 11, 0));
  EXPECT_TRUE(PixelNear(14, 11, kGreen));
  EXPECT_TRUE(PixelNear(16, 13, kGreen));
  Call("draw_text_color", {10, 30, "B", kWhite, kWhite, kWhite, kWhite, 1});
  EXPECT_TRUE(PixelNear(11, 31, kGreen));
}

TEST_F(TextDrawTest, AFontWithoutATextureDrawsNothing) {
  GetGameData().fonts.Get(font_)->FreeTexture();
  Call("draw_text", {10, 10, "AB"});
  EXPECT_TRUE(PixelNear(11, 12, 0));
}

TEST_F(TextDrawTest, TheDefaultFontDrawsText) {
  Call("draw_set_font", {-1});
  Call("draw_text", {10, 10, "WWW"});
  int lit = 0;
  for (int y = 10; y < 10 + DefaultFont().LineHeight(); ++y) {
    for (int x = 10; x < 10 + 45; ++x) lit += (ReadPixel(x, y) & 0xFF) > 128;
  }
  EXPECT_GT(lit, 30);
  EXPECT_TRUE(PixelNear(60, 15, 0));
}

}  // namespace
}  // namespace lx
