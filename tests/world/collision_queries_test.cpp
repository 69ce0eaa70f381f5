// Placement tests, selectors and the query functions, called as game code
// calls them; and the grid against a plain walk over random worlds.
#include <gtest/gtest.h>

#include <random>

#include "collision_fixture.h"
#include "world/collision_queries.h"
#include "world/collision_shapes.h"

namespace lx::testing {
namespace {

class CollisionQueries : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    block = AddBlock(10, 10);
    wall = AddShapedObject("wall", block, true);
    thing = AddShapedObject("thing", block);
    child = AddShapedObject("child", block, false, thing);
    mover = AddShapedObject("mover", block);
  }
  int32_t block, wall, thing, child, mover;
};

TEST_F(CollisionQueries, PlaceFreeEmptyAndMeeting) {
  CInstance* me = room.Add(mover, 0, 0);
  CInstance* w = room.Add(wall, 30, 0);
  CInstance* t = room.Add(thing, 0, 30);
  EXPECT_EQ(CallAs(me, nullptr, "place_free", {21, 0}).real(), 0);
  EXPECT_EQ(CallAs(me, nullptr, "place_free", {19, 0}).real(), 1);
  EXPECT_EQ(CallAs(me, nullptr, "place_free", {0, 25}).real(), 1);  // thing is not solid
  EXPECT_EQ(CallAs(me, nullptr, "place_empty", {0, 25}).real(), 0);
  // The instance is back where it was, box included.
  EXPECT_EQ(me->x(), 0);
  EXPECT_EQ(me->bbox_left(), 0);
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {0, 25, thing}).real(), 1);
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {0, 25, wall}).real(), 0);
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {25, 0, Id(w)}).real(), 1);
  // place_meeting translates other; instance_place does not.
  EXPECT_EQ(CallAs(me, t, "place_meeting", {0, 25, -2}).real(), 1);
  EXPECT_EQ(CallAs(me, t, "instance_place", {0, 25, -2}).real(), kNoone);
  EXPECT_EQ(CallAs(me, t, "instance_place", {0, 25, -3}).real(), Id(t));
  // The calling instance never meets itself, even by its own id.
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {0, 0, Id(me)}).real(), 0);
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {0, 0, -1}).real(), 0);
  // Destroyed instances are gone for every search.
  w->deleted = true;
  EXPECT_EQ(CallAs(me, nullptr, "place_free", {21, 0}).real(), 1);
  // Without an instance there is nothing to test.
  EXPECT_EQ(CallAs(nullptr, nullptr, "place_free", {0, 0}).real(), 0);
}

TEST_F(CollisionQueries, SelectorsReadObjectsWithDescendantsAndIds) {
  CInstance* a = room.Add(thing, 0, 0);
  CInstance* b = room.Add(child, 0, 0);
  CInstance* c = room.Add(mover, 0, 0);
  struct Case {
    double selector;
    double expected;
  } cases[] = {
      {-3, Id(a)},
      {static_cast<double>(thing), Id(a)},
      {static_cast<double>(child), Id(b)},
      {Id(c), Id(c)},
      {-1, kNoone},
      {-2, kNoone},
      {99999, kNoone},
      {-7, kNoone},
      {1e12, kNoone},
      {static_cast<double>(child) + 0.4, Id(b)},  // rounded
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CallAs(c, a, "collision_point", {5, 5, k.selector, 1, 0}).real(), k.expected)
        << k.selector;
  }
  // notme skips the caller; a deleted first instance gives way to the next.
  EXPECT_EQ(CallAs(a, nullptr, "collision_point", {5, 5, -3, 1, 1}).real(), Id(b));
  a->deleted = true;
  EXPECT_EQ(CallAs(c, nullptr, "collision_point", {5, 5, thing, 1, 0}).real(), Id(b));
  // position_meeting translates self; instance_position does not.
  EXPECT_EQ(CallAs(c, nullptr, "position_meeting", {5, 5, -1}).real(), 1);
  EXPECT_EQ(CallAs(c, nullptr, "instance_position", {5, 5, -1}).real(), kNoone);
  EXPECT_EQ(CallAs(c, nullptr, "position_empty", {5, 5}).real(), 0);
  EXPECT_EQ(CallAs(c, nullptr, "position_empty", {50, 5}).real(), 1);
}

