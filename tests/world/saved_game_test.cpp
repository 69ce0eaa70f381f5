// Saving and loading through files: game_save and game_load from game code,
// the F5 and F6 keys, secure mode, refused files that change nothing, and
// saves that never destroy the file they replace.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "data/stream.h"
#include "tools/tool_test_support.h"
#include "world/game_state.h"
#include "world/input_state.h"
#include "world/room_fixture.h"
#include "world/saved_game.h"

namespace lx::testing {
namespace {

namespace fs = std::filesystem;

// Runs the test inside a scratch folder, where plain file names land.
class InFolder {
 public:
  // Keeps the old working folder so the destructor can switch back and later tests do not run
  // inside the scratch folder.
  explicit InFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// Game id 31 gives the function keys their file name _save31.sav; the counter's step event copies
// n into global.n so N() can read it from outside.
class SaveLoadTest : public RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    InstallSavedGameHooks();
    GetGameData().game_id = 31;
    counter_ = AddObject("counter");
    On(counter_, kEventCreate, 0, "n = 0;");
    On(counter_, kEventStep, 0, "n += 1; global.n = n;");
    const int32_t r = AddRoom("r");
    Place(r, counter_);
  }
  // Secure mode is switched off again so that a test turning it on does not affect the next one.
  void TearDown() override {
    SetSecureMode(false);
    RoomGameTest::TearDown();
  }

  // Starts the game and plays `steps` steps by hand (no loop).
  void Start(int steps) {
    ASSERT_TRUE(CompileObjectActions());
    ASSERT_TRUE(StartGame());
    for (int i = 0; i < steps; ++i) DoStep();
  }
  double N() {
    RValue v;
    GlobalVariables().Get(FindOrAddVariableName("n"), 0, v);
    return v.real();
  }
  std::vector<uint8_t> Snapshot() {
    CStream s;
    WriteSavedGame(s);
    return s.data();
  }
  std::string Path(const std::string& name) { return folder_ / name; }
  // Sorted so the comparison does not depend on directory order; used to prove no extra or
  // temporary files are left in the folder.
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteText(Path(name), std::string(bytes.begin(), bytes.end()));
  }

  test::ScratchFolder folder_{"saves"};
  int32_t counter_ = -1;
};

// Event 0 raises n before event 2 logs it, so ticks 1 to 4 log 1 to 4. The load asked for at tick
// 4 lets "asked" be logged first, then brings back n = 2, so ticks 5 and 6 log 3 and 4.
TEST_F(SaveLoadTest, GameSaveThenGameLoadAfterTheStepGoesBack) {
  // Tick 2 saves; tick 4 asks for the load, and the rest of that step runs.
  On(counter_, kEventStep, 2,
     "t = world_tick(); world_log(n);"
     "if (t == 2) game_save('" +
         Path("a.sav") +
         "');"
         "if (t == 4) { game_load('" +
         Path("a.sav") + "'); world_log('asked'); }");
  ASSERT_TRUE(Play(6));
  EXPECT_EQ(WorldLog(), "1 2 3 4 asked 3 4");
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// A load of a file that does not exist neither stops the counting nor reports an error.
TEST_F(SaveLoadTest, LoadingAMissingFileDoesNothing) {
  On(counter_, kEventStep, 2, "world_log(n); if (n == 2) game_load('" + Path("none.sav") + "');");
  ASSERT_TRUE(Play(4));
  EXPECT_EQ(WorldLog(), "1 2 3 4");
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(SaveLoadTest, RefusedFilesLeaveTheGameAsItWas) {
  Start(2);
  ASSERT_TRUE(SaveGame(Path("good.sav")));
  const std::vector<uint8_t> good = Snapshot();
  std::vector<uint8_t> other_game = good;
  // Byte 4 is the low byte of the game id, turning 31 into 32.
  other_game[4] = 32;
  std::vector<uint8_t> other_version = good;
  // 540 is 0x21C, so setting its low byte from 0x1C to 0x1D gives 541.
  other_version[0] = 0x1D;  // 541
  Write("other_game.sav", other_game);
  Write("other_version.sav", other_version);
  // Nine bytes short, the file passes the version and game checks but fails while reading.
  Write("cut.sav", std::vector<uint8_t>(good.begin(), good.end() - 9));
  // The first four of these bytes are read as the version, which is why junk is reported as
  // another version and not as damaged.
  Write("junk.sav", {'h', 'e', 'l', 'l', 'o'});
  // A directory with a save file's name exists but cannot be read as a file.
  fs::create_directory(Path("folder.sav"));

  // One more step so the current state differs from good.sav; each refused load must then leave
  // this later state and the same room object in place.
  DoStep();
  const std::vector<uint8_t> now = Snapshot();
  const CRunRoom* room = CurrentRoom();
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"other_game.sav", "This is a save file for a different game!"},
      {"other_version.sav", "Cannot load game saved with other version."},
      {"cut.sav", "Failed to load game from file " + Path("cut.sav")},
      {"junk.sav", "Cannot load game saved with other version."},
      {"folder.sav", "Failed to load game from file " + Path("folder.sav")},
  };
  for (const auto& c : cases) {
    errors.clear();
    EXPECT_FALSE(LoadGame(Path(c.file))) << c.file;
    ASSERT_EQ(errors.size(), 1u) << c.file;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_EQ(Snapshot(), now) << c.file;
    EXPECT_EQ(CurrentRoom(), room) << c.file;
  }
  // Refused loads are ordinary errors, never fatal ones.
  EXPECT_EQ(fatal_errors, 0);
  // The game goes on, and the good file still loads.
  DoStep();
  // Start(2) and two more steps bring n to 4; good.sav was saved at 2.
  EXPECT_EQ(N(), 4);
  errors.clear();
  EXPECT_TRUE(LoadGame(Path("good.sav")));
  EXPECT_EQ(N(), 2);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// The old file is 100000 bytes, far longer than a save, so equal contents prove the file was
// replaced whole and no old tail is left.
TEST_F(SaveLoadTest, SavingReplacesTheOldFileWholeAndLeavesNothingBehind) {
  Start(1);
  test::WriteText(Path("game.sav"), std::string(100000, 'x'));
  ASSERT_TRUE(SaveGame(Path("game.sav")));
  EXPECT_EQ(test::ReadBytes(Path("game.sav")), Snapshot());
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"game.sav"});

  // A target that cannot be replaced, and one in a folder that is missing.
  fs::create_directories(Path("taken.sav/inside"));
  // taken.sav is a non-empty directory, and the folder named missing does not exist.
  const std::string bad[] = {Path("taken.sav"), Path("missing/game.sav")};
  for (const std::string& name : bad) {
    errors.clear();
    EXPECT_FALSE(SaveGame(name));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Failed to save game to file " + name), std::string::npos)
        << errors[0];
  }
  // The failed saves leave the directory and its contents untouched and create no other file.
  EXPECT_TRUE(fs::is_directory(Path("taken.sav/inside")));
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"game.sav", "taken.sav"}));
}

