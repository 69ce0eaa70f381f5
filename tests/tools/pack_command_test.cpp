// The ludrix-pack program as people use it: exit statuses, messages, and
// outputs that are written whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/game_file.h"
#include "runner/fused_game.h"
#include "tools/pack_tool.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

using test::ReadBytes;
using test::RunPack;
using test::ScratchFolder;
using test::WriteText;
namespace fs = std::filesystem;

// Files a failed run might leave: anything but what the test put there.
std::vector<std::string> Entries(const fs::path& folder) {
  // Only the folder's top level is listed, and sorting makes the result independent of the order
  // the directory iterator yields entries, so a test can compare it with a fixed list.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool LoadsAsGame(const std::vector<uint8_t>& bytes) {
  GameData data;
  LoadOptions options;
  // Turning off extraction keeps this check from writing the game's bundled files anywhere; only
  // whether loading succeeds matters.
  options.extract_files = false;
  // Loader messages are swallowed, so a failing load reports only through the returned ok flag.
  options.show_message = [](const std::string&) {};
  return LoadGameFile(bytes, options, data).ok;
}

TEST(PackCommand, PackUnpackPackGivesTheSameBytes) {
  ScratchFolder tmp("cli");
  std::string first = tmp / "first.lxg", again = tmp / "again.lxg", second = tmp / "second.lxg";
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", first}).exit_code, 0);
  // Packing the same project twice must give identical bytes, which is what lets the repacked file
  // below be compared byte for byte.
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", again}).exit_code, 0);
  EXPECT_EQ(ReadBytes(first), ReadBytes(again));

  // The unpacked project goes into a new folder inside the scratch folder.
  auto unpacked = RunPack({"--unpack", first, "-o", tmp / "project"});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  // The unpacked folder is packed again and must reproduce the first file exactly.
  auto repacked = RunPack({tmp / "project", "-o", second});
  ASSERT_EQ(repacked.exit_code, 0) << repacked.err;
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  // Comparing the whole listing catches any temporary or partial file the runs might have left
  // beside their outputs.
  EXPECT_EQ(Entries(tmp.path()),
            (std::vector<std::string>{"again.lxg", "first.lxg", "project", "second.lxg"}))
      << "no temporary files are left behind";

  struct stat st;
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  // The owner execute bit must be set, because a packed game starts with a launcher and is run
  // directly.
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "a packed game can be run";
  EXPECT_TRUE(LoadsAsGame(ReadBytes(first)));
}

