/*
 * Answers which event an object performs for a given type and number, following the parent chain,
 * and keeps the per-event object lists for the main loop. Each object gets an ObjectCache, built
 * on first use by CacheFor. It holds the object's ancestor chain, a table of the nearest inherited
 * event for each small number, a flag per type, and collision slots filled on demand.
 * InheritedEvent, HasEventOfType and IsAncestor read through that cache. RebuildEventLists clears
 * the cache, then fills g_lists by asking InheritedEvent about every object and every listed
 * number.
 */
#include "world/events.h"

#include <array>

#include "data/game_data.h"
#include "world/object.h"

namespace lx {

namespace {

// Numbers from here on are looked up without the cache, so a stray huge
// event number cannot blow up a table.
constexpr int32_t kCachedNumbers = 256;
// Marks a collision slot not yet looked up. It differs from the -1 supplier of an empty
// RFoundEvent, so a search that found no event is remembered too.
constexpr int32_t kUnknownSupplier = -2;

struct ObjectCache {
  // False until CacheFor fills the entry; g_cache.clear() drops the entries entirely.
  bool built = false;
  // The object, its parent, the parent's parent, ... (existing objects,
  // each at most once, so a parent loop ends).
  std::vector<int32_t> chain;
  // One table per type, indexed by event number below kCachedNumbers; collisions are never stored
  // here.
  std::array<std::vector<RFoundEvent>, kEventTypeCount> by_number;
  std::array<bool, kEventTypeCount> has_type{};
  // Collision lookups by the other object's index, filled on first use.
  std::vector<RFoundEvent> collisions;
};

// Indexed by object index and grown on demand, so it may be shorter than the object list.
std::vector<ObjectCache> g_cache;
// Only ever increases; EventGeneration lets callers tell that a lookup they hold may be stale.
uint64_t g_generation = 0;
// For each type and each listed number, the indices of the objects that perform it; sized by
// LastListedEventNumber in RebuildEventLists.
std::array<std::vector<std::vector<int32_t>>, kEventTypeCount> g_lists;

ResourceList<CObject>& Objects() { return GetGameData().objects; }

// Stops at the first index that does not exist or is already in the chain; for example, A→B→A
// gives {A, B}.
std::vector<int32_t> BuildChain(int32_t object_index) {
  std::vector<int32_t> chain;
  ResourceList<CObject>& objects = Objects();
  for (int32_t o = object_index; objects.Exists(o);) {
    for (int32_t seen : chain) {
      if (seen == o) return chain;
    }
    chain.push_back(o);
    o = objects.Get(o)->parent;
  }
  return chain;
}

// The first object in the chain, nearest first, with a non-empty event wins.
RFoundEvent FindInChain(const std::vector<int32_t>& chain, int32_t type, int32_t number) {
  for (int32_t o : chain) {
    if (CEvent* e = OwnEvent(Objects().Get(o), type, number)) return {e, o};
  }
  return {};
}

// The own chain is searched for the other object itself before any of that object's ancestors.
RFoundEvent FindCollision(const std::vector<int32_t>& chain, int32_t other) {
  RFoundEvent found = FindInChain(chain, kEventCollision, other);
  if (found.event || !Objects().Exists(other)) return found;
  // Events for an ancestor of the other object apply to it; the nearer
  // ancestor of the other object wins.
  std::vector<int32_t> other_chain = BuildChain(other);
  // Starts at 1 because other_chain[0] is the other object itself, already tried above. For
  // example, if the other object C has parent P and only P has a handler, the lookup for C fails
  // and the one for P is returned.
  for (size_t i = 1; i < other_chain.size(); ++i) {
    found = FindInChain(chain, kEventCollision, other_chain[i]);
    if (found.event) return found;
  }
  return {};
}

ObjectCache* CacheFor(int32_t object_index) {
  if (!Objects().Exists(object_index)) return nullptr;
  // Grows the vector so the index is valid; this may move existing entries.
  if (static_cast<size_t>(object_index) >= g_cache.size()) g_cache.resize(object_index + 1);
  ObjectCache& c = g_cache[object_index];
  if (c.built) return &c;
  c.chain = BuildChain(object_index);
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    std::vector<RFoundEvent>& table = c.by_number[type];
    table.clear();
    // Nearest first: an entry once set is not overwritten by an ancestor.
    for (int32_t o : c.chain) {
      for (auto& [number, event] : Objects().Get(o)->events[type]) {
        // Events without actions count as absent, as in OwnEvent.
        if (event.actions.empty()) continue;
        c.has_type[type] = true;
        // has_type is still set for collisions and large numbers, so those fall through to the
        // uncached searches in InheritedEvent.
        if (type == kEventCollision || number >= kCachedNumbers) continue;
        if (table.size() <= static_cast<size_t>(number)) table.resize(number + 1);
        if (!table[number].event) table[number] = {&event, o};
      }
    }
  }
  // Slots exist only when some chain member has a collision event; otherwise InheritedEvent
  // returns before reaching them.
  c.collisions.assign(c.has_type[kEventCollision] ? Objects().Count() : 0,
                      RFoundEvent{nullptr, kUnknownSupplier});
  c.built = true;
  return &c;
}

}  // namespace

