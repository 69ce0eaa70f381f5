/*
 * Exercises the event dispatcher: walking one event's action list with questions, blocks, else,
 * repeat and exit, and finding events along the parent chain, including collision events keyed by
 * the other object's ancestors. It also covers the per-event object lists and the passes that
 * perform an event by object list or for every instance. Each test adds objects and events, calls
 * Prepare, then places instances in the room, performs events and compares the text gathered by
 * WorldLog. Other tests cover pending room changes, nesting limits, nested event records, actions
 * aimed at other instances, animation end, time line moments and clearing a running event.
 */
#include "world/dispatch.h"

#include "world/world_fixture.h"

namespace lx::testing {
namespace {

using DispatchTest = WorldTest;

// The walk over one event's action list: each case is a list of actions and
// the log it must produce.
struct WalkCase {
  const char* name;
  // A function rather than a list, because a const array cannot hand out its unique_ptr actions;
  // each call builds a new list that the test passes to AddEvent.
  std::vector<std::unique_ptr<CAction>> (*actions)();
  // The logged words joined by single spaces, as WorldLog shows them; empty when nothing is
  // logged.
  const char* expected;
};

// Each case becomes the step event of a new object in WalkRunsActionsInTheRightOrder.
const WalkCase kWalkCases[] = {
    {"plain order", [] { return Actions(Log("a"), Log("b"), Log("c")); }, "a b c"},
    {"true question runs the next action",
     [] { return Actions(CodeQuestion("return 1"), Log("yes"), Log("after")); }, "yes after"},
    {"false question skips the next action",
     [] { return Actions(CodeQuestion("return 0"), Log("yes"), Log("after")); }, "after"},
    {"not inverts", [] { return Actions(CodeQuestion("return 1", true), Log("yes"), Log("z")); },
     "z"},
    {"false question skips a whole block with nested blocks",
     [] {
       // The false question skips only its next action, the outer Begin, and that skip runs to the
       // matching End past the inner Begin/End pair, so only 'after' runs.
       return Actions(CodeQuestion("return 0"), Begin(), Log("a"), Begin(), Log("b"), End(),
                      Log("c"), End(), Log("after"));
     },
     "after"},
    {"else after a false question",
     [] { return Actions(CodeQuestion("return 0"), Log("then"), Else(), Log("else"), Log("z")); },
     "else z"},
    {"else after a true question",
     [] { return Actions(CodeQuestion("return 1"), Log("then"), Else(), Log("else"), Log("z")); },
     "then z"},
    {"else with blocks on both sides",
     [] {
       // With the question false the whole then block is skipped, Else runs the block after it,
       // and 'z' runs either way.
       return Actions(CodeQuestion("return 0"), Begin(), Log("t1"), Log("t2"), End(), Else(),
                      Begin(), Log("e1"), Log("e2"), End(), Log("z"));
     },
     "e1 e2 z"},
    {"question skipping a question skips what that one governs",
     [] {
       // The skipped action is itself a question, and skipping it also skips the Log that it
       // governs.
       return Actions(CodeQuestion("return 0"), CodeQuestion("return 1"), Log("inner"),
                      Log("after"));
     },
     "after"},
    {"repeat runs the next action count times",
     [] { return Actions(Repeat("3"), Log("r"), Log("after")); }, "r r r after"},
    {"repeat runs a block",
     [] { return Actions(Repeat("2"), Begin(), Log("a"), Log("b"), End(), Log("z")); },
     "a b a b z"},
    {"repeat count is rounded half to even", [] { return Actions(Repeat("2.5"), Log("r")); },
     "r r"},
    {"repeat 0 skips its action",
     [] { return Actions(Repeat("0"), Begin(), Log("a"), End(), Log("after")); }, "after"},
    {"repeat of a question repeats the question and its action",
     [] { return Actions(Repeat("2"), CodeQuestion("return 1"), Log("q"), Log("z")); }, "q q z"},
    {"exit stops the list", [] { return Actions(Log("a"), Exit(), Log("b")); }, "a"},
    {"exit inside a block stops the whole event",
     [] { return Actions(Begin(), Log("a"), Exit(), Log("b"), End(), Log("c")); }, "a"},
    {"exit inside a repeated block stops the repeat too",
     [] { return Actions(Repeat("3"), Begin(), Log("a"), Exit(), End(), Log("c")); }, "a"},
    {"else without a question and a stray end do nothing",
     [] { return Actions(Log("a"), Else(), Log("b"), End(), Log("c")); }, "a b c"},
    {"unclosed block runs to the end", [] { return Actions(Begin(), Log("a"), Log("b")); }, "a b"},
    {"question at the end of the list", [] { return Actions(Log("a"), CodeQuestion("return 1")); },
     "a"},
};

TEST_F(DispatchTest, WalkRunsActionsInTheRightOrder) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.name);
    // Clearing the objects makes each case's object index 0 again. The cache is invalidated so
    // that no event lookup from the previous case survives.
    GetGameData().objects.Clear();
    InvalidateEventCache();
    int32_t obj = AddObject("obj");
    AddEvent(obj, kEventStep, 0, c.actions());
    // Prepare runs after the event is added and before the instance is placed, as it does in every
    // test here.
    Prepare();
    CInstance* inst = room.Add(obj);
    WorldLog().clear();
    PerformEvent(inst, inst, obj, kEventStep, 0);
    EXPECT_EQ(WorldLog(), c.expected);
    // Emptying the room keeps instances of the cleared object from reaching the next case.
    room.instances.clear();
  }
}

