/*
 * Holds grids of cells for motion planning and finds routes through them. Cells are stored column
 * by column, at index c * vcells + r. FindPath runs a breadth-first search that writes step counts
 * into free cells (value 0), walks back from the goal through those counts to build a path of cell
 * centres, then clears every positive cell again. Grids live in a global table of owned pointers
 * whose index is the grid id. A slot emptied by DestroyGrid is reused by the next CreateGrid.
 */
#include "world/motion_grid.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "world/path.h"
#include "world/path_geometry.h"

namespace lx {

namespace {

// Saturates a 64-bit value into the 32-bit range.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Integer division truncating towards zero, as the grid's cell ranges use.
int64_t Div(int64_t a, int64_t b) { return a / b; }

// Room coordinates far enough inside the 64-bit range that subtracting the
// grid's corner cannot overflow; no cell lies anywhere near the limit.
int64_t Bounded(int64_t v) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  return std::clamp<int64_t>(v, -kLimit, kLimit);
}

}  // namespace

CGrid::CGrid(int64_t left_, int64_t top_, int64_t h, int64_t v, int64_t cw, int64_t ch)
    : left(Clamp32(left_)),
      top(Clamp32(top_)),
      cell_width(Clamp32(std::max<int64_t>(cw, 1))),
      cell_height(Clamp32(std::max<int64_t>(ch, 1))),
      hcells(Clamp32(std::max<int64_t>(h, 0))),
      vcells(Clamp32(std::max<int64_t>(v, 0))) {
  // A grid over the cell limit gets no cells, so no cell in it is valid.
  if (static_cast<int64_t>(hcells) * vcells > kMaxCells) hcells = vcells = 0;
  // Columns are contiguous: cell (c, r) is at c * vcells + r.
  cells.assign(static_cast<size_t>(hcells) * vcells, 0);
}

void CGrid::ClearAll() { std::fill(cells.begin(), cells.end(), 0); }

void CGrid::SetCell(int64_t c, int64_t r, int32_t value) {
  if (ValidCell(c, r)) cells[c * vcells + r] = value;
}

bool CGrid::CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t& c0, int64_t& r0,
                      int64_t& c1, int64_t& r1) const {
  x1 = Bounded(x1);
  y1 = Bounded(y1);
  x2 = Bounded(x2);
  y2 = Bounded(y2);
  // Corners may come in either order. With left 0 and width 32, x from 40 to 100 covers columns 1
  // to 3.
  c0 = std::max<int64_t>(0, Div(std::min(x1, x2) - left, cell_width));
  c1 = std::min<int64_t>(hcells - 1, Div(std::max(x1, x2) - left, cell_width));
  r0 = std::max<int64_t>(0, Div(std::min(y1, y2) - top, cell_height));
  r1 = std::min<int64_t>(vcells - 1, Div(std::max(y1, y2) - top, cell_height));
  // False when the clamped range is empty, and the rectangle then changes nothing.
  return c0 <= c1 && r0 <= r1;
}

void CGrid::SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value) {
  int64_t c0, r0, c1, r1;
  if (!CellRange(x1, y1, x2, y2, c0, r0, c1, r1)) return;
  for (int64_t c = c0; c <= c1; ++c) {
    for (int64_t r = r0; r <= r1; ++r) cells[c * vcells + r] = value;
  }
}

bool CGrid::CellOf(double x, double y, int64_t& c, int64_t& r) const {
  // Written so that NaN is outside.
  if (!(x >= left && x < left + static_cast<double>(hcells) * cell_width)) return false;
  if (!(y >= top && y < top + static_cast<double>(vcells) * cell_height)) return false;
  c = static_cast<int64_t>(std::floor((x - left) / cell_width));
  r = static_cast<int64_t>(std::floor((y - top) / cell_height));
  // Guards against floating rounding at the far edge, where the division can reach hcells or
  // vcells.
  c = std::clamp<int64_t>(c, 0, hcells - 1);
  r = std::clamp<int64_t>(r, 0, vcells - 1);
  return true;
}

