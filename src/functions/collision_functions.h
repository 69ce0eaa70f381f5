// The movement and collision functions of game code: placement tests,
// moving into contact, bouncing, wrapping, distances and the instance
// searches.
#pragma once

namespace lx {

void RegisterCollisionFunctions();

}  // namespace lx
