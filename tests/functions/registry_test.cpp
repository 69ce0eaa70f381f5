// The registry of game code over the persistent store, the SQLite store
// itself, and secure mode as the stored preferences decide it.
#include <cmath>

#include "functions/file_fixture.h"
#include "functions/secure_mode.h"
#include "platform/sqlite/sqlite_key_value_store.h"

namespace lx::testing {
namespace {

using platform::StoredValue;
using platform::StoreRoot;

// Gives each test game id 4321, so the game's key is \Software\Ludrix\4321, and restores the
// previous id afterwards.
class FileRegistryTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    previous_game_id_ = GetGameData().game_id;
    GetGameData().game_id = 4321;
  }
  void TearDown() override {
    GetGameData().game_id = previous_game_id_;
    FileFixture::TearDown();
  }
  // Lies under Scratch()/data, which the fixture makes the data home, as the first check of the
  // next test confirms.
  fs::path StoreFile() const { return Scratch() / "data" / "ludrix" / "registry.sqlite3"; }
  // A new store object on the same file: what the next run sees.
  void NextRun() { platform::InstallKeyValueStore(nullptr); }

 private:
  int32_t previous_game_id_ = 0;
};

TEST_F(FileRegistryTest, StoreFollowsTheDataHomeAndItsDefault) {
  EXPECT_EQ(platform::DefaultStorePath(), StoreFile().string());
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  const char* home = ::getenv("HOME");
  // The fallback to HOME is checked only when HOME is an absolute path.
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(platform::DefaultStorePath(),
              std::string(home) + "/.local/share/ludrix/registry.sqlite3");
  }
  ::setenv("XDG_DATA_HOME", (Scratch() / "data").c_str(), 1);
}

TEST_F(FileRegistryTest, ValuesOfTheGameKeyKeepTheirKindIntoTheNextRun) {
  // Reading a store that was never written creates nothing.
  EXPECT_EQ(Describe(Call("registry_read_string", {"name"})), "\"\"");
  EXPECT_EQ(Real("registry_exists", {"name"}), 0);
  // Neither the reads nor the exists check created the data folder.
  EXPECT_FALSE(fs::exists(Scratch() / "data"));

  Call("registry_write_string", {"name", "Ann"});
  Call("registry_write_real", {"best", 0.1 + 0.2});
  // The second write replaces the earlier 0.1 + 0.2 under the same name.
  Call("registry_write_real", {"best", 1234.5});  // replaces
  NextRun();
  EXPECT_TRUE(fs::exists(StoreFile()));
  // The folder created for the store is open to its owner only.
  EXPECT_EQ(fs::status(StoreFile().parent_path()).permissions(), fs::perms::owner_all);
  // Value names match regardless of case.
  EXPECT_EQ(Text("registry_read_string", {"NAME"}), "Ann");
  EXPECT_EQ(Real("registry_read_real", {"best"}), 1234.5);
  EXPECT_EQ(Real("registry_exists", {"best"}), 1);
  // Each kind reads only as itself.
  EXPECT_EQ(Real("registry_read_real", {"name"}), 0);
  EXPECT_EQ(Text("registry_read_string", {"best"}), "");
  // They live under the game's own key.
  EXPECT_EQ(platform::GetKeyValueStore().Read(StoreRoot::kCurrentUser, "\\Software\\Ludrix\\4321",
                                              "best"),
            StoredValue::Real(1234.5));
  // The key path matches regardless of case, and it matches without the leading backslash and with
  // a trailing one.
  EXPECT_EQ(Real("registry_read_real_ext", {"software\\ludrix\\4321\\", "best"}), 1234.5);
}

TEST_F(FileRegistryTest, ExtFunctionsUseTheChosenRoot) {
  // This write goes to the default root, which the lookup at root 7 below shows to be the current
  // user's.
  Call("registry_write_string_ext", {"Software\\Shared", "who", "user"});
  Call("registry_set_root", {1});
  // Root 1 is separate, so the same key and name are absent there.
  EXPECT_EQ(Real("registry_exists_ext", {"Software\\Shared", "who"}), 0);
  Call("registry_write_real_ext", {"Software\\Shared", "who", 7});
  EXPECT_EQ(Real("registry_read_real_ext", {"software\\shared", "WHO"}), 7);
  // Unknown roots select the current user's.
  Call("registry_set_root", {7});
  // An unknown root falls back to the current user's, where the first string write is found again.
  EXPECT_EQ(Text("registry_read_string_ext", {"Software\\Shared", "who"}), "user");
  EXPECT_EQ(Real("registry_exists_ext", {"Software\\Other", "who"}), 0);
  // Values written by the ext functions are not the game key's.
  EXPECT_EQ(Real("registry_exists", {"who"}), 0);
}

