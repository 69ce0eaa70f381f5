/*
 * Moves instances along paths. StartPath stores the path, speed, scale, orientation and a start
 * point in the instance. PathStep, called once per step, advances the position within 0..1. It
 * then places the instance at that start point plus the path's offset from its own first point,
 * turned and scaled by Place. Both look the path up again through UsablePath, so a path that is
 * missing or has no length makes PathStep return false.
 */
#include "world/path_motion.h"

#include <cmath>
#include <numbers>

#include "data/game_data.h"
#include "world/instance.h"
#include "world/path_geometry.h"

namespace lx {

namespace {

struct Offset {
  double x, y;
};

// A path-relative offset turned by the orientation and sized by the scale.
Offset Place(double dx, double dy, double orientation, double scale) {
  // The same turning as PathRotate: at 90 degrees (1, 0) becomes (0, -1), and both parts are then
  // multiplied by scale.
  const double a = orientation * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  return {(c * dx + s * dy) * scale, (c * dy - s * dx) * scale};
}

const CPath* UsablePath(int32_t index) {
  const CPath* path = GetGameData().paths.Get(index);
  // A path of length 0 is refused because PathStep divides by the length.
  return path && path->length > 0 ? path : nullptr;
}

}  // namespace

void StartPath(CInstance& inst, int32_t path_index, double speed, int32_t end_action, bool absolute,
               double scale, double orientation) {
  inst.path_index = path_index;
  // A negative index stays in path_index, which is how an instance is off any path.
  if (path_index < 0) return;
  if (const CPath* path = UsablePath(path_index)) {
    inst.path_speed = speed;
    const double start = speed < 0 ? 1 : 0;
    inst.SetPathPosition(start);
    inst.SetPathPositionPrevious(start);
    inst.path_scale = scale;
    if (scale >= 0) {
      inst.path_orientation = orientation;
      inst.path_endaction = end_action;
      if (absolute) {
        // The designed start point is the origin, so that a path started at
        // its end (negative speed) still runs where it was designed.
        const RPathSample s = PathPointAt(*path, 0);
        const RPathSample p = PathPointAt(*path, start);
        const Offset d = Place(p.x - s.x, p.y - s.y, orientation, scale);
        inst.SetPosition(s.x + d.x, s.y + d.y);
        inst.path_xstart = s.x;
        inst.path_ystart = s.y;
      } else {
        inst.path_xstart = inst.x();
        inst.path_ystart = inst.y();
      }
      return;
    }
  }
  inst.path_index = -1;
}

void EndPath(CInstance& inst) { inst.path_index = -1; }

bool PathStep(CInstance& inst) {
  if (inst.path_index < 0 || inst.path_speed == 0) return false;
  const CPath* path = UsablePath(inst.path_index);
  if (!path) return false;

  const double q = inst.path_position();
  const double orientation = inst.path_orientation;
  const double scale = inst.path_scale;
  const RPathSample here = PathPointAt(*path, q);
  // A point speed of 100 at scale 1 moves path_speed units along the path per step. For path_speed
  // 4, point speed 100, scale 1 and length 200, next = q + 0.02.
  const double factor = here.speed / (scale * 100);
  double next = q + inst.path_speed * factor / path->length;

  bool ended = false;
  bool stopped = false;
  if (next >= 1 || next <= 0) {
    ended = true;
    switch (inst.path_endaction) {
      case kPathEndRestart:
        // Wraps by one: 1.02 becomes 0.02 and -0.02 becomes 0.98.
        next = next >= 0 ? next - 1 : next + 1;
        break;
      case kPathEndContinue: {
        const RPathSample s = PathPointAt(*path, 0);
        const RPathSample e = PathPointAt(*path, 1);
        // The start point moves by the end's turned and scaled offset from the path's start, so
        // each lap begins where the last one ended.
        const Offset d = Place(e.x - s.x, e.y - s.y, orientation, scale);
        if (next >= 0) {
          inst.path_xstart += d.x;
          inst.path_ystart += d.y;
          next -= 1;
        } else {
          inst.path_xstart -= d.x;
          inst.path_ystart -= d.y;
          next += 1;
        }
        break;
      }
      case kPathEndReverse:
        if (next >= 0) {
          // Reflects the overshoot: 1.02 becomes 0.98 with a negative speed, and -0.02 becomes
          // 0.02 with a positive one.
          next = 2 - next;
          inst.path_speed = -std::fabs(inst.path_speed);
        } else {
          next = -next;
          inst.path_speed = std::fabs(inst.path_speed);
        }
        break;
      default:
        // Stop, and any unknown end action, also lands here; position 1 is used for the placement
        // below.
        inst.SetPathPosition(1);
        inst.path_index = -1;
        stopped = true;
        break;
    }
  }
  if (!stopped) inst.SetPathPosition(next);

  const RPathSample s = PathPointAt(*path, 0);
  const RPathSample p = PathPointAt(*path, inst.path_position());
  const Offset d = Place(p.x - s.x, p.y - s.y, orientation, scale);
  const double nx = inst.path_xstart + d.x;
  const double ny = inst.path_ystart + d.y;
  // The step's displacement is set as hspeed and vspeed before SetSpeed(0); the new position is
  // then set directly.
  inst.SetHspeed(nx - inst.x());
  inst.SetVspeed(ny - inst.y());
  inst.SetSpeed(0);
  inst.SetPosition(nx, ny);
  return ended;
}

}  // namespace lx
