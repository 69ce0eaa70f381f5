// Motion planning in a small world: straight and potential steps, planned
// paths, and the grid functions of game code.
#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.h"
#include "functions/motion_functions.h"
#include "world/motion_grid.h"
#include "world/motion_planning.h"
#include "world/path_geometry.h"

namespace lx::testing {
namespace {

class MotionPlanning : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    ClearGrids();
    SetPotentialSettings(30, 10, 3, true);
    mover = AddShapedObject("mover", AddBlock(10, 10));
    wall = AddShapedObject("wall", AddBlock(10, 10), true);
    post = AddShapedObject("post", AddBlock(10, 10));
    path = GetGameData().paths.Add("path", std::make_unique<CPath>());
  }
  void TearDown() override {
    ClearGrids();
    SetPotentialSettings(30, 10, 3, true);
    CollisionTest::TearDown();
  }
  CPath& Path() { return *GetGameData().paths.Get(path); }
  int32_t mover, wall, post, path;
};

TEST_F(MotionPlanning, LinearStepsReportTheLastStepEvenWhenBlocked) {
  CInstance* me = room.Add(mover, 0, 0);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step", {30, 40, 10, 0}).real(), 0);
  EXPECT_NEAR(me->x(), 6, 1e-9);
  EXPECT_NEAR(me->y(), 8, 1e-9);
  EXPECT_NEAR(me->direction(), 360 - std::atan2(4, 3) * 180 / M_PI, 1e-9);
  // The goal is within one step but blocked: reported reached, not moved.
  room.Add(wall, 35, 45);
  me->SetPosition(25, 35);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step", {30, 40, 10, 0}).real(), 1);
  EXPECT_EQ(me->x(), 25);
  // Exactly at the goal: reached, nothing changes.
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step", {25, 35, 10, 0}).real(), 1);
  // The object form avoids only that object's instances, solid or not.
  room.Add(post, 0, 100);
  me->SetPosition(0, 88);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step_object", {0, 200, 5, post}).real(), 0);
  EXPECT_EQ(me->y(), 88);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step", {0, 200, 5, 0}).real(), 0);
  EXPECT_EQ(me->y(), 93);  // not solid: free for the plain form
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_step", {0, 200, 5, 1}).real(), 0);
  EXPECT_EQ(me->y(), 93);  // check-all sees it
}

TEST_F(MotionPlanning, PotentialStepsTurnAtMostTheMaximumRotation) {
  CInstance* me = room.Add(mover, 0, 0);
  // Heading right, goal straight up: 30 degrees per step at most.
  double previous = me->direction();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(CallAs(me, nullptr, "mp_potential_step", {0, -500, 4, 0}).real(), 0);
    EXPECT_LE(AngleDifference(me->direction(), previous), 30 + 1e-9);
    previous = me->direction();
  }
  EXPECT_GT(me->direction(), 60);  // three turns of at most 30
  EXPECT_LT(me->direction(), 90);
  // Boxed in: turning on the spot by the maximum rotation each time.
  room.instances.clear();
  CollisionListsChanged();
  me = room.Add(mover, 100, 100);
  for (double x : {89.0, 111.0}) room.Add(wall, x, 100);
  for (double y : {89.0, 111.0}) room.Add(wall, 100, y);
  for (double d : {30, 60, 90}) {
    EXPECT_EQ(CallAs(me, nullptr, "mp_potential_step", {500, 500, 10, 0}).real(), 0);
    EXPECT_EQ(me->x(), 100);
    EXPECT_NEAR(me->direction(), d, 1e-9);
  }
  // Without turning on the spot it stays as it is.
  CallAs(me, nullptr, "mp_potential_settings", {30, 10, 3, 0});
  CallAs(me, nullptr, "mp_potential_step", {500, 500, 10, 0});
  EXPECT_NEAR(me->direction(), 90, 1e-9);
  // Settings below 1 are taken as 1.
  CallAs(me, nullptr, "mp_potential_settings", {0, -5, 0.5, 1});
  EXPECT_EQ(PotentialSettings().max_rotation, 1);
  EXPECT_EQ(PotentialSettings().rotation_step, 1);
  EXPECT_EQ(PotentialSettings().ahead, 1);
}

