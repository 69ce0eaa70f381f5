/*
 * Game-code functions that create, destroy, change, copy and activate or deactivate instances of
 * the current room, plus the CreateInstance, DestroyInstance and ChangeInstance helpers they
 * share. Creation and change run the create event on the new instance. Destruction runs the
 * destroy event and then only sets the instance's deleted flag. Deactivation works in two passes:
 * instances are flagged through deactivated, then the room moves the flagged ones between its
 * active and inactive lists. Functions that need a room give up when there is none, returning
 * kNoone where an id is expected.
 */
#include "functions/instance_commands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "world/collision_shapes.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room_runtime.h"

namespace lx {

namespace {

// The id value handed back to game code when no instance was made.
constexpr int32_t kNoone = -4;

int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
// Truth arguments count as true from 0.5 up, so 0.4 is false.
bool FlagArg(const RValue& v) { return v.real() >= 0.5; }
bool ObjectExists(int32_t object) { return GetGameData().objects.Exists(object); }

// Instances whose destroy event is running: a destroy event that destroys
// its own instance again must not start it a second time (that would never
// end).
std::vector<const CInstance*>& Destroying() {
  // Static, so it spans nested event calls; each entry stays only while its destroy event runs.
  static std::vector<const CInstance*> list;
  return list;
}

}  // namespace

CInstance* CreateInstance(double x, double y, int32_t object) {
  if (!ObjectExists(object)) {
    ReportErrorInContext("Creating instance for non-existing object: " + std::to_string(object),
                         false);
    return nullptr;
  }
  CRunRoom* room = CurrentRoom();
  if (!room) return nullptr;
  CInstance* inst = room->AddInstance(object, x, y);
  // The new instance is both self and other of its own create event.
  PerformEvent(inst, inst, inst->object_index, kEventCreate, 0);
  return inst;
}

void DestroyInstance(CInstance* instance) {
  if (!instance) return;
  auto& running = Destroying();
  // A re-entrant call for an instance already in the list skips the event, but still sets deleted
  // below.
  if (std::find(running.begin(), running.end(), instance) == running.end()) {
    running.push_back(instance);
    PerformEvent(instance, instance, instance->object_index, kEventDestroy, 0);
    // The entry is looked up again before erasing, so the removal does not depend on its position
    // in the list.
    running.erase(std::find(running.begin(), running.end(), instance));
  }
  // Set after the event, so the destroy event runs while deleted is still false.
  instance->deleted = true;
}

namespace {
void ReportNoObjectToChangeInto(int32_t object) {
  ReportErrorInContext("Asking to change into non-existing object: " + std::to_string(object),
                       false);
}
}  // namespace

CInstance* ChangeInstance(CInstance* self, int32_t object, bool perform_events) {
  // The object is checked before self and room, so a bad object is reported even when there is no
  // instance to change.
  if (!ObjectExists(object)) {
    ReportNoObjectToChangeInto(object);
    return nullptr;
  }
  CRunRoom* room = CurrentRoom();
  if (!self || !room) return nullptr;
  // The destroy event runs on the old instance before the copy is taken, so anything that event
  // sets on self carries over to the new instance.
  if (perform_events) PerformEvent(self, self, self->object_index, kEventDestroy, 0);
  // A new instance (taking an id from the counter) becomes a copy of self,
  // id included, and then an instance of the new object.
  auto fresh = std::make_unique<CInstance>();
  fresh->Create(NextInstanceId(), self->x(), self->y(), object);
  fresh->CopyFrom(*self);
  // SetObject comes after CopyFrom, so the new object stays in place whatever CopyFrom copied.
  fresh->SetObject(object);
  // The old instance is only flagged deleted, and its destroy event is not run again; the caller
  // gets the new instance.
  self->deleted = true;
  CInstance* inst = room->AppendInstance(std::move(fresh));
  if (perform_events) PerformEvent(inst, inst, inst->object_index, kEventCreate, 0);
  return inst;
}

namespace {

LX_FUNCTION(InstanceCreate) {
  CInstance* inst = CreateInstance(args[0].real(), args[1].real(), IntArg(args[2]));
  // A missing object or room gives kNoone instead of an id.
  result.SetReal(inst ? inst->id : kNoone);
}

LX_FUNCTION(InstanceCopy) {
  CRunRoom* room = CurrentRoom();
  if (!self || !room) {
    result.SetReal(kNoone);
    return;
  }
  auto fresh = std::make_unique<CInstance>();
  // Kept apart because CopyFrom overwrites the id; restoring it below gives the copy its own id,
  // unlike instance_change.
  const int32_t id = NextInstanceId();
  fresh->Create(id, self->x(), self->y(), self->object_index);
  fresh->CopyFrom(*self);
  fresh->id = id;
  CInstance* inst = room->AppendInstance(std::move(fresh));
  // Here the create event is optional and runs only when the argument is true.
  if (FlagArg(args[0])) PerformEvent(inst, inst, inst->object_index, kEventCreate, 0);
  result.SetReal(id);
}

LX_FUNCTION(InstanceDestroy) { DestroyInstance(self); }

LX_FUNCTION(InstanceChange) { ChangeInstance(self, IntArg(args[0]), FlagArg(args[1])); }

LX_FUNCTION(InstanceSprite) {
  const int32_t sprite = IntArg(args[0]);
  // The sprite is checked and reported even when there is no self.
  if (!GetGameData().sprites.Exists(sprite)) {
    ReportErrorInContext("Setting instance to non-existing sprite: " + std::to_string(sprite),
                         false);
    return;
  }
  if (self) self->SetSprite(sprite);
}

// The active instances at the point (precise test), as counted now.
std::vector<CInstance*> InstancesAtPoint(double x, double y) {
  std::vector<CInstance*> found;
  CRunRoom* room = CurrentRoom();
  if (!room) return found;
  const int32_t count = room->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = room->InstanceAt(i);
    if (inst && CollidesWithPoint(*inst, true, x, y)) found.push_back(inst);
  }
  return found;
}

LX_FUNCTION(PositionDestroy) {
  // Tested one by one: a destroy event may move or destroy the others.
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  // The count is taken once, so instances created by destroy events here are not tested; a null
  // slot is skipped.
  const int32_t count = room->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = room->InstanceAt(i);
    if (inst && CollidesWithPoint(*inst, true, args[0].real(), args[1].real())) {
      DestroyInstance(inst);
    }
  }
}

