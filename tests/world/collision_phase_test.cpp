// The collision stage run on small games: the pair list, the order of the
// events, the handling of solid instances, and the grid against the plain
// list walk while events move and create instances.
#include <gtest/gtest.h>

#include <random>

#include "collision_fixture.h"
#include "world/collision_phase.h"
#include "world/dispatch.h"

namespace lx::testing {
namespace {

TestRoom* g_room = nullptr;
// Instances taken out of the room's list by ctest_deactivate, kept alive as
// deactivated instances are.
std::vector<std::unique_ptr<CInstance>> g_parked;

void LogText(const std::string& text) {
  std::string& log = WorldLog();
  if (!log.empty()) log += ' ';
  log += text;
}

// Instance ids relative to the first one, so that two runs compare.
int Rel(const CInstance* inst) { return inst ? inst->id - 100000 : -1; }

void RegisterPhaseFunctions() {
  static bool done = false;
  if (done) return;
  done = true;
  // "self>other" for the running collision event.
  RegisterFunction(
      "ctest_hit",
      [](CInstance* self, CInstance* other, int, RValue&, RValue*) {
        LogText(std::to_string(Rel(self)) + ">" + std::to_string(Rel(other)));
      },
      0);
  RegisterFunction(
      "ctest_move",
      [](CInstance* self, CInstance*, int, RValue&, RValue* args) {
        self->SetPosition(self->x() + args[0].real(), self->y() + args[1].real());
      },
      2);
  RegisterFunction(
      "ctest_set_hspeed",
      [](CInstance* self, CInstance*, int, RValue&, RValue* args) {
        self->SetHspeed(args[0].real());
      },
      1);
  // A new instance of an object at an offset from self.
  RegisterFunction(
      "ctest_create",
      [](CInstance* self, CInstance*, int, RValue&, RValue* args) {
        g_room->Add(static_cast<int32_t>(args[0].real()), self->x() + args[1].real(),
                    self->y() + args[2].real());
      },
      3);
  RegisterFunction(
      "ctest_id",
      [](CInstance* self, CInstance*, int, RValue& result, RValue*) { result.SetReal(Rel(self)); },
      0);
  // Deactivates every instance of an object, as instance_deactivate_object
  // does: out of the active list at once.
  RegisterFunction(
      "ctest_deactivate",
      [](CInstance*, CInstance*, int, RValue&, RValue* args) {
        const int32_t object = static_cast<int32_t>(args[0].real());
        auto& list = g_room->instances;
        for (auto it = list.begin(); it != list.end();) {
          if ((*it)->object_index == object) {
            (*it)->deactivated = true;
            g_parked.push_back(std::move(*it));
            it = list.erase(it);
          } else {
            ++it;
          }
        }
        CollisionListsChanged();
      },
      1);
  RegisterFunction(
      "ctest_solid",
      [](CInstance* self, CInstance*, int, RValue&, RValue* args) {
        self->solid = args[0].real() >= 0.5;
      },
      1);
}

class CollisionPhase : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    RegisterPhaseFunctions();
    g_room = &room;
    SetLastInstanceId(100000);
    block = AddBlock(10, 10);
  }
  void TearDown() override {
    g_room = nullptr;
    g_parked.clear();
    CollisionTest::TearDown();
  }
  void OnCollision(int32_t object, int32_t with, const std::string& code) {
    AddEvent(object, kEventCollision, with, Actions(Code(code)));
  }
  void Start() {
    Prepare();
    RebuildCollisionPairs();
  }
  // Places an instance that moved from (px, py) to (x, y) in this step.
  CInstance* Moved(int32_t object, double px, double py, double x, double y) {
    CInstance* inst = room.Add(object, x, y);
    inst->xprevious = px;
    inst->yprevious = py;
    return inst;
  }
  int32_t block;
};

