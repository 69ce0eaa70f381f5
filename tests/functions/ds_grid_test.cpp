/*
 * Tests the grid functions through the script call interface, reading whole grids back with Cells.
 * Coordinates round to the nearest cell, writes outside the grid are dropped, and regions and
 * disks are cut to the grid's edges. Cells hold reals or strings, and each test checks how its
 * functions treat string cells.
 */
#include "functions/ds_grid.h"
#include "functions/ds_fixture.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

using DsGrid = DataStructureTest;

// Rows top to bottom, cells separated by spaces, rows by "|".
std::string Cells(double grid) {
  std::string s;
  double w = Call("ds_grid_width", {grid}).real(), h = Call("ds_grid_height", {grid}).real();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      s += Describe(Call("ds_grid_get", {grid, x, y})) + (x + 1 < w ? " " : "");
    if (y + 1 < h) s += "|";
  }
  return s;
}

TEST_F(DsGrid, CellsStartAtZeroAndIgnoreWritesOutside) {
  double g = Call("ds_grid_create", {3, 2}).real();
  EXPECT_EQ(Call("ds_grid_width", {g}).real(), 3);
  EXPECT_EQ(Call("ds_grid_height", {g}).real(), 2);
  Call("ds_grid_set", {g, 2, 1, "s"});
  Call("ds_grid_set", {g, 3, 0, 9});
  Call("ds_grid_set", {g, 0, -1, 9});
  Call("ds_grid_set", {g, 0.5, 0.5, 4});  // rounds to (0, 0)
  EXPECT_EQ(Cells(g), "4 0 0|0 0 \"s\"");
  // A read outside the grid gives 0 and no error.
  testing::CallResult r = CallFunction("ds_grid_get", {g, 5, 5});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  Call("ds_grid_clear", {g, "x"});
  EXPECT_EQ(Cells(g), "\"x\" \"x\" \"x\"|\"x\" \"x\" \"x\"");
}

TEST_F(DsGrid, AddAppendsToStringsAndMultiplyLeavesThemAlone) {
  double g = Call("ds_grid_create", {2, 1}).real();
  Call("ds_grid_set", {g, 0, 0, "ab"});
  Call("ds_grid_set", {g, 1, 0, 3});
  // Adding a real to a string cell changes nothing; adding a string to a string appends it.
  Call("ds_grid_add", {g, 0, 0, 5});
  Call("ds_grid_add", {g, 1, 0, 5});
  EXPECT_EQ(Cells(g), "\"ab\" 8");
  Call("ds_grid_add", {g, 0, 0, "x"});
  Call("ds_grid_add", {g, 1, 0, "x"});  // a string's real part is 0
  EXPECT_EQ(Cells(g), "\"abx\" 8");
  Call("ds_grid_multiply", {g, 0, 0, 2});
  Call("ds_grid_multiply", {g, 1, 0, 2});
  EXPECT_EQ(Cells(g), "\"abx\" 16");
}

TEST_F(DsGrid, RegionsTakeEitherCornerOrderAndAreCutToTheGrid) {
  double g = Call("ds_grid_create", {4, 3}).real();
  // Corners (2,1) and (-5,0) sort to columns -5 to 2 and rows 0 to 1, which the grid cuts to
  // columns 0 to 2.
  Call("ds_grid_set_region", {g, 2, 1, -5, 0, 1});  // columns 0-2, rows 0-1
  EXPECT_EQ(Cells(g), "1 1 1 0|1 1 1 0|0 0 0 0");
  Call("ds_grid_add_region", {g, 10, 10, 1, 2, 2});  // columns 1-3, rows 2
  EXPECT_EQ(Cells(g), "1 1 1 0|1 1 1 0|0 2 2 2");
  Call("ds_grid_multiply_region", {g, 0, 0, 3, 0, 3});
  EXPECT_EQ(Cells(g), "3 3 3 0|1 1 1 0|0 2 2 2");
  Call("ds_grid_set_region", {g, 4, 0, 9, 9, 7});  // wholly outside: nothing
  Call("ds_grid_set_region", {g, 1, 1, 1, 1, "s"});
  // add_region appends the string to the string cell, giving "st".
  Call("ds_grid_add_region", {g, 0, 1, 1, 1, "t"});
  EXPECT_EQ(Cells(g), "3 3 3 0|1 \"st\" 1 0|0 2 2 2");
}

