// The runner with files and the registry: values a game writes into the
// registry are there in its next run, secure mode comes from the stored
// preferences at start-up, and the game sees its own parameters.
#include <gtest/gtest.h>

#include "data/game_file.h"
#include "functions/secure_mode.h"
#include "platform/sqlite/sqlite_key_value_store.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

using test::ScratchFolder;
namespace fs = std::filesystem;

// A game whose first room runs `code` when it starts.
std::string WriteGame(const ScratchFolder& folder, int32_t game_id, const std::string& code) {
  // The registry test below relies on this id to keep each game's values apart.
  GameData game;
  game.game_id = game_id;
  auto room = std::make_unique<CRoom>();
  room->creation_code = code;
  game.rooms.Add("room0", std::move(room));
  game.room_order = {0};
  auto bytes = WriteGameFile(game, {});
  std::string file = folder / "game.lxg";
  test::WriteText(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

TEST(RunnerFiles, RegistryValuesOutliveTheRunAndBelongToTheGame) {
  ScratchFolder tmp("registry");
  // Pointing XDG_DATA_HOME into the scratch folder gives every run in this test the same fresh
  // data folder, and the registry store is created under it.
  const std::string data = "XDG_DATA_HOME=" + (tmp.path() / "data").string();
  const std::string code =
      "registry_write_real('runs', registry_read_real('runs') + 1);"
      "show_debug_message('runs ' + string(registry_read_real('runs')));";
  const std::string first = WriteGame(tmp, 77, code);
  // The same game run twice reads back what its first run wrote, so the count goes from 1 to 2.
  for (const char* expected : {"runs 1\n", "runs 2\n"}) {
    auto r = test::Run(LUDRIX_BIN, {first, "--headless", "--steps", "1"}, {data});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
  // Another game has a key of its own.
  ScratchFolder other_folder("registry_other");
  auto other = test::Run(LUDRIX_BIN,
                         {WriteGame(other_folder, 78, code), "--headless", "--steps", "1"}, {data});
  EXPECT_EQ(other.out, "runs 1\n");
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "ludrix" / "registry.sqlite3"));
}

TEST(RunnerFiles, SecureModeComesFromThePreferencesAtStartUp) {
  ScratchFolder tmp("secure");
  const std::string data = "XDG_DATA_HOME=" + (tmp.path() / "data").string();
  const std::string code =
      "show_debug_message(string(secure_mode)); file_delete('" + (tmp / "keep.txt") + "')";
  test::WriteText(tmp / "keep.txt", "keep");

  auto open = test::Run(LUDRIX_BIN, {"--eval", code}, {data});
  EXPECT_EQ(open.out, "0\n");
  EXPECT_FALSE(fs::exists(tmp / "keep.txt"));

  test::WriteText(tmp / "keep.txt", "keep");
  {
    // The store is closed when this block ends, before the runner opens it.
    platform::SqliteKeyValueStore store(tmp / "data/ludrix/registry.sqlite3");
    // Storing Warning as 1 under the preferences key of the current user turns secure mode on at
    // the next start-up, as the following run shows.
    store.Write(platform::StoreRoot::kCurrentUser, kPreferencesKey, "Warning",
                platform::StoredValue::Integer(1));
  }
  auto secure = test::Run(LUDRIX_BIN, {"--eval", code}, {data});
  EXPECT_EQ(secure.out, "1\n");
  EXPECT_NE(secure.err.find("In Secure mode you cannot delete file " + (tmp / "keep.txt")),
            std::string::npos)
      << secure.err;
  // In secure mode the delete is refused with a message on standard error, and the file stays.
  EXPECT_TRUE(fs::exists(tmp / "keep.txt"));
}

TEST(RunnerFiles, GameSeesItsParametersAndFolder) {
  ScratchFolder tmp("parameters");
  const std::string game =
      WriteGame(tmp, 1,
                "show_debug_message(string(parameter_count()) + '|' + parameter_string(0) + '|' +"
                "parameter_string(2) + '|' + program_directory)");
  // Arguments after -- go to the game: parameter_count is 2, parameter_string(0) is the game file
  // path, and parameter_string(2) keeps "two words" as one parameter.
  auto r = test::Run(LUDRIX_BIN, {game, "--headless", "--steps", "1", "--", "-x", "two words"},
                     {"XDG_DATA_HOME=" + (tmp.path() / "data").string()});
  // program_directory is the folder that holds the game file.
  EXPECT_EQ(r.out, "2|" + game + "|two words|" + tmp.path().string() + "\n") << r.err;
}

}  // namespace
}  // namespace lx