TEST_F(DispatchTest, FunctionQuestionsUseTheResultAndNot) {
  // A function question counts as true from 0.5 up: 0.7 and 0.5 run the action and 0.49 does not.
  // The string "1" counts as false, and is_not turns 0.7 to false.
  struct {
    const char* answer;
    bool is_not;
    bool runs;
  } cases[] = {{"0.7", false, true},
               {"0.7", true, false},
               {"0.5", false, true},
               {"0.49", false, false},
               {"\"1\"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.is_not ? " not" : ""));
    GetGameData().objects.Clear();
    InvalidateEventCache();
    int32_t obj = AddObject("obj");
    auto question = Call("world_answer", {c.answer});
    // These flags make a called function a question; its next action, Log('yes'), runs only on a
    // true result.
    question->is_question = true;
    question->is_not = c.is_not;
    AddEvent(obj, kEventStep, 0, Actions(std::move(question), Log("yes")));
    Prepare();
    CInstance* inst = room.Add(obj);
    WorldLog().clear();
    PerformEvent(inst, inst, obj, kEventStep, 0);
    EXPECT_EQ(WorldLog(), c.runs ? "yes" : "");
    room.instances.clear();
  }
}

TEST_F(DispatchTest, ParentChainSuppliesEventsFromTheNearestLevel) {
  int32_t grand = AddObject("obj_grand");
  int32_t parent = AddObject("obj_parent", grand);
  int32_t child = AddObject("obj_child", parent);
  AddEvent(grand, kEventCreate, 0, Actions(Log("grand create")));
  AddEvent(grand, kEventStep, 0, Actions(Log("grand step")));
  AddEvent(parent, kEventStep, 0,
           Actions(Log("parent step"), Code("world_log(world_event_object())")));
  AddEvent(child, kEventDraw, 0, Actions(Log("child draw")));
  // An event slot without actions counts as absent.
  Object(child).EventSlot(kEventStep, 0);
  AddEvent(grand, kEventAlarm, 3, Actions(Log("grand alarm")));
  AddEvent(child, kEventAlarm, 3, Actions(Log("child alarm")));
  Prepare();

  CInstance* inst = room.Add(child);
  // Create comes from grand and step from parent, since the child's own slot is empty. Draw and
  // alarm 3 come from the child, which wins over grand. Destroy exists at no level, so it logs
  // nothing.
  for (auto [type, number] : {std::pair{kEventCreate, 0},
                              {kEventStep, 0},
                              {kEventDraw, 0},
                              {kEventAlarm, 3},
                              {kEventDestroy, 0}}) {
    PerformEvent(inst, inst, child, type, number);
  }
  // world_event_object logs the object that supplied the event, parent, and not the instance's own
  // object, child.
  EXPECT_EQ(WorldLog(),
            "grand create parent step " + std::to_string(parent) + " child draw child alarm");
  // InheritedEvent reports the level that supplied an event, or a null event when no level has
  // one; IsAncestor is strict, so an object is not its own ancestor.
  EXPECT_EQ(InheritedEvent(child, kEventStep, 0).supplier, parent);
  EXPECT_EQ(InheritedEvent(parent, kEventDraw, 0).event, nullptr);
  EXPECT_TRUE(HasEventOfType(child, kEventCreate));
  EXPECT_FALSE(HasEventOfType(grand, kEventDraw));
  EXPECT_TRUE(IsAncestor(child, grand));
  EXPECT_FALSE(IsAncestor(grand, child));
  EXPECT_FALSE(IsAncestor(child, child));
}

TEST_F(DispatchTest, InheritedEventsRunTheirStructuredActionLists) {
  int32_t base = AddObject("obj_base");
  int32_t enemy = AddObject("obj_enemy", base);
  int32_t boss = AddObject("obj_boss", enemy);
  // The base's step: a block repeated by the instance's hit points, then a
  // question with an else that both lead to blocks.
  AddEvent(base, kEventStep, 0,
           Actions(Repeat("hp"), Begin(), Log("tick"), End(), CodeQuestion("return hp > 1"),
                   Begin(), Log("alive"), Code("hp -= 1"), End(), Else(), Begin(), Log("dying"),
                   Exit(), End(), Log("step done")));
  // The enemy's create event is taken by the boss, whose draw event is its own.
  AddEvent(enemy, kEventCreate, 0, Actions(Code("hp = 2"), Log("enemy create")));
  // The not flag inverts hp == 1, so with hp at 1 the draw takes the else branch and logs 'weak'.
  AddEvent(boss, kEventDraw, 0,
           Actions(CodeQuestion("return hp == 1", true), Log("healthy"), Else(), Log("weak")));
  Prepare();
  CInstance* inst = room.Add(boss);
  for (auto [type, number] : {std::pair{kEventCreate, 0},
                              {kEventStep, 0},
                              {kEventDraw, 0},
                              {kEventStep, 0},
                              {kEventDraw, 0}}) {
    // inst->object_index is boss, so every event is looked up through boss, then enemy, then base.
    PerformEvent(inst, inst, inst->object_index, type, number);
  }
  // Create sets hp to 2. The first step logs 'tick' twice, finds hp > 1, logs 'alive', lowers hp
  // to 1 and ends with 'step done'; the draw logs 'weak'. The second step ticks once, takes the
  // else block, and its Exit skips 'step done'.
  EXPECT_EQ(WorldLog(), "enemy create tick tick alive step done weak tick dying weak");
}

TEST_F(DispatchTest, CollisionEventsForAncestorsOfTheOtherObject) {
  int32_t p = AddObject("P");
  int32_t a = AddObject("A", p);
  int32_t q = AddObject("Q");
  int32_t r = AddObject("R", q);
  int32_t s = AddObject("S", r);
  int32_t lone = AddObject("lone");
  AddEvent(p, kEventCollision, q, Actions(Log("P with Q")));
  Prepare();
  // A inherits P's event for Q, and R and S are kinds of Q.
  EXPECT_EQ(InheritedEvent(a, kEventCollision, r).supplier, p);
  EXPECT_EQ(InheritedEvent(a, kEventCollision, s).supplier, p);
  EXPECT_EQ(InheritedEvent(a, kEventCollision, lone).event, nullptr);
  // The lookup is one-sided: Q has no event for A, even though P has one for Q.
  EXPECT_EQ(InheritedEvent(q, kEventCollision, a).event, nullptr);

  // A nearer ancestor of the other object wins over a nearer ancestor of
  // the own object.
  AddEvent(a, kEventCollision, q, Actions(Log("A with Q")));
  AddEvent(p, kEventCollision, r, Actions(Log("P with R")));
  Prepare();
  // For S, the other side's ancestor R is nearer than Q, so P's event for R beats A's own event
  // for Q.
  EXPECT_EQ(InheritedEvent(a, kEventCollision, s).supplier, p);
  // For Q itself only A's event and P's event match, and A is the nearer level.
  EXPECT_EQ(InheritedEvent(a, kEventCollision, q).supplier, a);

  CInstance* self = room.Add(a);
  CInstance* other = room.Add(s);
  // Performing the collision with S runs the same event that the lookup chose.
  PerformEvent(self, other, a, kEventCollision, s);
  EXPECT_EQ(WorldLog(), "P with R");
}

TEST_F(DispatchTest, ParentLoopsEndTheSearch) {
  int32_t a = AddObject("A");
  int32_t b = AddObject("B", a);
  // A and B are each other's parent, so a search that only followed parent links would never end.
  Object(a).parent = b;
  AddEvent(b, kEventStep, 0, Actions(Log("b")));
  Prepare();
  EXPECT_EQ(InheritedEvent(a, kEventStep, 0).supplier, b);
  EXPECT_EQ(InheritedEvent(a, kEventDraw, 0).event, nullptr);
  // Neither object has a collision event, and the search through the loop ends without one.
  EXPECT_EQ(InheritedEvent(a, kEventCollision, b).event, nullptr);
}

TEST_F(DispatchTest, PerEventObjectListsIncludeInheritors) {
  int32_t base = AddObject("base");
  int32_t other = AddObject("other");
  int32_t child = AddObject("child", base);
  // A null entry takes an index without an object; building the lists passes over it.
  GetGameData().objects.Add("", nullptr);  // a gap in the list
  AddEvent(base, kEventStep, 1, Actions(Log("x")));
  AddEvent(other, kEventKeyboard, 37, Actions(Log("x")));
  AddEvent(child, kEventOther, 10, Actions(Log("x")));
  AddEvent(other, kEventKeyboard, 200, Actions(Log("x")));
  Prepare();
  // base's step 1 is listed for child too, which inherits it; the lists hold object indexes in
  // index order.
  EXPECT_EQ(EventObjectList(kEventStep, 1), (std::vector<int32_t>{base, child}));
  EXPECT_EQ(EventObjectList(kEventKeyboard, 37), (std::vector<int32_t>{other}));
  EXPECT_EQ(EventObjectList(kEventOther, 10), (std::vector<int32_t>{child}));
  EXPECT_TRUE(EventObjectList(kEventStep, 0).empty());
  EXPECT_TRUE(EventObjectList(kEventKeyboard, 200).empty());  // beyond the listed numbers
  // No object has a collision event with base, so that list is empty.
  EXPECT_TRUE(EventObjectList(kEventCollision, base).empty());
  // An event type outside the known ones gives an empty list rather than failing.
  EXPECT_TRUE(EventObjectList(42, 0).empty());

  // Clearing an event and rebuilding drops it from the lists.
  Object(base).FindEvent(kEventStep, 1)->Clear();
  // Clearing an event does not change the lists by itself; they change only when RebuildEventLists
  // runs.
  RebuildEventLists();
  EXPECT_TRUE(EventObjectList(kEventStep, 1).empty());
}

TEST_F(DispatchTest, ByObjectListVisitsObjectsThenTheirInstancesInOrder) {
  // b is created first, so it is object 0 and its instances come first in the pass, although a1
  // was added before b1.
  int32_t b = AddObject("b");
  int32_t a = AddObject("a");
  AddEvent(a, kEventStep, 0, Actions(Code("world_log(\"a\", world_self_id())")));
  AddEvent(b, kEventStep, 0,
           Actions(Code("world_log(\"b\", world_self_id())"),
                   // Created during the pass: not visited in it.
                   Code("world_spawn()")));
  RegisterFunction(
      "world_spawn",
      [](CInstance*, CInstance*, int, RValue&, RValue*) {
        // The cast relies on World() being the test room here; Add(0) adds an instance of b during
        // b's own step.
        auto* r = static_cast<TestRoom*>(&World());
        r->Add(0);
      },
      0);
  Prepare();
  CInstance* a1 = room.Add(a);
  CInstance* b1 = room.Add(b);
  CInstance* a2 = room.Add(a);
  CInstance* gone = room.Add(a);
  // A deleted instance stays in the room list but is skipped by the pass.
  gone->deleted = true;
  SetLastInstanceId(200000);
  PerformEventByObjectList(kEventStep, 0);
  EXPECT_EQ(WorldLog(), "b " + std::to_string(b1->id) + " a " + std::to_string(a1->id) + " a " +
                            std::to_string(a2->id));
  // The four instances added above, plus the one spawned during the pass, which got no step.
  EXPECT_EQ(room.instances.size(), 5u);
}

TEST_F(DispatchTest, EveryInstanceSkipsDeletedAndNewInstancesAndStopsWhenPending) {
  int32_t obj = AddObject("obj");
  RegisterFunction(
      "world_request_end",
      [](CInstance*, CInstance*, int, RValue&, RValue*) { SetPendingRoomCode(kPendingEndGame); },
      0);
  RegisterFunction(
      "world_spawn_same",
      [](CInstance* self, CInstance*, int, RValue&, RValue*) {
        static_cast<TestRoom*>(&World())->Add(self->object_index);
      },
      0);
  // This is computed before the five adds. Ids count up from LastInstanceId(), so it is the id of
  // list[2], the third instance added.
  const std::string third = std::to_string(LastInstanceId() + 3);
  AddEvent(obj, kEventOther, 4,
           Actions(Code("world_log(world_self_id())"),
                   Code("if (world_self_id() == " + third + ") world_request_end()")));
  AddEvent(obj, kEventOther, 5, Actions(Code("world_log(world_self_id()); world_spawn_same()")));
  Prepare();
  std::vector<CInstance*> list;
  for (int i = 0; i < 5; ++i) list.push_back(room.Add(obj));
  // list[1] stays in the room but is marked deleted, so every pass below skips it.
  list[1]->deleted = true;
  auto id = [&](int i) { return std::to_string(list[i]->id); };

  // Instances appended during the pass do not get the event in it.
  PerformEventForEveryInstance(kEventOther, 5);
  EXPECT_EQ(WorldLog(), id(0) + " " + id(2) + " " + id(3) + " " + id(4));
  // Each of the four performed instances appended one more, giving nine; the resize drops them
  // before the next pass.
  EXPECT_EQ(room.instances.size(), 9u);
  room.instances.resize(5);

  WorldLog().clear();
  PerformEventForEveryInstance(kEventOther, 4);
  // list[2] sets a pending end of the game, so list[3] and list[4] get no event in the rest of
  // this pass.
  EXPECT_EQ(WorldLog(), id(0) + " " + id(2));
  // Nothing is performed while a room change is pending.
  WorldLog().clear();
  // The pending end stays set, so even a direct PerformEvent performs nothing.
  PerformEvent(list[0], list[0], obj, kEventOther, 4);
  PerformEventForEveryInstance(kEventOther, 5);
  PerformEventByObjectList(kEventOther, 5);
  EXPECT_EQ(WorldLog(), "");
}

TEST_F(DispatchTest, PendingRoomChangeStopsTheActionList) {
  int32_t obj = AddObject("obj");
  RegisterFunction(
      "world_goto_room",
      [](CInstance*, CInstance*, int, RValue&, RValue*) { SetPendingRoomCode(0); }, 0);
  AddEvent(obj, kEventStep, 0,
           Actions(Log("a"), Code("world_goto_room()"), Log("b"), Repeat("3"), Log("c")));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  // The list stops right after the action that set a pending room change, so 'b' and the repeated
  // 'c' never run.
  EXPECT_EQ(WorldLog(), "a");
}

TEST_F(DispatchTest, ListsNestedDeeperThanTheStackStopWithAnError) {
  // Blocks inside blocks are walked by nested calls; far more of them than
  // the stack could hold end the list with an error instead of a crash.
  ActionList actions;
  // 100000 unclosed Begin actions, each one nesting the walk one call deeper.
  for (int i = 0; i < 100000; ++i) actions.push_back(Begin());
  actions.push_back(Log("end"));
  // Only the Log action has code to compile. The walk stops before it is reached, so the log stays
  // empty.
  ASSERT_TRUE(CompileAction(*actions.back()));
  CInstance* inst = room.Add(AddObject("obj"));
  WalkActions(actions, inst, inst);
  EXPECT_EQ(WorldLog(), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Recursion too deep."), std::string::npos);
  // The next walk starts afresh.
  ActionList shallow = Actions(Begin(), Begin(), Log("inner"), End(), End());
  // Index 2 is the Log; the Begin and End actions are not compiled.
  ASSERT_TRUE(CompileAction(*shallow[2]));
  WalkActions(shallow, inst, inst);
  EXPECT_EQ(WorldLog(), "inner");
}

TEST_F(DispatchTest, NestedEventsRestoreTheRecord) {
  int32_t obj = AddObject("obj");
  int32_t base = AddObject("base");
  // base supplies obj's other event 10 through this parent link.
  Object(obj).parent = base;
  RegisterFunction(
      "world_perform_user0",
      [](CInstance* self, CInstance*, int, RValue&, RValue*) {
        // Performs another event from inside the running step, nesting a second event record.
        PerformEvent(self, self, self->object_index, kEventOther, 10);
      },
      0);
  AddEvent(
      obj, kEventStep, 0,
      Actions(Log("step"), Code("world_perform_user0()"), Code("world_log(world_event_object())")));
  AddEvent(base, kEventOther, 10, Actions(Code("world_log(world_event_object())")));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  // The nested event logs base, its supplier. Once it returns, the step's record is back, and the
  // step logs obj.
  EXPECT_EQ(WorldLog(), "step " + std::to_string(base) + " " + std::to_string(obj));
  const RCurrentEvent& e = CurrentEvent();
  // With the outermost event finished, no event record is active.
  EXPECT_FALSE(e.active);
}

TEST_F(DispatchTest, ActionsApplyToOtherAndToEveryInstanceOfAnObject) {
  int32_t base = AddObject("base");
  int32_t kind = AddObject("kind", base);
  int32_t actor = AddObject("actor");
  auto to_other = Code("world_log(\"other\", world_self_id())");
  to_other->may_apply_to_others = true;
  // With -2 the code ran on k, the other instance in the collision, as the log shows.
  to_other->applies_to = -2;
  auto to_base = Code("world_log(\"base\", world_self_id())");
  to_base->may_apply_to_others = true;
  // An object target runs the code for each live instance of base, including k of the inheriting
  // object kind, and skips the deleted one.
  to_base->applies_to = base;
  // Without the option the target is ignored.
  auto ignored = Code("world_log(\"self\", world_self_id())");
  ignored->applies_to = base;
  AddEvent(actor, kEventCollision, kind,
           Actions(std::move(to_other), std::move(to_base), std::move(ignored)));
  Prepare();
  CInstance* b = room.Add(base);
  CInstance* k = room.Add(kind);
  CInstance* dead = room.Add(kind);
  dead->deleted = true;
  CInstance* me = room.Add(actor);
  PerformEvent(me, k, actor, kEventCollision, kind);
  auto id = [](CInstance* i) { return std::to_string(i->id); };
  EXPECT_EQ(WorldLog(), "other " + id(k) + " base " + id(b) + " base " + id(k) + " self " + id(me));
}

TEST_F(DispatchTest, QuestionsOverAnObjectAreTrueUnlessOneInstanceSaysNo) {
  int32_t target = AddObject("target");
  int32_t empty = AddObject("empty");
  int32_t actor = AddObject("actor");
  auto ask = [](int32_t object) {
    // Each instance asked logs 'ask' and answers with its own ok variable.
    auto q = CodeQuestion("world_log(\"ask\"); return ok");
    q->may_apply_to_others = true;
    q->applies_to = object;
    return q;
  };
  // The question over target governs 'all'; the question over empty, which has no instances,
  // governs 'none'.
  AddEvent(actor, kEventStep, 0, Actions(ask(target), Log("all"), ask(empty), Log("none")));
  Prepare();
  CInstance* t1 = room.Add(target);
  CInstance* t2 = room.Add(target);
  CInstance* t3 = room.Add(target);
  // ok is looked up by name so each target's value can be set directly.
  int ok = LookupVariable("ok");
  t1->variables.Set(ok, 0, RValue(1.0));
  t2->variables.Set(ok, 0, RValue(0.0));
  // t3 is never asked, because t2 answers false first.
  t3->variables.Set(ok, 0, RValue(1.0));
  CInstance* me = room.Add(actor);
  PerformEvent(me, me, actor, kEventStep, 0);
  // Stops asking at the first false; no instances at all answers true.
  EXPECT_EQ(WorldLog(), "ask ask none");
}

TEST_F(DispatchTest, AnimationEndWhenTheImageIndexWraps) {
  int32_t obj = AddObject("obj");
  AddEvent(obj, kEventOther, 7, Actions(Log("end")));
  Prepare();
  // With no sprite there are no images, so each AnimateInstance wraps and performs other event 7.
  CInstance* inst = room.Add(obj);  // no sprite: 0 images
  AnimateInstance(*inst);
  AnimateInstance(*inst);
  EXPECT_EQ(WorldLog(), "end end");
  inst->image_speed = -1;
  inst->image_index = 0;
  WorldLog().clear();
  // Running backwards from index 0 with no images does not perform event 7.
  AnimateInstance(*inst);
  EXPECT_EQ(WorldLog(), "");
}

TEST_F(DispatchTest, TimeLineMomentsSetTheirOwnRecord) {
  auto line = std::make_unique<CTimeLine>();
  // One moment at time step 5, holding two code actions; the second reads a variable that is never
  // set.
  line->moments.push_back(RMoment{5, {}});
  line->moments.back().event.actions.push_back(Code("world_log(\"moment\")"));
  line->moments.back().event.actions.push_back(Code("world_log(undefined_thing)"));
  int32_t index = GetGameData().timelines.Add("tl_intro", std::move(line));
  {
    // The scope gives the compile a current-event record for this time line and step, and it ends
    // at the brace before any moment runs.
    CurrentEventScope scope(index, kTimeLineEventType, 5);
    ASSERT_TRUE(CompileEventActions(GetGameData().timelines.Get(index)->moments[0].event));
  }
  // An instance built outside the room is enough to perform time line moments.
  CInstance inst(kFirstInstanceId + 1, 0);
  PerformTimeLineMoment(&inst, &inst, index, 0);
  // An out-of-range moment index or time line index performs nothing and reports nothing, so only
  // one error is collected.
  PerformTimeLineMoment(&inst, &inst, index, 1);      // no such moment
  PerformTimeLineMoment(&inst, &inst, index + 1, 0);  // no such time line
  EXPECT_EQ(WorldLog(), "moment");
  ASSERT_EQ(errors.size(), 1u);
  // The error takes the action number, time step and time line name from the moment's own record.
  EXPECT_EQ(
      errors[0].rfind("ERROR in\r\naction number 2\r\nat time step 5\r\nof time line tl_intro:"
                      "\r\n\r\n",
                      0),
      0u)
      << errors[0];
}

TEST_F(DispatchTest, ClearingTheRunningEventIsSafe) {
  int32_t obj = AddObject("obj");
  RegisterFunction(
      "world_clear_own_step",
      [](CInstance* self, CInstance*, int, RValue&, RValue*) {
        // Clears the step event that is running and invalidates the cache while the walk is still
        // inside that event.
        self->object()->FindEvent(kEventStep, 0)->Clear();
        InvalidateEventCache();
      },
      0);
  AddEvent(obj, kEventStep, 0,
           Actions(Log("a"), Code("world_clear_own_step(); world_log(\"b\")"), Log("c")));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  // The code action that cleared the event finishes and logs 'b', but the walk stops before 'c'.
  EXPECT_EQ(WorldLog(), "a b");
  WorldLog().clear();
  PerformEvent(inst, inst, obj, kEventStep, 0);
  // The cleared step now has no actions, so performing it logs nothing.
  EXPECT_EQ(WorldLog(), "");
}

}  // namespace
}  // namespace lx::testing