LX_FUNCTION(PositionChange) {
  const int32_t object = IntArg(args[2]);
  if (!ObjectExists(object)) {
    ReportNoObjectToChangeInto(object);
    return;
  }
  const bool events = FlagArg(args[3]);
  // Matches are gathered before any change, so instances appended by a change are never tested.
  // One deleted by an earlier change's destroy event is skipped.
  for (CInstance* inst : InstancesAtPoint(args[0].real(), args[1].real())) {
    if (!inst->deleted) ChangeInstance(inst, object, events);
  }
}

// ---- Deactivation ------------------------------------------------------------

bool Overlaps(const CInstance& inst, double left, double top, double width, double height) {
  // Edges count as touching: with left 0 and width 10, an instance whose bbox_left is 10 overlaps.
  return inst.bbox_right() >= left && inst.bbox_left() <= left + width &&
         inst.bbox_bottom() >= top && inst.bbox_top() <= top + height;
}

// Marks the instances `selected` picks among the active (deactivate) or the
// inactive ones (activate), then moves them between the lists.
template <typename Pick>
void MarkAndMove(bool deactivate, Pick selected) {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  if (deactivate) {
    // Instances are only flagged here and moved afterwards by ApplyActivationMoves, so the indices
    // stay stable while looping.
    for (int32_t i = 0; i < room->InstanceCount(); ++i) {
      CInstance* inst = room->InstanceAt(i);
      if (selected(*inst)) inst->deactivated = true;
    }
  } else {
    for (int32_t i = 0; i < room->InactiveCount(); ++i) {
      CInstance* inst = room->InactiveAt(i);
      if (selected(*inst)) inst->deactivated = false;
    }
  }
  room->ApplyActivationMoves();
}

