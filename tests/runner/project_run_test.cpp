// Running a project folder directly: packed in memory and played like its
// game file, with errors of game code naming the project file and line.
#include <gtest/gtest.h>

#include "code/error.h"
#include "runner/project_run.h"
#include "tools/project_reader.h"
#include "tools/tool_test_support.h"
#include "world/event_names.h"
#include "world/object.h"

namespace lx {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::WriteText;

// Counts steps, draws on the random generator, and ends itself.
void WriteCountingProject(const fs::path& p) {
  // The game file names every resource, and each named script, object event and room is then read
  // from its own file under the folder; the room places one obj_counter, so its create, step and
  // game-end code all run.
  WriteText(p / "game.json", R"({
  "resources": {
    "scripts": ["scr_say"],
    "objects": ["obj_counter"],
    "rooms": ["room_a"]
  }
})");
  WriteText(p / "scripts/scr_say.lxs", "show_debug_message(argument0);\n");
  WriteText(p / "objects/obj_counter/create.lxs",
            "steps = 0;\nscr_say(\"roll \" + string(floor(random(1000000))));\n");
  WriteText(p / "objects/obj_counter/step.lxs",
            "steps += 1;\nif (steps == 3) {\n  scr_say(\"three\");\n}\n");
  WriteText(p / "objects/obj_counter/other_game_end.lxs",
            "scr_say(\"ended after \" + string(steps));\n");
  WriteText(p / "rooms/room_a.json", R"({"instances": [{"object": "obj_counter"}]})");
}

TEST(ProjectRun, AFolderPlaysLikeItsPackedGameWithTheSameOptions) {
  ScratchFolder tmp("run_folder");
  const std::string project = tmp / "counting";
  WriteCountingProject(project);
  // The fixed seed makes the random roll in the create code repeat between the two runs, and five
  // steps let the step code pass its third step before the game end reports a count of 5.
  const std::vector<std::string> options = {"--headless", "--fast", "--steps", "5", "--seed", "42"};
  std::vector<std::string> args = {project};
  args.insert(args.end(), options.begin(), options.end());
  auto from_folder = test::Run(LUDRIX_BIN, args);
  EXPECT_EQ(from_folder.exit_code, 0) << from_folder.err;
  EXPECT_EQ(from_folder.err, "");
  EXPECT_NE(from_folder.out.find("roll "), std::string::npos);
  EXPECT_NE(from_folder.out.find("three\nended after 5\n"), std::string::npos) << from_folder.out;
  // The six files are exactly those WriteCountingProject wrote, so the run left no packed file or
  // other output in the scratch folder.
  EXPECT_EQ(test::ReadTree(tmp.path()).size(), 6u) << "running a folder writes nothing";

  const std::string game = tmp / "counting.lxg";
  ASSERT_EQ(test::RunPack({project, "-o", game}).exit_code, 0);
  // Only the first argument changes, so any difference in output would come from the packed file
  // itself.
  args[0] = game;
  auto from_file = test::Run(LUDRIX_BIN, args);
  EXPECT_EQ(from_file.out, from_folder.out) << "the same game, the same seed";
}

