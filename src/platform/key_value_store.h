// The persistent store that stands in for the registry: named values under
// keys, in separate roots. Game code's registry functions, the high-score
// table and the start-up preferences keep here what must outlive a run.
//
// Keys are paths whose parts are separated by "\"; leading, trailing and
// doubled separators do not count. Keys and value names compare without
// regard to ASCII case. A value keeps its kind: a string reads back as a
// string, a real as the same 64-bit real.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx::platform {

// The roots game code can choose between.
enum class StoreRoot : int32_t {
  kCurrentUser = 0,
  kLocalMachine = 1,
  kClassesRoot = 2,
  kUsers = 3
};

struct StoredValue {
  enum class Kind : int32_t { kString = 0, kReal = 1, kInteger = 2 };
  Kind kind = Kind::kString;
  std::string text;     // kString
  double real = 0;      // kReal
  int64_t integer = 0;  // kInteger (flags and counts)

  static StoredValue String(std::string text) {
    StoredValue v;
    v.text = std::move(text);
    return v;
  }
  static StoredValue Real(double real) {
    StoredValue v;
    v.kind = Kind::kReal;
    v.real = real;
    return v;
  }
  static StoredValue Integer(int64_t integer) {
    StoredValue v;
    v.kind = Kind::kInteger;
    v.integer = integer;
    return v;
  }
  bool operator==(const StoredValue&) const = default;
};

struct NamedValue {
  std::string name;
  StoredValue value;
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // Stores every value under the key, creating the key and its parents, all
  // or nothing. False when the store cannot be written.
  virtual bool Write(StoreRoot root, const std::string& key,
                     const std::vector<NamedValue>& values) = 0;
  // The value, or nothing when the key, the value or the store is missing.
  virtual std::optional<StoredValue> Read(StoreRoot root, const std::string& key,
                                          const std::string& name) = 0;
  // True when the key was created (by writing a value under it or below it).
  virtual bool KeyExists(StoreRoot root, const std::string& key) = 0;

  bool Write(StoreRoot root, const std::string& key, const std::string& name,
             const StoredValue& value) {
    return Write(root, key, std::vector<NamedValue>{{name, value}});
  }
};

// The store in use: by default the user's own store file (see
// DefaultStorePath), opened when first used.
KeyValueStore& GetKeyValueStore();
// Replaces the store; nullptr goes back to the default, found anew from the
// environment (tests point $XDG_DATA_HOME at a scratch folder first).
void InstallKeyValueStore(std::unique_ptr<KeyValueStore> store);

// "$XDG_DATA_HOME/ludrix/registry.sqlite3", where an unset, empty or
// relative $XDG_DATA_HOME means "$HOME/.local/share". Empty when neither
// gives an absolute folder.
std::string DefaultStorePath();

// A key as stored: its parts joined by single "\", without separators at
// the ends.
std::string NormaliseStoreKey(const std::string& key);

}  // namespace lx::platform
