// The game world as game code sees it: the instances that a target number
// designates. The room and its lists live elsewhere; they plug in here by
// installing a WorldAccess. Until then the world is empty.
#pragma once

#include <vector>

namespace lx {

class CInstance;

// Target numbers from here on are instance ids.
constexpr int kFirstInstanceId = 100000;

class WorldAccess {
 public:
  virtual ~WorldAccess() = default;
  // The instance with this id that is not marked deleted, or nullptr.
  virtual CInstance* FindInstance(int id) = 0;
  // Appends, in room order, the instances that target -3 (all) or an object
  // index designates, including those marked deleted: callers skip those
  // when they visit them, since an instance may be destroyed while others
  // are visited.
  virtual void CollectInstances(int target, std::vector<CInstance*>& out) = 0;
  // The first instance of CollectInstances that is not marked deleted.
  virtual CInstance* FirstInstance(int target);
};

// The world in use, and the way to replace it (nullptr: the empty world).
WorldAccess& World();
void SetWorld(WorldAccess* world);

// A world that is a plain list of instances, in order; an object index
// designates the instances of exactly that object. Serves code that runs
// without a room (--exec, constants, tests). Does not own the instances.
class ListWorld : public WorldAccess {
 public:
  CInstance* FindInstance(int id) override;
  void CollectInstances(int target, std::vector<CInstance*>& out) override;

  std::vector<CInstance*> instances;
};

}  // namespace lx