TEST_F(DsGrid, RegionStatisticsCountOnlyRealCells) {
  double g = Call("ds_grid_create", {3, 3}).real();
  Call("ds_grid_set", {g, 0, 0, 4});
  Call("ds_grid_set", {g, 1, 0, -2});
  Call("ds_grid_set", {g, 2, 0, "s"});
  Call("ds_grid_set_region", {g, 0, 2, 2, 2, "row"});
  struct Case {
    const char* function;
    double x1, y1, x2, y2, expected;
  };
  // Row 0 holds 4, -2 and a string: sum 2, mean 2 / 2 = 1. Rows 0 and 1 hold five reals, the row 1
  // zeros included, so their mean is 2 / 5. Row 2 holds only strings and gives the empty results:
  // sum 0, max -1e8, min 1e8, mean 0, the same max as a region wholly outside.
  const Case cases[] = {
      {"ds_grid_get_sum", 0, 0, 2, 0, 2},        {"ds_grid_get_max", 0, 0, 2, 0, 4},
      {"ds_grid_get_min", 0, 0, 2, 0, -2},       {"ds_grid_get_mean", 0, 0, 2, 0, 1},
      {"ds_grid_get_mean", 0, 0, 2, 1, 2.0 / 5}, {"ds_grid_get_sum", 0, 2, 2, 2, 0},
      {"ds_grid_get_max", 0, 2, 2, 2, -1e8},     {"ds_grid_get_min", 0, 2, 2, 2, 1e8},
      {"ds_grid_get_mean", 0, 2, 2, 2, 0},       {"ds_grid_get_max", 5, 5, 9, 9, -1e8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    EXPECT_DOUBLE_EQ(Call(c.function, {g, c.x1, c.y1, c.x2, c.y2}).real(), c.expected);
  }
}

TEST_F(DsGrid, DisksCoverCellsWithinTheRadius) {
  double g = Call("ds_grid_create", {5, 5}).real();
  Call("ds_grid_set_disk", {g, 2, 2, 1, 1});
  // Radius 1 is inclusive: the centre and the four cells at distance 1, but not the diagonals at
  // about 1.41.
  EXPECT_EQ(Cells(g), "0 0 0 0 0|0 0 1 0 0|0 1 1 1 0|0 0 1 0 0|0 0 0 0 0");
  Call("ds_grid_add_disk", {g, 0, 0, 1.5, 10});  // cut at the edges
  // Radius 1.5 reaches the diagonal cell (1,1) at about 1.41.
  EXPECT_EQ(Cells(g), "10 10 0 0 0|10 10 1 0 0|0 1 1 1 0|0 0 1 0 0|0 0 0 0 0");
  Call("ds_grid_multiply_disk", {g, 2, 2, 0, 5});  // radius 0: the centre only
  EXPECT_EQ(Call("ds_grid_get", {g, 2, 2}).real(), 5);
  // The five cells within 1 of (2,2) now hold 1, 1, 5, 1 and 1, summing to 9.
  EXPECT_EQ(Call("ds_grid_get_disk_sum", {g, 2, 2, 1}).real(), 9);
  EXPECT_EQ(Call("ds_grid_get_disk_max", {g, 0.5, 0.5, 0.8}).real(), 10);
  EXPECT_EQ(Call("ds_grid_get_disk_min", {g, 2, 2, 1.5}).real(), 0);
  EXPECT_DOUBLE_EQ(Call("ds_grid_get_disk_mean", {g, 2, 2, 1}).real(), 9.0 / 5);
  // Far away or not a number: nothing, without failing.
  EXPECT_EQ(Call("ds_grid_get_disk_sum", {g, 1e300, -1e300, 5}).real(), 0);
  EXPECT_EQ(Call("ds_grid_get_disk_max", {g, 2, 2, std::nan("")}).real(), -1e8);
}

TEST_F(DsGrid, SetDiskWritesTheRealPartOnly) {
  double g = Call("ds_grid_create", {3, 1}).real();
  Call("ds_grid_set", {g, 1, 0, "keep"});
  Call("ds_grid_set_disk", {g, 1, 0, 1, "text"});
  // The string cell keeps its text under both writes, while the real cells take the 6.
  EXPECT_EQ(Cells(g), "0 \"keep\" 0");
  Call("ds_grid_set_disk", {g, 1, 0, 1, 6});
  EXPECT_EQ(Cells(g), "6 \"keep\" 6");
}

TEST_F(DsGrid, ValueSearchGoesColumnByColumn) {
  double g = Call("ds_grid_create", {3, 3}).real();
  Call("ds_grid_set", {g, 2, 0, 7});
  Call("ds_grid_set", {g, 1, 2, 7});
  Call("ds_grid_set", {g, 0, 1, "s"});
  struct Case {
    const char* function;
    std::vector<RValue> args;  // after the id
    double expected;
  };
  const std::vector<Case> cases = {
      {"ds_grid_value_exists", {0, 0, 2, 2, 7.000000001}, 1},
      {"ds_grid_value_x", {0, 0, 2, 2, 7}, 1},  // column 1 comes before column 2
      {"ds_grid_value_y", {0, 0, 2, 2, 7}, 2},
      {"ds_grid_value_x", {2, 2, 2, 0, 7}, 2},
      {"ds_grid_value_exists", {0, 0, 2, 2, 8}, 0},
      {"ds_grid_value_x", {0, 0, 2, 2, 8}, 0},
      {"ds_grid_value_exists", {0, 0, 2, 2, "s"}, 0},      // regions skip strings
      {"ds_grid_value_disk_exists", {0, 1, 0.5, "s"}, 1},  // disks do not
      {"ds_grid_value_disk_y", {0, 0, 1, "s"}, 1},
      {"ds_grid_value_disk_x", {2, 1, 1, 7}, 2},
      {"ds_grid_value_disk_y", {2, 1, 1, 7}, 0},
      {"ds_grid_value_disk_exists", {0, 0, 1, 7}, 0},
  };
  // Region searches scan column by column, so the 7 at (1,2) is found before the one at (2,0). A
  // real within a small tolerance matches, and a miss gives 0. The radius-1 disk at (2,1) holds
  // (2,0) but not (1,2), so it finds x 2, y 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function));
    // Region searches take five arguments after the id, disk searches four.
    double r =
        c.args.size() == 5
            ? Call(c.function, {g, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]}).real()
            : Call(c.function, {g, c.args[0], c.args[1], c.args[2], c.args[3]}).real();
    EXPECT_EQ(r, c.expected);
  }
}