TEST(ProjectRun, ErrorsNameTheProjectFileAfterTheirOwnText) {
  ScratchFolder tmp("run_errors");
  const std::string project = tmp / "counting";
  WriteCountingProject(project);
  // A run-time error on line 3 of a script called from an event.
  WriteText(project + "/scripts/scr_say.lxs",
            "// says it\nvar text;\ntext = argument0 + missing;\nshow_debug_message(text);\n");
  auto r = test::Run(LUDRIX_BIN, {project, "--headless", "--steps", "1"});
  EXPECT_EQ(r.exit_code, 0) << "a run-time error lets the game go on";
  EXPECT_NE(r.err.find("ERROR in\naction number 1\nof Create Event\nfor object obj_counter:\n\n"
                       "In script scr_say:\nError in code at line 3:\n   \ntext = argument0 + "
                       "missing;\n\nat position 21: Unknown variable missing\n\n"
                       "in scripts/scr_say.lxs:3\n"),
            std::string::npos)
      << r.err;

  // The same game from its file: the message alone.
  const std::string game = tmp / "counting.lxg";
  ASSERT_EQ(test::RunPack({project, "-o", game}).exit_code, 0);
  auto packed = test::Run(LUDRIX_BIN, {game, "--headless", "--steps", "1"});
  EXPECT_NE(packed.err.find("Unknown variable missing\n"), std::string::npos) << packed.err;
  // A packed file carries no project file names, so no location can be added.
  EXPECT_EQ(packed.err.find("scr_say.lxs"), std::string::npos) << packed.err;

  // A compile error in code held in a JSON file stops the game at start.
  WriteText(project + "/objects/obj_counter.json",
            "{\n  \"events\": {\n    \"alarm_0\": \"x = 1;\\ny = ;\"\n  }\n}\n");
  // No step limit is given, so the status 1 comes from the compile error alone.
  auto broken = test::Run(LUDRIX_BIN, {project, "--headless"});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.err.find("COMPILATION ERROR in code action\nError in code at line 1:\n"),
            std::string::npos)
      << broken.err;
  EXPECT_NE(broken.err.find("Unexpected symbol in expression.\n\nin objects/obj_counter.json:3\n"),
            std::string::npos)
      << broken.err;
}

TEST(ProjectRun, AFolderThatIsNoGoodProjectSaysSo) {
  ScratchFolder tmp("run_bad");
  WriteText(tmp / "notes/readme.txt", "not a game");
  auto none = test::Run(LUDRIX_BIN, {tmp / "notes", "--headless"});
  EXPECT_EQ(none.exit_code, 1);
  // The message starts with the folder path exactly as it was passed.
  EXPECT_EQ(none.err, tmp / "notes" + " is not a project folder: it has no game.json\n");

  WriteCountingProject(tmp / "bad");
  // A room naming an object the game file does not list fails while reading, and the message gives
  // the room file and the JSON path to the bad value.
  WriteText(tmp / "bad/rooms/room_a.json", R"({"instances": [{"object": "obj_nobody"}]})");
  auto bad = test::Run(LUDRIX_BIN, {tmp / "bad", "--headless"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, tmp / "bad/rooms/room_a.json" +
                         ": instances[0].object: there is no object named \"obj_nobody\"\n");
}

// Two pieces with the same code: the event being performed tells which.
TEST(ProjectRun, TheEventTellsApartPiecesWithTheSameCode) {
  // The project is held in memory as a map from relative path to file bytes, so ReadProject needs
  // no folder.
  ProjectFileMap files;
  auto put = [&files](const std::string& path, const std::string& text) {
    files[path] = std::vector<uint8_t>(text.begin(), text.end());
  };
  put("game.json", R"({"resources": {"objects": ["obj_a", "obj_b"], "rooms": ["room_a"]}})");
  put("objects/obj_a/step.lxs", "x += dx;\n");
  put("objects/obj_b.json", "{\n  \"events\": {\n    \"step\": \"x += dx;\\r\\n\"\n  }\n}\n");
  put("rooms/room_a.json", "{}");
  GameData data;
  GameFileOptions options;
  ProjectCode code;
  // Through its last argument ReadProject records where each piece of code came from;
  // LocateProjectCode searches that record.
  ReadProject(MemoryProjectFiles(files), data, options, &code);

  EventContext b;
  b.object_name = "obj_b";
  b.event_name = EventDisplayName(kEventStep, 0);
  b.action_index = 0;
  EXPECT_EQ(LocateProjectCode(code, "x += dx;\r\n", 6, &b), "objects/obj_b.json:3");
  EventContext a = b;
  a.object_name = "obj_a";
  // The searched text ends in a carriage return and line feed, yet obj_a's piece, written with a
  // line feed only, is still found; the two pieces count as the same code and the object name
  // decides.
  EXPECT_EQ(LocateProjectCode(code, "x += dx;\r\n", 6, &a), "objects/obj_a/step.lxs:1");
  // With no event context the same text gives obj_a's file.
  EXPECT_EQ(LocateProjectCode(code, "x += dx;\r\n", 6, nullptr), "objects/obj_a/step.lxs:1");
  EXPECT_EQ(LocateProjectCode(code, "y = 1;", 1, &a), "") << "code of no project file";
}

}  // namespace
}  // namespace lx