TEST_F(FileRegistryTest, StoreKeepsKeysStrangeTextAndExactReals) {
  platform::SqliteKeyValueStore store((Scratch() / "kv.sqlite3").string());
  // The text holds an embedded NUL, so its length of 39 is given explicitly; without it the string
  // would end at the \0.
  const std::string odd("quote ' \" ; DROP TABLE entries; \0 and \xff", 39);
  ASSERT_TRUE(store.Write(StoreRoot::kUsers, "a\\\\b\\c\\", odd, StoredValue::String(odd)));
  // Both the NaN and its sign bit come back intact.
  ASSERT_TRUE(store.Write(StoreRoot::kUsers, "a\\b\\c", "nan", StoredValue::Real(-NAN)));
  ASSERT_TRUE(store.Write(StoreRoot::kUsers, "a\\b\\c", "flag", StoredValue::Integer(1)));
  EXPECT_EQ(store.Read(StoreRoot::kUsers, "A\\B\\C", odd), StoredValue::String(odd));
  const std::optional<StoredValue> nan = store.Read(StoreRoot::kUsers, "a\\b\\c", "nan");
  ASSERT_TRUE(nan && nan->kind == StoredValue::Kind::kReal);
  EXPECT_TRUE(std::isnan(nan->real) && std::signbit(nan->real));
  // Every prefix of a written key exists, whatever its case and leading or trailing separators.
  for (const char* key : {"a", "A\\b", "a\\b\\c", "\\a\\b\\c\\"}) {
    EXPECT_TRUE(store.KeyExists(StoreRoot::kUsers, key)) << key;
  }
  EXPECT_FALSE(store.KeyExists(StoreRoot::kUsers, "a\\c"));
  EXPECT_FALSE(store.KeyExists(StoreRoot::kCurrentUser, "a"));
  // The roots are kept apart: kCurrentUser has nothing written under kUsers.
  EXPECT_EQ(store.Read(StoreRoot::kCurrentUser, "a\\b\\c", "flag"), std::nullopt);
}

TEST_F(FileRegistryTest, AnUnusableStoreReadsEmptyAndNeverCrashes) {
  // 4096 bytes of 'x' are no SQLite file, so the store cannot be opened.
  WriteFile(StoreFile(), std::string(4096, 'x'));
  NextRun();
  Call("registry_write_string", {"k", "v"});
  EXPECT_EQ(Describe(Call("registry_read_string", {"k"})), "\"\"");
  EXPECT_EQ(Real("registry_read_real", {"k"}), 0);
  // The write failed without touching the file, which is byte for byte the same.
  EXPECT_EQ(std::string(4096, 'x'), ReadFile(StoreFile()));

  // Without any data folder there is no store to write.
  const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", "", 1);
  // With both XDG_DATA_HOME and HOME empty there is no store path, so writes are lost and reads
  // give "".
  EXPECT_EQ(platform::DefaultStorePath(), "");
  NextRun();
  Call("registry_write_string", {"k", "v"});
  EXPECT_EQ(Text("registry_read_string", {"k"}), "");
  ::setenv("HOME", home.c_str(), 1);
}

TEST_F(FileRegistryTest, SecureModeFromThePreferences) {
  using Flags = std::vector<platform::NamedValue>;
  const struct {
    const char* what;
    bool make_key;
    Flags values;
    bool secure;
  } cases[] = {
      {"no key", false, {}, false},
      {"key only", true, {}, false},
      {"warning on", true, {{"Warning", StoredValue::Integer(1)}}, true},
      {"warning off", true, {{"Warning", StoredValue::Integer(0)}}, false},
      {"running",
       true,
       {{"Warning", StoredValue::Integer(1)}, {"LudrixRunning", StoredValue::Integer(1)}},
       true},
      {"not running",
       true,
       {{"Warning", StoredValue::Integer(1)}, {"LudrixRunning", StoredValue::Integer(0)}},
       false},
      {"running without warning", true, {{"LudrixRunning", StoredValue::Integer(1)}}, false},
      {"warning as text", true, {{"Warning", StoredValue::String("1")}}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // n gives each case a store file of its own, so no case sees values left by another.
    platform::SqliteKeyValueStore store((Scratch() / ("prefs" + std::to_string(n++))).string());
    if (c.make_key) {
      store.Write(StoreRoot::kCurrentUser, kPreferencesKey, c.values);
      // To give the preferences key no values of its own while it still exists, a value is written
      // under a child key instead.
      if (c.values.empty()) {
        store.Write(StoreRoot::kCurrentUser, std::string(kPreferencesKey) + "\\Child", "x",
                    StoredValue::Integer(0));
      }
    }
    EXPECT_EQ(SecureModeFromPreferences(store), c.secure) << c.what;
  }
  // The flag follows the store in use.
  platform::GetKeyValueStore().Write(StoreRoot::kCurrentUser, kPreferencesKey, "Warning",
                                     StoredValue::Integer(1));
  // DecideSecureMode reads the installed store, not a store object passed in.
  DecideSecureMode();
  EXPECT_TRUE(InSecureMode());
  // Warning was stored as an integer, and a real read of an integer gives 0.
  EXPECT_EQ(Real("registry_read_real_ext", {kPreferencesKey, "Warning"}), 0);  // no real
}

}  // namespace
}  // namespace lx::testing
