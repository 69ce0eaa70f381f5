#include "world/collision_phase.h"

#include "data/game_data.h"
#include "world/collision_broadphase.h"
#include "world/collision_shapes.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/instance.h"
#include "world/instance_lists.h"
#include "world/object.h"
#include "world/path_motion.h"

namespace lx {

namespace {

std::vector<std::pair<int32_t, int32_t>>& Pairs() {
  static std::vector<std::pair<int32_t, int32_t>> pairs;
  return pairs;
}

void Move(CInstance& inst) { inst.SetPosition(inst.x() + inst.hspeed(), inst.y() + inst.vspeed()); }

// One (i, j) of the pair loop.
void Handle(CInstance& i, CInstance& j) {
  if (!CollidesWithInstance(i, j, true)) return;
  if (i.solid || j.solid) {
    PutBack(i);
    PutBack(j);
  }
  PerformEvent(&i, &j, i.object_index, kEventCollision, j.object_index);
  PerformEvent(&j, &i, j.object_index, kEventCollision, i.object_index);
  if (!i.solid && !j.solid) return;
  PathStep(i);
  PathStep(j);
  Move(i);
  Move(j);
  if (CollidesWithInstance(i, j, true)) {
    PutBack(i);
    PutBack(j);
  }
}

// The instances of exactly object b from position `from` of its list, up to
// `count` (the length when the loop began).
void HandleList(CInstance& i, int32_t b, int32_t from, int32_t count) {
  InstanceLists& lists = GetInstanceLists();
  for (int32_t m = from; m < count && m < lists.ObjectInstanceCount(b); ++m) {
    if (i.deleted) return;  // touches nothing any more
    if (CInstance* j = lists.ObjectInstanceAt(b, m)) Handle(i, *j);
  }
}

// The same loop, visiting only the instances of b whose boxes come near i.
// Whenever a box changes (events, solid handling) the search is made again
// for the instances not yet visited, so the outcome is the list loop's.
void HandleNear(CInstance& i, int32_t b) {
  InstanceLists& lists = GetInstanceLists();
  const int32_t b_count = lists.ObjectInstanceCount(b);
  const int32_t limit = lists.InstanceCount();
  std::vector<RCandidate> near;
  auto search = [&](int32_t from) {
    near.clear();
    CollisionCandidates(i.bbox_left(), i.bbox_top(), i.bbox_right(), i.bbox_bottom(), near, from,
                        limit);
  };
  search(0);
  uint64_t changes = BoundingBoxChangeCount();
  const uint64_t list_changes = CollisionListChangeCount();
  for (size_t k = 0; k < near.size(); ++k) {
    if (i.deleted) return;
    CInstance& j = *near[k].instance;
    if (j.object_index != b) continue;
    Handle(i, j);
    const bool list_changed = CollisionListChangeCount() != list_changes;
    if (!list_changed && BoundingBoxChangeCount() == changes) continue;
    // Something moved. Should the list itself have changed (instances
    // deactivated meanwhile, which the candidates found still hold), go on
    // through b's list after j instead.
    const int32_t pos = near[k].position;
    if (list_changed || lists.InstanceCount() < limit || lists.InstanceAt(pos) != &j) {
      for (int32_t m = 0; m < lists.ObjectInstanceCount(b); ++m) {
        if (lists.ObjectInstanceAt(b, m) == &j) return HandleList(i, b, m + 1, b_count);
      }
      return;
    }
    search(pos + 1);
    changes = BoundingBoxChangeCount();
    k = static_cast<size_t>(-1);  // from the first of the new search
  }
}

}  // namespace

void RebuildCollisionPairs() {
  auto& pairs = Pairs();
  pairs.clear();
  auto& objects = GetGameData().objects;
  const int32_t count = objects.Count();
  for (int32_t a = 0; a < count; ++a) {
    if (!objects.Exists(a) || !HasEventOfType(a, kEventCollision)) continue;
    for (int32_t b = 0; b < count; ++b) {
      if (InheritedEvent(a, kEventCollision, b).event) pairs.emplace_back(a, b);
    }
  }
}

const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs() { return Pairs(); }

void PutBack(CInstance& inst) {
  inst.SetPosition(inst.xprevious, inst.yprevious);
  inst.SetPathPosition(inst.path_positionprevious());
}

void ProcessCollisions() {
  InstanceLists& lists = GetInstanceLists();
  const bool grid = CollisionGridEnabled();
  // A copy: events may add or clear collision events, which rebuilds the list.
  const std::vector<std::pair<int32_t, int32_t>> pairs = Pairs();
  for (const auto& [a, b] : pairs) {
    const int32_t a_count = lists.ObjectInstanceCount(a);
    for (int32_t k = 0; k < a_count && k < lists.ObjectInstanceCount(a); ++k) {
      CInstance* i = lists.ObjectInstanceAt(a, k);
      if (!i || i->deleted) continue;
      if (grid) {
        HandleNear(*i, b);
      } else {
        HandleList(*i, b, 0, lists.ObjectInstanceCount(b));
      }
    }
  }
}

}  // namespace lx