int32_t LastListedEventNumber(int32_t type) {
  // Indexed by type. A value of -1 gives no lists, since assign(last + 1) then creates zero of
  // them.
  static constexpr int32_t kLast[kEventTypeCount] = {0, 0, 12, 2, -1, 128, 61, 50, 0, 128, 128};
  return type >= 0 && type < kEventTypeCount ? kLast[type] : -1;
}

CEvent* OwnEvent(const CObject* object, int32_t type, int32_t number) {
  if (!object) return nullptr;
  CEvent* e = const_cast<CObject*>(object)->FindEvent(type, number);
  return e && !e->actions.empty() ? e : nullptr;
}

RFoundEvent InheritedEvent(int32_t object_index, int32_t type, int32_t number) {
  if (type < 0 || type >= kEventTypeCount) return {};
  ObjectCache* c = CacheFor(object_index);
  if (!c || !c->has_type[type]) return {};
  if (type == kEventCollision) {
    // A collision with an index inside the object count is stored in its slot after the first
    // search; any other index is searched every time.
    if (number >= 0 && static_cast<size_t>(number) < c->collisions.size()) {
      RFoundEvent& slot = c->collisions[number];
      if (slot.supplier == kUnknownSupplier) slot = FindCollision(c->chain, number);
      return slot;
    }
    return FindCollision(c->chain, number);
  }
  // A number below kCachedNumbers that lies past the table's end has no event anywhere in the
  // chain.
  if (number >= 0 && number < kCachedNumbers) {
    const std::vector<RFoundEvent>& table = c->by_number[type];
    return static_cast<size_t>(number) < table.size() ? table[number] : RFoundEvent{};
  }
  return FindInChain(c->chain, type, number);
}

bool HasEventOfType(int32_t object_index, int32_t type) {
  if (type < 0 || type >= kEventTypeCount) return false;
  ObjectCache* c = CacheFor(object_index);
  return c && c->has_type[type];
}

bool IsAncestor(int32_t object_index, int32_t other_index) {
  ObjectCache* c = CacheFor(object_index);
  if (!c) return false;
  // Starts at 1 so an object is not its own ancestor.
  for (size_t i = 1; i < c->chain.size(); ++i) {
    if (c->chain[i] == other_index) return true;
  }
  return false;
}

void InvalidateEventCache() {
  g_cache.clear();
  ++g_generation;
}

uint64_t EventGeneration() { return g_generation; }

void RebuildEventLists() {
  // Clears the cache first, so the lookups below build fresh caches from the current objects.
  InvalidateEventCache();
  const int32_t count = Objects().Count();
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    const int32_t last = LastListedEventNumber(type);
    std::vector<std::vector<int32_t>>& lists = g_lists[type];
    lists.assign(last + 1, {});
    for (int32_t o = 0; o < count; ++o) {
      // Skips an object with no event of this type at all before trying each number.
      if (!HasEventOfType(o, type)) continue;
      for (int32_t n = 0; n <= last; ++n) {
        // Objects are visited in increasing index order, so every list comes out sorted.
        if (InheritedEvent(o, type, n).event) lists[n].push_back(o);
      }
    }
  }
}

const std::vector<int32_t>& EventObjectList(int32_t type, int32_t number) {
  static const std::vector<int32_t> kEmpty;
  // Negative numbers and numbers past the type's last listed one get the shared empty list.
  if (type < 0 || type >= kEventTypeCount || number < 0) return kEmpty;
  const auto& lists = g_lists[type];
  return static_cast<size_t>(number) < lists.size() ? lists[number] : kEmpty;
}

}  // namespace lx
