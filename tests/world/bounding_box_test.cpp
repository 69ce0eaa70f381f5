/*
 * Checks the box an instance gets from its collision sprite under position, scale, rotation and
 * mask. The fixture registers one 20 × 10 sprite with a manual box, and each test places fresh
 * instances on it and compares the four box edges. The mask test adds a second, 3 × 3 sprite and
 * checks which sprite supplies the shape.
 */
#include "world/bounding_box.h"

#include <gtest/gtest.h>

#include "data/game_data.h"
#include "world/instance.h"
#include "world/sprite.h"

namespace lx {
namespace {

class BoundingBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears first so that the sprite added below gets a known index.
    GetGameData().Clear();
    // 20 × 10, origin (5, 5), manual box (2, 1)-(17, 8).
    auto s = std::make_unique<CSprite>();
    s->width = 20;
    s->height = 10;
    s->xorigin = 5;
    s->yorigin = 5;
    s->frames.emplace_back(20, 10, 0xFF000000u);
    s->bbox_kind = 2;
    s->bbox_left = 2;
    s->bbox_top = 1;
    s->bbox_right = 17;
    s->bbox_bottom = 8;
    s->precise = false;
    sprite = GetGameData().sprites.Add("spr", std::move(s));
  }
  void TearDown() override { GetGameData().Clear(); }

  int32_t sprite = -1;
};

struct Box {
  int32_t left, top, right, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};
Box BoxOf(const CInstance& i) {
  return {i.bbox_left(), i.bbox_top(), i.bbox_right(), i.bbox_bottom()};
}
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

// Edges follow offsets from the origin: with box offsets x in [-3, 12] and y in [-4, 3], a quarter
// turn maps (dx, dy) to (dy, -dx), giving x 100-4..100+3 and y 50-12..50+3. Fractional positions
// round each edge on its own: 100.5-3 = 97.5 gives 98, and 100.5+12 = 112.5 gives 112.
TEST_F(BoundingBoxTest, ScaleAngleAndPosition) {
  struct {
    const char* what;
    double x, y, xscale, yscale, angle;
    Box box;
  } cases[] = {
      {"plain", 100, 50, 1, 1, 0, {97, 46, 112, 53}},
      {"fractional position rounds half to even", 100.5, 50.5, 1, 1, 0, {98, 46, 112, 54}},
      {"scaled", 100, 50, 2, 3, 0, {94, 38, 124, 59}},
      {"mirrored", 100, 50, -1, 1, 0, {88, 46, 103, 53}},
      {"flipped", 100, 50, 1, -1, 0, {97, 47, 112, 54}},
      {"quarter turn", 100, 50, 1, 1, 90, {96, 38, 103, 53}},
      {"half turn", 100, 50, 1, 1, 180, {88, 47, 103, 54}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance inst;
    inst.SetSprite(sprite);
    inst.SetPosition(c.x, c.y);
    inst.SetImageXscale(c.xscale);
    inst.SetImageYscale(c.yscale);
    inst.SetImageAngle(c.angle);
    EXPECT_EQ(BoxOf(inst), c.box);
    // The sprite's precise flag is false, so the instance never becomes precise, whatever the
    // transform.
    EXPECT_FALSE(inst.precise());
  }
}

TEST_F(BoundingBoxTest, MaskIndexChoosesTheShape) {
  auto small = std::make_unique<CSprite>();
  small->width = small->height = 3;
  small->frames.emplace_back(3, 3, 0xFF000000u);
  small->UpdateCollisionData();
  int32_t mask = GetGameData().sprites.Add("mask", std::move(small));
  CInstance inst;
  inst.SetSprite(sprite);
  inst.SetMask(mask);
  // With a mask set, the mask sprite, not sprite_index, supplies the collision shape.
  EXPECT_EQ(CollisionSprite(inst), GetGameData().sprites.Get(mask));
  EXPECT_EQ(BoxOf(inst), (Box{0, 0, 2, 2}));
  EXPECT_TRUE(inst.precise());
  inst.SetMask(-1);
  EXPECT_EQ(BoxOf(inst), (Box{-3, -4, 12, 3}));
  inst.SetMask(77);  // names no sprite: no shape at all
  EXPECT_EQ(CollisionSprite(inst), nullptr);
  // With no shape, every edge reads -100000.
  EXPECT_EQ(BoxOf(inst), (Box{-100000, -100000, -100000, -100000}));
}

}  // namespace
}  // namespace lx