TEST(PackCommand, DemoPacksAndUnpacks) {
  ScratchFolder tmp("demo");
  std::string game = tmp / "demo.lxg";
  // LUDRIX_SOURCE_DIR locates the demo project in the source tree.
  auto r = RunPack({std::string(LUDRIX_SOURCE_DIR) + "/examples/demo", "-o", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(RunPack({"--unpack", game, "-o", tmp / "demo"}).exit_code, 0);
  // A file deep in the unpacked tree shows the object folders were written, not only the top-level
  // JSON.
  EXPECT_TRUE(fs::exists(tmp / "demo/objects/obj_controller/step.lxs"));
}

// The launcher at the start of a packed game runs the runner on the game.
TEST(PackCommand, PackedGameRunsTheRunnerOnItself) {
  ScratchFolder tmp("stub");
  std::string game = tmp / "game.lxg";
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", game}).exit_code, 0);
  std::string fake = tmp / "fake-runner";
  // The script writes each of its arguments followed by '|' into the args file, so the exact
  // argument list can be checked afterwards.
  WriteText(fake, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + (tmp / "args") + "\"\n");
  // owner_all gives the owner read, write and execute, so the launcher can start the script.
  fs::permissions(fake, fs::perms::owner_all);
  // LUDRIX in the environment points the launcher at the script instead of leaving it to search
  // for the runner.
  auto r = test::Run(game, {"--headless"}, {"LUDRIX=" + fake});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The launcher passes the game's own path first and then forwards the user's arguments
  // unchanged, giving "<game>|--headless|".
  EXPECT_EQ(test::ReadText(tmp / "args"), game + "|--headless|");
}

TEST(PackCommand, PackedGameWithoutARunnerSaysWhatToDo) {
  ScratchFolder tmp("stub_alone");
  std::string game = tmp / "game.lxg";
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", game}).exit_code, 0);
  // LUDRIX is set empty and PATH names only the scratch folder, which holds no runner, so every
  // place the message lists comes up empty.
  auto r = test::Run(game, {"--headless"}, {"LUDRIX=", "PATH=" + (tmp / "")});
  // 127 is the exit status shells use for a command that cannot be found.
  EXPECT_EQ(r.exit_code, 127);
  EXPECT_NE(r.err.find(game + ": cannot find the ludrix program: set LUDRIX to it, or put it "
                              "beside the game or in PATH"),
            std::string::npos)
      << r.err;
}

TEST(PackCommand, FuseMakesTheRunnerCarryTheGame) {
  ScratchFolder tmp("fuse");
  std::string runner = tmp / "runner";
  // The runner's bytes are plain text so the test can see them at the start of the fused output.
  WriteText(runner, "pretend program image");
  std::string from_project = tmp / "from_project", game = tmp / "game.lxg";
  auto r =
      RunPack({test::FixturePath("every_kind"), "--fuse", "--runner", runner, "-o", from_project});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", game}).exit_code, 0);

  std::vector<uint8_t> fused = ReadBytes(from_project);
  // FindFusedGame locates the game carried inside the fused program; the carried bytes must equal
  // a plainly packed game.
  auto inner = FindFusedGame(fused);
  ASSERT_TRUE(inner);
  EXPECT_EQ(std::vector<uint8_t>(inner->begin(), inner->end()), ReadBytes(game));
  // 21 is the length of "pretend program image", so the runner's bytes come first and unchanged.
  EXPECT_EQ(std::string(fused.begin(), fused.begin() + 21), "pretend program image");

  // A game file fuses the same way, and a fused program unpacks like its game.
  std::string from_game = tmp / "from_game";
  // Fusing a packed game file instead of the project must give exactly the same bytes.
  ASSERT_EQ(RunPack({"--fuse", game, "--runner", runner, "-o", from_game}).exit_code, 0);
  EXPECT_EQ(ReadBytes(from_game), fused);
  // The fused program is unpacked and repacked, and the result must equal the plain game file.
  ASSERT_EQ(RunPack({"--unpack", from_game, "-o", tmp / "project"}).exit_code, 0);
  ASSERT_EQ(RunPack({tmp / "project", "-o", tmp / "again.lxg"}).exit_code, 0);
  EXPECT_EQ(ReadBytes(tmp / "again.lxg"), ReadBytes(game));

  // Neither a file that is no game nor a runner that already carries one.
  WriteText(tmp / "junk", "not a game");
  EXPECT_EQ(RunPack({"--fuse", tmp / "junk", "--runner", runner, "-o", tmp / "x"}).exit_code, 1);
  // from_game already carries a game, so using it as the runner is refused.
  auto twice = RunPack({"--fuse", game, "--runner", from_game, "-o", tmp / "y"});
  EXPECT_EQ(twice.exit_code, 1);
  EXPECT_NE(twice.err.find("already carries a game"), std::string::npos) << twice.err;
  // A refused fuse leaves no output file at all.
  EXPECT_FALSE(fs::exists(tmp / "x"));
  EXPECT_FALSE(fs::exists(tmp / "y"));
}

TEST(PackCommand, UnpackLeavesFoldersAloneUnlessForced) {
  ScratchFolder tmp("force");
  std::string game = tmp / "game.lxg";
  ASSERT_EQ(RunPack({test::FixturePath("every_kind"), "-o", game}).exit_code, 0);
  // The project folder now exists and holds one file of the user's.
  WriteText(tmp / "project/mine.txt", "keep me");

  auto refused = RunPack({"--unpack", game, "-o", tmp / "project"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("not empty"), std::string::npos) << refused.err;
  // After the refusal the folder still holds only that one file.
  EXPECT_EQ(test::ReadTree(tmp / "project").size(), 1u);

  // With --force the folder's old contents are replaced: mine.txt is gone and the unpacked project
  // is there.
  ASSERT_EQ(RunPack({"--unpack", game, "-o", tmp / "project", "--force"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(tmp / "project/mine.txt"));
  EXPECT_TRUE(fs::exists(tmp / "project/game.json"));

  fs::create_directory(tmp / "empty");
  // An existing folder that is empty is accepted without --force.
  EXPECT_EQ(RunPack({"--unpack", game, "-o", tmp / "empty"}).exit_code, 0);
  EXPECT_TRUE(fs::exists(tmp / "empty/game.json"));

  // 600000 bytes of 'x' are no game file.
  WriteText(tmp / "bad.lxg", std::string(600000, 'x'));
  auto bad = RunPack({"--unpack", tmp / "bad.lxg", "-o", tmp / "bad"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find(std::string(kMessageNotValid)), std::string::npos) << bad.err;
  // The failed unpack created no "bad" folder.
  EXPECT_EQ(Entries(tmp.path()),
            (std::vector<std::string>{"bad.lxg", "empty", "game.lxg", "project"}));
}

TEST(PackCommand, UsageErrorsExitWithTwo) {
  ScratchFolder tmp("usage");
  // In order: no arguments, no -o, -o without a value, an unknown option, two inputs, both
  // --unpack and --fuse, --force without --unpack, and --runner without --fuse.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {test::FixturePath("every_kind")},
      {test::FixturePath("every_kind"), "-o"},
      {test::FixturePath("every_kind"), "-o", tmp / "a", "--frobnicate"},
      {test::FixturePath("every_kind"), test::FixturePath("every_kind"), "-o", tmp / "a"},
      {"--unpack", "--fuse", "x", "-o", tmp / "a"},
      {test::FixturePath("every_kind"), "-o", tmp / "a", "--force"},
      {test::FixturePath("every_kind"), "-o", tmp / "a", "--runner", "r"},
  };
  for (const auto& args : cases) {
    auto r = RunPack(args);
    EXPECT_EQ(r.exit_code, 2) << testing::PrintToString(args);
    // Every usage error points at the help command.
    EXPECT_NE(r.err.find("ludrix-pack --help"), std::string::npos) << r.err;
  }
  // A game file where a project folder belongs.
  WriteText(tmp / "file", "x");
  // A file given where a project folder belongs is a usage error, and no output is created.
  EXPECT_EQ(RunPack({tmp / "file", "-o", tmp / "a"}).exit_code, 2);
  EXPECT_FALSE(fs::exists(tmp / "a"));
  // A project that is not there cannot be used; it is no usage error.
  auto missing = RunPack({tmp / "nowhere", "-o", tmp / "a"});
  // A missing project exits with 1, not 2, and the message names the path.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("nowhere: there is no such project folder"), std::string::npos)
      << missing.err;
  auto help = RunPack({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Help goes to standard output and exits with 0.
  EXPECT_NE(help.out.find("--unpack"), std::string::npos);
}

}  // namespace
}  // namespace lx
