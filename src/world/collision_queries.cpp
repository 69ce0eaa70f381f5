/*
 * Answers game code's questions about instances: which one lies at a point, in a rectangle or
 * ellipse, on a line, or meets self at a trial place; which is nearest or furthest; how many there
 * are; which is the nth; and how far apart two boxes are. A selector picks the instances: an id at
 * or above kFirstInstanceId names one instance, kSelectorAll names every active instance, and an
 * existing object names its family. Area searches go through FindFirst, which walks small families
 * directly and otherwise asks the broad-phase grid for candidates that overlap the area, then
 * applies the exact test. Meeting puts self at the trial place with TrialPosition for the length
 * of the search, so both the search area and the exact test use self at that place.
 */
#include "world/collision_queries.h"

#include <cmath>
#include <vector>

#include "code/world_access.h"
#include "data/game_data.h"
#include "functions/rounding.h"
#include "world/collision_broadphase.h"
#include "world/collision_shapes.h"
#include "world/events.h"
#include "world/instance_lists.h"

namespace lx {

namespace {

// Families this small are walked directly; larger ones go through the grid.
constexpr int32_t kDirectFamily = 32;

// A rectangle in whole units with edges included, the form the grid search takes.
struct Area {
  int64_t left, top, right, bottom;
};

Area AreaOf(const CInstance& i) {
  return {i.bbox_left(), i.bbox_top(), i.bbox_right(), i.bbox_bottom()};
}

// Sorts the corners so that left is at most right and top at most bottom, whatever order they come
// in; for example (10, 5, 2, 8) gives left 2, top 5, right 10, bottom 8.
Area RoundedArea(double x1, double y1, double x2, double y2) {
  return {RoundToInt64(std::min(x1, x2)), RoundToInt64(std::min(y1, y2)),
          RoundToInt64(std::max(x1, x2)), RoundToInt64(std::max(y1, y2))};
}

// True only for a non-negative number below the first instance id that names an existing object.
bool IsObjectSelector(int64_t selector) {
  return selector >= 0 && selector < kFirstInstanceId && GetGameData().objects.Exists(selector);
}

// An instance belongs to the family of its own object, and of any object for which IsAncestor
// holds.
bool InFamily(const CInstance& inst, int32_t object) {
  return inst.object_index == object || IsAncestor(inst.object_index, object);
}

// The first instance of the selector, in list order, that is not deleted, is
// not `notme`, and passes `test`. Every instance that can pass has a box
// overlapping `area`.
template <typename Test>
CInstance* FindFirst(int64_t selector, const Area& area, const CInstance* notme, Test test) {
  auto accept = [&](CInstance* i) { return i && !i->deleted && i != notme && test(*i); };
  // An id is looked up and tested on its own, and the area plays no part.
  if (selector >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(selector);
    return accept(inst) ? inst : nullptr;
  }
  const bool all = selector == kSelectorAll;
  // Any other selector, such as a negative one other than all or a number with no object, finds
  // nothing.
  if (!all && !IsObjectSelector(selector)) return nullptr;
  const int32_t object = static_cast<int32_t>(selector);
  InstanceLists& lists = GetInstanceLists();
  if (!all) {
    const int32_t count = lists.FamilyInstanceCount(object);
    // Families of up to 32 instances are walked directly. Larger families use the grid path below,
    // which holds every active instance, so its candidates are filtered with InFamily.
    if (count <= kDirectFamily) {
      for (int32_t k = 0; k < count; ++k) {
        CInstance* inst = lists.FamilyInstanceAt(object, k);
        if (accept(inst)) return inst;
      }
      return nullptr;
    }
  }
  std::vector<RCandidate> found;
  CollisionCandidates(area.left, area.top, area.right, area.bottom, found);
  for (const RCandidate& c : found) {
    if (!all && !InFamily(*c.instance, object)) continue;
    if (accept(c.instance)) return c.instance;
  }
  return nullptr;
}

// Self moved to (x, y) for the length of a test.
class TrialPosition {
 public:
  // Saves the current place before the move, and the destructor puts it back on every way out of
  // the scope. Copying is deleted so the place can't be restored twice.
  TrialPosition(CInstance& inst, double x, double y) : inst_(inst), x_(inst.x()), y_(inst.y()) {
    inst.SetPosition(x, y);
  }
  ~TrialPosition() { inst_.SetPosition(x_, y_); }
  TrialPosition(const TrialPosition&) = delete;
  TrialPosition& operator=(const TrialPosition&) = delete;

