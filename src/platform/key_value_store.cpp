/*
 * Keeps one process-wide store in a function-local static, built as a SQLite store at
 * DefaultStorePath on the first GetKeyValueStore call. Installing nullptr makes the next call
 * build it again from the environment as it is then. Also builds that path and normalises
 * backslash-separated keys.
 */
#include "platform/key_value_store.h"

#include <cstdlib>
#include <utility>

#include "platform/sqlite/sqlite_key_value_store.h"

namespace lx::platform {

namespace {

std::unique_ptr<KeyValueStore>& Current() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

// An environment value that names an absolute folder, else "".
std::string AbsoluteFolderFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

KeyValueStore& GetKeyValueStore() {
  std::unique_ptr<KeyValueStore>& store = Current();
  if (!store) store = std::make_unique<SqliteKeyValueStore>(DefaultStorePath());
  return *store;
}

void InstallKeyValueStore(std::unique_ptr<KeyValueStore> store) { Current() = std::move(store); }

std::string DefaultStorePath() {
  std::string data = AbsoluteFolderFrom("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = AbsoluteFolderFrom("HOME");
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/ludrix/registry.sqlite3";
}

// Skips each run of separators, then copies the part up to the next one, so `"\A\\B\"` gives
// `"A\B"` and a key of only separators gives "".
std::string NormaliseStoreKey(const std::string& key) {
  std::string out;
  size_t i = 0;
  while (i < key.size()) {
    while (i < key.size() && key[i] == '\\') ++i;
    size_t end = key.find('\\', i);
    if (end == std::string::npos) end = key.size();
    if (end > i) {
      if (!out.empty()) out += '\\';
      out.append(key, i, end - i);
    }
    i = end;
  }
  return out;
}

}  // namespace lx::platform
