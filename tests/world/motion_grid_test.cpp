// The motion-planning grid: cell ranges, the breadth-first route with and
// without diagonals, and the table of grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "world/motion_grid.h"
#include "world/path.h"

namespace lx {
namespace {

using XYList = std::vector<std::pair<double, double>>;

XYList Points(const CPath& p) {
  XYList out;
  for (const RPathPoint& q : p.points) out.emplace_back(q.x, q.y);
  return out;
}

// Forbidden cells drawn as '#', rows top to bottom.
CGrid Draw(std::vector<std::string> rows, int cell = 10) {
  CGrid g(0, 0, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), cell, cell);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] == '#') g.SetCell(c, r, CGrid::kForbidden);
    }
  }
  return g;
}

TEST(MotionGrid, RectangleRangesAreClippedAndTruncated) {
  CGrid g(100, 50, 4, 3, 20, 10);
  g.SetRectangle(125, 62, 105, 69, CGrid::kForbidden);  // corners in any order
  EXPECT_EQ(g.Cell(0, 1), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(1, 1), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(2, 1), 0);
  EXPECT_EQ(g.Cell(1, 0), 0);
  // Far outside on every side: the whole grid, never past its edges.
  g.SetRectangle(-1000, -1000, 1000, 1000, CGrid::kForbidden);
  for (int32_t v : g.cells) EXPECT_EQ(v, CGrid::kForbidden);
  // Truncation towards zero: -1 div 20 is 0, so a rectangle ending just left
  // of the grid still reaches its first column.
  g.SetRectangle(0, 0, 99, 49, 0);
  EXPECT_EQ(g.Cell(0, 0), 0);
  g.ClearAll();
  g.SetCell(4, 0, CGrid::kForbidden);  // outside: ignored
  g.SetCell(-1, 0, CGrid::kForbidden);
  for (int32_t v : g.cells) EXPECT_EQ(v, 0);
  // Bad sizes do not divide by zero or allocate the impossible.
  CGrid odd(0, 0, -3, 1000000000, 0, -5);
  EXPECT_EQ(odd.hcells, 0);
  EXPECT_EQ(odd.cell_width, 1);
  odd.SetRectangle(0, 0, 10, 10, CGrid::kForbidden);
  CPath p;
  EXPECT_FALSE(odd.FindPath(p, 0, 0, 0, 0, true));
  CGrid huge(0, 0, 100000, 100000, 1, 1);
  EXPECT_TRUE(huge.cells.empty());
}

// Coordinates at the ends of the integer range (a rectangle from -1e30, say)
// still give the cells they cover.
TEST(MotionGrid, RectangleRangesFromTheEndsOfTheRange) {
  CGrid g(10, -10, 4, 2, 32, 10);
  g.SetRectangle(INT64_MIN, INT64_MIN, 50, -10, CGrid::kForbidden);
  EXPECT_EQ(g.Cell(0, 0), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(1, 0), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(2, 0), 0);
  EXPECT_EQ(g.Cell(0, 1), 0);
  g.SetRectangle(INT64_MAX, INT64_MAX, 100, 5, CGrid::kForbidden);
  EXPECT_EQ(g.Cell(3, 1), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(2, 1), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(1, 1), 0);
}

TEST(MotionGrid, SameCellGivesStartAndGoal) {
  CGrid g = Draw({"...", "..."});
  CPath p;
  p.closed = true;
  p.kind = 1;
  ASSERT_TRUE(g.FindPath(p, 12, 13, 17, 18, false));
  EXPECT_EQ(Points(p), (XYList{{12, 13}, {17, 18}}));
  EXPECT_EQ(p.kind, 0);
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.points[0].speed, 100);
}

TEST(MotionGrid, OrthogonalRouteThroughACorridorWithCellCentres) {
  // The only way from the top-left to the bottom-left runs around the wall.
  CGrid g = Draw({
      "...",
      "##.",
      "...",
  });
  CPath p;
  ASSERT_TRUE(g.FindPath(p, 3, 5, 4, 25, false));
  EXPECT_EQ(Points(p), (XYList{{3, 5}, {15, 5}, {25, 5}, {25, 15}, {25, 25}, {15, 25}, {4, 25}}));
  // Forbidden cells stay forbidden, everything else is free again.
  EXPECT_EQ(g.Cell(0, 1), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(1, 1), CGrid::kForbidden);
  int free = 0;
  for (int32_t v : g.cells) free += v == 0;
  EXPECT_EQ(free, 7);
  EXPECT_DOUBLE_EQ(p.length, 12 + 10 + 10 + 10 + 10 + 11);
}

TEST(MotionGrid, DiagonalsShortenButNeverCutCorners) {
  CGrid open = Draw({"...", "...", "..."});
  CPath p;
  ASSERT_TRUE(open.FindPath(p, 5, 5, 25, 25, true));
  EXPECT_EQ(Points(p), (XYList{{5, 5}, {15, 15}, {25, 25}}));
  ASSERT_TRUE(open.FindPath(p, 5, 5, 25, 25, false));
  EXPECT_EQ(p.points.size(), 5u);

  // A wall cell on the diagonal's corner forces the way around it.
  CGrid corner = Draw({
      ".#",
      "..",
  });
  ASSERT_TRUE(corner.FindPath(p, 5, 5, 15, 15, true));
  EXPECT_EQ(Points(p), (XYList{{5, 5}, {5, 15}, {15, 15}}));

  // Diagonal gaps between two walls are closed.
  CGrid gap = Draw({
      ".#",
      "#.",
  });
  EXPECT_FALSE(gap.FindPath(p, 5, 5, 15, 15, true));
  EXPECT_EQ(Points(p), (XYList{{5, 5}, {5, 15}, {15, 15}}));  // untouched on failure
}

TEST(MotionGrid, RefusesOutsideOrForbiddenEnds) {
  CGrid g = Draw({"..#"});
  CPath p;
  EXPECT_FALSE(g.FindPath(p, -1, 5, 5, 5, false));
  EXPECT_FALSE(g.FindPath(p, 5, 5, 30, 5, false));  // x = left + width is outside
  EXPECT_FALSE(g.FindPath(p, 5, 5, 5, 10, false));
  EXPECT_FALSE(g.FindPath(p, 5, 5, 25, 5, false));  // goal forbidden
  EXPECT_FALSE(g.FindPath(p, 5, std::nan(""), 5, 5, false));
  EXPECT_TRUE(p.points.empty());
  EXPECT_TRUE(g.FindPath(p, 5, 5, 19.5, 9.5, false));
}

TEST(MotionGrid, TableReusesTheFirstEmptySlot) {
  ClearGrids();
  int32_t a = CreateGrid(std::make_unique<CGrid>(0, 0, 1, 1, 1, 1));
  int32_t b = CreateGrid(std::make_unique<CGrid>(0, 0, 1, 1, 1, 1));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  DestroyGrid(0);
  EXPECT_EQ(GetGrid(0), nullptr);
  EXPECT_NE(GetGrid(1), nullptr);
  EXPECT_EQ(GetGrid(2), nullptr);
  EXPECT_EQ(GetGrid(-1), nullptr);
  DestroyGrid(17);  // ignored
  EXPECT_EQ(CreateGrid(std::make_unique<CGrid>(0, 0, 1, 1, 1, 1)), 0);
  ClearGrids();
}

}  // namespace
}  // namespace lx
