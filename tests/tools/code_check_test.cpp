// ludrix-pack --check, and the same check before packing: every piece of
// game code compiled, every error named by file, line and column.
#include <gtest/gtest.h>

#include "tools/tool_test_support.h"

namespace lx {
namespace {

namespace fs = std::filesystem;
using test::RunPack;
using test::ScratchFolder;
using test::WriteText;

// Code that compiles in every kind of place.
void WriteGoodProject(const fs::path& p) {
  // Constants hold code too: STEP is the expression 2 * 3, and the timeline's code uses it.
  WriteText(p / "game.json", R"({
  "resources": {
    "scripts": ["scr_add"],
    "timelines": ["tl_a"],
    "objects": ["obj_a", "obj_b"],
    "rooms": ["room_a"]
  },
  "constants": {"STEP": "2 * 3"}
})");
  WriteText(p / "scripts/scr_add.lxs", "// adds\nreturn argument0 + argument1;\n");
  WriteText(p / "timelines/tl_a/5.lxs", "x = scr_add(1, STEP);\n");
  WriteText(p / "objects/obj_a/create.lxs", "speed = 2;\ndirection = 90;\n");
  // The second action calls a function with its arguments written as code, which the spoiled
  // version breaks.
  WriteText(p / "objects/obj_b.json", R"({
  "events": {
    "step": [
      {"code": "x += 1;"},
      {"function": "action_move", "arguments": ["0", "speed * 2"], "argument_kinds": [1, 0]}
    ]
  }
})");
  // Instance creation code may span lines; its errors are placed within the room's JSON text.
  WriteText(p / "rooms/room_a.json", R"({
  "instances": [
    {"x": 0, "y": 0, "object": "obj_a", "code": "hp = 10;\nmp = 5;"}
  ]
})");
  WriteText(p / "rooms/room_a.lxs", "room_speed = 60;\n");
}

// The same with errors in a script, an action's argument, an instance's
// creation code and a room's creation code.
void SpoilProject(const fs::path& p) {
  WriteText(p / "scripts/scr_add.lxs", "// adds\nreturn argument0 + ;\n");
  WriteText(p / "objects/obj_b.json", R"({
  "events": {
    "step": [
      {"code": "x += 1;"},
      {"function": "action_move", "arguments": ["0", "speed *"], "argument_kinds": [1, 0]}
    ]
  }
})");
  WriteText(p / "rooms/room_a.json", R"({
  "instances": [
    {"x": 0, "y": 0, "object": "obj_a", "code": "hp = 10;\nmp = ;"}
  ]
})");
  WriteText(p / "rooms/room_a.lxs", "room_speed = 60;\r\n\r\nroom_nap(3);\r\n");
}

std::string ExpectedErrors(const std::string& project) {
  return project + "/scripts/scr_add.lxs:2:20: Unexpected symbol in expression.\n" + project +
         "/objects/obj_b.json:5:61: Unexpected symbol in expression.\n" + project +
         "/rooms/room_a.lxs:3:1: Unknown function or script: room_nap\n" + project +
         "/rooms/room_a.json:3:65: Unexpected symbol in expression.\n";
}

TEST(CodeCheck, EveryErrorIsNamedByFileLineAndColumn) {
  ScratchFolder tmp("check");
  const std::string project = tmp / "game";
  WriteGoodProject(project);
  auto good = RunPack({"--check", project});
  EXPECT_EQ(good.exit_code, 0) << good.err;
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out, project + ": the game code compiles (8 pieces)\n");

  SpoilProject(project);
  auto bad = RunPack({"--check", project});
  EXPECT_EQ(bad.exit_code, 1);
  // The check reports all four errors in one run rather than stopping at the first, and prints
  // nothing on standard output.
  EXPECT_EQ(bad.err, ExpectedErrors(project) + "ludrix-pack: 4 errors in the game code\n");
  EXPECT_EQ(bad.out, "");
}

TEST(CodeCheck, PackingChecksFirstUnlessToldNotTo) {
  ScratchFolder tmp("check_pack");
  const std::string project = tmp / "game";
  WriteGoodProject(project);
  SpoilProject(project);
  const std::string game = tmp / "game.lxg";
  // Packing runs the same check first; on failure the game file is not created.
  auto refused = RunPack({project, "-o", game});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, ExpectedErrors(project) +
                             "ludrix-pack: 4 errors in the game code; nothing was written (add "
                             "--no-check to pack it anyway)\n");
  EXPECT_FALSE(fs::exists(game));

  // --no-check skips the check, so the spoiled code is packed anyway.
  auto packed = RunPack({project, "--no-check", "-o", game});
  EXPECT_EQ(packed.exit_code, 0) << packed.err;
  EXPECT_TRUE(fs::exists(game));
}

TEST(CodeCheck, CommandLineMistakes) {
  ScratchFolder tmp("check_usage");
  WriteGoodProject(tmp / "game");
  test::WriteText(tmp / "file.lxg", "not a project");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Usage mistakes exit with 2, problems with the named folder with 1.
  const Case cases[] = {
      {{"--check", tmp / "game", "-o", tmp / "x"}, 2, "--check writes nothing"},
      {{"--check", "--fuse", tmp / "game"}, 2, "--check goes with nothing but"},
      {{"--unpack", "--no-check", tmp / "file.lxg", "-o", tmp / "y"},
       2,
       "--no-check only goes with packing"},
      {{"--check", tmp / "file.lxg"}, 1, "file.lxg: not a project folder"},
      {{"--check", tmp / "none"}, 1, "none: there is no such project folder"},
  };
  for (const Case& c : cases) {
    auto r = RunPack(c.args);
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // The -o target of a --check run must not be created.
  EXPECT_FALSE(fs::exists(tmp / "x"));
}

}  // namespace
}  // namespace lx