TEST_F(CollisionQueries, ShapeQueriesFindTheFirstInListOrder) {
  CInstance* far = room.Add(thing, 100, 100);
  CInstance* near = room.Add(thing, 0, 0);
  CInstance* other = room.Add(thing, 20, 0);
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_rectangle", {-5, -5, 200, 200, thing, 0, 0}).real(),
            Id(far));
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_line", {-5, 5, 25, 5, thing, 1, 0}).real(),
            Id(near));
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_ellipse", {15, -5, 35, 15, thing, 1, 0}).real(),
            Id(other));
  // Radius 0: the single point's rectangle.
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_circle", {29, 9, 0, -3, 1, 0}).real(), Id(other));
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_circle", {30, 9, 0, -3, 1, 0}).real(), kNoone);
  EXPECT_EQ(CallAs(nullptr, nullptr, "collision_circle", {60, 60, 60, -3, 1, 0}).real(), Id(far));
}

TEST_F(CollisionQueries, NearestFurthestNumberFindExists) {
  CInstance* a = room.Add(thing, 10, 0);
  CInstance* b = room.Add(child, -10, 0);  // same distance from the origin
  CInstance* c = room.Add(mover, 50, 0);
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_nearest", {0, 0, -3}).real(), Id(a));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_nearest", {-1, 0, thing}).real(), Id(b));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_furthest", {0, 0, -3}).real(), Id(c));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_furthest", {0, 0, thing}).real(), Id(a));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_nearest", {0, 0, Id(c)}).real(), kNoone);
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_nearest", {0, 0, wall}).real(), kNoone);

  EXPECT_EQ(CallAs(a, c, "instance_number", {-3}).real(), 3);
  EXPECT_EQ(CallAs(a, c, "instance_number", {thing}).real(), 2);
  EXPECT_EQ(CallAs(a, c, "instance_number", {child}).real(), 1);
  EXPECT_EQ(CallAs(a, c, "instance_number", {-1}).real(), 1);
  EXPECT_EQ(CallAs(a, nullptr, "instance_number", {-2}).real(), 0);
  EXPECT_EQ(CallAs(a, c, "instance_number", {Id(b)}).real(), 1);
  EXPECT_EQ(CallAs(a, c, "instance_exists", {wall}).real(), 0);
  EXPECT_EQ(CallAs(a, c, "instance_exists", {Id(c)}).real(), 1);

  // Destroyed earlier in the step: skipped by the count and by instance_find.
  a->deleted = true;
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {-3, 0}).real(), Id(b));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {-3, 1}).real(), Id(c));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {-3, 2}).real(), kNoone);
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {-3, -1}).real(), kNoone);
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {Id(c), 0}).real(), Id(c));
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_find", {Id(c), 1}).real(), kNoone);
  EXPECT_EQ(CallAs(a, c, "instance_number", {thing}).real(), 1);
  EXPECT_EQ(CallAs(a, c, "instance_exists", {-1}).real(), 0);
  EXPECT_EQ(CallAs(nullptr, nullptr, "instance_nearest", {10, 0, -3}).real(), Id(b));
}

// Instances without a sprite or mask share the box parked outside the room;
// they touch nothing, not even each other.
TEST_F(CollisionQueries, InstancesWithoutSpritesMeetNothing) {
  const int32_t ghost = AddShapedObject("ghost", -1, true);
  CInstance* a = room.Add(ghost, 0, 0);
  CInstance* b = room.Add(ghost, 300, 200);
  EXPECT_FALSE(CollidesWithInstance(*a, *b, false));
  EXPECT_FALSE(CollidesWithInstance(*a, *b, true));
  EXPECT_EQ(CallAs(a, nullptr, "place_free", {0, 0}).real(), 1);
  EXPECT_EQ(CallAs(a, nullptr, "place_empty", {300, 200}).real(), 1);
  EXPECT_EQ(CallAs(a, nullptr, "place_meeting", {0, 0, ghost}).real(), 0);
  EXPECT_EQ(CallAs(a, nullptr, "instance_place", {0, 0, -3}).real(), kNoone);
  // A sprite given later makes it a shape like any other.
  b->SetSprite(block);
  b->SetPosition(0, 0);
  a->SetSprite(block);
  EXPECT_TRUE(CollidesWithInstance(*a, *b, true));
}

