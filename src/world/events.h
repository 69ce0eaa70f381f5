// Event queries over the object list: own and inherited events (with the
// collision rule for ancestors of the other object), ancestry, and the
// per-event lists of objects that the main loop walks.
//
// Inherited lookups are cached per object. Whatever changes events, parents
// or the object list at run time must call RebuildEventLists() (or at least
// InvalidateEventCache()) before the next dispatch.
#pragma once

#include <cstdint>
#include <vector>

namespace lx {

class CEvent;
class CObject;

// Highest event number with a per-event object list, per type; collisions
// (-1) go through the collision pair list instead.
int32_t LastListedEventNumber(int32_t type);

// The event at (type, number) of the object itself, when that slot exists
// and holds at least one action.
CEvent* OwnEvent(const CObject* object, int32_t type, int32_t number);

struct RFoundEvent {
  CEvent* event = nullptr;
  // The object whose event list holds it.
  int32_t supplier = -1;
};
// The event the object performs for (type, number): its own, else its
// nearest ancestor's; for a collision with object n without such an event,
// the same search for each ancestor of n, nearest first.
RFoundEvent InheritedEvent(int32_t object_index, int32_t type, int32_t number);

// True when the object or an ancestor has an event of this type with actions.
bool HasEventOfType(int32_t object_index, int32_t type);
// True when `other_index` is the object's parent, grandparent, ...
bool IsAncestor(int32_t object_index, int32_t other_index);

// Forgets every cached lookup and advances the generation, which tells
// running event walks to find their action list again. Call it whenever an
// event, a parent, an object or a time line is added, changed or removed.
void InvalidateEventCache();
uint64_t EventGeneration();
// Rebuilds the per-event object lists from the object list (at game start
// and whenever game code adds or clears an event); also forgets the cache.
void RebuildEventLists();
// The objects, in increasing index order, that perform (type, number)
// themselves or by inheritance; empty for numbers without a list.
const std::vector<int32_t>& EventObjectList(int32_t type, int32_t number);

}  // namespace lx
