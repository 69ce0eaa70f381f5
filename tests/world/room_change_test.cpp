// Entering and leaving rooms: the order of creation code and events,
// persistent rooms, persistent instances, restarts and creation-code errors.
#include "world/room_fixture.h"

namespace lx::testing {
namespace {

using RoomChangeTest = RoomGameTest;

TEST_F(RoomChangeTest, EnteringTheFirstRoomRunsItsPiecesInOrder) {
  const int32_t a = AddObject("a");
  const int32_t spawned = AddObject("spawned");
  // Only the first placed instance (id 100001, since Place numbers ids from 100001) spawns object
  // 1, and the log shows that its create event runs at once, before the second placed instance's
  // creation code.
  On(a, kEventCreate, 0, "world_log('create', id); if (id == 100001) instance_create(0, 0, 1);");
  On(a, kEventOther, kGameStart, "world_log('game start', id)");
  On(a, kEventOther, kRoomStart, "world_log('room start', id)");
  On(spawned, kEventCreate, 0, "world_log('create spawned')");
  On(spawned, kEventOther, kGameStart, "world_log('game start spawned')");
  const int32_t r = AddRoom("r", "world_log('room code')");
  Place(r, a, 0, 0, "world_log('code', id)");
  Place(r, a, 0, 0, "world_log('code', id)");
  // With zero steps only entering the first room is played: each instance's creation code comes
  // before its create event, then the game start events, then the room's code, then the room start
  // events.
  ASSERT_TRUE(Play(0));
  EXPECT_EQ(WorldLog(),
            "code 100001 create 100001 create spawned code 100002 create 100002 "
            "game start 100001 game start 100002 game start spawned room code "
            "room start 100001 room start 100002");
}

TEST_F(RoomChangeTest, GoingToAnotherRoomEndsTheOldOneFirst) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  // The end step event (number 2) never logs, so the requested room change happens before the end
  // step of that same step.
  On(a, kEventStep, 0, "world_log('step a'); room_goto_next(); world_log('after goto')");
  On(a, kEventStep, 2, "world_log('end step a')");
  On(a, kEventOther, kRoomEnd, "world_log('room end a')");
  On(a, kEventOther, kGameEnd, "world_log('game end a')");
  On(b, kEventCreate, 0, "world_log('create b')");
  On(b, kEventOther, kRoomStart, "world_log('room start b')");
  On(b, kEventOther, kRoomEnd, "world_log('room end b')");
  On(b, kEventOther, kGameEnd, "world_log('game end b')");
  // r0 is first in the room order, so the game starts there and room_goto_next leads to r1.
  const int32_t r0 = AddRoom("r0");
  const int32_t r1 = AddRoom("r1", "world_log('room code r1')");
  Place(r0, a);
  Place(r1, b);
  ASSERT_TRUE(Play(2));
  // The request stops the step after the step events; the code after it in
  // the same action still runs. Only r1's instance is left to end the game.
  EXPECT_EQ(WorldLog(),
            "step a after goto room end a create b room code r1 room start b "
            "room end b game end b");
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(RoomChangeTest, PersistentRoomIsResumedWithoutCreation) {
  const int32_t a = AddObject("a");
  const int32_t walker = AddObject("walker");
  // Being persistent, walker travels between rooms and keeps n. Its step alternates room_goto(1)
  // and room_goto(0).
  Object(walker).persistent = true;
  // visits is set only by the create event, so its growing count shows that a's state survives
  // each revisit of the persistent room.
  On(a, kEventCreate, 0, "world_log('create a'); visits = 0;");
  On(a, kEventOther, kRoomStart, "visits += 1; world_log('room start a', visits)");
  On(walker, kEventCreate, 0, "n = 0");
  On(walker, kEventStep, 0, "n += 1; room_goto(n mod 2)");
  const int32_t r0 = AddRoom("r0", "world_log('code r0')", true);
  const int32_t r1 = AddRoom("r1");
  Place(r0, a, 0, 0, "world_log('instance code')");
  Place(r0, walker);
  (void)r1;
  ASSERT_TRUE(Play(4));
  // r0, r1, r0, r1, r0: the first visit creates; later ones only start.
  EXPECT_EQ(WorldLog(),
            "instance code create a code r0 room start a 1 room start a 2 room start a 3");
}

TEST_F(RoomChangeTest, PersistentInstanceTravelsWithItsStateAndIsNotDuplicated) {
  const int32_t hero = AddObject("hero");
  Object(hero).persistent = true;
  const int32_t r0 = AddRoom("r0", "", true);
  const int32_t r1 = AddRoom("r1");
  // The log expects this returned id on every start, so the travelling hero keeps the id it was
  // placed with.
  const int32_t hero_id = Place(r0, hero, 5, 6);
  On(hero, kEventCreate, 0, "world_log('create hero'); trips = 0;");
  On(hero, kEventOther, kRoomStart, "world_log('start', id, trips, x, y, instance_number(0))");
  // x grows by one per step while y stays 6. room_goto alternates r1 and r0 for trips 1 to 4, and
  // step 5 stays put.
  On(hero, kEventStep, 0, "trips += 1; x += 1; if (trips <= 4) room_goto(trips mod 2);");
  (void)r1;
  ASSERT_TRUE(Play(5));
  // One create event only; in r0 (persistent) the copy left behind on the
  // way out is replaced by the traveller, so there is always one hero.
  const std::string id = std::to_string(hero_id);
  EXPECT_EQ(WorldLog(), "create hero start " + id + " 0 5 6 1 start " + id + " 1 6 6 1 start " +
                            id + " 2 7 6 1 start " + id + " 3 8 6 1 start " + id + " 4 9 6 1");
}

TEST_F(RoomChangeTest, RestartingARoomKeepsOnePersistentInstance) {
  const int32_t hero = AddObject("hero");
  const int32_t rock = AddObject("rock");
  Object(hero).persistent = true;
  const int32_t r = AddRoom("r");
  Place(r, hero);
  Place(r, rock);
  On(hero, kEventCreate, 0, "world_log('create hero')");
  On(rock, kEventCreate, 0, "world_log('create rock')");
  // Each restart recreates rock but not the persistent hero, so three steps give four rock
  // creations and always one hero.
  On(hero, kEventStep, 0, "world_log('heroes', instance_number(0)); room_restart();");
  ASSERT_TRUE(Play(3));
  EXPECT_EQ(WorldLog(),
            "create hero create rock heroes 1 create rock heroes 1 create rock heroes 1 "
            "create rock");
}

TEST_F(RoomChangeTest, CreationCodeThatDoesNotCompileIsReportedAndSkipped) {
  const int32_t a = AddObject("a");
  On(a, kEventCreate, 0, "world_log('create')");
  // The missing closing parenthesis makes the room code fail to compile, like the instance's code
  // "x = = 1".
  const int32_t r = AddRoom("r", "world_log('room'");
  Place(r, a, 0, 0, "x = = 1");
  ASSERT_TRUE(Play(0));
  EXPECT_EQ(WorldLog(), "create");
  ASSERT_EQ(errors.size(), 2u);
  // rfind with start 0 checks that the message begins with this text. The instance error comes
  // first, matching the order in which the two codes would run.
  EXPECT_EQ(errors[0].rfind("COMPILATION ERROR in initialization code for instance\r", 0), 0u)
      << errors[0];
  EXPECT_EQ(errors[1].rfind("COMPILATION ERROR in room script\r", 0), 0u) << errors[1];
  // Compilation errors are not fatal: the create event still runs.
  EXPECT_EQ(fatal_errors, 0);
}

TEST_F(RoomChangeTest, FatalErrorInRoomEndStillEndsTheGame) {
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "room_goto_next()");
  // Room 99 is not among the added rooms. The log shows only "room end", so r1's code never runs,
  // and the game counts one fatal error and is left aborting.
  On(a, kEventOther, kRoomEnd, "world_log('room end'); room_goto(99);");
  const int32_t r0 = AddRoom("r0");
  AddRoom("r1", "world_log('entered r1')");
  Place(r0, a);
  ASSERT_TRUE(Play(3));
  EXPECT_EQ(WorldLog(), "room end");
  EXPECT_EQ(fatal_errors, 1);
  EXPECT_TRUE(Aborting());
}

}  // namespace
}  // namespace lx::testing
