// Performing events: one event for one instance, for every instance, or by
// the per-event object lists; time-line moments; and the walk over an action
// list with its blocks, questions, else, repeat and exit.
//
// Nothing is performed while a room change or game end is pending.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class CAction;
class CInstance;

using ActionList = std::vector<std::unique_ptr<CAction>>;

// Performs (type, number) as the object `object_index` inherits it, with
// the current-event record set to the object that supplies the event.
void PerformEvent(CInstance* self, CInstance* other, int32_t object_index, int32_t type,
                  int32_t number);
// The same while a room change is pending too (an event performed
// explicitly by game code on behalf of another object or a parent).
void PerformEventEvenIfPending(CInstance* self, CInstance* other, int32_t object_index,
                               int32_t type, int32_t number);
// Every instance of the room's list, as counted now, that is not marked
// deleted gets the event with self = other = itself.
void PerformEventForEveryInstance(int32_t type, int32_t number);
// For each object of the per-event list of (type, number), each of its
// instances that is not marked deleted gets the event, inheritance resolved
// from the instance's own object.
void PerformEventByObjectList(int32_t type, int32_t number);
// Runs moment number `moment` (a position in the time line's moments).
void PerformTimeLineMoment(CInstance* self, CInstance* other, int32_t time_line, int32_t moment);

// Advances the instance's animation; when it wraps past the last image the
// instance gets "Animation End" (other event 7).
void AnimateInstance(CInstance& instance);

// Walks an action list from its start to its end with the current-event
// record already set (dispatch uses it; exposed for tests and tools).
void WalkActions(const ActionList& actions, CInstance* self, CInstance* other);

}  // namespace lx
