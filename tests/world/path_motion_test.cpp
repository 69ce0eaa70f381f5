// Instances on paths: starting, the step with its speeds, the end actions,
// orientation and scale, and the path functions of game code.
#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "world/collision_phase.h"
#include "world/path_geometry.h"
#include "world/path_motion.h"
#include "world/path_resources.h"

namespace lx::testing {
namespace {

class PathMotion : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    // Straight along x for 100 pixels; the last quarter at half speed.
    line = AddPath({{0, 0, 100}, {75, 0, 100}, {100, 0, 50}}, false);
    bare = AddObject("bare");
  }
  static int32_t AddPath(std::vector<RPathPoint> points, bool closed) {
    auto path = std::make_unique<CPath>();
    path->points = std::move(points);
    path->closed = closed;
    PathRecompute(*path);
    return GetGameData().paths.Add("path", std::move(path));
  }
  int32_t line, bare;
};

TEST_F(PathMotion, LoadedPathsAreComputedBeforeUse) {
  // As the load stage leaves them: control points only.
  auto loaded = std::make_unique<CPath>();
  loaded->points = {{0, 0, 100}, {0, 50, 100}};
  loaded->closed = false;
  int32_t index = GetGameData().paths.Add("loaded", std::move(loaded));
  GetGameData().paths.Add("", nullptr);  // an empty slot
  CInstance* i = room.Add(bare, 0, 0);
  StartPath(*i, index, 5, kPathEndStop, false, 1, 0);
  EXPECT_EQ(i->path_index, -1);  // no length yet
  RecomputeAllPaths();
  EXPECT_DOUBLE_EQ(GetGameData().paths.Get(index)->length, 50);
  StartPath(*i, index, 5, kPathEndStop, false, 1, 0);
  EXPECT_TRUE(!PathStep(*i) && i->y() == 5);
}

TEST_F(PathMotion, StartRelativeAbsoluteAndRefused) {
  CInstance* i = room.Add(bare, 50, 60);
  StartPath(*i, line, 4, kPathEndStop, false, 1, 0);
  EXPECT_EQ(i->path_index, line);
  EXPECT_EQ(i->path_position(), 0);
  EXPECT_EQ(i->x(), 50);  // relative: the path starts where the instance is
  EXPECT_EQ(i->path_xstart, 50);

  StartPath(*i, line, -4, kPathEndReverse, true, 1, 0);
  EXPECT_EQ(i->path_position(), 1);
  EXPECT_EQ(i->path_positionprevious(), 1);
  EXPECT_EQ(i->x(), 100);  // absolute: at the path's end point
  EXPECT_EQ(i->y(), 0);
  EXPECT_EQ(i->path_endaction, kPathEndReverse);
  // Running backwards along the designed place, not beside it.
  EXPECT_TRUE(PathStep(*i) == false);
  EXPECT_NEAR(i->x(), 98, 1e-9);  // half speed at the end: 4 * 50 / 100 = 2 pixels

  int32_t flat = AddPath({{5, 5, 100}, {5, 5, 100}}, false);
  struct Case {
    int32_t path;
    double scale;
  } refused[] = {{flat, 1}, {99, 1}, {line, -1}};
  for (const Case& c : refused) {
    StartPath(*i, c.path, 4, 0, false, c.scale, 0);
    EXPECT_EQ(i->path_index, -1) << c.path;
  }
  StartPath(*i, -1, 4, 0, false, 1, 0);
  EXPECT_EQ(i->path_index, -1);
}

TEST_F(PathMotion, StepsFollowSpeedAndPointSpeeds) {
  CInstance* i = room.Add(bare, 10, 20);
  StartPath(*i, line, 4, kPathEndStop, false, 1, 0);
  EXPECT_FALSE(PathStep(*i));
  EXPECT_DOUBLE_EQ(i->path_position(), 0.04);
  EXPECT_DOUBLE_EQ(i->x(), 14);
  EXPECT_EQ(i->y(), 20);
  // Moving along the path leaves no speed, but the direction of travel.
  EXPECT_EQ(i->hspeed(), 0);
  EXPECT_EQ(i->speed(), 0);
  EXPECT_EQ(i->direction(), 0);
  // Past 75 the point speed falls towards 50 percent.
  i->SetPathPosition(0.8);
  PathStep(*i);
  // At 0.8 the speed factor is (100 - 50 * 5 / 25) / 100 = 0.9.
  EXPECT_NEAR(i->path_position(), 0.8 + 4 * 0.9 / 100, 1e-12);
  // A speed of 0 or an ended path does nothing.
  i->path_speed = 0;
  EXPECT_FALSE(PathStep(*i));
  EXPECT_NEAR(i->path_position(), 0.836, 1e-12);
}