bool CGrid::FindPath(CPath& path, double xs, double ys, double xg, double yg, bool diagonal) {
  int64_t sc, sr, gc, gr;
  if (!CellOf(xs, ys, sc, sr) || !CellOf(xg, yg, gc, gr)) return false;
  // These failures return before any cell is written.
  if (Cell(sc, sr) == kForbidden || Cell(gc, gr) == kForbidden) return false;

  auto value = [&](int64_t c, int64_t r) -> int32_t {
    // Neighbours outside the grid count as forbidden.
    return ValidCell(c, r) ? cells[c * vcells + r] : kForbidden;
  };
  const int64_t start = sc * vcells + sr;
  const int64_t goal = gc * vcells + gr;

  std::deque<int64_t> queue;
  // The start gets 1 and each cell reached gets its parent's value plus one, so a cell's value is
  // its step count from the start plus one.
  cells[start] = 1;
  queue.push_back(start);
  bool found = false;
  while (!queue.empty()) {
    int64_t index = queue.front();
    queue.pop_front();
    if (index == goal) {
      found = true;
      break;
    }
    int64_t c = index / vcells, r = index % vcells;
    int32_t next = cells[index] + 1;
    // Only cells still holding 0 are entered. Marking a cell as it is queued keeps it from being
    // queued twice.
    bool l = value(c - 1, r) == 0, rt = value(c + 1, r) == 0;
    bool u = value(c, r - 1) == 0, d = value(c, r + 1) == 0;
    auto visit = [&](int64_t nc, int64_t nr) {
      cells[nc * vcells + nr] = next;
      queue.push_back(nc * vcells + nr);
    };
    if (l) visit(c - 1, r);
    if (rt) visit(c + 1, r);
    if (u) visit(c, r - 1);
    if (d) visit(c, r + 1);
    if (diagonal) {
      // A diagonal move needs both orthogonal neighbours free, so it never cuts a blocked corner.
      if (l && d && value(c - 1, r + 1) == 0) visit(c - 1, r + 1);
      if (l && u && value(c - 1, r - 1) == 0) visit(c - 1, r - 1);
      if (rt && d && value(c + 1, r + 1) == 0) visit(c + 1, r + 1);
      if (rt && u && value(c + 1, r - 1) == 0) visit(c + 1, r - 1);
    }
  }

  if (found) {
    std::vector<RPathPoint> route;
    // The route is built from the goal backwards. Its ends are the exact given points, and the
    // points between are cell centres.
    route.push_back({xg, yg, 100});
    int64_t c = gc, r = gr;
    // Each move lowers the value by one, so the walk ends at the start.
    while (c * vcells + r != start) {
      // The predecessor holds a value exactly one lower.
      int32_t want = cells[c * vcells + r] - 1;
      static constexpr int kMoves[8][2] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},
                                           {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
      bool moved = false;
      for (int m = 0; m < (diagonal ? 8 : 4) && !moved; ++m) {
        int64_t nc = c + kMoves[m][0], nr = r + kMoves[m][1];
        if (value(nc, nr) != want) continue;
        // A diagonal step never passes the corner of a forbidden cell.
        if (m >= 4 && (value(nc, r) == kForbidden || value(c, nr) == kForbidden)) continue;
        c = nc;
        r = nr;
        moved = true;
      }
      if (!moved) break;  // cannot happen with a consistent search
      if (c * vcells + r != start) {
        // cell_width / 2 is integer division: column 2 with width 32 and left 0 gives 64 + 16 =
        // 80.
        route.push_back({static_cast<double>(c) * cell_width + left + cell_width / 2,
                         static_cast<double>(r) * cell_height + top + cell_height / 2, 100});
      }
    }
    route.push_back({xs, ys, 100});
    // Reversed so that the route runs from start to goal.
    std::reverse(route.begin(), route.end());
    path.points = std::move(route);
    path.kind = 0;
    path.closed = false;
    // Only a found route replaces the path's points; a failed search leaves the path as it was.
    PathRecompute(path);
  }

  // Runs whether or not a route was found, so the next search again sees only 0 and non-positive
  // cells.
  for (int32_t& cell : cells) {
    if (cell > 0) cell = 0;
  }
  return found;
}

namespace {
std::vector<std::unique_ptr<CGrid>>& Grids() {
  static std::vector<std::unique_ptr<CGrid>> grids;
  return grids;
}
}  // namespace

int32_t CreateGrid(std::unique_ptr<CGrid> grid) {
  auto& grids = Grids();
  for (size_t i = 0; i < grids.size(); ++i) {
    // The first empty slot is reused, so a destroyed grid's id may name a new grid.
    if (!grids[i]) {
      grids[i] = std::move(grid);
      return static_cast<int32_t>(i);
    }
  }
  grids.push_back(std::move(grid));
  return static_cast<int32_t>(grids.size() - 1);
}

CGrid* GetGrid(int64_t id) {
  auto& grids = Grids();
  // Ids out of range, or of destroyed grids, give nullptr.
  if (id < 0 || id >= static_cast<int64_t>(grids.size())) return nullptr;
  return grids[id].get();
}

void DestroyGrid(int64_t id) {
  auto& grids = Grids();
  if (id >= 0 && id < static_cast<int64_t>(grids.size())) grids[id].reset();
}

// Every grid is freed, and ids start again from 0.
void ClearGrids() { Grids().clear(); }

}  // namespace lx
