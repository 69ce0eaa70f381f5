// The key-value store in an SQLite database file. Each write is one
// transaction, so a crash leaves either the old value or the new one; reads
// of a store that was never written create nothing on disk.
#pragma once

#include <string>

#include "platform/key_value_store.h"

struct sqlite3;

namespace lx::platform {

class SqliteKeyValueStore : public KeyValueStore {
 public:
  explicit SqliteKeyValueStore(std::string path);
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  using KeyValueStore::Write;
  bool Write(StoreRoot root, const std::string& key,
             const std::vector<NamedValue>& values) override;
  std::optional<StoredValue> Read(StoreRoot root, const std::string& key,
                                  const std::string& name) override;
  bool KeyExists(StoreRoot root, const std::string& key) override;

 private:
  // Opens the database once it is there; with `create` the file, its folder
  // and the tables are made when missing.
  bool Open(bool create);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool has_tables_ = false;
};

}  // namespace lx::platform