 private:
  CInstance& inst_;
  double x_, y_;
};

template <typename Filter>
CInstance* Meeting(CInstance& self, int64_t selector, double x, double y, Filter filter) {
  TrialPosition trial(self, x, y);
  // Passing self as notme keeps self from meeting itself.
  return FindFirst(selector, AreaOf(self), &self, [&](CInstance& other) {
    return filter(other) && CollidesWithInstance(self, other, true);
  });
}

// The instances of `all` or an object's family, visited in order.
template <typename Visit>
void ForSelector(int64_t selector, Visit visit) {
  InstanceLists& lists = GetInstanceLists();
  if (selector == kSelectorAll) {
    const int32_t count = lists.InstanceCount();
    for (int32_t k = 0; k < count; ++k) visit(lists.InstanceAt(k));
  } else if (IsObjectSelector(selector)) {
    const int32_t object = static_cast<int32_t>(selector);
    const int32_t count = lists.FamilyInstanceCount(object);
    for (int32_t k = 0; k < count; ++k) visit(lists.FamilyInstanceAt(object, k));
  }
}

// Compares squared distances, so no square root is needed. The comparison is strict, so on a tie
// the instance visited first is kept. With start at 1e10, FindNearest ignores any instance whose
// squared distance is 1e10 or more. With start at -1, any instance beats it, even one at distance
// 0.
template <typename Better>
CInstance* Extreme(int64_t selector, double x, double y, double start, Better better) {
  CInstance* best = nullptr;
  double best_distance = start;
  ForSelector(selector, [&](CInstance* inst) {
    if (!inst || inst->deleted) return;
    const double dx = inst->x() - x, dy = inst->y() - y;
    const double d = dx * dx + dy * dy;
    if (better(d, best_distance)) {
      best_distance = d;
      best = inst;
    }
  });
  return best;
}

}  // namespace

// Walks the active list in order and skips deleted instances that carry the id.
CInstance* FindInstanceById(int64_t id) {
  InstanceLists& lists = GetInstanceLists();
  const int32_t count = lists.InstanceCount();
  for (int32_t k = 0; k < count; ++k) {
    CInstance* inst = lists.InstanceAt(k);
    if (inst && inst->id == id && !inst->deleted) return inst;
  }
  return nullptr;
}

// A place is free when no solid instance meets self there. PlaceEmpty asks the same question about
// any instance.
bool PlaceFree(CInstance& self, double x, double y) {
  return !Meeting(self, kSelectorAll, x, y, [](const CInstance& i) { return i.solid; });
}

bool PlaceEmpty(CInstance& self, double x, double y) {
  return !Meeting(self, kSelectorAll, x, y, [](const CInstance&) { return true; });
}

CInstance* FindMeeting(CInstance& self, int64_t selector, double x, double y) {
  return Meeting(self, selector, x, y, [](const CInstance&) { return true; });
}

CInstance* FindAtPoint(int64_t selector, double x, double y, bool precise, const CInstance* notme) {
  // The point is rounded to a one-unit area for the grid, while the exact test gets the unrounded
  // coordinates.
  const int64_t px = RoundToInt64(x), py = RoundToInt64(y);
  return FindFirst(selector, Area{px, py, px, py}, notme,
                   [&](CInstance& i) { return CollidesWithPoint(i, precise, x, y); });
}

CInstance* FindInRectangle(int64_t selector, double x1, double y1, double x2, double y2,
                           bool precise, const CInstance* notme) {
  return FindFirst(selector, RoundedArea(x1, y1, x2, y2), notme,
                   [&](CInstance& i) { return CollidesWithRectangle(i, precise, x1, y1, x2, y2); });
}

CInstance* FindInEllipse(int64_t selector, double x1, double y1, double x2, double y2, bool precise,
                         const CInstance* notme) {
  return FindFirst(selector, RoundedArea(x1, y1, x2, y2), notme,
                   [&](CInstance& i) { return CollidesWithEllipse(i, precise, x1, y1, x2, y2); });
}

CInstance* FindOnLine(int64_t selector, double x1, double y1, double x2, double y2, bool precise,
                      const CInstance* notme) {
  return FindFirst(selector, RoundedArea(x1, y1, x2, y2), notme,
                   [&](CInstance& i) { return CollidesWithLine(i, precise, x1, y1, x2, y2); });
}

CInstance* FindNearest(int64_t selector, double x, double y) {
  return Extreme(selector, x, y, 1e10, [](double d, double best) { return d < best; });
}

CInstance* FindFurthest(int64_t selector, double x, double y) {
  return Extreme(selector, x, y, -1, [](double d, double best) { return d > best; });
}

int32_t CountInstances(int64_t selector, CInstance* self, CInstance* other) {
  // -1 stands for self and -2 for other; each counts 1 only when present and not deleted.
  if (selector == -1 || selector == -2) {
    CInstance* inst = selector == -1 ? self : other;
    return inst && !inst->deleted ? 1 : 0;
  }
  if (selector >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(selector);
    return inst && !inst->deleted ? 1 : 0;
  }
  int32_t count = 0;
  ForSelector(selector, [&](CInstance* inst) { count += inst && !inst->deleted; });
  return count;
}

// n counts from zero over non-deleted instances, so n = 2 skips two live ones. An id matches only
// when n is 0, and a negative n never matches.
CInstance* NthInstance(int64_t selector, int64_t n) {
  if (selector >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(selector);
    return n == 0 && inst && !inst->deleted ? inst : nullptr;
  }
  CInstance* found = nullptr;
  int64_t seen = 0;
  ForSelector(selector, [&](CInstance* inst) {
    if (found || !inst || inst->deleted) return;
    if (seen++ == n) found = inst;
  });
  return found;
}

// Hands over deleted instances too and skips only empty slots.
void VisitSelector(int64_t selector, const std::function<void(CInstance*)>& visit) {
  ForSelector(selector, [&](CInstance* inst) {
    if (inst) visit(inst);
  });
}

// Measures the gap between the boxes along each axis, which stays 0 where they overlap on that
// axis. For example, a.right 10 and b.left 15 with overlapping rows give dx 5, dy 0 and a result
// of 5.
double BoxDistance(const CInstance& a, const CInstance& b) {
  double dx = 0, dy = 0;
  if (a.bbox_right() < b.bbox_left()) {
    dx = static_cast<double>(b.bbox_left()) - a.bbox_right();
  } else if (b.bbox_right() < a.bbox_left()) {
    dx = static_cast<double>(b.bbox_right()) - a.bbox_left();
  }
  if (a.bbox_bottom() < b.bbox_top()) {
    dy = static_cast<double>(b.bbox_top()) - a.bbox_bottom();
  } else if (b.bbox_bottom() < a.bbox_top()) {
    dy = static_cast<double>(b.bbox_bottom()) - a.bbox_top();
  }
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace lx
