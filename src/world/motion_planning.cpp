/*
 * Moves an instance one step towards a goal, either straight or by trying directions fanned out
 * around the goal direction, and plans whole routes by repeating those steps on the real instance,
 * which a SavedPlace puts back afterwards. Every obstacle test goes through Free, which applies
 * the RObstacles rule. Once a search runs, LinearPath and PotentialPath record each position
 * reached, append the goal on success, and replace the path's points through StoreRoute whether or
 * not the goal was reached. The potential settings live in one file-wide record that
 * SetPotentialSettings writes and PotentialStep and PotentialPath read. GridAddInstances forbids
 * grid cells from instance bounding boxes, optionally refined by a rectangle collision test.
 */
#include "world/motion_planning.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "code/world_access.h"
#include "functions/math_functions.h"
#include "world/collision_queries.h"
#include "world/collision_shapes.h"
#include "world/instance.h"
#include "world/motion_grid.h"
#include "world/path.h"
#include "world/path_geometry.h"

namespace lx {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
// No planned route gets more points than this; beyond it the search fails
// instead of exhausting memory.
constexpr int64_t kMaxRoutePoints = 1000000;

RPotentialSettings g_settings;

bool Free(CInstance& inst, double x, double y, const RObstacles& avoid) {
  if (avoid.selector == kSelectorAll) {
    return avoid.check_all ? PlaceEmpty(inst, x, y) : PlaceFree(inst, x, y);
  }
  return FindMeeting(inst, avoid.selector, x, y) == nullptr;
}

// The direction is taken from the old position before moving, so it points along the step just
// made.
void MoveTo(CInstance& inst, double x, double y) {
  inst.SetDirection(PointDirection(inst.x(), inst.y(), x, y));
  inst.SetPosition(x, y);
}

// Keeps x, y and direction for the length of a path search.
class SavedPlace {
 public:
  explicit SavedPlace(CInstance& inst)
      : inst_(inst), x_(inst.x()), y_(inst.y()), direction_(inst.direction()) {}
  // This runs on scope exit, so position and direction come back after every search, including one
  // that leaves its loop early through a break.
  ~SavedPlace() {
    inst_.SetPosition(x_, y_);
    inst_.SetDirection(direction_);
  }
  SavedPlace(const SavedPlace&) = delete;
  SavedPlace& operator=(const SavedPlace&) = delete;

 private:
  CInstance& inst_;
  double x_, y_, direction_;
};

// Without PathRecompute the computed points and length would still describe the previous points.
void StoreRoute(CPath& path, std::vector<RPathPoint> route) {
  path.points = std::move(route);
  path.kind = 0;
  path.closed = false;
  PathRecompute(path);
}

}  // namespace

void SetPotentialSettings(double max_rotation, double rotation_step, double ahead,
                          bool rotate_on_spot) {
  // Written so that NaN becomes 1 too.
  auto at_least_one = [](double v) { return v >= 1 ? v : 1.0; };
  // Clamping keeps rotation_step positive so the fan loop in PotentialStep ends, and keeps
  // max_rotation at least 1 so the patience in PotentialPath stays finite (at most ceil(360 / 1) +
  // 1 = 361).
  g_settings.max_rotation = at_least_one(max_rotation);
  g_settings.rotation_step = at_least_one(rotation_step);
  g_settings.ahead = at_least_one(ahead);
  g_settings.rotate_on_spot = rotate_on_spot;
}

const RPotentialSettings& PotentialSettings() { return g_settings; }

// Each direction is reduced into [0, 360), with non-finite ones taken as 0, then the gap is folded
// to at most 180: for 10 and 350 the difference 340 becomes 20, and for -20 and 350 the reduced
// values 340 and 350 give 10.
double AngleDifference(double a, double b) {
  auto reduce = [](double v) {
    if (!std::isfinite(v)) return 0.0;
    v = std::fmod(v, 360.0);
    return v < 0 ? v + 360 : v;
  };
  const double d = std::fabs(reduce(a) - reduce(b));
  return d > 180 ? 360 - d : d;
}

// From (0, 0) towards (30, 40) with step 10, d is 50 and the candidate is (6, 8); with step 60 the
// candidate is the goal itself.
bool LinearStep(CInstance& inst, double gx, double gy, double step, const RObstacles& avoid) {
  const double x = inst.x(), y = inst.y();
  if (x == gx && y == gy) return true;
  const double d = std::hypot(gx - x, gy - y);
  // Written as !(d > step), so a NaN distance also counts as reached.
  const bool reached = !(d > step);
  const double cx = reached ? gx : x + (gx - x) * step / d;
  const double cy = reached ? gy : y + (gy - y) * step / d;
  if (Free(inst, cx, cy, avoid)) MoveTo(inst, cx, cy);
  return reached;
}

