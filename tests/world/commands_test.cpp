// The instance and room commands of game code, played in real rooms.
#include <chrono>

#include "graphics/bitmap.h"
#include "world/room_fixture.h"
#include "world/sprite.h"

namespace lx::testing {
namespace {

// Adds two helpers to RoomGameTest: a sprite builder for the position and region commands, and a
// check against the error texts collected in errors.
class CommandsTest : public RoomGameTest {
 protected:
  // A solid square sprite with its origin at the top left.
  static int32_t AddSquareSprite(int32_t size) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = size;
    sprite->height = size;
    sprite->precise = false;
    sprite->frames.push_back(CBitmap32(size, size, 0xFF000000u));
    sprite->texture_ids.push_back(-1);
    // Collision data is derived from the frame and size, so it is updated only after both are set.
    // The tests below probe points inside a 10 by 10 square placed at an instance's position.
    sprite->UpdateCollisionData();
    // Answers the index under which the sprite list stores the new sprite; tests assign that index
    // to Object(...).sprite.
    return GetGameData().sprites.Add("square", std::move(sprite));
  }

  // The error texts end with the command's message (the event context
  // comes first).
  bool Reported(const std::string& message) const {
    // Matches message as a suffix of any collected error. The size check comes first so e.size() -
    // message.size() cannot wrap around. An error ending in "Recursion too deep." matches that
    // text; with no errors, the answer is false.
    for (const std::string& e : errors) {
      if (e.size() >= message.size() &&
          e.compare(e.size() - message.size(), message.size(), message) == 0) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(CommandsTest, InstanceCreatePerformsTheCreateEventAndAnswersTheId) {
  const int32_t boss = AddObject("boss");
  const int32_t minion = AddObject("minion");
  // The minion's create event logs the id and position it was given, showing that 20.5 is kept as
  // a real number.
  On(minion, kEventCreate, 0, "world_log('created', id, x, y)");
  On(boss, kEventOther, kRoomStart,
     "i = instance_create(10, 20.5, 1); world_log('got', i, i.object_index);"
     "j = instance_create(0, 0, 9); world_log('missing', j);");
  Place(AddRoom("r"), boss);
  ASSERT_TRUE(Play(0));
  // boss is 100001, so the new instance is 100002, and its create event logs before
  // instance_create returns. The missing object 9 answers -4 and reports an error, but not a fatal
  // one.
  EXPECT_EQ(WorldLog(), "created 100002 10 20.500000 got 100002 1 missing -4");
  EXPECT_TRUE(Reported("Creating instance for non-existing object: 9"));
  EXPECT_EQ(fatal_errors, 0);
  (void)minion;
}

TEST_F(CommandsTest, CopyGivesANewIdAndChangeKeepsTheId) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  On(a, kEventCreate, 0, "world_log('create a', id)");
  On(a, kEventDestroy, 0, "world_log('destroy a', id)");
  On(b, kEventCreate, 0, "world_log('create b', id, mark)");
  // instance_copy(false) gives 100002 with mark 7 and x 3 but no create event. instance_copy(true)
  // gives 100003 and runs a's create. instance_change(1, true) runs a's destroy and then b's
  // create on 100001, which still has mark 7.
  On(a, kEventOther, kRoomStart,
     "mark = 7; c = instance_copy(false); world_log('copy', c, c.mark, c.x);"
     "d = instance_copy(true);"
     "instance_change(1, true);"
     "world_log('count', instance_number(0), instance_number(1));");
  // From the first step only 100001 has a step event, now as object 1; changing into the missing
  // object 5 is reported as an error.
  On(b, kEventStep, 0, "world_log('step b', id, object_index); instance_change(5, 0)");
  Place(AddRoom("r"), a, 3, 4);
  ASSERT_TRUE(Play(1));
  // The copies came after the count of the Room Start pass: no Room Start.
  EXPECT_EQ(WorldLog(),
            "create a 100001 copy 100002 7 3 create a 100003 destroy a 100001 "
            "create b 100001 7 count 2 1 step b 100001 1");
  EXPECT_TRUE(Reported("Asking to change into non-existing object: 5"));
  (void)b;
}

TEST_F(CommandsTest, ChangeWithoutEventsRunsNeither) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  On(a, kEventDestroy, 0, "world_log('destroy a')");
  On(b, kEventCreate, 0, "world_log('create b')");
  // With false, neither a's destroy nor b's create runs, so the log holds only b's step, once in
  // each of the two steps.
  On(a, kEventStep, 0, "instance_change(1, false)");
  On(b, kEventStep, 0, "world_log('b', id)");
  Place(AddRoom("r"), a);
  ASSERT_TRUE(Play(2));
  // The new instance joins b's list before b's step events are performed.
  EXPECT_EQ(WorldLog(), "b 100001 b 100001");
  (void)b;
}

TEST_F(CommandsTest, DestroyedInstanceGetsNoFurtherEvents) {
  const int32_t a = AddObject("a");
  // instance_destroy performs the destroy event at once, yet the rest of the create code still
  // runs and logs 'after'.
  On(a, kEventCreate, 0, "world_log('create'); instance_destroy(); world_log('after');");
  // Destroying itself again inside the destroy event does not recurse.
  On(a, kEventDestroy, 0, "world_log('destroy'); instance_destroy();");
  On(a, kEventOther, kRoomStart, "world_log('room start')");
  On(a, kEventStep, 0, "world_log('step')");
  const int32_t watcher = AddObject("watcher");
  // The watcher's count of 0 shows that a was gone before the first step, and the log shows a got
  // neither Room Start nor Step.
  On(watcher, kEventStep, 0, "world_log('left', instance_number(0))");
  const int32_t r = AddRoom("r");
  Place(r, a);
  Place(r, watcher);
  ASSERT_TRUE(Play(1));
  EXPECT_EQ(WorldLog(), "create destroy after left 0");
}

TEST_F(CommandsTest, CreateEventCreatingItsOwnObjectEndsWithAnErrorNotACrash) {
  // An action function (no game code runs) that creates another instance of
  // the same object: the events nest until the stack runs short.
  const int32_t a = AddObject("a");
  // Each create event calls instance_create for object 0, which is a itself, so every new
  // instance's create event creates one more.
  AddEvent(a, kEventCreate, 0, Actions(Call("instance_create", {"0", "0", "0"})));
  const int32_t watcher = AddObject("watcher");
  On(watcher, kEventOther, kRoomStart, "world_log(instance_number(0) > 100)");
  const int32_t r = AddRoom("r");
  Place(r, a);
  Place(r, watcher);
  ASSERT_TRUE(Play(0));
  // The watcher's Room Start still runs and sees more than 100 instances of a, so the nesting went
  // deep before the recursion error ended it.
  EXPECT_EQ(WorldLog(), "1");
  EXPECT_TRUE(Reported("Recursion too deep."));
  (void)watcher;
}

TEST_F(CommandsTest, InstanceSpriteAndPositionCommands) {
  const int32_t square = AddSquareSprite(10);
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  Object(a).sprite = square;
  On(a, kEventDestroy, 0, "world_log('destroy', id)");
  On(b, kEventCreate, 0, "world_log('b from', id)");
  const int32_t ctl = AddObject("ctl");
  // With a 10 by 10 sprite placed at (0, 0), (20, 0) and (100, 0), the point (5, 5) falls only in
  // 100001 and (25, 5) only in 100002. With true, the change runs the destroy and create events.
  On(ctl, kEventOther, kRoomStart,
     "instance_sprite(9); position_destroy(5, 5); position_change(25, 5, 1, true);"
     "position_change(0, 0, 8, true);"
     "world_log('left', instance_number(0), instance_number(1))");
  const int32_t r = AddRoom("r");
  Place(r, a, 0, 0);    // 100001: at the point (5, 5)
  Place(r, a, 20, 0);   // 100002: at (25, 5)
  Place(r, a, 100, 0);  // 100003: elsewhere
  Place(r, ctl);
  ASSERT_TRUE(Play(0));
  // 100001 is destroyed, 100002 becomes a b and keeps its id, and 100003 remains, which leaves one
  // a and one b.
  EXPECT_EQ(WorldLog(), "destroy 100001 destroy 100002 b from 100002 left 1 1");
  EXPECT_TRUE(Reported("Setting instance to non-existing sprite: 9"));
  EXPECT_TRUE(Reported("Asking to change into non-existing object: 8"));
  (void)b;
}

TEST_F(CommandsTest, DeactivatedInstancesAreOutOfTheGameUntilActivated) {
  const int32_t square = AddSquareSprite(10);
  const int32_t a = AddObject("a");
  const int32_t child = AddObject("child", a);
  const int32_t ctl = AddObject("ctl");
  Object(a).sprite = square;
  On(a, kEventStep, 0, "world_log('step', id)");
  // ctl is placed first, but a and child come before it in object order, so in each step the step
  // events of a's instances, the child's included through inheritance, log before ctl runs.
  On(ctl, kEventStep, 0,
     "t = world_tick();"
     "if (t == 1) instance_deactivate_object(0);"  // a and its child
     "if (t == 2) instance_activate_object(1);"    // the child only
     "if (t == 3) instance_activate_region(0, 0, 50, 50, true);"
     "if (t == 4) instance_deactivate_region(0, 0, 50, 50, false, true);"
     "if (t == 5) instance_activate_all();"
     "if (t == 6) { instance_deactivate_all(true); world_log('ctl alone', instance_number(2)); }"
     "if (t == 7) { instance_activate_object(100001); instance_deactivate_object(-1); }"
     "world_log('t', t, instance_number(0));");
  const int32_t r = AddRoom("r");
  Place(r, ctl);              // 100001
  Place(r, a, 10, 10);        // 100002: inside the square
  Place(r, a, 200, 200);      // 100003: outside
  Place(r, child, 300, 300);  // 100004: outside
  ASSERT_TRUE(Play(8));
  // At step 3 the region (0, 0)-(50, 50) with true brings back 100002, which lies inside it. At
  // step 4, with false, the call deactivates 100004, which lies outside it, while 100002 and ctl
  // stay active. instance_number(0) counts the child as an a.
  EXPECT_EQ(WorldLog(),
            "step 100002 step 100003 step 100004 t 1 0 "
            // The child alone is back, at the end of the list.
            "t 2 1 "
            "step 100004 t 3 2 "
            "step 100002 step 100004 t 4 1 "
            "step 100002 t 5 3 "
            "step 100002 step 100003 step 100004 ctl alone 1 t 6 0 "
            // Self is deactivated; nothing is left to run in step 8.
            "t 7 0");
  (void)child;
}

TEST_F(CommandsTest, RoomCommandsAndTheirErrors) {
  const int32_t a = AddObject("a");
  // In r0 the Room Start logs 0 and its neighbours -1 and 1; room_next(7) and room_previous(-1)
  // are out of range and answer -1.
  On(a, kEventOther, kRoomStart,
     "world_log('in', world_room(), room_previous(0), room_next(0), room_previous(1),"
     " room_next(2), room_next(7), room_previous(-1))");
  // Ticks 1 to 3 move to r1, back to r0, and into r0 again, each move logging a Room Start. At
  // tick 4, r0 has no previous room, which is the one fatal error and ends the game before ten
  // steps.
  On(a, kEventStep, 0,
     "t = world_tick(); if (t == 1) room_goto_next(); if (t == 2) room_goto_previous();"
     "if (t == 3) room_goto(0); if (t == 4) room_goto_previous();");
  // Only r0 has a placed instance, so a has to persist to be present in r1.
  Object(a).persistent = true;
  const int32_t r0 = AddRoom("r0");
  AddRoom("r1");
  AddRoom("r2");
  Place(r0, a);
  ASSERT_TRUE(Play(10));
  EXPECT_EQ(WorldLog(),
            "in 0 -1 1 0 -1 -1 -1 in 1 -1 1 0 -1 -1 -1 in 0 -1 1 0 -1 -1 -1 "
            "in 0 -1 1 0 -1 -1 -1");
  EXPECT_EQ(fatal_errors, 1);
  EXPECT_TRUE(Reported("Moving to previous room before the first room."));
}

TEST_F(CommandsTest, GoingToARoomThatDoesNotExistEndsTheGame) {
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "world_log('step'); room_goto(3); world_log('same action');");
  On(a, kEventStep, 2, "world_log('end step')");
  On(a, kEventOther, kGameEnd, "world_log('game end')");
  Place(AddRoom("r"), a);
  ASSERT_TRUE(Play(5));
  // A fatal report does not stop the code running; the step stops after the
  // step events and the game ends with its events.
  EXPECT_EQ(WorldLog(), "step same action game end");
  EXPECT_TRUE(Reported("Unexisting room number: 3"));
  EXPECT_EQ(fatal_errors, 1);
}

TEST_F(CommandsTest, GoingToTheLastRoomsNextIsFatal) {
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "world_log('step'); room_goto_next();");
  Place(AddRoom("r"), a);
  ASSERT_TRUE(Play(5));
  // Only one of the five steps runs, because the failed move ends the game.
  EXPECT_EQ(WorldLog(), "step");
  EXPECT_TRUE(Reported("Moving to next room after the last room."));
}

TEST_F(CommandsTest, SleepWaitsThatLong) {
  const int32_t a = AddObject("a");
  // sleep(-5) adds no long wait: the whole run stays under one second, while sleep(30) sets the
  // lower bound.
  On(a, kEventOther, kRoomStart, "sleep(30); sleep(-5);");
  Place(AddRoom("r"), a);
  // steady_clock never goes backwards, so changes to the system clock do not affect the elapsed
  // time.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Play(0));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace lx::testing
