/*
 * Repositions and redirects an instance with the placement tests: random free places in the room,
 * snapping to a grid, one-pixel steps into contact or out of overlap, bouncing, and wrapping
 * across room edges. The room size comes from one replaceable callback held in a function-local
 * static; RRoomSize's defaults are used while none is installed. Free picks PlaceFree or
 * PlaceEmpty from the `all` flag, and StepLimit turns a maximum distance into the count of
 * one-pixel steps shared by the contact and outside moves. The distance helpers measure from a
 * point, or from other instances, to the instance's bounding box.
 */
#include "world/movement.h"

#include <cmath>
#include <numbers>

#include "code/world_access.h"
#include "functions/random.h"
#include "functions/rounding.h"
#include "world/bounding_box.h"
#include "world/collision_queries.h"
#include "world/instance.h"

namespace lx {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The static is constructed on first use and starts empty, so CurrentRoomSize falls back to the
// defaults until a source is installed.
std::function<RRoomSize()>& RoomSizeSource() {
  static std::function<RRoomSize()> source;
  return source;
}

bool Free(CInstance& inst, double x, double y, bool all) {
  return all ? PlaceEmpty(inst, x, y) : PlaceFree(inst, x, y);
}

// Rounds maxdist to a step count: 3.6 gives 4, while 0 or less, or NaN, gives 1000.
int64_t StepLimit(double maxdist) { return maxdist > 0 ? RoundToInt64(maxdist) : 1000; }

// x' = low + a random integer in [0, high - low), snapped down to h.
double RandomCoordinate(int64_t low, int64_t high, int64_t snap) {
  // The cast relies on MoveRandom having checked that high - low fits in 32 bits. With low 10,
  // high 50 and snap 16, a draw of 27 gives 37, which floors to 32.
  double v = static_cast<double>(low) + RandomInt(static_cast<uint32_t>(high - low));
  if (snap > 0) v = std::floor(v / snap) * snap;
  return v;
}

}  // namespace

void SetRoomSizeSource(std::function<RRoomSize()> source) { RoomSizeSource() = std::move(source); }

RRoomSize CurrentRoomSize() {
  auto& source = RoomSizeSource();
  return source ? source() : RRoomSize{};
}

void MoveRandom(CInstance& inst, double hsnap, double vsnap) {
  const RRoomSize room = CurrentRoomSize();
  int64_t xlow = 0, xhigh = room.width, ylow = 0, yhigh = room.height;
  // With a collision sprite, the range keeps the whole bounding box inside the room: for x 100,
  // bbox_left 90, bbox_right 120 and width 640, x ranges from 10 up to 620.
  if (CollisionSprite(inst)) {
    xlow = RoundToInt64(inst.x() - inst.bbox_left());
    xhigh = RoundToInt64(inst.x() + room.width - inst.bbox_right());
    ylow = RoundToInt64(inst.y() - inst.bbox_top());
    yhigh = RoundToInt64(inst.y() + room.height - inst.bbox_bottom());
  }
  // An instance larger than the room has no place to go; it stays.
  if (xhigh < xlow || yhigh < ylow || xhigh - xlow > UINT32_MAX || yhigh - ylow > UINT32_MAX) {
    return;
  }
  const int64_t h = RoundToInt64(hsnap), v = RoundToInt64(vsnap);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const double x = RandomCoordinate(xlow, xhigh, h);
    const double y = RandomCoordinate(ylow, yhigh, v);
    if (PlaceFree(inst, x, y)) {
      inst.SetPosition(x, y);
      return;
    }
  }
}

bool PlaceSnapped(const CInstance& inst, double hsnap, double vsnap) {
  // A coordinate counts as snapped within 0.001 of the nearest multiple: with snap 16, 64.0005
  // passes and 64.01 does not. A snap of 0 or less is not checked.
  if (hsnap > 0 && std::fabs(inst.x() - hsnap * RoundHalfEven(inst.x() / hsnap)) >= 0.001) {
    return false;
  }
  if (vsnap > 0 && std::fabs(inst.y() - vsnap * RoundHalfEven(inst.y() / vsnap)) >= 0.001) {
    return false;
  }
  return true;
}

void MoveSnap(CInstance& inst, double hsnap, double vsnap) {
  double x = inst.x(), y = inst.y();
  // Rounding is half to even, so with snap 16 both x 24 (1.5 cells) and x 40 (2.5 cells) go to 32.
  if (hsnap > 0) x = hsnap * RoundHalfEven(x / hsnap);
  if (vsnap > 0) y = vsnap * RoundHalfEven(y / vsnap);
  inst.SetPosition(x, y);
}

void MoveTowardsPoint(CInstance& inst, double x, double y, double speed) {
  // The components are set to the offset first, so that the speed set next applies along the
  // direction towards the point.
  inst.SetHspeed(x - inst.x());
  inst.SetVspeed(y - inst.y());
  inst.SetSpeed(speed);
}

void MoveContact(CInstance& inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kDegrees), dy = -std::sin(dir * kDegrees);
  if (!Free(inst, inst.x(), inst.y(), all)) return;
  const int64_t limit = StepLimit(maxdist);
  for (int64_t k = 0; k < limit; ++k) {
    // Each step is a unit vector in dir, so the position may become fractional; dir 90 moves
    // towards smaller y.
    const double x = inst.x() + dx, y = inst.y() + dy;
    if (!Free(inst, x, y, all)) break;
    inst.SetPosition(x, y);
  }
}

