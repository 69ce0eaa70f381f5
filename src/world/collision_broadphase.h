// The broad phase of collision searches: a uniform grid over the bounding
// boxes of the room's active instances, so that a search looks only at the
// instances near its area instead of at every instance.
//
// The grid follows the room's instance lists (InstanceLists). It learns of
// moved boxes through NoteBoundingBoxChange, which the instance calls
// whenever its box is set, and of new instances by the list growing. The
// room calls CollisionListsChanged whenever instances leave the active list
// or its order changes (purge, deactivation, sorting, a new room, a loaded
// game); the grid also notices such changes itself when they touch what a
// search finds, but telling it is cheaper and certain.
//
// A search yields candidates in list order: every active instance whose box
// overlaps the area is among them; callers still make the exact test.
#pragma once

#include <cstdint>
#include <vector>

namespace lx {

class CInstance;

// Called by the instance whenever its box is set or the whole instance is
// copied over. Cheap; never looks at the instance.
void NoteBoundingBoxChange(CInstance* instance);
// Called by the room when the active list lost instances or was reordered.
void CollisionListsChanged();

// Counts every box change noted; a search that lets events run between its
// tests looks again when this moves.
uint64_t BoundingBoxChangeCount();
// Counts the grid's rebuilds from the lists (positions may have changed).
uint64_t CollisionGridRebuildCount();
// Counts the calls of CollisionListsChanged: a search that lets events run
// between its tests looks again when this moves, since the instances it
// found may have left the active list.
uint64_t CollisionListChangeCount();

struct RCandidate {
  int32_t position;  // in the room's active list
  CInstance* instance;
};

// Appends, in list order, the active instances whose boxes overlap the
// rectangle (edges included) and whose position is at least `from` and
// below `limit` (-1: no limit).
void CollisionCandidates(int64_t left, int64_t top, int64_t right, int64_t bottom,
                         std::vector<RCandidate>& out, int32_t from = 0, int32_t limit = -1);

// Switches the grid off (every search then walks the whole list) or on;
// for tests that compare both.
void SetCollisionGridEnabled(bool enabled);
bool CollisionGridEnabled();

}  // namespace lx
