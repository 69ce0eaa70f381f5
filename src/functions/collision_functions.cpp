/*
 * Binds the movement, collision and instance-query functions of game code to the world routines,
 * turning each argument into a real, a flag or a whole number. Handlers that move or test the
 * running instance do nothing without one, leaving the result untouched, or report false, while
 * the collision_* and most instance_* searches run without it. Only place_meeting and
 * position_meeting translate -1 and -2 into the ids of self and other; the rest pass the selector
 * on as given.
 */
#include "functions/collision_functions.h"

#include "functions/handler.h"
#include "functions/rounding.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/movement.h"

namespace lx {

namespace {

double Real(const RValue* args, int i) { return args[i].real(); }
// A flag is set from 0.5 up, so 0.5 reads as true and 0.49 as false.
bool Flag(const RValue* args, int i) { return args[i].real() >= 0.5; }
int64_t Whole(const RValue* args, int i) { return RoundToInt64(args[i].real()); }

// `self` and `other` as the ids of the running event's instances, for the
// functions that accept them.
int64_t Translated(int64_t selector, CInstance* self, CInstance* other) {
  // Without an instance for the selector, the answer is kNoone rather than the raw -1 or -2.
  if (selector == -1) return self ? self->id : kNoone;
  if (selector == -2) return other ? other->id : kNoone;
  return selector;
}

void SetBool(RValue& result, bool value) { result.SetReal(value ? 1 : 0); }
void SetId(RValue& result, const CInstance* inst) { result.SetReal(IdOrNoone(inst)); }

LX_FUNCTION(MoveRandomFn) {
  // Without self, this handler and the other move_* and motion_* handlers below change nothing and
  // leave the result as it was.
  if (self) MoveRandom(*self, Real(args, 0), Real(args, 1));
}
LX_FUNCTION(PlaceFreeFn) {
  // The && short-circuits, so a missing self yields false without calling PlaceFree; place_empty
  // and place_snapped work the same way.
  SetBool(result, self && PlaceFree(*self, Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(PlaceEmptyFn) {
  SetBool(result, self && PlaceEmpty(*self, Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(PlaceMeetingFn) {
  if (!self) return;
  const int64_t selector = Translated(Whole(args, 2), self, other);
  SetBool(result, FindMeeting(*self, selector, Real(args, 0), Real(args, 1)) != nullptr);
}
LX_FUNCTION(PlaceSnappedFn) {
  SetBool(result, self && PlaceSnapped(*self, Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(MoveSnapFn) {
  if (self) MoveSnap(*self, Real(args, 0), Real(args, 1));
}
LX_FUNCTION(MoveTowardsPointFn) {
  if (self) MoveTowardsPoint(*self, Real(args, 0), Real(args, 1), Real(args, 2));
}
LX_FUNCTION(MoveContactFn) {
  // move_contact takes only a direction and goes to MoveContactSolidOrOutside; the two-argument
  // forms below call MoveContact with false for solid and true for all.
  if (self) MoveContactSolidOrOutside(*self, Real(args, 0));
}
LX_FUNCTION(MoveContactSolidFn) {
  if (self) MoveContact(*self, Real(args, 0), Real(args, 1), false);
}
LX_FUNCTION(MoveContactAllFn) {
  if (self) MoveContact(*self, Real(args, 0), Real(args, 1), true);
}
LX_FUNCTION(MoveOutsideSolidFn) {
  if (self) MoveOutside(*self, Real(args, 0), Real(args, 1), false);
}
LX_FUNCTION(MoveOutsideAllFn) {
  if (self) MoveOutside(*self, Real(args, 0), Real(args, 1), true);
}
LX_FUNCTION(MoveBounceSolidFn) {
  // Only the first argument is read, as a flag; whether all instances or only solid ones count is
  // fixed by the handler.
  if (self) MoveBounce(*self, Flag(args, 0), false);
}
LX_FUNCTION(MoveBounceAllFn) {
  if (self) MoveBounce(*self, Flag(args, 0), true);
}
LX_FUNCTION(MoveWrapFn) {
  if (self) MoveWrap(*self, Flag(args, 0), Flag(args, 1), Real(args, 2));
}
LX_FUNCTION(MotionSetFn) {
  if (self) MotionSet(*self, Real(args, 0), Real(args, 1));
}
LX_FUNCTION(MotionAddFn) {
  if (self) MotionAdd(*self, Real(args, 0), Real(args, 1));
}
LX_FUNCTION(DistanceToPointFn) {
  // Without self the result stays as it was, unlike distance_to_object, which yields 1000000.
  if (self) result.SetReal(DistanceToPoint(*self, Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(DistanceToObjectFn) {
  // other goes along with the selector, which is passed untranslated.
  result.SetReal(self ? DistanceToObject(*self, other, Whole(args, 0)) : 1000000);
}

// collision_*: the selector, precise flag and notme follow the shape's
// arguments.
LX_FUNCTION(CollisionPointFn) {
  // Passes self as the instance to leave out only when the notme flag is set; otherwise nullptr
  // goes in its place.
  SetId(result, FindAtPoint(Whole(args, 2), Real(args, 0), Real(args, 1), Flag(args, 3),
                            Flag(args, 4) ? self : nullptr));
}
LX_FUNCTION(CollisionRectangleFn) {
  SetId(result, FindInRectangle(Whole(args, 4), Real(args, 0), Real(args, 1), Real(args, 2),
                                Real(args, 3), Flag(args, 5), Flag(args, 6) ? self : nullptr));
}
LX_FUNCTION(CollisionCircleFn) {
  // The circle becomes its bounding box for FindInEllipse: centre (10, 20) with radius 5 gives 5,
  // 15, 15, 25.
  const double x = Real(args, 0), y = Real(args, 1), r = Real(args, 2);
  SetId(result, FindInEllipse(Whole(args, 3), x - r, y - r, x + r, y + r, Flag(args, 4),
                              Flag(args, 5) ? self : nullptr));
}
LX_FUNCTION(CollisionEllipseFn) {
  SetId(result, FindInEllipse(Whole(args, 4), Real(args, 0), Real(args, 1), Real(args, 2),
                              Real(args, 3), Flag(args, 5), Flag(args, 6) ? self : nullptr));
}
LX_FUNCTION(CollisionLineFn) {
  SetId(result, FindOnLine(Whole(args, 4), Real(args, 0), Real(args, 1), Real(args, 2),
                           Real(args, 3), Flag(args, 5), Flag(args, 6) ? self : nullptr));
}

LX_FUNCTION(InstanceFindFn) { SetId(result, NthInstance(Whole(args, 0), Whole(args, 1))); }
// instance_exists and instance_number share CountInstances; existence is just a count above zero.
LX_FUNCTION(InstanceExistsFn) { SetBool(result, CountInstances(Whole(args, 0), self, other) > 0); }
LX_FUNCTION(InstanceNumberFn) { result.SetReal(CountInstances(Whole(args, 0), self, other)); }
LX_FUNCTION(InstancePositionFn) {
  // instance_position is collision_point with precise checking forced on and no instance left out.
  SetId(result, FindAtPoint(Whole(args, 2), Real(args, 0), Real(args, 1), true, nullptr));
}
LX_FUNCTION(InstanceNearestFn) {
  SetId(result, FindNearest(Whole(args, 2), Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(InstanceFurthestFn) {
  SetId(result, FindFurthest(Whole(args, 2), Real(args, 0), Real(args, 1)));
}
LX_FUNCTION(InstancePlaceFn) {
  // Without self it passes nullptr to SetId, the same as a search that found nothing.
  SetId(result, self ? FindMeeting(*self, Whole(args, 2), Real(args, 0), Real(args, 1)) : nullptr);
}
LX_FUNCTION(PositionEmptyFn) {
  // Searches every instance with precise checking; true when none is found.
  SetBool(result, !FindAtPoint(kSelectorAll, Real(args, 0), Real(args, 1), true, nullptr));
}
LX_FUNCTION(PositionMeetingFn) {
  // Unlike instance_position, the selector is translated first, so -1 and -2 test self and other.
  const int64_t selector = Translated(Whole(args, 2), self, other);
  SetBool(result, FindAtPoint(selector, Real(args, 0), Real(args, 1), true, nullptr) != nullptr);
}

}  // namespace

// move_bounce and move_bounce_solid share one handler; each count equals the number of arguments
// its handler reads from args.
void RegisterCollisionFunctions() {
  RegisterFunction("move_random", MoveRandomFn, 2);
  RegisterFunction("place_free", PlaceFreeFn, 2);
  RegisterFunction("place_empty", PlaceEmptyFn, 2);
  RegisterFunction("place_meeting", PlaceMeetingFn, 3);
  RegisterFunction("place_snapped", PlaceSnappedFn, 2);
  RegisterFunction("move_snap", MoveSnapFn, 2);
  RegisterFunction("move_towards_point", MoveTowardsPointFn, 3);
  RegisterFunction("move_contact", MoveContactFn, 1);
  RegisterFunction("move_contact_solid", MoveContactSolidFn, 2);
  RegisterFunction("move_contact_all", MoveContactAllFn, 2);
  RegisterFunction("move_outside_solid", MoveOutsideSolidFn, 2);
  RegisterFunction("move_outside_all", MoveOutsideAllFn, 2);
  RegisterFunction("move_bounce", MoveBounceSolidFn, 1);
  RegisterFunction("move_bounce_solid", MoveBounceSolidFn, 1);
  RegisterFunction("move_bounce_all", MoveBounceAllFn, 1);
  RegisterFunction("move_wrap", MoveWrapFn, 3);
  RegisterFunction("motion_set", MotionSetFn, 2);
  RegisterFunction("motion_add", MotionAddFn, 2);
  RegisterFunction("distance_to_point", DistanceToPointFn, 2);
  RegisterFunction("distance_to_object", DistanceToObjectFn, 1);
  RegisterFunction("collision_point", CollisionPointFn, 5);
  RegisterFunction("collision_rectangle", CollisionRectangleFn, 7);
  RegisterFunction("collision_circle", CollisionCircleFn, 6);
  RegisterFunction("collision_ellipse", CollisionEllipseFn, 7);
  RegisterFunction("collision_line", CollisionLineFn, 7);
  RegisterFunction("instance_find", InstanceFindFn, 2);
  RegisterFunction("instance_exists", InstanceExistsFn, 1);
  RegisterFunction("instance_number", InstanceNumberFn, 1);
  RegisterFunction("instance_position", InstancePositionFn, 3);
  RegisterFunction("instance_nearest", InstanceNearestFn, 3);
  RegisterFunction("instance_furthest", InstanceFurthestFn, 3);
  RegisterFunction("instance_place", InstancePlaceFn, 3);
  RegisterFunction("position_empty", PositionEmptyFn, 2);
  RegisterFunction("position_meeting", PositionMeetingFn, 3);
}

}  // namespace lx