// instance_change leaves the old instance, marked deleted, before the new one
// with the same id until the purge: the id must name the new one.
TEST_F(CollisionQueries, IdOfAChangedInstanceNamesTheLiveOne) {
  CInstance* me = room.Add(mover, 40, 0);
  CInstance* old = room.Add(thing, 0, 0);
  CInstance* changed = room.Add(child, 0, 0);
  changed->id = old->id;
  old->deleted = true;
  const double id = Id(changed);
  EXPECT_EQ(CallAs(me, nullptr, "instance_exists", {id}).real(), 1);
  EXPECT_EQ(CallAs(me, nullptr, "instance_number", {id}).real(), 1);
  EXPECT_EQ(CallAs(me, nullptr, "instance_find", {id, 0}).real(), id);
  EXPECT_EQ(CallAs(me, nullptr, "collision_point", {5, 5, id, 1, 0}).real(), id);
  EXPECT_EQ(CallAs(me, nullptr, "place_meeting", {0, 0, id}).real(), 1);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_object", {id}).real(), 31);
  changed->deleted = true;
  EXPECT_EQ(CallAs(me, nullptr, "instance_exists", {id}).real(), 0);
}

TEST_F(CollisionQueries, Distances) {
  CInstance* me = room.Add(mover, 0, 0);  // box 0..9
  CInstance* t = room.Add(thing, 13, 14);
  room.Add(child, 30, 0);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_point", {12, 13}).real(), 5);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_point", {-3, 5}).real(), 3);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_point", {5, 5}).real(), 0);
  // Box to box: 13 - 9 across, 14 - 9 down.
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_object", {thing}).real(), std::hypot(4, 5));
  EXPECT_DOUBLE_EQ(CallAs(me, t, "distance_to_object", {-2}).real(), std::hypot(4, 5));
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_object", {child}).real(), 21);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_object", {-1}).real(), 1000000);
  EXPECT_DOUBLE_EQ(CallAs(me, nullptr, "distance_to_object", {wall}).real(), 1000000);
}

// The grid must give exactly what a walk over the whole list gives, while
// instances move, appear and disappear between searches.
TEST_F(CollisionQueries, GridAgreesWithAPlainWalk) {
  int32_t diag = AddShapedObject("diag", AddSprite({{"#...", ".#..", "..#.", "...#"}}, 2, 2));
  int32_t big = AddShapedObject("big", AddBlock(90, 40), true);
  const int32_t kinds[] = {wall, thing, child, mover, diag, big};
  std::mt19937 rng(7);
  auto coord = [&](int range) { return std::uniform_real_distribution<double>(-20, range)(rng); };
  for (int i = 0; i < 300; ++i) room.Add(kinds[rng() % 6], coord(600), coord(400));

  auto both = [&](auto query) {
    SetCollisionGridEnabled(false);
    const double plain = query();
    SetCollisionGridEnabled(true);
    const double grid = query();
    return std::make_pair(plain, grid);
  };
  int hits = 0;
  for (int round = 0; round < 400; ++round) {
    CInstance* self = room.instances[rng() % room.instances.size()].get();
    const double x = coord(600), y = coord(400), x2 = coord(600), y2 = coord(400);
    const double selector = rng() % 3 == 0 ? -3 : kinds[rng() % 6];
    std::pair<double, double> r[] = {
        both([&] {
          return CallAs(self, nullptr, "instance_place", {x, y, selector}).real();
        }),
        both([&] {
          return CallAs(self, nullptr, "place_free", {x, y}).real();
        }),
        both([&] {
          return CallAs(self, nullptr, "collision_rectangle", {x, y, x2, y2, selector, 1, 1})
              .real();
        }),
        both([&] {
          return CallAs(self, nullptr, "collision_line", {x, y, x2, y2, selector, 1, 0}).real();
        }),
        both([&] {
          return CallAs(self, nullptr, "collision_circle", {x, y, 30, selector, 1, 0}).real();
        }),
        both([&] {
          return CallAs(self, nullptr, "instance_position", {x, y, selector}).real();
        }),
    };
    for (const auto& [plain, grid] : r) {
      ASSERT_EQ(plain, grid) << "round " << round;
      hits += plain > 0;
    }
    // Change the world: move some, scale one, destroy or add one.
    for (int m = 0; m < 5; ++m) {
      CInstance* inst = room.instances[rng() % room.instances.size()].get();
      inst->SetPosition(inst->x() + coord(40) - 10, inst->y() + coord(40) - 10);
    }
    room.instances[rng() % room.instances.size()]->SetImageXscale(rng() % 3 + 0.5);
    if (round % 7 == 0) room.instances[rng() % room.instances.size()]->deleted = true;
    if (round % 5 == 0) room.Add(kinds[rng() % 6], coord(600), coord(400));
    if (round % 50 == 49) {
      // A purge that the grid is not told about: it must notice by itself.
      std::erase_if(room.instances, [](const auto& i) { return i->deleted; });
    }
  }
  EXPECT_GT(hits, 400);  // the searches did find things
}

}  // namespace
}  // namespace lx::testing
