// The instance-level tests: boxes, masks, scale, rotation, and the point,
// rectangle, ellipse and line shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.h"
#include "world/collision_shapes.h"

namespace lx::testing {
namespace {

class CollisionShapes : public CollisionTest {};

// A 4 x 4 sprite whose only solid pixels form a diagonal.
const std::vector<std::string> kDiagonal = {"#...", ".#..", "..#.", "...#"};

TEST_F(CollisionShapes, BoxesDecideWhenNotPrecise) {
  int32_t block = AddShapedObject("block", AddBlock(10, 10));
  CInstance* a = room.Add(block, 0, 0);
  CInstance* b = room.Add(block, 9, 9);  // shares only the corner pixel (9, 9)
  EXPECT_TRUE(CollidesWithInstance(*a, *b, true));
  b->SetPosition(10, 9);
  EXPECT_FALSE(CollidesWithInstance(*a, *b, true));
  // Never with itself; never when deleted.
  EXPECT_FALSE(CollidesWithInstance(*a, *a, false));
  b->SetPosition(5, 5);
  b->deleted = true;
  EXPECT_FALSE(CollidesWithInstance(*a, *b, false));
  EXPECT_FALSE(CollidesWithPoint(*b, false, 6, 6));
  EXPECT_FALSE(CollidesWithRectangle(*b, false, 0, 0, 20, 20));
  EXPECT_FALSE(CollidesWithEllipse(*b, false, 0, 0, 20, 20));
  EXPECT_FALSE(CollidesWithLine(*b, false, 0, 0, 20, 20));
}

TEST_F(CollisionShapes, MasksDecidePixelByPixel) {
  int32_t diag = AddShapedObject("diag", AddSprite({kDiagonal}));
  int32_t dot = AddShapedObject("dot", AddBlock(1, 1));
  CInstance* d = room.Add(diag, 10, 10);
  CInstance* p = room.Add(dot, 11, 10);  // inside the box, on a hole
  EXPECT_TRUE(CollidesWithInstance(*d, *p, false));
  EXPECT_FALSE(CollidesWithInstance(*d, *p, true));
  EXPECT_FALSE(CollidesWithInstance(*p, *d, true));
  p->SetPosition(11, 11);  // on the diagonal
  EXPECT_TRUE(CollidesWithInstance(*d, *p, true));
  EXPECT_TRUE(CollidesWithInstance(*p, *d, true));

  // A non-precise instance counts every pixel of its image rectangle, so a
  // precise one meets it exactly where its own mask is set.
  int32_t box = AddShapedObject("box", AddSprite({{"##", "##"}}, 0, 0, false));
  CInstance* b = room.Add(box, 13, 11);  // covers (13..14, 11..12): no diagonal pixel
  EXPECT_FALSE(CollidesWithInstance(*d, *b, true));
  b->SetPosition(12, 11);  // covers (12, 12)
  EXPECT_TRUE(CollidesWithInstance(*d, *b, true));

  // Two precise diagonals crossing in their boxes but not in their pixels.
  int32_t anti = AddShapedObject("anti", AddSprite({{"...#", "..#.", ".#..", "#..."}}));
  CInstance* x = room.Add(anti, 11, 10);
  // Anti-diagonal at (14,10) (13,11) (12,12) (11,13); diagonal at (10,10)..(13,13): (12,12).
  EXPECT_TRUE(CollidesWithInstance(*d, *x, true));
  x->SetPosition(10, 10);  // (13,10) (12,11) (11,12) (10,13): no common pixel
  EXPECT_FALSE(CollidesWithInstance(*d, *x, true));
}

TEST_F(CollisionShapes, FrameOfTheMaskFollowsImageIndex) {
  int32_t two = AddShapedObject("two", AddSprite({{"#.", ".."}, {"..", ".#"}}));
  CInstance* t = room.Add(two, 0, 0);
  struct Case {
    double image_index;
    bool top_left, bottom_right;
  } cases[] = {{0, true, false}, {1.7, false, true}, {2, true, false}, {-1, false, true}};
  for (const Case& c : cases) {
    t->image_index = c.image_index;
    EXPECT_EQ(CollidesWithPoint(*t, true, 0, 0), c.top_left) << c.image_index;
    EXPECT_EQ(CollidesWithPoint(*t, true, 1, 1), c.bottom_right) << c.image_index;
  }
}

TEST_F(CollisionShapes, PositionsRoundHalfToEven) {
  int32_t dot = AddShapedObject("dot", AddSprite({{"#"}}));
  CInstance* p = room.Add(dot, 2.5, 0);
  EXPECT_TRUE(CollidesWithPoint(*p, true, 2, 0));
  EXPECT_FALSE(CollidesWithPoint(*p, true, 3, 0));
  p->SetPosition(3.5, 0);
  EXPECT_TRUE(CollidesWithPoint(*p, true, 4, 0));
  // The point is rounded the same way.
  EXPECT_TRUE(CollidesWithPoint(*p, true, 4.5, 0.4));
  EXPECT_FALSE(CollidesWithPoint(*p, true, 4.51, 0));
}

TEST_F(CollisionShapes, MirroredAndRotatedShapes) {
  // An L: the column x = 0 and the bottom row, origin at the top-left.
  int32_t ell = AddShapedObject("ell", AddSprite({{"#..", "#..", "###"}}));
  CInstance* l = room.Add(ell, 10, 10);
  EXPECT_TRUE(ShapePixelSet(*l, 10, 11));
  EXPECT_FALSE(ShapePixelSet(*l, 11, 11));
  // Mirrored: the box stays ordered and covers 8..10; the column is at x 9.
  l->SetImageXscale(-1);
  EXPECT_EQ(l->bbox_left(), 8);
  EXPECT_EQ(l->bbox_right(), 10);
  EXPECT_TRUE(CollidesWithPoint(*l, true, 10, 11));
  EXPECT_FALSE(CollidesWithPoint(*l, true, 9, 11));
  EXPECT_TRUE(CollidesWithPoint(*l, true, 7.6, 12));  // bottom row, rounds to 8
  // Rotated 90 degrees counter-clockwise, image pixel (u, v) lies at
  // (x + v, y - u): the column runs to the right of the origin.
  l->SetImageXscale(1);
  l->SetImageAngle(90);
  EXPECT_TRUE(ShapePixelSet(*l, 11, 10));
  EXPECT_TRUE(ShapePixelSet(*l, 12, 10));
  EXPECT_FALSE(ShapePixelSet(*l, 11, 9));
  // Scaled up twice, each image pixel covers two by two room pixels.
  l->SetImageAngle(0);
  l->SetImageXscale(2);
  l->SetImageYscale(2);
  EXPECT_TRUE(CollidesWithPoint(*l, true, 11, 13));
  EXPECT_FALSE(CollidesWithPoint(*l, true, 12, 13));
  EXPECT_TRUE(CollidesWithPoint(*l, true, 14, 14));
  // The box ends at x + 2 * (right - origin): pixel 15 is outside it.
  EXPECT_FALSE(CollidesWithPoint(*l, true, 15, 15));
  // A zero scale sets no pixel, and nothing fails.
  l->SetImageXscale(0);
  EXPECT_FALSE(ShapePixelSet(*l, 10, 10));
}

TEST_F(CollisionShapes, WithoutSpriteOrFramesNothingIsHit) {
  int32_t none = AddShapedObject("none", -1);
  CInstance* n = room.Add(none, 0, 0);
  EXPECT_EQ(n->bbox_left(), CInstance::kNoBox);
  EXPECT_FALSE(CollidesWithPoint(*n, false, 0, 0));
  EXPECT_TRUE(CollidesWithPoint(*n, false, CInstance::kNoBox, CInstance::kNoBox));
  // A precise sprite without frames: the box may match, the pixels cannot.
  auto empty = std::make_unique<CSprite>();
  empty->bbox_kind = 2;
  empty->bbox_right = empty->bbox_bottom = 3;
  int32_t empty_sprite = GetGameData().sprites.Add("empty", std::move(empty));
  int32_t hollow = AddShapedObject("hollow", empty_sprite);
  CInstance* h = room.Add(hollow, 0, 0);
  EXPECT_TRUE(CollidesWithPoint(*h, false, 1, 1));
  EXPECT_FALSE(CollidesWithPoint(*h, true, 1, 1));
}

TEST_F(CollisionShapes, RectanglesAndEllipses) {
  int32_t diag = AddShapedObject("diag", AddSprite({kDiagonal}));
  CInstance* d = room.Add(diag, 0, 0);
  // Corners in any order; edges included.
  EXPECT_TRUE(CollidesWithRectangle(*d, true, 3, 3, 10, 10));
  EXPECT_TRUE(CollidesWithRectangle(*d, true, 10, 10, 3, 3));
  EXPECT_FALSE(CollidesWithRectangle(*d, true, 1, 0, 3, 0));  // top row but off the diagonal
  EXPECT_TRUE(CollidesWithRectangle(*d, false, 1, 0, 3, 0));
  EXPECT_FALSE(CollidesWithRectangle(*d, true, 4, 0, 9, 9));

  // Centred at (6, 0) with radius 3: its row crosses the box, but the only
  // set pixel there, (3, 3), lies outside the ellipse.
  EXPECT_TRUE(CollidesWithEllipse(*d, false, 3, -3, 9, 3));
  EXPECT_FALSE(CollidesWithEllipse(*d, true, 3, -3, 9, 3));
  EXPECT_TRUE(CollidesWithEllipse(*d, true, -4, -4, 4, 4));
  // Neither the centre's row nor its column crosses the box, and no corner
  // of the box lies inside: no collision even without precision.
  EXPECT_TRUE(CollidesWithRectangle(*d, false, 3, 3, 9, 9));
  EXPECT_FALSE(CollidesWithEllipse(*d, false, 3, 3, 9, 9));
  // A flat ellipse is the rectangle test.
  EXPECT_TRUE(CollidesWithEllipse(*d, true, 0, 0, 9, 0));
  // A circle of radius 0 at a point: the point's rectangle.
  EXPECT_TRUE(CollidesWithEllipse(*d, true, 2, 2, 2, 2));
  EXPECT_FALSE(CollidesWithEllipse(*d, true, 2, 1, 2, 1));
  // An ellipse as large as the coordinates go holds the whole sprite.
  EXPECT_TRUE(CollidesWithEllipse(*d, true, -1e300, -1e300, 1e300, 1e300));
}

TEST_F(CollisionShapes, Lines) {
  int32_t diag = AddShapedObject("diag", AddSprite({kDiagonal}));
  CInstance* d = room.Add(diag, 0, 0);
  struct Case {
    double x1, y1, x2, y2;
    bool precise, expected;
  } cases[] = {
      {-10, 3, 10, 3, true, true},        // horizontal through (3, 3)
      {-10, 3.4, 10, 3.4, false, false},  // clipped ends compare unrounded: below
      {1, -5, 1, 0.4, true, false},       // vertical, stops above (1, 1)
      {1, -5, 1, 20, true, true},         // vertical through (1, 1)
      {0, 3, 3, 0, true, false},          // the anti-diagonal crosses between pixels
      {0, 3, 3, 0, false, true},
      {-3, 5, 6, -1, true, false},  // clipped to (0,3)..(3,1): rows 3 2.3 1.7 1
      {-3, 5, 6, -1, false, true},
      {-4, -4, 8, 8, true, true},       // along the diagonal
      {3, 0, 3, 2, true, false},        // column 3 above the set pixel
      {20, 20, 30, 30, false, false},   // outside the box
      {-2, 4, 10, -8, false, true},     // clipped to the box columns: y 2 .. -1
      {-10, 20, 10, -1, false, false},  // clipped: y 9.5 .. 6.35, below the box
      {-20, 10, -1, 10, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollidesWithLine(*d, c.precise, c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " precise " << c.precise;
    // The direction of the segment does not matter.
    EXPECT_EQ(CollidesWithLine(*d, c.precise, c.x2, c.y2, c.x1, c.y1), c.expected);
  }
  // Far-away ends do not overflow anything.
  EXPECT_TRUE(CollidesWithLine(*d, true, -1e300, 0, 1e300, 0));
  EXPECT_FALSE(CollidesWithLine(*d, true, 0, -1e300, 1e300, std::nan("")));
}

}  // namespace
}  // namespace lx::testing