TEST_F(CollisionPhase, PairListFollowsInheritanceOfBothSides) {
  int32_t p = AddShapedObject("p", block);
  int32_t a = AddShapedObject("a", block, false, p);
  int32_t q = AddShapedObject("q", block);
  int32_t r = AddShapedObject("r", block, false, q);
  int32_t lonely = AddShapedObject("lonely", block);
  (void)lonely;
  OnCollision(p, q, "ctest_hit()");  // inherited by a, and applies to r
  OnCollision(r, a, "ctest_hit()");
  Start();
  using Pairs = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(CollisionPairs(), (Pairs{{p, q}, {p, r}, {a, q}, {a, r}, {r, a}}));
  // Clearing the event and rebuilding drops the pairs it made.
  Object(p).EventSlot(kEventCollision, q)->Clear();
  InvalidateEventCache();
  RebuildCollisionPairs();
  EXPECT_EQ(CollisionPairs(), (Pairs{{r, a}}));
}

TEST_F(CollisionPhase, EventsComeInPairOrderAndTwiceForMutualEvents) {
  int32_t a = AddShapedObject("a", block);
  int32_t b = AddShapedObject("b", block);
  int32_t c = AddShapedObject("c", block);
  OnCollision(a, b, "ctest_hit()");
  OnCollision(b, a, "ctest_hit()");
  OnCollision(c, a, "ctest_hit()");
  Start();
  room.Add(b, 0, 0);    // 1
  room.Add(a, 5, 0);    // 2
  room.Add(a, 100, 0);  // 3: touches nothing
  room.Add(b, 8, 5);    // 4
  room.Add(c, 9, 9);    // 5: touches 2 and 4; only c has an event
  room.Add(a, 12, 5);   // 6: touches 4 and 5
  ProcessCollisions();
  EXPECT_EQ(WorldLog(),
            // (a, b): i = 2 with 1 and 4, i = 6 with 4.
            "2>1 1>2 2>4 4>2 6>4 4>6 "
            // (b, a): the same meetings again, from b's side.
            "1>2 2>1 4>2 2>4 4>6 6>4 "
            // (c, a): c's event only.
            "5>2 5>6");
}

TEST_F(CollisionPhase, SolidInstancesAreMovedBackAndTryAgain) {
  int32_t mover = AddShapedObject("mover", block);
  int32_t wall = AddShapedObject("wall", block, true);
  OnCollision(mover, wall, "ctest_hit()");
  Start();
  CInstance* stuck = Moved(mover, 0, 0, 6, 0);
  stuck->SetHspeed(6);
  Moved(wall, 15, 0, 15, 0);
  ProcessCollisions();
  // Back to (0, 0), the event, the move to (6, 0) touches again: back again.
  EXPECT_EQ(WorldLog(), "1>2");
  EXPECT_EQ(stuck->x(), 0);
  EXPECT_EQ(stuck->bbox_left(), 0);

  // An event that turns the instance around lets it move away.
  WorldLog().clear();
  room.instances.clear();
  CollisionListsChanged();
  SetLastInstanceId(100000);
  Object(mover).EventSlot(kEventCollision, wall)->Clear();
  OnCollision(mover, wall, "ctest_hit() ctest_set_hspeed(-6)");
  Start();
  CInstance* bouncer = Moved(mover, 0, 0, 6, 0);
  bouncer->SetHspeed(6);
  Moved(wall, 15, 0, 15, 0);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "1>2");
  EXPECT_EQ(bouncer->x(), -6);

  // The event may make both non-solid: then nobody moves again.
  WorldLog().clear();
  room.instances.clear();
  CollisionListsChanged();
  SetLastInstanceId(100000);
  Object(mover).EventSlot(kEventCollision, wall)->Clear();
  OnCollision(mover, wall, "ctest_hit() ctest_set_hspeed(-6) with (other) ctest_solid(0)");
  Start();
  CInstance* soft = Moved(mover, 0, 0, 6, 0);
  soft->SetHspeed(6);
  Moved(wall, 15, 0, 15, 0);
  ProcessCollisions();
  EXPECT_EQ(soft->x(), 0);  // put back, but no second move
}

TEST_F(CollisionPhase, NonSolidInstancesStayAndPendingRoomChangeStopsOnlyEvents) {
  int32_t a = AddShapedObject("a", block);
  int32_t wall = AddShapedObject("wall", block, true);
  OnCollision(a, wall, "ctest_hit()");
  Start();
  CInstance* i = Moved(a, 0, 0, 6, 0);
  Moved(wall, 15, 0, 15, 0);
  SetPendingRoomCode(3);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "");
  EXPECT_EQ(i->x(), 0);  // solid handling goes on
  ClearPendingRoomCode();

  // Two non-solid instances: events only, nobody moves.
  int32_t b = AddShapedObject("b", block);
  OnCollision(b, a, "ctest_hit()");
  Start();
  CInstance* j = Moved(b, 0, 0, 3, 3);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "3>1");  // a has no event for b
  EXPECT_EQ(j->x(), 3);
}

