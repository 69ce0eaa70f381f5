// The collision stage of a step: the list of (object, object) pairs that
// have collision events, and the processing of every touching pair of their
// instances with the handling of solid instances.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace lx {

class CInstance;

// Builds the pair list from the objects' events, inheritance included: at
// game start and whenever game code adds or clears an event.
void RebuildCollisionPairs();
const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs();

// Once per step: for each pair (A, B) in order, each instance of exactly A
// against each instance of exactly B, both in list order. Touching
// instances are put back to their previous place when either is solid, get
// their collision events (A's first), and when either is (still) solid both
// make one more path step and move; touching again puts them back again.
void ProcessCollisions();

// Puts the instance back to its place before this step's motion.
void PutBack(CInstance& inst);

}  // namespace lx
