#include <gtest/gtest.h>

#include "graphics/bitmap.h"

namespace lx {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

TEST(BitmapOps, TransparencyKeysTheBottomLeftColourAndCopiesNeighbours) {
  CBitmap32 one(1, 1, kRed);
  one.MakeTransparent();
  EXPECT_EQ(one.At(0, 0) >> 24, 0u);

  // Row 0: green, blue, green; row 1: blue, blue, red. Blue is the key.
  CBitmap32 b(3, 2, kBlue);
  b.Set(0, 0, kGreen);
  b.Set(2, 0, kGreen);
  b.Set(2, 1, kRed);
  b.MakeTransparent();
  EXPECT_EQ(b.At(0, 0), kGreen);
  // A keyed pixel takes the colour of its first opaque neighbour (left,
  // right, above, below) with alpha 0.
  EXPECT_EQ(b.At(1, 0), 0x0000FF00u);  // left neighbour green
  EXPECT_EQ(b.At(0, 1), 0x0000FF00u);  // above: green
  EXPECT_EQ(b.At(1, 1), 0x00FF0000u);  // right neighbour red
  EXPECT_EQ(b.At(2, 1), kRed);
}

TEST(BitmapOps, SmoothingTakes32PerTransparentNeighbour) {
  CBitmap32 b(3, 3, 0x00000000);
  b.Set(1, 1, kRed);
  b.SmoothEdges();
  EXPECT_EQ(b.At(1, 1) >> 24, 31u);
  CBitmap32 edge(2, 1, kRed);
  edge.Set(0, 0, 0);
  edge.SmoothEdges();
  EXPECT_EQ(edge.At(1, 0) >> 24, 223u);
}

TEST(BitmapOps, FlagsApplyTheRulesOnlyWhenTransparent) {
  CBitmap32 b(2, 2, kRed);
  b.Set(1, 0, kGreen);
  CBitmap32 plain = b;
  plain.ApplyFlags(true, false);
  EXPECT_EQ(plain, b);
  b.ApplyFlags(true, true);
  EXPECT_EQ(b.At(0, 0) >> 24, 0u);
  EXPECT_EQ(b.At(1, 0) >> 24, 255u - 3 * 32);  // three transparent pixels around it
}

TEST(BitmapOps, SubRectMustLieInsideTheSource) {
  CBitmap32 b(4, 3, kRed);
  b.Set(2, 1, kGreen);
  const CBitmap32 cut = CBitmap32::SubRect(b, 2, 1, 2, 2);
  ASSERT_TRUE(cut.exists);
  EXPECT_EQ(cut.At(0, 0), kGreen);
  EXPECT_FALSE(CBitmap32::SubRect(b, 3, 0, 2, 1).exists);
  EXPECT_FALSE(CBitmap32::SubRect(b, 0, 2, 1, 2).exists);
  EXPECT_FALSE(CBitmap32::SubRect(CBitmap32(), 0, 0, 0, 0).exists);
}

TEST(BitmapOps, ResizeTakesTheNearestSourcePixel) {
  CBitmap32 b(2, 1, kRed);
  b.Set(1, 0, kGreen);
  const CBitmap32 r = b.Resized(5, 2);
  const uint32_t row[] = {kRed, kRed, kRed, kGreen, kGreen};  // floor(j × 2 / 5)
  for (int j = 0; j < 5; ++j) EXPECT_EQ(r.At(j, 1), row[j]) << j;
}

TEST(BitmapOps, BoundingBoxOfVisiblePixels) {
  CBitmap32 b(5, 4, 0);
  EXPECT_GT(b.BoundingBox().left, b.BoundingBox().right);
  b.Set(1, 2, kRed);
  b.Set(3, 1, 0x01000000);
  const CBitmap32::Box box = b.BoundingBox();
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 3);
  EXPECT_EQ(box.bottom, 2);
}

TEST(BitmapOps, AlphaFromTheOthersBrightness) {
  CBitmap32 b(2, 1, kRed);
  CBitmap32 other(1, 1, 0xFF303030);
  b.AlphaFrom(other);
  EXPECT_EQ(b.At(0, 0), 0x30FF0000u);
  EXPECT_EQ(b.At(1, 0), kRed);  // outside the other image
}

TEST(BitmapOps, GradientsMergeTheColoursByKind) {
  // Game colours: red in the low byte.
  const int32_t black = 0x000000, white = 0xFFFFFF;
  const CBitmap32 h = CBitmap32::Gradient(4, 2, black, white, 0);
  EXPECT_EQ(h.At(0, 1), 0xFF000000u);
  EXPECT_EQ(h.At(2, 0), 0xFF808080u);  // t = 2/4, 127.5 rounds to even 128
  const CBitmap32 v = CBitmap32::Gradient(2, 4, black, white, 1);
  EXPECT_EQ(v.At(1, 1), 0xFF404040u);  // t = 1/4, 63.75
  const CBitmap32 box = CBitmap32::Gradient(5, 5, black, white, 2);
  EXPECT_EQ(box.At(0, 0), 0xFF000000u);
  EXPECT_EQ(box.At(2, 2), 0xFFFFFFFFu);
  const CBitmap32 mirror = CBitmap32::Gradient(5, 1, black, white, 4);
  // Columns i and width − i: 1 and 4 share t = 1/2, 2 and 3 are the second
  // colour, and column 0's partner lies outside.
  EXPECT_EQ(mirror.At(1, 0), mirror.At(4, 0));
  EXPECT_EQ(mirror.At(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(mirror.At(0, 0), 0xFF000000u);
  EXPECT_EQ(CBitmap32::Filled(0, 0, 0x0000FF).At(0, 0), 0xFFFF0000u);
}

}  // namespace
}  // namespace lx