TEST_F(MotionPlanning, PlannedPathsLeaveTheInstanceWhereItWas) {
  CInstance* me = room.Add(mover, 0, 0);
  me->SetDirection(45);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_path", {path, 25, 0, 10, 0}).real(), 1);
  ASSERT_EQ(Path().points.size(), 4u);  // 0, 10, 20, then the goal
  EXPECT_EQ(Path().points[1].x, 10);
  EXPECT_EQ(Path().points[3].x, 25);
  EXPECT_EQ(Path().kind, 0);
  EXPECT_FALSE(Path().closed);
  EXPECT_EQ(me->x(), 0);
  EXPECT_EQ(me->direction(), 45);

  // A wall in the way: the straight path fails where it stops.
  room.Add(wall, 40, 0);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_path", {path, 100, 0, 10, 0}).real(), 0);
  EXPECT_EQ(Path().points.back().x, 30);
  // The potential path goes around it and ends at the goal.
  EXPECT_EQ(CallAs(me, nullptr, "mp_potential_path", {path, 100, 0, 5, 4, 0}).real(), 1);
  EXPECT_EQ(Path().points.back().x, 100);
  EXPECT_EQ(Path().points.back().y, 0);
  double lowest = 0;
  for (const RPathPoint& p : Path().points) lowest = std::min(lowest, p.y);
  EXPECT_LT(lowest, -5);  // it left the straight line
  EXPECT_EQ(me->x(), 0);
  EXPECT_EQ(me->direction(), 45);
  // A factor below 1 and step sizes not above 0 refuse at once.
  EXPECT_EQ(CallAs(me, nullptr, "mp_potential_path", {path, 100, 0, 5, 0.5, 0}).real(), 0);
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_path", {path, 100, 0, 0, 0}).real(), 0);

  // Walled in: the search gives up instead of turning for ever.
  for (double x : {-11.0, 11.0}) room.Add(wall, x, 0);
  for (double y : {-11.0, 11.0}) room.Add(wall, 0, y);
  EXPECT_EQ(CallAs(me, nullptr, "mp_potential_path", {path, 100, 0, 5, 4, 0}).real(), 0);

  // A path that does not exist is reported.
  room.instances.clear();
  CollisionListsChanged();
  me = room.Add(mover, 0, 0);
  errors.clear();
  EXPECT_EQ(CallAs(me, nullptr, "mp_linear_path", {path + 1, 100, 0, 10, 0}).real(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Trying to assign to a non-existing path."), std::string::npos);
}

TEST_F(MotionPlanning, GridFunctions) {
  CInstance* me = room.Add(mover, 0, 0);
  const double g = CallAs(me, nullptr, "mp_grid_create", {0, 0, 10, 10, 10, 10}).real();
  EXPECT_EQ(g, 0);
  EXPECT_EQ(CallAs(me, nullptr, "mp_grid_create", {0, 0, 1, 1, 1, 1}).real(), 1);
  CallAs(me, nullptr, "mp_grid_destroy", {0});
  EXPECT_EQ(CallAs(me, nullptr, "mp_grid_create", {0, 0, 10, 10, 10, 10}).real(), 0);

  // A ring-shaped precise instance covers the cells under its pixels only.
  int32_t ring = AddShapedObject(
      "ring", AddSprite({{"####################", "#..................#", "#..................#",
                          "#..................#", "#..................#", "#..................#",
                          "#..................#", "#..................#", "#..................#",
                          "#..................#", "#..................#", "#..................#",
                          "#..................#", "#..................#", "#..................#",
                          "#..................#", "#..................#", "#..................#",
                          "#..................#", "####################"}}));
  room.Add(ring, 45, 45);  // covers cells 4..6 in both directions, centre cell free
  CallAs(me, nullptr, "mp_grid_add_instances", {0, ring, 1});
  CGrid& grid = *GetGrid(0);
  EXPECT_EQ(grid.Cell(4, 4), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(5, 4), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(5, 5), 0);
  CallAs(me, nullptr, "mp_grid_add_instances", {0, ring, 0});
  EXPECT_EQ(grid.Cell(5, 5), CGrid::kForbidden);
  CallAs(me, nullptr, "mp_grid_clear_all", {0});
  // Self is translated.
  CallAs(me, nullptr, "mp_grid_add_instances", {0, -1, 0});
  EXPECT_EQ(grid.Cell(0, 0), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(1, 0), 0);
  CallAs(me, nullptr, "mp_grid_clear_cell", {0, 0, 0});
  CallAs(me, nullptr, "mp_grid_add_rectangle", {0, 30, 0, 39, 80});
  CallAs(me, nullptr, "mp_grid_add_cell", {0, 2, 9});
  CallAs(me, nullptr, "mp_grid_clear_rectangle", {0, 30, 40, 30, 40});
  EXPECT_EQ(grid.Cell(3, 4), 0);
  EXPECT_EQ(grid.Cell(3, 8), CGrid::kForbidden);

  // Around the wall in column 3 (open at row 4 and below row 8).
  EXPECT_EQ(CallAs(me, nullptr, "mp_grid_path", {0, path, 5, 5, 95, 5, 1}).real(), 1);
  EXPECT_EQ(Path().points.front().x, 5);
  EXPECT_EQ(Path().points.back().x, 95);
  bool through_gap = false;
  for (const RPathPoint& p : Path().points) through_gap |= p.x == 35 && p.y == 45;
  EXPECT_TRUE(through_gap);
  // Unknown grids and paths.
  EXPECT_EQ(CallAs(me, nullptr, "mp_grid_path", {7, path, 5, 5, 95, 5, 1}).real(), 0);
  errors.clear();
  EXPECT_EQ(CallAs(me, nullptr, "mp_grid_path", {0, path + 1, 5, 5, 95, 5, 1}).real(), 0);
  EXPECT_EQ(errors.size(), 1u);
  CallAs(me, nullptr, "mp_grid_clear_all", {7});  // ignored

  // Drawing goes through the installed rectangle drawer, one per cell.
  int red = 0, green = 0;
  SetGridRectangleDrawer(
      [&](double, double, double, double, int32_t colour) { (colour == 255 ? red : green) += 1; });
  CallAs(me, nullptr, "mp_grid_draw", {0});
  SetGridRectangleDrawer(nullptr);
  EXPECT_EQ(red + green, 100);
  EXPECT_EQ(red, 9);  // column 3 rows 0..8 but 4, and cell (2, 9)
}

}  // namespace
}  // namespace lx::testing