// The selector of instance_(de)activate_object: -1 self, -2 other, -3 all,
// an instance id, or an object with its descendants.
void ByObject(bool deactivate, int32_t target, CInstance* self, CInstance* other) {
  // Self and other are flagged directly, without scanning the room.
  if (target == -1 || target == -2) {
    CInstance* inst = target == -1 ? self : other;
    CRunRoom* room = CurrentRoom();
    if (!inst || !room) return;
    inst->deactivated = deactivate;
    room->ApplyActivationMoves();
    return;
  }
  MarkAndMove(deactivate, [&](const CInstance& inst) {
    if (target == -3) return true;
    // Values from kFirstInstanceId up are instance ids. Other negatives, such as kNoone, match
    // nothing. The remaining values are object indices, which also match descendants through
    // IsAncestor.
    if (target >= kFirstInstanceId) return inst.id == target;
    if (target < 0) return false;
    return inst.object_index == target || IsAncestor(inst.object_index, target);
  });
}

LX_FUNCTION(InstanceDeactivateAll) {
  const bool notme = FlagArg(args[0]);
  // With notme true, the calling instance stays active; a null self matches no instance and so
  // excludes nothing.
  MarkAndMove(true, [&](const CInstance& inst) { return !(notme && &inst == self); });
}

LX_FUNCTION(InstanceDeactivateObject) { ByObject(true, IntArg(args[0]), self, other); }

LX_FUNCTION(InstanceDeactivateRegion) {
  const double left = args[0].real(), top = args[1].real();
  const double width = args[2].real(), height = args[3].real();
  const bool inside = FlagArg(args[4]);
  const bool notme = FlagArg(args[5]);
  MarkAndMove(true, [&](const CInstance& inst) {
    if (notme && &inst == self) return false;
    // When inside is true, instances overlapping the region are deactivated; when false, those
    // wholly outside it are. For example, region 0,0,100,100 with inside false leaves an instance
    // with bbox 90..110 active.
    return Overlaps(inst, left, top, width, height) == inside;
  });
}

LX_FUNCTION(InstanceActivateAll) {
  // Every inactive instance is flagged, then all are moved back in one pass.
  MarkAndMove(false, [](const CInstance&) { return true; });
}

LX_FUNCTION(InstanceActivateObject) { ByObject(false, IntArg(args[0]), self, other); }

LX_FUNCTION(InstanceActivateRegion) {
  const double left = args[0].real(), top = args[1].real();
  const double width = args[2].real(), height = args[3].real();
  const bool inside = FlagArg(args[4]);
  MarkAndMove(false, [&](const CInstance& inst) {
    // Same overlap rule as deactivation, picking among inactive instances; this function takes no
    // notme argument.
    return Overlaps(inst, left, top, width, height) == inside;
  });
}

}  // namespace

// The number after each handler equals how many arguments that handler reads.
void RegisterInstanceCommands() {
  RegisterFunction("instance_create", InstanceCreate, 3);
  RegisterFunction("instance_copy", InstanceCopy, 1);
  RegisterFunction("instance_destroy", InstanceDestroy, 0);
  RegisterFunction("instance_change", InstanceChange, 2);
  RegisterFunction("instance_sprite", InstanceSprite, 1);
  RegisterFunction("position_destroy", PositionDestroy, 2);
  RegisterFunction("position_change", PositionChange, 4);
  RegisterFunction("instance_deactivate_all", InstanceDeactivateAll, 1);
  RegisterFunction("instance_deactivate_object", InstanceDeactivateObject, 1);
  RegisterFunction("instance_deactivate_region", InstanceDeactivateRegion, 6);
  RegisterFunction("instance_activate_all", InstanceActivateAll, 0);
  RegisterFunction("instance_activate_object", InstanceActivateObject, 1);
  RegisterFunction("instance_activate_region", InstanceActivateRegion, 5);
}

}  // namespace lx
