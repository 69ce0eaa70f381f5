// CGrid: a grid of cells for motion planning, each free (0) or forbidden
// (-1), with the breadth-first search that turns it into a path; and the
// game-wide table of grids addressed by id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class CPath;

class CGrid {
 public:
  // Cell sizes below 1 are taken as 1 and negative counts as 0. A grid of
  // more than kMaxCells cells is refused: it gets no cells at all.
  static constexpr int64_t kMaxCells = int64_t{1} << 26;
  static constexpr int32_t kForbidden = -1;

  CGrid(int64_t left, int64_t top, int64_t hcells, int64_t vcells, int64_t cell_width,
        int64_t cell_height);

  int32_t left = 0;
  int32_t top = 0;
  int32_t cell_width = 1;
  int32_t cell_height = 1;
  int32_t hcells = 0;
  int32_t vcells = 0;
  // Cell (c, r) at c * vcells + r. Positive values only during a search.
  std::vector<int32_t> cells;

  bool ValidCell(int64_t c, int64_t r) const {
    return c >= 0 && c < hcells && r >= 0 && r < vcells;
  }
  int32_t Cell(int64_t c, int64_t r) const { return cells[c * vcells + r]; }

  void ClearAll();
  // Sets one cell; ignored outside the grid.
  void SetCell(int64_t c, int64_t r, int32_t value);
  // The cells covering the room rectangle between the two corners; false when
  // the range is empty.
  bool CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t& c0, int64_t& r0,
                 int64_t& c1, int64_t& r1) const;
  void SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value);

  // Searches from the start to the goal; on success replaces the path's points
  // with the route (straight, open) and answers true. The path is untouched
  // when no route exists. Every searched cell is free again afterwards.
  bool FindPath(CPath& path, double xstart, double ystart, double xgoal, double ygoal,
                bool allow_diagonal);

 private:
  bool CellOf(double x, double y, int64_t& c, int64_t& r) const;
};

// The game's grids. Creating uses the first empty slot.
int32_t CreateGrid(std::unique_ptr<CGrid> grid);
// Null for an id outside the table or naming an empty slot.
CGrid* GetGrid(int64_t id);
void DestroyGrid(int64_t id);
// Frees every grid (game end).
void ClearGrids();

}  // namespace lx
