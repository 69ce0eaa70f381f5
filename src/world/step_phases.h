// The phases of a step that walk the room's instances: time lines, alarms,
// motion and paths, outside and boundary events, collisions, animation.
// Each takes the instance count at its start: instances added meanwhile wait
// for the next pass.
#pragma once

namespace lx {

void StepTimeLines();
// Each alarm 0..11 of the instances of objects that have that alarm event
// counts down; reaching 0 performs the event.
void StepAlarms();
// Friction and gravity, the path (End Of Path when it ends), then the
// position moves by hspeed and vspeed. Deleted instances move too.
void StepMotion();
// Outside Room while the box misses the room; Intersect Boundary while the
// box is not wholly inside it.
void StepOutsideAndBoundary();
void StepCollisions();
// Advances every image; wrapping past the last one gives Animation End.
void StepAnimation();

}  // namespace lx
