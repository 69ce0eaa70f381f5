/*
 * Game-code grids stored as column-major vectors of values, kept in one shared DsTable and reached
 * by index from each registered ds_grid_ function. Each area operation first turns its arguments
 * into a GridArea cut to the grid, using Region for rectangles or DiskBounds for disks. ForArea
 * then walks that area column by column, and ForDisk also filters cells by distance. Templates
 * over Op, Stat and Found give one body per family, so set, add and multiply, the four statistics
 * and the three search answers share their loops.
 */
#include "functions/ds_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "functions/handler.h"
#include "functions/value_compare.h"

namespace lx {

bool CDS_Grid::Resize(int64_t width, int64_t height) {
  width = std::max<int64_t>(width, 0);
  height = std::max<int64_t>(height, 0);
  // Each side is tested before the product, so width * height cannot overflow. On failure nothing
  // changes and false is returned.
  if (width > kMaxCells || height > kMaxCells || width * height > kMaxCells) return false;
  if (width == width_ && height == height_) return true;
  std::vector<RValue> cells(static_cast<size_t>(width * height));
  // Only the overlap of the old and new sizes is moved, and it is indexed with the new height, so
  // each cell keeps its (x, y). New cells keep RValue's default value.
  int64_t w = std::min(width, width_), h = std::min(height, height_);
  for (int64_t x = 0; x < w; ++x) {
    for (int64_t y = 0; y < h; ++y)
      cells[static_cast<size_t>(x * height + y)] = std::move(at(x, y));
  }
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
  return true;
}

void CDS_Grid::Fill(const RValue& value) { std::fill(cells_.begin(), cells_.end(), value); }

GridArea CDS_Grid::Region(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  // Corners given in either order are sorted and then clamped. Example: on a 10 by 5 grid, (12,
  // -3, 8, 2) becomes x 8..9 and y 0..2; a region wholly off the grid comes out empty.
  return {std::max<int64_t>(0, std::min(x1, x2)), std::max<int64_t>(0, std::min(y1, y2)),
          std::min(width_ - 1, std::max(x1, x2)), std::min(height_ - 1, std::max(y1, y2))};
}

GridArea CDS_Grid::DiskBounds(const GridDisk& d) const {
  // Clamp in reals first: centres and radii may be far outside any grid.
  auto lo = [](double v, int64_t size) {
    // lo can return size and hi can return -1, so a disk wholly off one side yields first > last,
    // an empty area. Example: width 10, xm 20, r 2 gives x from 10 to 9.
    return static_cast<int64_t>(std::clamp(std::floor(v), 0.0, static_cast<double>(size)));
  };
  auto hi = [](double v, int64_t size) {
    return static_cast<int64_t>(std::clamp(std::ceil(v), -1.0, static_cast<double>(size - 1)));
  };
  // A NaN field would not clamp to a usable index, so it yields an empty area.
  if (std::isnan(d.xm) || std::isnan(d.ym) || std::isnan(d.r)) return {0, 0, -1, -1};
  return {lo(d.xm - d.r, width_), lo(d.ym - d.r, height_), hi(d.xm + d.r, width_),
          hi(d.ym + d.r, height_)};
}

void GridCellAdd(RValue& cell, const RValue& value) {
  if (cell.is_string()) {
    // An empty text leaves the cell as it is instead of rebuilding the string.
    if (!value.text().empty()) cell.SetString(std::string(cell.text()) += value.text());
  } else {
    // Any cell that is not a string is treated as a real and gets value.real() added.
    cell.SetReal(cell.real() + value.real());
  }
}

void GridCellMultiply(RValue& cell, const RValue& value) {
  if (cell.is_real()) cell.SetReal(cell.real() * value.real());
}

DsTable<CDS_Grid>& Grids() {
  static DsTable<CDS_Grid> table;
  return table;
}

namespace {

int64_t Int(const RValue& v) { return RoundToInt64(v.real()); }

// Calls f(cell, x, y) for every cell of the area, column by column.
template <class F>
void ForArea(CDS_Grid& g, const GridArea& a, F&& f) {
  // Areas come from Region or DiskBounds and lie inside the grid. Column-major storage lets each
  // column be read through one pointer offset by y.
  if (a.empty()) return;
  for (int64_t x = a.x1; x <= a.x2; ++x) {
    RValue* column = &g.at(x, 0);
    for (int64_t y = a.y1; y <= a.y2; ++y) f(column[y], x, y);
  }
}

template <class F>
void ForDisk(CDS_Grid& g, const GridDisk& d, F&& f) {
  // Only the bounding box is walked, and InDisk keeps cells within r of the centre, so radius 1 at
  // (2, 2) touches five cells.
  ForArea(g, g.DiskBounds(d), [&](RValue& cell, int64_t x, int64_t y) {
    if (CDS_Grid::InDisk(d, x, y)) f(cell, x, y);
  });
}

GridArea RegionOf(const CDS_Grid& g, const RValue* args) {
  return g.Region(Int(args[0]), Int(args[1]), Int(args[2]), Int(args[3]));
}
GridDisk DiskOf(const RValue* args) { return {args[0].real(), args[1].real(), args[2].real()}; }

LX_FUNCTION(Create) {
  auto grid = std::make_unique<CDS_Grid>();
  if (!grid->Resize(Int(args[0]), Int(args[1]))) {
    // A size past kMaxCells yields -1, and no grid is stored.
    result.SetReal(-1);
    return;
  }
  result.SetReal(Grids().Create(std::move(grid)));
}
LX_FUNCTION(Destroy) {
  // Only destroy calls ReportMissingDataStructure here; the other functions do nothing further
  // when Find returns null.
  if (!Grids().Destroy(Int(args[0]))) ReportMissingDataStructure();
}
LX_FUNCTION(Resize) {
  if (CDS_Grid* g = Grids().Find(args[0])) g->Resize(Int(args[1]), Int(args[2]));
}
LX_FUNCTION(Width) {
  if (CDS_Grid* g = Grids().Find(args[0])) result.SetReal(static_cast<double>(g->width()));
}
LX_FUNCTION(Height) {
  if (CDS_Grid* g = Grids().Find(args[0])) result.SetReal(static_cast<double>(g->height()));
}
LX_FUNCTION(Clear) {
  if (CDS_Grid* g = Grids().Find(args[0])) g->Fill(args[1]);
}
LX_FUNCTION(Get) {
  if (CDS_Grid* g = Grids().Find(args[0])) {
    int64_t x = Int(args[1]), y = Int(args[2]);
    // Coordinates outside the grid leave result as it came in.
    if (g->Inside(x, y)) result = g->at(x, y);
  }
}

// One cell, a region or a disk, changed by `op`.
enum class Op { kSet, kAdd, kMultiply };

template <Op kOp>
void Apply(RValue& cell, const RValue& value) {
  // if constexpr keeps one branch per instantiation, so there is no runtime switch.
  if constexpr (kOp == Op::kSet) cell = value;
  if constexpr (kOp == Op::kAdd) GridCellAdd(cell, value);
  if constexpr (kOp == Op::kMultiply) GridCellMultiply(cell, value);
}

template <Op kOp>
LX_FUNCTION(CellOp) {
  if (CDS_Grid* g = Grids().Find(args[0])) {
    int64_t x = Int(args[1]), y = Int(args[2]);
    if (g->Inside(x, y)) Apply<kOp>(g->at(x, y), args[3]);
  }
}

template <Op kOp>
LX_FUNCTION(RegionOp) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  const RValue& value = args[5];
  GridArea area = RegionOf(*g, args + 1);
  if constexpr (kOp == Op::kAdd) {
    // The common case of adding a real, without the per-cell call.
    if (value.is_real()) {
      double v = value.real();
      ForArea(*g, area, [v](RValue& c, int64_t, int64_t) {
        if (c.is_real()) c.SetReal(c.real() + v);
      });
      return;
    }
  }
  // Set, multiply and any add of a non-real value go through Apply for each cell in the area.
  ForArea(*g, area, [&](RValue& c, int64_t, int64_t) { Apply<kOp>(c, value); });
}

template <Op kOp>
LX_FUNCTION(DiskOp) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  const RValue& value = args[4];
  ForDisk(*g, DiskOf(args + 1), [&](RValue& c, int64_t, int64_t) {
    if constexpr (kOp == Op::kSet) {
      // Only the real part is written; a string cell keeps its text.
      if (c.is_real()) c.SetReal(value.real());
    } else {
      Apply<kOp>(c, value);
    }
  });
}

