// Whole games through the runner: the order of everything that happens when
// a game starts, in a step, when the room changes and when the game ends.
#include "data/game_data.h"
#include "data/game_file.h"
#include "games/game_project.h"

namespace lx::test {
namespace {

std::string Say(const std::string& text) { return "show_debug_message(\"" + text + "\");"; }

// Two rooms; obj_a lives in the first, obj_b in the second, obj_keeper is
// persistent and goes along.
void WriteTwoRoomGame(GameProject& game) {
  game.File("game.json", R"({
  "resources": {
    "objects": ["obj_a", "obj_b", "obj_keeper"],
    "rooms": ["room_one", "room_two"]
  },
  "library_init_code": ["show_debug_message(\"library init\");"]
})");
  game.File("rooms/room_one.json", R"({"instances": [
  {"object": "obj_a", "code": "show_debug_message(\"instance code a\");"},
  {"object": "obj_keeper"}
]})");
  game.File("rooms/room_one.lxs", Say("room code one"));
  game.File("rooms/room_two.json", R"({"instances": [{"object": "obj_b"}]})");
  game.File("rooms/room_two.lxs", Say("room code two"));

  game.Event("obj_a", "create", Say("create a") + "alarm[0] = 1; n = 0;");
  game.Event("obj_a", "other_game_start", Say("game start a"));
  game.Event("obj_a", "other_room_start", Say("room start a"));
  game.Event("obj_a", "step_begin", Say("begin step a"));
  game.Event("obj_a", "alarm_0", Say("alarm 0 a"));
  game.Event("obj_a", "step", Say("step a") + "n += 1; if (n == 2) room_goto_next();");
  game.Event("obj_a", "other_outside_room", Say("outside a"));
  game.Event("obj_a", "other_intersect_boundary", Say("boundary a"));
  game.Event("obj_a", "step_end", Say("end step a"));
  game.Event("obj_a", "other_animation_end", Say("animation end a"));
  game.Event("obj_a", "other_room_end", Say("room end a"));
  game.Event("obj_a", "other_game_end", Say("game end a"));

  game.Event("obj_b", "create", Say("create b"));
  game.Event("obj_b", "other_room_start", Say("room start b"));
  game.Event("obj_b", "step", Say("step b"));
  game.Event("obj_b", "other_room_end", Say("room end b"));
  game.Event("obj_b", "other_game_end", Say("game end b"));

  game.File("objects/obj_keeper.json", R"({"persistent": true})");
  game.Event("obj_keeper", "create", Say("create keeper"));
  game.Event("obj_keeper", "other_game_start", Say("game start keeper"));
  game.Event("obj_keeper", "other_room_start", Say("room start keeper"));
  game.Event("obj_keeper", "other_room_end", Say("room end keeper"));
  game.Event("obj_keeper", "other_game_end", Say("game end keeper"));
}

TEST(GameEventOrder, StartStepsRoomChangeAndEnd) {
  GameProject game("order");
  WriteTwoRoomGame(game);
  RunResult r = game.Play(3);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {
      // Game start and the first room.
      "library init", "instance code a", "create a", "create keeper", "game start a",
      "game start keeper", "room code one", "room start a", "room start keeper",
      // Step 1: every phase, the alarm set to 1 at creation included.
      "begin step a", "alarm 0 a", "step a", "outside a", "boundary a", "end step a",
      "animation end a",
      // Step 2: the room change stops the step after the step events.
      "begin step a", "step a",
      // Leaving, then entering the next room; the keeper comes along without
      // a second create event.
      "room end a", "room end keeper", "create b", "room code two", "room start b",
      "room start keeper",
      // Step 3, then the end of the step budget ends the game.
      "step b", "room end b", "room end keeper", "game end b", "game end keeper"};
  EXPECT_EQ(Lines(r.out), expected);
}