// An event that deactivates the instances still to be met: they are out of
// the active list and get no events, with or without the grid.
TEST_F(CollisionPhase, InstancesDeactivatedByAnEventAreNotMetAnyMore) {
  int32_t a = AddShapedObject("a", block);
  int32_t b = AddShapedObject("b", block);
  OnCollision(a, b, "ctest_hit() ctest_deactivate(" + std::to_string(b) + ")");
  Start();
  for (bool grid : {false, true}) {
    room.instances.clear();
    g_parked.clear();
    CollisionListsChanged();
    SetLastInstanceId(100000);
    WorldLog().clear();
    SetCollisionGridEnabled(grid);
    room.Add(a, 0, 0);
    room.Add(b, 5, 0);
    room.Add(b, 5, 5);
    ProcessCollisions();
    EXPECT_EQ(WorldLog(), "1>2") << (grid ? "grid" : "plain");
  }
}

TEST_F(CollisionPhase, PrecisePixelsDecideAndDeletedInstancesAreSkipped) {
  int32_t ring = AddShapedObject("ring", AddSprite({{"###", "#.#", "###"}}));
  int32_t dot = AddShapedObject("dot", AddSprite({{"#"}}));
  OnCollision(dot, ring, "ctest_hit()");
  Start();
  room.Add(ring, 0, 0);
  CInstance* inside = room.Add(dot, 1, 1);  // in the hole
  CInstance* edge = room.Add(dot, 2, 1);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "3>1");
  WorldLog().clear();
  edge->deleted = true;
  inside->SetPosition(0, 0);
  ProcessCollisions();
  EXPECT_EQ(WorldLog(), "2>1");
}

// The same game run with the grid and with the plain walk: events move
// instances (into and out of others), create new ones and change solidity,
// so the searches must follow every change to give the same story.
TEST_F(CollisionPhase, GridRunsTheSameGameAsThePlainWalk) {
  int32_t a = AddShapedObject("a", block);
  int32_t b = AddShapedObject("b", block, true);
  int32_t c = AddShapedObject("c", AddSprite({{"#..#", ".##.", ".##.", "#..#"}}));
  OnCollision(a, b, "ctest_hit() ctest_move(7, -3)");
  OnCollision(b, a,
              "ctest_hit() if (ctest_id() mod 5 == 0) ctest_create(" + std::to_string(b) +
                  ", 4, 0) else ctest_move(-4, 6)");
  OnCollision(c, a, "ctest_hit() ctest_solid(ctest_id() mod 2)");
  OnCollision(a, c, "ctest_hit()");
  Start();

  auto run = [&](bool grid) {
    room.instances.clear();
    CollisionListsChanged();
    SetLastInstanceId(100000);
    WorldLog().clear();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 300), step(-6, 6);
    const int32_t kinds[] = {a, b, c};
    for (int k = 0; k < 400; ++k) {
      const double x = pos(rng), y = pos(rng);
      CInstance* inst = Moved(kinds[rng() % 3], x - step(rng), y - step(rng), x, y);
      inst->SetHspeed(step(rng));
      inst->SetVspeed(step(rng));
    }
    SetCollisionGridEnabled(grid);
    for (int s = 0; s < 3; ++s) {
      for (auto& inst : room.instances) {
        inst->xprevious = inst->x();
        inst->yprevious = inst->y();
        inst->SetPosition(inst->x() + inst->hspeed(), inst->y() + inst->vspeed());
      }
      ProcessCollisions();
    }
    SetCollisionGridEnabled(true);
    std::string out = WorldLog();
    for (auto& inst : room.instances) {
      out += " | " + std::to_string(inst->x()) + "," + std::to_string(inst->y());
    }
    return out;
  };
  const std::string plain = run(false);
  const std::string grid = run(true);
  EXPECT_EQ(plain, grid);
  EXPECT_GT(plain.size(), 3000u);  // plenty happened
}

}  // namespace
}  // namespace lx::testing