// Statistics over the real cells of an area.
enum class Stat { kSum, kMax, kMin, kMean };

struct Tally {
  // If the area has no real cell, count stays 0, so max reads -100000000, min reads 100000000 and
  // mean reads 0.
  double sum = 0, max = -100000000.0, min = 100000000.0;
  int64_t count = 0;
  void Add(const RValue& c) {
    if (!c.is_real()) return;
    double v = c.real();
    sum += v;
    if (v > max) max = v;
    if (v < min) min = v;
    ++count;
  }
  double Get(Stat s) const {
    switch (s) {
      case Stat::kSum:
        return sum;
      case Stat::kMax:
        return max;
      case Stat::kMin:
        return min;
      case Stat::kMean:
        return count ? sum / static_cast<double>(count) : 0;
    }
    return 0;
  }
};

template <Stat kStat>
LX_FUNCTION(RegionStat) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  GridArea a = RegionOf(*g, args + 1);
  Tally t;
  // This path reads real() of every cell, while Tally skips cells that are not real. An empty area
  // falls through to Tally and gives 0.
  if (kStat == Stat::kSum && !a.empty()) {
    // Plain sum: the hot case of game code, kept to one loop.
    double sum = 0;
    for (int64_t x = a.x1; x <= a.x2; ++x) {
      const RValue* column = &g->at(x, 0);
      for (int64_t y = a.y1; y <= a.y2; ++y) sum += column[y].real();  // strings read as 0
    }
    result.SetReal(sum);
    return;
  }
  ForArea(*g, a, [&](RValue& c, int64_t, int64_t) { t.Add(c); });
  result.SetReal(t.Get(kStat));
}

