// The runner as a program: arguments, exit statuses and the messages of a
// headless run on standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "data/game_file.h"
#include "runner/fused_game.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

using test::ScratchFolder;
namespace fs = std::filesystem;

TEST(RunnerProgram, ExitStatusesForBadStarts) {
  ScratchFolder tmp("runner");
  test::WriteText(tmp / "short.lxg", "not a game");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Bad files and folders end with status 1 and bad command lines with status 2; each message is
  // matched as a substring of standard error.
  const Case cases[] = {
      {{"--headless", tmp / "missing.lxg"}, 1, "Error: Cannot read the file.\n"},
      {{"--headless", tmp / "short.lxg"}, 1, "Error: Not a valid Ludrix 6 file.\n"},
      {{"--headless", tmp.path().string()}, 1, " is not a project folder: it has no game.json\n"},
      {{"--exec", tmp.path().string()}, 1, "cannot read"},
      {{"--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"a.lxg", "b.lxg"}, 2, "only one game file"},
      {{}, 2, "Usage: ludrix"},  // the plain runner carries no game
  };
  for (const Case& c : cases) {
    auto r = test::Run(LUDRIX_BIN, c.args);
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST(RunnerProgram, FusedProgramRunsTheGameItCarries) {
  ScratchFolder tmp("fused");
  // A runner carrying a file that is no game: the message shows it was
  // found and loaded instead of the usage text.
  auto runner = test::ReadBytes(LUDRIX_BIN);
  std::vector<uint8_t> junk(600000, 1);
  // FuseGame joins the carried bytes to the runner's bytes, and the result is written out and made
  // executable so it can start as a program of its own.
  auto fused = FuseGame(runner, junk);
  std::string exe = tmp / "fused";
  test::WriteText(exe, std::string(fused.begin(), fused.end()));
  chmod(exe.c_str(), 0755);
  auto r = test::Run(exe, {"--headless"});
  EXPECT_EQ(r.exit_code, 1);
  // The invalid-file message, instead of the usage text an empty command line gives, shows the
  // fused program found and tried to load what it carries.
  EXPECT_EQ(r.err, "Error: Not a valid Ludrix 6 file.\n");
}

TEST(RunnerProgram, HeadlessMessagesBreakLinesWithLineFeeds) {
  ScratchFolder tmp("lines");
  GameData game;
  game.rooms.Add("room0", std::make_unique<CRoom>());
  game.room_order = {0};
  auto obj = std::make_unique<CObject>();
  auto action = std::make_unique<CAction>();
  action->kind = kActionCode;
  action->execution_type = kExecuteCode;
  action->argument_count = 1;
  // The only code action holds a statement that cannot compile, so the game fails at start with
  // status 1.
  action->argument_texts[0] = "x = ;";
  obj->EventSlot(kEventCreate, 0)->actions.push_back(std::move(action));
  game.objects.Add("obj_a", std::move(obj));
  auto bytes = WriteGameFile(game, {});
  std::string file = tmp / "broken.lxg";
  test::WriteText(file, std::string(bytes.begin(), bytes.end()));
  auto r = test::Run(LUDRIX_BIN, {file, "--headless"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("FATAL ERROR in\naction number 1\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("COMPILATION ERROR in code action\nError in code"), std::string::npos)
      << r.err;
  // Every line of the headless messages, the multi-line error text included, ends with a line feed
  // alone.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST(RunnerProgram, SeedAppliesToEvalCode) {
  const std::string code = "show_debug_message(string(random(1000000)))";
  auto seven = test::Run(LUDRIX_BIN, {"--seed", "7", "--eval", code});
  auto again = test::Run(LUDRIX_BIN, {"--seed", "7", "--eval", code});
  // A different seed must change the printed number, so the seed really reaches the random
  // generator and is not merely accepted.
  auto eight = test::Run(LUDRIX_BIN, {"--seed", "8", "--eval", code});
  EXPECT_EQ(seven.exit_code, 0) << seven.err;
  EXPECT_FALSE(seven.out.empty());
  EXPECT_EQ(seven.out, again.out);
  EXPECT_NE(seven.out, eight.out);
}

TEST(RunnerProgram, StopSignalEndsTheGameAndRemovesTheTempFolder) {
  ScratchFolder tmp("signal");
  GameData game;
  game.rooms.Add("room0", std::make_unique<CRoom>());
  game.room_order = {0};
  // The game has no end and no step limit is passed, so only the signal can stop it.
  auto bytes = WriteGameFile(game, {});
  std::string file = tmp / "endless.lxg";
  test::WriteText(file, std::string(bytes.begin(), bytes.end()));
  fs::path temp_base = tmp.path() / "temp";
  fs::create_directories(temp_base);

  for (int signal : {SIGINT, SIGTERM}) {
    pid_t pid = fork();
    if (pid == 0) {
      // In the child, TMPDIR sends the runner's temporary folder into temp_base where the parent
      // can watch it; status 127 marks a failed exec.
      setenv("TMPDIR", temp_base.c_str(), 1);
      execl(LUDRIX_BIN, LUDRIX_BIN, file.c_str(), "--headless", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the game runs: its temporary folder holds the first file.
    bool started = false;
    // Polls every 10 ms for up to 500 rounds, about 5 seconds, until some folder under temp_base
    // holds that file.
    for (int i = 0; i < 500 && !started; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const auto& e : fs::directory_iterator(temp_base)) {
        started = started || fs::exists(e.path() / "D3DX8.dll");
      }
    }
    EXPECT_TRUE(started);
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit shows the runner caught the signal and ended the game instead of being killed
    // by it, and the empty temp_base shows it removed its folder before exiting.
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
    EXPECT_TRUE(fs::is_empty(temp_base)) << "signal " << signal;
  }
}

}  // namespace
}  // namespace lx
