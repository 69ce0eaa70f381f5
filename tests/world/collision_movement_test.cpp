// The movement functions: contact and outside moves, bouncing, wrapping,
// snapping, random places and the motion helpers.
#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "functions/random.h"
#include "world/movement.h"

namespace lx::testing {
namespace {

class CollisionMovement : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    mover = AddShapedObject("mover", AddBlock(10, 10));
    wall = AddShapedObject("wall", AddBlock(10, 100), true);
    thing = AddShapedObject("thing", AddBlock(10, 10));
    SetRoomSizeSource([this] { return room_size; });
  }
  void TearDown() override {
    SetRoomSizeSource(nullptr);
    CollisionTest::TearDown();
  }
  // Sets the position as this step's motion would have.
  static void Step(CInstance* inst, double x, double y) {
    inst->xprevious = inst->x();
    inst->yprevious = inst->y();
    inst->SetPosition(x, y);
  }
  int32_t mover, wall, thing;
  RRoomSize room_size{640, 480};
};

TEST_F(CollisionMovement, ContactAndOutside) {
  CInstance* me = room.Add(mover, 0, 0);
  room.Add(wall, 30, -50);
  CallAs(me, nullptr, "move_contact_solid", {0, 0});
  EXPECT_EQ(me->x(), 20);  // box 20..29 next to the wall at 30
  me->SetPosition(0, 0);
  CallAs(me, nullptr, "move_contact_solid", {0, 5.4});
  EXPECT_EQ(me->x(), 5);
  me->SetPosition(0, 0);
  CallAs(me, nullptr, "move_contact_solid", {180, -1});  // nothing in the way: 1000 steps
  EXPECT_NEAR(me->x(), -1000, 1e-6);
  // Already in the wall: no move at all.
  me->SetPosition(25, 0);
  CallAs(me, nullptr, "move_contact_solid", {180, 0});
  EXPECT_EQ(me->x(), 25);
  CallAs(me, nullptr, "move_outside_solid", {180, 0});
  EXPECT_NEAR(me->x(), 20, 1e-9);
  // move_contact picks the one that applies.
  me->SetPosition(26, 0);
  CallAs(me, nullptr, "move_contact", {180});
  EXPECT_NEAR(me->x(), 20, 1e-9);
  me->SetPosition(0, 0);
  CallAs(me, nullptr, "move_contact", {0});
  EXPECT_NEAR(me->x(), 20, 1e-9);

  // The "all" forms stop at any instance.
  room.Add(thing, 15, 0);
  me->SetPosition(0, 0);
  CallAs(me, nullptr, "move_contact_all", {0, 0});
  EXPECT_NEAR(me->x(), 5, 1e-9);
  CallAs(me, nullptr, "move_contact_solid", {0, 0});
  EXPECT_NEAR(me->x(), 20, 1e-9);
  CallAs(me, nullptr, "move_outside_all", {180, 3});
  EXPECT_NEAR(me->x(), 17, 1e-9);  // at most 3 steps, still inside the thing
}

TEST_F(CollisionMovement, BounceOnTheBlockedAxis) {
  CInstance* me = room.Add(mover, 0, 0);
  room.Add(wall, 12, -50);
  me->SetHspeed(5);
  me->SetVspeed(5);
  CallAs(me, nullptr, "move_bounce_solid", {0});
  EXPECT_EQ(me->hspeed(), -5);
  EXPECT_EQ(me->vspeed(), 5);

  // Only the diagonal is blocked: nothing changes.
  room.instances.pop_back();
  CollisionListsChanged();
  int32_t small = AddShapedObject("small", AddBlock(10, 10), true);
  room.Add(small, 12, 12);
  me->SetHspeed(5);
  CallAs(me, nullptr, "move_bounce", {0});
  EXPECT_EQ(me->hspeed(), 5);
  EXPECT_EQ(me->vspeed(), 5);

  // Stuck inside: back to the previous place first; both axes blocked.
  Step(me, 8, 8);
  me->xprevious = 4;  // still touching after the put-back, both axes blocked
  me->yprevious = 4;
  CallAs(me, nullptr, "move_bounce_solid", {0});
  EXPECT_EQ(me->x(), 4);
  EXPECT_EQ(me->hspeed(), -5);
  EXPECT_EQ(me->vspeed(), -5);
}

