/*
 * Recomputes every existing path after loading, skipping empty slots, since the stored data holds
 * only control points.
 */
#include "world/path_resources.h"

#include "data/game_data.h"
#include "world/path_geometry.h"

namespace lx {

void RecomputeAllPaths() {
  auto& paths = GetGameData().paths;
  for (int32_t i = 0; i < paths.Count(); ++i) {
    if (CPath* path = paths.Get(i)) PathRecompute(*path);
  }
}

}  // namespace lx