void MoveOutside(CInstance& inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kDegrees), dy = -std::sin(dir * kDegrees);
  const int64_t limit = StepLimit(maxdist);
  // The test comes before each step, so an instance that is already free does not move.
  for (int64_t k = 0; k < limit && !Free(inst, inst.x(), inst.y(), all); ++k) {
    inst.SetPosition(inst.x() + dx, inst.y() + dy);
  }
}

void MoveContactSolidOrOutside(CInstance& inst, double dir) {
  if (PlaceFree(inst, inst.x(), inst.y())) {
    // A maxdist of -1 gives both moves the 1000-step limit; only solid instances count.
    MoveContact(inst, dir, -1, false);
  } else {
    MoveOutside(inst, dir, -1, false);
  }
}

void MoveBounce(CInstance& inst, bool advanced, bool all) {
  bool needed = false;
  // A blocked current place is undone to the previous position, and that alone already marks a
  // bounce as needed in the advanced mode.
  if (!Free(inst, inst.x(), inst.y(), all)) {
    inst.SetPosition(inst.xprevious, inst.yprevious);
    needed = true;
  }
  // Each axis is tried alone. If only the horizontal move stays free, the vertical speed reverses,
  // and the other way round. When neither is free both reverse, and when both are free nothing
  // changes.
  if (!advanced) {
    const bool h = Free(inst, inst.x() + inst.hspeed(), inst.y(), all);
    const bool v = Free(inst, inst.x(), inst.y() + inst.vspeed(), all);
    if (h && !v) {
      inst.SetVspeed(-inst.vspeed());
    } else if (v && !h) {
      inst.SetHspeed(-inst.hspeed());
    } else if (!h && !v) {
      inst.SetHspeed(-inst.hspeed());
      inst.SetVspeed(-inst.vspeed());
    }
    return;
  }
  // The direction is rounded to a multiple of 10, half to even, so 47 becomes 50.
  const double m = 10 * RoundHalfEven(inst.direction() / 10);
  const double speed = inst.speed();
  // The first free direction 10, 20, ... degrees away from m on one side.
  auto first_free = [&](double sign) {
    double angle = m;
    for (int k = 1; k <= 35; ++k) {
      angle = m + sign * 10 * k;
      const double x = inst.x() + std::cos(angle * kDegrees) * speed;
      const double y = inst.y() - std::sin(angle * kDegrees) * speed;
      if (Free(inst, x, y, all)) return angle;
      needed = true;
    }
    needed = true;
    return angle;
  };
  // Both searches share `needed`. The new direction mirrors m about the middle of the two free
  // directions: for m 0 with -30 and 30 free, it becomes -30 + 30 + 180 - 0 = 180. A side with no
  // free direction in 35 tries gives m plus or minus 350.
  const double a = first_free(-1);
  const double b = first_free(+1);
  if (needed) inst.SetDirection(a + b + 180 - m);
}

void MoveWrap(CInstance& inst, bool horizontal, bool vertical, double margin) {
  const RRoomSize room = CurrentRoomSize();
  if (horizontal) {
    // Crossing one margin moves the instance past the other: with width 640 and margin 16, x -20
    // becomes -20 + 640 + 32 = 652.
    if (inst.x() < -margin) inst.SetPosition(inst.x() + room.width + 2 * margin, inst.y());
    if (inst.x() > room.width + margin) {
      inst.SetPosition(inst.x() - room.width - 2 * margin, inst.y());
    }
  }
  if (vertical) {
    if (inst.y() < -margin) inst.SetPosition(inst.x(), inst.y() + room.height + 2 * margin);
    if (inst.y() > room.height + margin) {
      inst.SetPosition(inst.x(), inst.y() - room.height - 2 * margin);
    }
  }
}

void MotionSet(CInstance& inst, double dir, double speed) {
  inst.SetDirection(dir);
  inst.SetSpeed(speed);
}

// AddMotion takes the speed first, so the arguments are swapped here.
void MotionAdd(CInstance& inst, double dir, double speed) { inst.AddMotion(speed, dir); }

// On each axis the distance is 0 inside the box and runs to the nearer edge outside it, so a point
// 3 pixels right of and 4 above the box gives 5.
double DistanceToPoint(const CInstance& inst, double x, double y) {
  double dx = 0, dy = 0;
  if (x > inst.bbox_right()) {
    dx = x - inst.bbox_right();
  } else if (x < inst.bbox_left()) {
    dx = x - inst.bbox_left();
  }
  if (y > inst.bbox_bottom()) {
    dy = y - inst.bbox_bottom();
  } else if (y < inst.bbox_top()) {
    dy = y - inst.bbox_top();
  }
  return std::sqrt(dx * dx + dy * dy);
}

// Selector -2 uses the given other instance. Self and deleted instances are never counted, so the
// result stays kFar when no other instance is found.
double DistanceToObject(CInstance& self, CInstance* other, int64_t selector) {
  constexpr double kFar = 1000000;
  double best = kFar;
  auto consider = [&](CInstance* inst) {
    if (!inst || inst == &self || inst->deleted) return;
    best = std::min(best, BoxDistance(self, *inst));
  };
  if (selector == -2) {
    consider(other);
  } else if (selector >= kFirstInstanceId) {
    consider(FindInstanceById(selector));
  } else {
    VisitSelector(selector, consider);
  }
  return best;
}

}  // namespace lx