TEST_F(CollisionMovement, AdvancedBounceTurnsBetweenTheFreeDirections) {
  CInstance* me = room.Add(mover, 0, 0);
  me->SetSpeed(5);  // direction 0
  CallAs(me, nullptr, "move_bounce_all", {1});
  EXPECT_EQ(me->direction(), 0);  // nothing in the way

  room.Add(wall, 12, -50);
  // Right is blocked up to 60 degrees either side (the box reaches 12 until
  // cos a * 5 drops below 2.5); 70 and -70 are the first free ones:
  // direction = a + b + 180 - m = -70 + 70 + 180 - 0.
  CallAs(me, nullptr, "move_bounce_all", {1});
  EXPECT_NEAR(me->direction(), 180, 1e-9);
  EXPECT_NEAR(me->speed(), 5, 1e-9);
}

TEST_F(CollisionMovement, WrapSnapTowardsAndMotion) {
  room_size = {100, 80};
  CInstance* me = room.Add(mover, -5, 84);
  CallAs(me, nullptr, "move_wrap", {1, 0, 0});
  EXPECT_EQ(me->x(), 95);
  EXPECT_EQ(me->y(), 84);
  CallAs(me, nullptr, "move_wrap", {0, 1, 5});
  EXPECT_EQ(me->y(), 84);  // within the margin
  me->SetPosition(120, 86);
  CallAs(me, nullptr, "move_wrap", {1, 1, 5});
  EXPECT_EQ(me->x(), 10);
  EXPECT_EQ(me->y(), -4);

  me->SetPosition(25, 13);
  EXPECT_EQ(CallAs(me, nullptr, "place_snapped", {5, 0}).real(), 1);
  EXPECT_EQ(CallAs(me, nullptr, "place_snapped", {5, 10}).real(), 0);
  CallAs(me, nullptr, "move_snap", {10, 10});
  EXPECT_EQ(me->x(), 20);  // 2.5 rounds to 2
  EXPECT_EQ(me->y(), 10);
  EXPECT_EQ(me->bbox_left(), 20);

  me->SetPosition(0, 0);
  CallAs(me, nullptr, "move_towards_point", {30, 40, 10});
  EXPECT_NEAR(me->hspeed(), 6, 1e-9);
  EXPECT_NEAR(me->vspeed(), 8, 1e-9);
  EXPECT_NEAR(me->speed(), 10, 1e-9);

  CallAs(me, nullptr, "motion_set", {450, 3});
  EXPECT_EQ(me->direction(), 90);
  EXPECT_EQ(me->vspeed(), -3);
  CallAs(me, nullptr, "motion_add", {0, 4});
  EXPECT_EQ(me->hspeed(), 4);
  EXPECT_EQ(me->speed(), 5);
}

TEST_F(CollisionMovement, RandomPlacesAreFreeAndSnapped) {
  room_size = {100, 100};
  CInstance* me = room.Add(mover, 0, 0);
  room.Add(wall, 0, 0);  // covers x 0..9 over the whole height
  SeedRandom(1234);
  for (int k = 0; k < 20; ++k) {
    CallAs(me, nullptr, "move_random", {20, 1});
    EXPECT_GE(me->x(), 0);
    EXPECT_LT(me->x(), 90);
    EXPECT_EQ(static_cast<int>(me->x()) % 20, 0);
    EXPECT_NE(me->x(), 0);  // not free
    EXPECT_LT(me->y(), 90);
  }
  // Nowhere free: the instance stays.
  room.Add(AddShapedObject("floor", AddBlock(100, 100), true), 0, 0);
  me->SetPosition(40, 40);
  CallAs(me, nullptr, "move_random", {1, 1});
  EXPECT_EQ(me->x(), 40);
  // Larger than the room: stays, and draws nothing odd.
  room_size = {5, 5};
  CallAs(me, nullptr, "move_random", {0, 0});
  EXPECT_EQ(me->x(), 40);
}

}  // namespace
}  // namespace lx::testing
