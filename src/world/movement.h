// Moving instances by the placement tests: random places, snapping, moving
// into contact or out of other instances, bouncing, wrapping, and the
// motion and distance helpers behind the movement functions.
#pragma once

#include <cstdint>
#include <functional>

namespace lx {

class CInstance;

// The current room's size, which random places and wrapping need. The room
// installs its source; without one the size is 640 by 480.
struct RRoomSize {
  int32_t width = 640;
  int32_t height = 480;
};
void SetRoomSizeSource(std::function<RRoomSize()> source);
RRoomSize CurrentRoomSize();

// Up to 100 random places (snapped when a snap is above 0) within the room;
// the first free one is taken.
void MoveRandom(CInstance& inst, double hsnap, double vsnap);
bool PlaceSnapped(const CInstance& inst, double hsnap, double vsnap);
void MoveSnap(CInstance& inst, double hsnap, double vsnap);
void MoveTowardsPoint(CInstance& inst, double x, double y, double speed);
// One-pixel steps in direction `dir` while the next place is free (solid
// instances only, or every instance with `all`), at most maxdist steps (1000
// when maxdist is 0 or less). Nothing when the instance is not free now.
void MoveContact(CInstance& inst, double dir, double maxdist, bool all);
// One-pixel steps while the instance is not free, at most as above.
void MoveOutside(CInstance& inst, double dir, double maxdist, bool all);
// Into contact when free now, else out of the solid instances.
void MoveContactSolidOrOutside(CInstance& inst, double dir);
void MoveBounce(CInstance& inst, bool advanced, bool all);
void MoveWrap(CInstance& inst, bool horizontal, bool vertical, double margin);
void MotionSet(CInstance& inst, double dir, double speed);
void MotionAdd(CInstance& inst, double dir, double speed);
// From a point, and from the instances of a selector (other = the running
// event's other instance), to the instance's box; 1000000 when nothing is
// found.
double DistanceToPoint(const CInstance& inst, double x, double y);
double DistanceToObject(CInstance& self, CInstance* other, int64_t selector);

}  // namespace lx