template <Stat kStat>
LX_FUNCTION(DiskStat) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  Tally t;
  ForDisk(*g, DiskOf(args + 1), [&](RValue& c, int64_t, int64_t) { t.Add(c); });
  result.SetReal(t.Get(kStat));
}

// The first matching cell, column by column; the region form only looks at
// real cells, the disk form at every cell.
enum class Found { kExists, kX, kY };

// Example: a match at (3, 7) gives 1, 3 or 7 for exists, x and y. No match gives 0 for all three.
double Answer(Found what, bool found, int64_t x, int64_t y) {
  if (what == Found::kExists) return found ? 1 : 0;
  if (!found) return 0;
  return static_cast<double>(what == Found::kX ? x : y);
}

template <Found kWhat>
LX_FUNCTION(RegionValue) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  GridArea a = RegionOf(*g, args + 1);
  const RValue& value = args[5];
  if (!a.empty()) {
    // Scanning stops at the first match with columns outermost, so the lowest x wins, then the
    // lowest y.
    for (int64_t x = a.x1; x <= a.x2; ++x) {
      for (int64_t y = a.y1; y <= a.y2; ++y) {
        const RValue& c = g->at(x, y);
        if (c.is_real() && CompareValues(c, value) == 0) {
          result.SetReal(Answer(kWhat, true, x, y));
          return;
        }
      }
    }
  }
  result.SetReal(Answer(kWhat, false, 0, 0));
}

template <Found kWhat>
LX_FUNCTION(DiskValue) {
  CDS_Grid* g = Grids().Find(args[0]);
  if (!g) return;
  GridDisk d = DiskOf(args + 1);
  GridArea a = g->DiskBounds(d);
  const RValue& value = args[4];
  if (!a.empty()) {
    for (int64_t x = a.x1; x <= a.x2; ++x) {
      for (int64_t y = a.y1; y <= a.y2; ++y) {
        // InDisk is tested first, so cells in the bounding box but outside the disk are never
        // compared.
        if (CDS_Grid::InDisk(d, x, y) && CompareValues(g->at(x, y), value) == 0) {
          result.SetReal(Answer(kWhat, true, x, y));
          return;
        }
      }
    }
  }
  result.SetReal(Answer(kWhat, false, 0, 0));
}

}  // namespace

// Each argument count follows the layout the functions read: the grid index first, then the
// coordinates, then the value last.
void RegisterGridFunctions() {
  RegisterFunction("ds_grid_create", Create, 2);
  RegisterFunction("ds_grid_destroy", Destroy, 1);
  RegisterFunction("ds_grid_resize", Resize, 3);
  RegisterFunction("ds_grid_width", Width, 1);
  RegisterFunction("ds_grid_height", Height, 1);
  RegisterFunction("ds_grid_clear", Clear, 2);
  RegisterFunction("ds_grid_set", CellOp<Op::kSet>, 4);
  RegisterFunction("ds_grid_add", CellOp<Op::kAdd>, 4);
  RegisterFunction("ds_grid_multiply", CellOp<Op::kMultiply>, 4);
  RegisterFunction("ds_grid_set_region", RegionOp<Op::kSet>, 6);
  RegisterFunction("ds_grid_add_region", RegionOp<Op::kAdd>, 6);
  RegisterFunction("ds_grid_multiply_region", RegionOp<Op::kMultiply>, 6);
  RegisterFunction("ds_grid_set_disk", DiskOp<Op::kSet>, 5);
  RegisterFunction("ds_grid_add_disk", DiskOp<Op::kAdd>, 5);
  RegisterFunction("ds_grid_multiply_disk", DiskOp<Op::kMultiply>, 5);
  RegisterFunction("ds_grid_get", Get, 3);
  RegisterFunction("ds_grid_get_sum", RegionStat<Stat::kSum>, 5);
  RegisterFunction("ds_grid_get_max", RegionStat<Stat::kMax>, 5);
  RegisterFunction("ds_grid_get_min", RegionStat<Stat::kMin>, 5);
  RegisterFunction("ds_grid_get_mean", RegionStat<Stat::kMean>, 5);
  RegisterFunction("ds_grid_get_disk_sum", DiskStat<Stat::kSum>, 4);
  RegisterFunction("ds_grid_get_disk_max", DiskStat<Stat::kMax>, 4);
  RegisterFunction("ds_grid_get_disk_min", DiskStat<Stat::kMin>, 4);
  RegisterFunction("ds_grid_get_disk_mean", DiskStat<Stat::kMean>, 4);
  RegisterFunction("ds_grid_value_exists", RegionValue<Found::kExists>, 6);
  RegisterFunction("ds_grid_value_x", RegionValue<Found::kX>, 6);
  RegisterFunction("ds_grid_value_y", RegionValue<Found::kY>, 6);
  RegisterFunction("ds_grid_value_disk_exists", DiskValue<Found::kExists>, 5);
  RegisterFunction("ds_grid_value_disk_x", DiskValue<Found::kX>, 5);
  RegisterFunction("ds_grid_value_disk_y", DiskValue<Found::kY>, 5);
}

}  // namespace lx
