/*
 * Keeps named values under backslash-separated key paths in one SQLite file, with paths and names
 * compared case-insensitively. The keys table holds, per root, every key path that exists together
 * with all of its parents, and the entries table holds each named value with a kind code and its
 * data. Write fills both tables in one transaction, Read fetches one entry, and KeyExists looks up
 * a path. Open connects lazily: reads never create the file, and the schema is made only when a
 * write first needs it.
 */
#include "platform/sqlite/sqlite_key_value_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <utility>

namespace lx::platform {

namespace {

// How long a statement waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 3000;

// Kinds as stored in the "kind" column.
constexpr int kKindString = 0;
constexpr int kKindReal = 1;
constexpr int kKindInteger = 2;

// The composite primary keys make each path unique per root, and each name unique per key. Because
// of NOCASE, "A" and "a" are the same key or name.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
    "  PRIMARY KEY(root, path));"
    "CREATE TABLE IF NOT EXISTS entries("
    "  root INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE,"
    "  name TEXT NOT NULL COLLATE NOCASE, kind INTEGER NOT NULL, value,"
    "  PRIMARY KEY(root, key, name));"
    "PRAGMA user_version = 1;";

// A prepared statement, finalised when it goes.
class Statement {
 public:
  // If preparing fails, stmt_ stays null and ok() reports it. Finalising a null statement does
  // nothing.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string, such as Write's substr,
  // may be bound.
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int index, const void* data, int size) {
    sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(stmt_); }
  // Clearing the bindings as well means a parameter left unbound on the next use is NULL rather
  // than the old value.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reals are kept as their 8 bytes, little-endian, so that every value
// (NaN and -0 included) reads back exactly.
void RealToBytes(double real, unsigned char out[8]) {
  uint64_t bits;
  std::memcpy(&bits, &real, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}
// The reverse of RealToBytes, so the byte order in the file does not depend on the machine's.
double RealFromBytes(const unsigned char in[8]) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
  double real;
  std::memcpy(&real, &bits, 8);
  return real;
}

// Sizes go to SQLite through static_cast<int>, so anything of 2^30 bytes or more is refused before
// that cast.
bool TextFits(const std::string& text) { return text.size() < (1u << 30); }

}  // namespace

SqliteKeyValueStore::SqliteKeyValueStore(std::string path) : path_(std::move(path)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() { sqlite3_close_v2(db_); }

// With create false, this opens only an existing file and skips the schema. A Read then fails to
// prepare its query against a file that has no tables, and returns nothing. With create true,
// success also means the tables exist.
bool SqliteKeyValueStore::Open(bool create) {
  // has_tables_ stays false after a read-only open, so a later Open(true) on the same handle still
  // runs the schema.
  if (db_ != nullptr && (has_tables_ || !create)) return true;
  if (path_.empty()) return false;
  if (db_ == nullptr) {
    std::error_code error;
    if (!create && !std::filesystem::exists(path_, error)) return false;
    if (create) {
      // A folder of our own is private to the user.
      std::filesystem::path folder = std::filesystem::path(path_).parent_path();
      // For "a/b/c/store.db", "a/b" is created with its parents, and then "a/b/c" alone is made
      // with mode 0700. The error of mkdir is not checked, so an existing folder keeps its mode.
      std::filesystem::create_directories(folder.parent_path(), error);
      ::mkdir(folder.c_str(), 0700);
    }
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite can hand back a handle even when opening fails, so it is closed before db_ is
    // cleared.
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  if (create && !has_tables_) has_tables_ = Exec(db_, kSchema);
  return create ? has_tables_ : true;
}

bool SqliteKeyValueStore::Write(StoreRoot root, const std::string& key,
                                const std::vector<NamedValue>& values) {
  if (!Open(true)) return false;
  const std::string path = NormaliseStoreKey(key);
  for (const NamedValue& v : values) {
    // Every size is checked before the transaction starts, so an oversize value leaves the file
    // untouched.
    if (!TextFits(v.name) || !TextFits(v.value.text)) return false;
  }
  if (!TextFits(path)) return false;

  // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so the whole write
  // either happens or not.
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  {
    // OR IGNORE keeps key rows that are already there. For entries, OR REPLACE overwrites a value
    // with the same root, key and name, even when it has a different kind.
    Statement add_key(db_, "INSERT OR IGNORE INTO keys(root, path) VALUES(?1, ?2)");
    Statement add_value(db_,
                        "INSERT OR REPLACE INTO entries(root, key, name, kind, value) "
                        "VALUES(?1, ?2, ?3, ?4, ?5)");
    ok = add_key.ok() && add_value.ok();
    // The key and each parent exist from now on.
    for (size_t end = 0; ok && end != std::string::npos && !path.empty();) {
      // For "a\b\c" this finds 1 and stores "a", then finds 3 and stores "a\b", then finds npos,
      // and substr stores the whole path and ends the loop. An empty path stores no key row.
      end = path.find('\\', end + 1);
      add_key.BindInt(1, static_cast<int>(root));
      add_key.BindText(2, path.substr(0, end));
      ok = add_key.Step() == SQLITE_DONE;
      add_key.Reset();
    }
    for (size_t i = 0; ok && i < values.size(); ++i) {
      const StoredValue& value = values[i].value;
      add_value.BindInt(1, static_cast<int>(root));
      add_value.BindText(2, path);
      add_value.BindText(3, values[i].name);
      unsigned char bytes[8];
      switch (value.kind) {
        case StoredValue::Kind::kString:
          add_value.BindInt(4, kKindString);
          add_value.BindText(5, value.text);
          break;
        case StoredValue::Kind::kReal:
          add_value.BindInt(4, kKindReal);
          RealToBytes(value.real, bytes);
          add_value.BindBlob(5, bytes, 8);
          break;
        case StoredValue::Kind::kInteger:
          add_value.BindInt(4, kKindInteger);
          add_value.BindInt(5, value.integer);
          break;
      }
      // Any failed step stops both loops and rolls back everything.
      ok = add_value.Step() == SQLITE_DONE;
      add_value.Reset();
    }
  }
  if (ok && Exec(db_, "COMMIT")) return true;
  Exec(db_, "ROLLBACK");
  return false;
}

std::optional<StoredValue> SqliteKeyValueStore::Read(StoreRoot root, const std::string& key,
                                                     const std::string& name) {
  if (!Open(false) || !TextFits(key) || !TextFits(name)) return std::nullopt;
  // A lookup under a root that has no tables, or no file, never reaches here, because Open(false)
  // or the prepare fails first.
  Statement query(db_,
                  "SELECT kind, value FROM entries WHERE root = ?1 AND key = ?2 AND name = ?3");
  if (!query.ok()) return std::nullopt;
  query.BindInt(1, static_cast<int>(root));
  query.BindText(2, NormaliseStoreKey(key));
  query.BindText(3, name);
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  sqlite3_stmt* row = query.get();
  // A kind outside 0 to 2 matches none of the cases below, so it gives nothing.
  const int kind = sqlite3_column_int(row, 0);
  const int type = sqlite3_column_type(row, 1);
  // A value of another kind than its column says is unreadable.
  if (kind == kKindString && type == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const int size = sqlite3_column_bytes(row, 1);
    // The length is taken from the column, so text with embedded zero bytes comes back whole.
    return StoredValue::String(std::string(text ? text : "", static_cast<size_t>(size)));
  }
  // Only a blob of exactly 8 bytes is read back as a real.
  if (kind == kKindReal && type == SQLITE_BLOB && sqlite3_column_bytes(row, 1) == 8) {
    return StoredValue::Real(
        RealFromBytes(static_cast<const unsigned char*>(sqlite3_column_blob(row, 1))));
  }
  if (kind == kKindInteger && type == SQLITE_INTEGER) {
    return StoredValue::Integer(sqlite3_column_int64(row, 1));
  }
  return std::nullopt;
}

bool SqliteKeyValueStore::KeyExists(StoreRoot root, const std::string& key) {
  const std::string path = NormaliseStoreKey(key);
  // This holds even when no file exists, and Write never stores a row for the empty path.
  if (path.empty()) return true;  // a root is always there
  // A missing file means the key does not exist.
  if (!Open(false) || !TextFits(path)) return false;
  Statement query(db_, "SELECT 1 FROM keys WHERE root = ?1 AND path = ?2");
  if (!query.ok()) return false;
  query.BindInt(1, static_cast<int>(root));
  query.BindText(2, path);
  return query.Step() == SQLITE_ROW;
}

}  // namespace lx::platform