TEST_F(DsGrid, ResizeKeepsTheOverlapAndRefusesAbsurdSizes) {
  double g = Call("ds_grid_create", {2, 2}).real();
  Call("ds_grid_set", {g, 0, 0, 1});
  Call("ds_grid_set", {g, 1, 1, "d"});
  Call("ds_grid_set", {g, 0, 1, 3});
  Call("ds_grid_resize", {g, 3, 1});
  // Shrinking to 3x1 keeps row 0 only; growing back fills with zeros, so the lost cells do not
  // return.
  EXPECT_EQ(Cells(g), "1 0 0");
  Call("ds_grid_resize", {g, 3, 3});
  EXPECT_EQ(Cells(g), "1 0 0|0 0 0|0 0 0");
  Call("ds_grid_resize", {g, 1e9, 1e9});  // refused: the grid stays
  EXPECT_EQ(Call("ds_grid_width", {g}).real(), 3);
  Call("ds_grid_resize", {g, -4, 2});
  // A negative width is taken as 0.
  EXPECT_EQ(Call("ds_grid_width", {g}).real(), 0);
  EXPECT_EQ(Call("ds_grid_get_sum", {g, 0, 0, 5, 5}).real(), 0);

  EXPECT_EQ(Call("ds_grid_create", {1e6, 1e6}).real(), -1);
  double empty = Call("ds_grid_create", {-3, 5}).real();
  // The refused create used no id, so this grid gets 1 after g took 0.
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(Call("ds_grid_width", {empty}).real(), 0);
  EXPECT_EQ(Call("ds_grid_height", {empty}).real(), 5);
}

}  // namespace
}  // namespace lx
