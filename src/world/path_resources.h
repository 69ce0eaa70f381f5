// The game's paths as a whole.
#pragma once

namespace lx {

// Computes the points and length of every loaded path: the game file holds
// only the control points. Call once after the load stage.
void RecomputeAllPaths();

}  // namespace lx
