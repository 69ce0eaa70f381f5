/*
 * Runs the per-step phases over the current room's instances, and each phase does nothing when
 * there is no current room. Alarms and the outside and boundary checks walk only the objects
 * listed for that event, while motion and animation walk every instance. Events are performed
 * inside the loops, so instances may be removed while a loop runs; null entries are skipped. The
 * loops here perform no event for an instance already marked deleted.
 */
#include "world/step_phases.h"

#include "world/collision_phase.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/path_motion.h"
#include "world/room_change.h"
#include "world/room_runtime.h"
#include "world/timeline_step.h"

namespace lx {

namespace {

// The numbers of the Other events raised in this file.
constexpr int32_t kOtherOutsideRoom = 0;
constexpr int32_t kOtherIntersectBoundary = 1;
constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kOtherEndOfPath = 8;

}  // namespace

void StepTimeLines() { TimeLineStep(); }

void StepAlarms() {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  for (int32_t alarm = 0; alarm < CInstance::kAlarmCount; ++alarm) {
    // Events may rebuild the lists, so the list is looked up every time.
    for (size_t k = 0; k < EventObjectList(kEventAlarm, alarm).size(); ++k) {
      const int32_t object = EventObjectList(kEventAlarm, alarm)[k];
      const int32_t count = room->ObjectInstanceCount(object);
      for (int32_t i = 0; i < count; ++i) {
        CInstance* inst = room->ObjectInstanceAt(object, i);
        if (!inst || inst->deleted) continue;
        // An alarm below 0 is off. The value is decreased before the check, so an alarm at 1 fires
        // this step and ends at 0, while an alarm at 0 goes to -1 without firing.
        int32_t value = inst->GetAlarm(alarm);
        if (value < 0) continue;
        inst->SetAlarm(alarm, --value);
        if (value == 0) PerformEvent(inst, inst, inst->object_index, kEventAlarm, alarm);
      }
    }
  }
}

void StepMotion() {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  const int32_t count = room->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    // Events may deactivate instances and shorten the list.
    CInstance* inst = room->InstanceAt(i);
    if (!inst) continue;
    inst->ApplyFrictionAndGravity();
    // A true result from PathStep is taken as the path ending this step. The event is skipped if
    // the instance was deleted meanwhile.
    if (PathStep(*inst) && !inst->deleted) {
      PerformEvent(inst, inst, inst->object_index, kEventOther, kOtherEndOfPath);
    }
    // Moving comes after friction, gravity and the path, so speeds changed by them already apply
    // this step.
    if (inst->hspeed() != 0 || inst->vspeed() != 0) {
      inst->SetPosition(inst->x() + inst->hspeed(), inst->y() + inst->vspeed());
    }
  }
}

void StepOutsideAndBoundary() {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  const double width = room->width;
  const double height = room->height;
  auto for_listed = [&](int32_t number, auto gets_event) {
    for (size_t k = 0; k < EventObjectList(kEventOther, number).size(); ++k) {
      const int32_t object = EventObjectList(kEventOther, number)[k];
      const int32_t count = room->ObjectInstanceCount(object);
      for (int32_t i = 0; i < count; ++i) {
        CInstance* inst = room->ObjectInstanceAt(object, i);
        if (!inst || inst->deleted || !gets_event(*inst)) continue;
        PerformEvent(inst, inst, inst->object_index, kEventOther, number);
      }
    }
  };
  // The box misses the rectangle 0..width by 0..height entirely. For example, a box with right -1
  // is outside, while one with right 0 is not.
  for_listed(kOtherOutsideRoom, [&](const CInstance& inst) {
    return !(inst.bbox_right() >= 0 && inst.bbox_left() <= width && inst.bbox_bottom() >= 0 &&
             inst.bbox_top() <= height);
  });
  // Any side of the box lies past the room's edges, so an instance wholly outside gets both
  // events.
  for_listed(kOtherIntersectBoundary, [&](const CInstance& inst) {
    return !(inst.bbox_left() >= 0 && inst.bbox_right() <= width && inst.bbox_top() >= 0 &&
             inst.bbox_bottom() <= height);
  });
}

void StepCollisions() { ProcessCollisions(); }

void StepAnimation() {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  const int32_t count = room->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = room->InstanceAt(i);
    // A true result from AdvanceAnimation is taken as a wrap past the last image.
    if (inst && inst->AdvanceAnimation() && !inst->deleted) {
      PerformEvent(inst, inst, inst->object_index, kEventOther, kOtherAnimationEnd);
    }
  }
}

}  // namespace lx
