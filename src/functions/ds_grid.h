// Two-dimensional grids of values for game code (ds_grid_*). Cell (x, y)
// has 0 <= x < width and 0 <= y < height; new cells are the real 0.
#pragma once

#include <cstdint>
#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

// Inclusive cell ranges; empty when a last is below its first.
struct GridArea {
  int64_t x1, y1, x2, y2;
  bool empty() const { return x2 < x1 || y2 < y1; }
};

// A disk's centre and radius in cell units.
struct GridDisk {
  double xm, ym, r;
};

class CDS_Grid {
 public:
  // The largest number of cells a grid may have (a gigabyte of cells).
  static constexpr int64_t kMaxCells = int64_t{1} << 26;

  // False (and no change) when the size is too large; negative sizes are 0.
  bool Resize(int64_t width, int64_t height);
  int64_t width() const { return width_; }
  int64_t height() const { return height_; }
  bool Inside(int64_t x, int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  // The cell; only valid inside the grid.
  RValue& at(int64_t x, int64_t y) { return cells_[static_cast<size_t>(x * height_ + y)]; }
  const RValue& at(int64_t x, int64_t y) const {
    return cells_[static_cast<size_t>(x * height_ + y)];
  }

  void Fill(const RValue& value);
  // The cells of the region from (x1, y1) to (x2, y2) in either order, cut to
  // the grid.
  GridArea Region(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
  // The bounding cells of a disk, cut to the grid; the disk itself is the
  // cells within r of the centre.
  GridArea DiskBounds(const GridDisk& disk) const;
  static bool InDisk(const GridDisk& disk, int64_t x, int64_t y) {
    double dx = x - disk.xm, dy = y - disk.ym;
    return dx * dx + dy * dy <= disk.r * disk.r;
  }

  // Cells column by column, each column from row 0.
  const std::vector<RValue>& cells() const { return cells_; }

 private:
  int64_t width_ = 0;
  int64_t height_ = 0;
  std::vector<RValue> cells_;  // column-major: (x, y) at x * height + y
};

// Cell arithmetic: adding to a string cell appends the value's text, adding
// to a real cell adds the value's real; multiplying changes real cells only.
void GridCellAdd(RValue& cell, const RValue& value);
void GridCellMultiply(RValue& cell, const RValue& value);

DsTable<CDS_Grid>& Grids();
void RegisterGridFunctions();

}  // namespace lx