TEST_F(PathMotion, EndActions) {
  struct Case {
    int32_t action;
    double position, x, speed;
    int32_t index;
  } cases[] = {
      // From 0.99 at speed 4, where the point speed is 52: q' = 1.0108.
      {kPathEndStop, 1, 100, 4, -1},
      {kPathEndRestart, 0.0108, 1.08, 4, 0},
      {kPathEndContinue, 0.0108, 101.08, 4, 0},
      {kPathEndReverse, 0.9892, 98.92, -4, 0},
      {7, 1, 100, 4, -1},  // unknown actions stop
  };
  for (const Case& c : cases) {
    CInstance* i = room.Add(bare, 0, 0);
    StartPath(*i, line, 4, c.action, false, 1, 0);
    i->SetPathPosition(0.99);
    EXPECT_TRUE(PathStep(*i)) << c.action;
    EXPECT_NEAR(i->path_position(), c.position, 1e-9) << c.action;
    EXPECT_NEAR(i->x(), c.x, 1e-9) << c.action;
    EXPECT_EQ(i->path_speed, c.speed) << c.action;
    EXPECT_EQ(i->path_index, c.index == -1 ? -1 : line) << c.action;
  }
  // Reversed at the start: going backwards past 0 turns forwards again.
  CInstance* r = room.Add(bare, 0, 0);
  StartPath(*r, line, -4, kPathEndReverse, false, 1, 0);
  r->SetPathPosition(0.02);
  EXPECT_TRUE(PathStep(*r));
  EXPECT_NEAR(r->path_position(), 0.02, 1e-9);
  EXPECT_EQ(r->path_speed, 4);
}

TEST_F(PathMotion, OrientationAndScaleTurnAndSizeThePath) {
  CInstance* i = room.Add(bare, 0, 0);
  StartPath(*i, line, 10, kPathEndContinue, false, 2, 90);
  PathStep(*i);
  // Speed is in path units: 10 / 2 = 5 along the path, 10 pixels on screen,
  // turned 90 degrees counter-clockwise (upwards).
  EXPECT_NEAR(i->path_position(), 0.05, 1e-12);
  EXPECT_NEAR(i->x(), 0, 1e-9);
  EXPECT_NEAR(i->y(), -10, 1e-9);
  EXPECT_NEAR(i->direction(), 90, 1e-9);
  // Continuing past the end shifts the origin by the turned, scaled path.
  i->SetPathPosition(0.999);
  PathStep(*i);
  EXPECT_NEAR(i->path_ystart, -200, 1e-9);
}

TEST_F(PathMotion, PathFunctionsAndSolidCollisionsTurnTheInstanceBack) {
  CInstance* i = room.Add(bare, 30, 40);
  CallAs(i, nullptr, "path_start", {line, 5, 1, 1});
  EXPECT_EQ(i->path_index, line);
  EXPECT_EQ(i->path_endaction, 1);
  EXPECT_EQ(i->x(), 0);  // absolute
  EXPECT_EQ(i->path_scale, 1);
  CallAs(i, nullptr, "path_end");
  EXPECT_EQ(i->path_index, -1);

  // In a solid collision the path position goes back with the position,
  // then both advance by one more step.
  int32_t block = AddBlock(10, 10);
  int32_t runner = AddShapedObject("runner", block);
  int32_t wall = AddShapedObject("wall", block, true);
  AddEvent(runner, kEventCollision, wall, Actions(Code("world_log(\"hit\")")));
  Prepare();
  RebuildCollisionPairs();
  CInstance* r = room.Add(runner, 0, 0);
  room.Add(wall, 100, 0);
  StartPath(*r, line, 10, kPathEndStop, false, 1, 0);
  r->xprevious = r->x();
  r->SetPathPositionPrevious(r->path_position());
  PathStep(*r);
  EXPECT_EQ(r->x(), 10);
  ProcessCollisions();  // nothing touches yet
  EXPECT_EQ(WorldLog(), "");
  r->SetPosition(95, 0);  // as if the path had carried it into the wall
  r->SetPathPosition(0.95);
  r->xprevious = 85;
  r->SetPathPositionPrevious(0.85);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "hit");
  // Back to 85, one path step to 95 touches again: back to 85 and 0.85.
  EXPECT_EQ(r->x(), 85);
  EXPECT_DOUBLE_EQ(r->path_position(), 0.85);
}

}  // namespace
}  // namespace lx::testing