TEST(GameEventOrder, StepBudgetAndGameEnd) {
  GameProject game("budget");
  game.File("game.json", R"({"resources": {"objects": ["obj"], "rooms": ["room"]}})");
  game.File("rooms/room.json", R"({"instances": [{"object": "obj"}]})");
  game.Event("obj", "create", "n = 0;");
  game.Event("obj", "step", "n += 1; show_debug_message(string(n)); if (n == 4) game_end();");
  game.Event("obj", "other_game_end", Say("game end"));
  // The budget ends the game first, or the game ends itself first.
  struct Case {
    int steps;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {0, {"game end"}}, {2, {"1", "2", "game end"}}, {10, {"1", "2", "3", "4", "game end"}}};
  for (const Case& c : cases) {
    RunResult r = game.Play(c.steps);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), c.out) << c.steps;
  }
}

TEST(GameEventOrder, PersistentRoomKeepsItsInstancesBetweenVisits) {
  GameProject game("persistent");
  game.File("game.json", R"({"resources": {"objects": ["obj_walker", "obj_counter"],
    "rooms": ["hall", "yard"]}})");
  game.File("rooms/hall.json", R"({"persistent": true, "instances": [
    {"object": "obj_counter"}, {"object": "obj_walker"}]})");
  game.File("rooms/hall.lxs", Say("hall code"));
  game.File("rooms/yard.json", "{}");
  game.File("objects/obj_walker.json", R"({"persistent": true})");
  game.Event("obj_walker", "create", "trips = 0;");
  game.Event("obj_walker", "step", "trips += 1; if (trips <= 4) room_goto(trips mod 2);");
  game.Event("obj_walker", "other_room_start",
             "show_debug_message(\"walker in \" + string(room) + \" after \" + string(trips)"
             " + \" walkers \" + string(instance_number(obj_walker)));");
  game.Event("obj_counter", "create", Say("create counter") + "visits = 0;");
  game.Event("obj_counter", "other_room_start",
             "visits += 1; show_debug_message(\"counter visit \" + string(visits));");
  RunResult r = game.Play(6);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {
      "create counter", "hall code", "counter visit 1", "walker in 0 after 0 walkers 1",
      "walker in 1 after 1 walkers 1",
      // Back in the hall: no creation, the counter remembers, and the walker
      // replaces the copy it left there.
      "counter visit 2", "walker in 0 after 2 walkers 1", "walker in 1 after 3 walkers 1",
      "counter visit 3", "walker in 0 after 4 walkers 1"};
  EXPECT_EQ(Lines(r.out), expected);
}

TEST(GameEventOrder, FatalErrorEndsTheRunWithStatusTwo) {
  GameProject game("fatal");
  game.File("game.json", R"({"resources": {"objects": ["obj"], "rooms": ["room"]}})");
  game.File("rooms/room.json", R"({"instances": [{"object": "obj"}]})");
  game.Event("obj", "step", Say("step") + "room_goto(42);");
  game.Event("obj", "step_end", Say("end step"));
  game.Event("obj", "other_game_end", Say("game end"));
  RunResult r = game.Play(100);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"step", "game end"}));
  EXPECT_NE(r.err.find("Unexisting room number: 42"), std::string::npos) << r.err;
}

TEST(GameEventOrder, AbortOnErrorsEndsTheRunWithStatusTwo) {
  GameProject game("abort");
  game.File("game.json", R"({"resources": {"objects": ["obj"], "rooms": ["room"]},
    "settings": {"abort_on_errors": true}})");
  game.File("rooms/room.json", R"({"instances": [{"object": "obj"}]})");
  game.Event("obj", "step", Say("step") + "x = sqrt(-1);" + Say("after"));
  RunResult r = game.Play(5);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"step", "after"}));
}

TEST(GameStart, FirstRoomThatDoesNotExistIsRefused) {
  // The packer checks the room order, so this game is written directly.
  ScratchFolder tmp("first_room");
  GameData data;
  data.rooms.Add("room", std::make_unique<CRoom>());
  data.room_order = {5, 0};
  std::vector<uint8_t> bytes = WriteGameFile(data, GameFileOptions());
  WriteText(tmp / "game.lxg", std::string(bytes.begin(), bytes.end()));
  RunResult r = test::Run(LUDRIX_BIN, {tmp / "game.lxg", "--headless", "--fast"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("The first room (5) does not exist."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lx::test