bool PotentialStep(CInstance& inst, double gx, double gy, double step, const RObstacles& avoid) {
  const double x = inst.x(), y = inst.y();
  if (x == gx && y == gy) return true;
  const double d = std::hypot(gx - x, gy - y);
  if (d <= step) {
    if (Free(inst, gx, gy, avoid)) MoveTo(inst, gx, gy);
    return true;
  }
  const RPotentialSettings& s = g_settings;
  const double goal = PointDirection(x, y, gx, gy);
  // A direction is taken only when it is within max_rotation of the current heading and both the
  // look-ahead point (step times ahead) and the one-step point are free. Sine is subtracted, so 90
  // degrees moves towards smaller y.
  auto attempt = [&](double a) {
    if (AngleDifference(a, inst.direction()) > s.max_rotation) return false;
    const double c = std::cos(a * kDegrees), n = std::sin(a * kDegrees);
    if (!Free(inst, x + c * step * s.ahead, y - n * step * s.ahead, avoid)) return false;
    if (!Free(inst, x + c * step, y - n * step, avoid)) return false;
    inst.SetDirection(a);
    inst.SetPosition(x + c * step, y - n * step);
    return true;
  };
  // Offsets k grow from 0 by rotation_step, and goal - k is tried before goal + k. With heading 0,
  // goal 90, max rotation 30 and step 10, the first allowed direction is 30, found at k = 60. A
  // successful move still answers false, because the goal is not reached yet.
  for (double k = 0; k < 180; k += s.rotation_step) {
    if (attempt(goal - k) || attempt(goal + k)) return false;
  }
  // When no direction passes, the instance only turns, so the next call sweeps a different range
  // of allowed directions.
  if (s.rotate_on_spot) inst.SetDirection(inst.direction() + s.max_rotation);
  return false;
}

bool LinearPath(CInstance& inst, CPath& path, double gx, double gy, double step,
                const RObstacles& avoid) {
  // Written so that a NaN step fails too; the path is then left as it was.
  if (!(step > 0)) return false;
  SavedPlace saved(inst);
  std::vector<RPathPoint> route;
  bool found = false;
  // Each pass records the position before the step. The loop ends on reaching the goal, on a
  // blocked step (the position is unchanged), or at kMaxRoutePoints.
  while (static_cast<int64_t>(route.size()) < kMaxRoutePoints) {
    const double x = inst.x(), y = inst.y();
    route.push_back({x, y, 100});
    if (LinearStep(inst, gx, gy, step, avoid)) {
      found = true;
      break;
    }
    if (inst.x() == x && inst.y() == y) break;
  }
  if (found) route.push_back({gx, gy, 100});
  StoreRoute(path, std::move(route));
  return found;
}

bool PotentialPath(CInstance& inst, CPath& path, double gx, double gy, double step, double factor,
                   const RObstacles& avoid) {
  // A NaN factor or step fails here as well, before the path is touched.
  if (!(factor >= 1) || !(step > 0)) return false;
  SavedPlace saved(inst);
  std::vector<RPathPoint> route;
  route.push_back({inst.x(), inst.y(), 100});
  // With factor 2 and a goal 100 pixels away, the search gives up once more than 200 pixels have
  // been walked.
  const double limit = factor * std::hypot(gx - inst.x(), gy - inst.y());
  // A search that stands still for a whole turn on the spot (or for one
  // step, when it does not turn) will stand still for ever.
  const int64_t patience =
      PotentialSettings().rotate_on_spot
          ? static_cast<int64_t>(std::ceil(360 / PotentialSettings().max_rotation)) + 1
          : 1;
  // With the default max rotation 30, patience is ceil(12) + 1 = 13 steps without movement.
  int64_t still = 0;
  double length = 0;
  bool found = false;
  while (static_cast<int64_t>(route.size()) < kMaxRoutePoints) {
    if (PotentialStep(inst, gx, gy, step, avoid)) {
      found = true;
      break;
    }
    // The distance is taken from the last recorded point before push_back, which may reallocate
    // the vector and invalidate this reference.
    const RPathPoint& last = route.back();
    const double moved = std::hypot(inst.x() - last.x, inst.y() - last.y);
    route.push_back({inst.x(), inst.y(), 100});
    length += moved;
    // The check comes after recording, so the step that crosses the limit is still part of the
    // stored route.
    if (length > limit) break;
    still = moved == 0 ? still + 1 : 0;
    if (still >= patience) break;
  }
  if (found) route.push_back({gx, gy, 100});
  StoreRoute(path, std::move(route));
  return found;
}

void GridAddInstances(CGrid& grid, int64_t selector, bool precise) {
  auto add = [&](CInstance* inst) {
    if (!inst || inst->deleted) return;
    int64_t c0, r0, c1, r1;
    // An instance whose box covers no cell is skipped.
    if (!grid.CellRange(inst->bbox_left(), inst->bbox_top(), inst->bbox_right(),
                        inst->bbox_bottom(), c0, r0, c1, r1)) {
      return;
    }
    for (int64_t c = c0; c <= c1; ++c) {
      for (int64_t r = r0; r <= r1; ++r) {
        if (!precise) {
          grid.SetCell(c, r, CGrid::kForbidden);
          continue;
        }
        // Cells that are already forbidden skip the costlier shape test.
        if (grid.Cell(c, r) == CGrid::kForbidden) continue;
        // Cell (c, r) spans cell_width pixels from left + c * cell_width: with left 32 and width
        // 16, cell 2 covers x 64 to 79.
        const double x1 = static_cast<double>(c) * grid.cell_width + grid.left;
        const double y1 = static_cast<double>(r) * grid.cell_height + grid.top;
        if (CollidesWithRectangle(*inst, true, x1, y1, x1 + grid.cell_width - 1,
                                  y1 + grid.cell_height - 1)) {
          grid.SetCell(c, r, CGrid::kForbidden);
        }
      }
    }
  };
  // Ids at or above kFirstInstanceId name one instance; smaller selectors are expanded by
  // VisitSelector.
  if (selector >= kFirstInstanceId) {
    add(FindInstanceById(selector));
  } else {
    VisitSelector(selector, add);
  }
}

}  // namespace lx
