/*
 * Plays whole games from packed bytes through the stage runner with dialogs recorded, and checks
 * the progress it reports, the message a failing stage leaves and the exit status. PlayBytes is
 * the one path: it makes a headless, fast, two-step run with a fresh error state and a new
 * temporary folder, plays the bytes, and returns every progress report and dialog message. Each
 * test builds its game in memory from MinimalGame, changes it and writes it with WriteGameFile
 * first.
 */
#include "runner/run_stages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "code/error.h"
#include "data/game_data.h"
#include "data/game_file.h"
#include "runner/temp_folder.h"
#include "support/recording_dialogs.h"

namespace fs = std::filesystem;

namespace lx {
namespace {

// A minimal game: one empty room in the room order.
GameData MinimalGame() {
  GameData g;
  g.rooms.Add("room0", std::make_unique<CRoom>());
  g.room_order = {0};
  return g;
}

// What one play gave back: each progress report as percent and text, the dialog messages in order,
// and the status, which stays -1 until Play returns.
struct StageRun {
  std::vector<std::pair<int, std::string>> progress;
  std::vector<std::string> messages;
  int status = -1;
};

StageRun PlayBytes(std::vector<uint8_t> bytes) {
  // Dialog messages are recorded here instead of shown, and read back after the run.
  testing::ScopedRecordingDialogs dialogs;
  ResetErrorState();  // each play is a fresh run
  RunOptions options;
  options.headless = true;
  options.fast = true;
  options.steps = 2;  // the minimal game never ends by itself
  TempFolder temp;
  EXPECT_TRUE(temp.Create(TempFolderBases()));
  GameRun run(options, temp);
  StageRun r;
  run.on_progress = [&](int p, std::string_view t) { r.progress.emplace_back(p, std::string(t)); };
  r.status = run.Play(std::move(bytes));
  r.messages = dialogs->messages;
  return r;
}

TEST(RunStages, ProgressRunsForwardThroughEveryStage) {
  StageRun r = PlayBytes(WriteGameFile(MinimalGame(), {}));
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_TRUE(r.messages.empty());
  std::vector<int> percents;
  for (auto& [p, t] : r.progress) percents.push_back(p);
  // The exact list shows that every stage reported once, in order, and that the percentage never
  // went back.
  EXPECT_EQ(percents, (std::vector<int>{0, 5, 10, 23, 30, 32, 34, 36, 38, 41, 45, 47, 49, 50, 60,
                                        70, 80, 90, 100}));
  EXPECT_EQ(r.progress.front().second, "Loading");
  EXPECT_EQ(r.progress.back().second, "Ready");
}

TEST(RunStages, CompileFailuresShowTheirStageMessage) {
  struct Case {
    const char* what;
    // A captureless lambda converts to this function pointer, so each case breaks its own copy of
    // the minimal game.
    void (*break_game)(GameData&);
    const char* last_message;
  };
  const Case cases[] = {
      {"bad constant",
       [](GameData& g) {
         g.settings.constants = {{"limit", "1 +"}};
       },
       kMessageConstants},
      {"bad script",
       [](GameData& g) {
         auto s = std::make_unique<CScript>();
         s->source = "x = ";
         g.scripts.Add("scr_broken", std::move(s));
       },
       kMessageScripts},
  };
  for (const Case& c : cases) {
    GameData g = MinimalGame();
    c.break_game(g);
    StageRun r = PlayBytes(WriteGameFile(g, {}));
    EXPECT_EQ(r.status, kExitCannotStart) << c.what;
    ASSERT_FALSE(r.messages.empty()) << c.what;
    // Only the last message is checked, and it must name the stage whose compile failed.
    EXPECT_EQ(r.messages.back(), c.last_message) << c.what;
  }
}

TEST(RunStages, MissingActionFunctionIsReportedOnceForLoadAndCompile) {
  GameData g = MinimalGame();
  auto obj = std::make_unique<CObject>();
  auto action = std::make_unique<CAction>();
  action->execution_type = kExecuteFunction;
  action->function_name = "action_nowhere";
  obj->EventSlot(kEventStep, 0)->actions.push_back(std::move(action));
  g.objects.Add("obj", std::move(obj));
  StageRun r = PlayBytes(WriteGameFile(g, {}));
  EXPECT_EQ(r.status, kExitOk);
  // The unknown function is met both when loading and when compiling, yet it is reported once, and
  // the game still runs to its step limit.
  EXPECT_EQ(r.messages,
            std::vector<std::string>{"Failed to locate action function action_nowhere"});
}

TEST(RunStages, DataErrorsEndTheRunBeforeCompiling) {
  StageRun r = PlayBytes(std::vector<uint8_t>(100, 0));
  EXPECT_EQ(r.status, kExitCannotStart);
  EXPECT_EQ(r.messages, std::vector<std::string>{std::string(kMessageNotValid)});
  // No reported percentage reaches 50: the bad data stops the run before the later stages report.
  for (auto& [p, t] : r.progress) EXPECT_LT(p, 50);
}

TEST(RunStages, CleanupRemovesExtractedFilesWhenAsked) {
  fs::path cwd = fs::temp_directory_path() / ("lx_stage_cwd_" + std::to_string(::getpid()));
  fs::create_directories(cwd);
  fs::path old = fs::current_path();
  fs::current_path(cwd);
  std::ofstream(cwd / "keep.txt") << "mine";  // exists already: not overwritten
  GameFileOptions opts;
  opts.folder_choice = 0;  // into the current directory
  opts.overwrite_files = false;
  opts.remove_extracted_files = true;
  opts.files = {{"data.txt", {'n', 'e', 'w'}}, {"keep.txt", {'t', 'h', 'e', 'i', 'r', 's'}}};
  // The game plays from inside cwd, so the extracted files land there.
  StageRun r = PlayBytes(WriteGameFile(MinimalGame(), opts));
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_FALSE(fs::exists(cwd / "data.txt"));  // extracted, then removed
  std::ifstream in(cwd / "keep.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
  // The old directory is restored before cwd is removed, so the process is not left inside a
  // deleted directory.
  fs::current_path(old);
  fs::remove_all(cwd);
}

}  // namespace
}  // namespace lx
