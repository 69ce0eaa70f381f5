/*
 * Resolves game code's view of the world: World() returns the installed WorldAccess or, when none
 * is set, a static empty ListWorld. FirstInstance filters the collected list down to the first
 * instance that is not deleted.
 */
#include "code/world_access.h"

#include "world/instance.h"

namespace lx {

CInstance* WorldAccess::FirstInstance(int target) {
  std::vector<CInstance*> list;
  CollectInstances(target, list);
  for (CInstance* inst : list) {
    if (!inst->deleted) return inst;
  }
  return nullptr;
}

namespace {
ListWorld& EmptyWorld() {
  static ListWorld world;
  return world;
}
WorldAccess* g_world = nullptr;
}  // namespace

// SetWorld(nullptr) makes World() fall back to the empty list world.
WorldAccess& World() { return g_world ? *g_world : EmptyWorld(); }
void SetWorld(WorldAccess* world) { g_world = world; }

CInstance* ListWorld::FindInstance(int id) {
  for (CInstance* inst : instances) {
    if (inst->id == id && !inst->deleted) return inst;
  }
  return nullptr;
}

void ListWorld::CollectInstances(int target, std::vector<CInstance*>& out) {
  for (CInstance* inst : instances) {
    // Target -3 matches every instance, including deleted ones.
    if (target == -3 || inst->object_index == target) out.push_back(inst);
  }
}

}  // namespace lx