TEST_F(SaveLoadTest, AWriteThatFailsHalfwayKeepsTheEarlierSave) {
  Start(1);
  ASSERT_TRUE(SaveGame(Path("game.sav")));
  const std::vector<uint8_t> first = test::ReadBytes(Path("game.sav"));
  DoStep();
  // Files of this process may not grow beyond 64 bytes: the write of the
  // new save fails partway, as on a full disk.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, going over the size limit makes the write fail instead of ending the
  // process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = SaveGame(Path("game.sav"));
  // The limit and the handler are restored before any assertion, so a failed check cannot leave
  // the process limited.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Failed to save game to file "), std::string::npos);
  // game.sav still holds the first save's bytes, and no partly written file remains beside it.
  EXPECT_EQ(test::ReadBytes(Path("game.sav")), first);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"game.sav"});
}

TEST_F(SaveLoadTest, SecureModeRefusesNamesWithFolders) {
  Start(1);
  InFolder here(folder_.path());
  fs::create_directory("sub");
  SetSecureMode(true);
  // Both slash and backslash count as folder separators in secure mode.
  for (const char* name : {"sub/a.sav", "sub\\a.sav"}) {
    errors.clear();
    EXPECT_FALSE(SaveGame(name));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("In secure mode you cannot save game to file ") + name),
              std::string::npos)
        << errors[0];
  }
  // Neither refused name wrote anything into sub, while a plain name is saved in the working
  // folder.
  EXPECT_TRUE(fs::is_empty("sub"));
  errors.clear();
  EXPECT_TRUE(SaveGame("plain.sav"));
  EXPECT_TRUE(fs::exists("plain.sav"));
  EXPECT_TRUE(errors.empty());
}

// Trace: Start(2) gives n = 2; the step with the setting off gives 3; the F5 step saves n = 3 and
// then counts to 4; the next step gives 5; F6 brings back 3 and its step gives 4.
TEST_F(SaveLoadTest, FunctionKeysSaveAndLoadTheGamesOwnFile) {
  InFolder here(folder_.path());
  Start(2);
  InputState().last_key = 116;  // F5, with the setting off: nothing
  GetGameData().settings.f5_f6_save_load = false;
  DoStep();
  EXPECT_FALSE(fs::exists("_save31.sav"));

  GetGameData().settings.f5_f6_save_load = true;
  InputState().last_key = 116;
  // The key is cleared once handled, so F5 is not acted on again in the next step.
  DoStep();  // saved at the step's start, before its step event
  EXPECT_EQ(InputState().last_key, 0);
  ASSERT_TRUE(fs::exists("_save31.sav"));
  DoStep();
  EXPECT_EQ(N(), 5);

  InputState().last_key = 117;  // F6: loaded at once, then the step runs
  DoStep();
  EXPECT_EQ(N(), 4);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// room_goto(99) names a room that does not exist and is fatal; the game_load requested after it
// must not replace that error, so n stays at 1.
TEST_F(SaveLoadTest, GameLoadDoesNotOverrideAFatalError) {
  On(counter_, kEventStep, 2, "if (n == 1) { room_goto(99); game_load('x.sav'); }");
  ASSERT_TRUE(Play(5));
  EXPECT_EQ(fatal_errors, 1);
  EXPECT_EQ(N(), 1);
}

}  // namespace
}  // namespace lx::testing
