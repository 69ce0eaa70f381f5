// Game code's registry: values in the game's own key, and in keys of the
// game's choosing under a root it selects, kept in the persistent store.
#include <string>

#include "code/error.h"
#include "data/game_data.h"
#include "functions/file_function_parts.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"
#include "platform/key_value_store.h"

namespace lx {

namespace {

using platform::StoredValue;
using platform::StoreRoot;

// The root used by the _ext functions is a function-local static. It starts at the current user
// and persists across calls until registry_set_root or ResetRegistryRoot changes it.
StoreRoot& Root() {
  static StoreRoot root = StoreRoot::kCurrentUser;
  return root;
}

// Each game gets its own key: a fixed prefix followed by the game id in decimal.
std::string GameKey() { return "Software\\Ludrix\\" + std::to_string(GetGameData().game_id); }

// A missing value gives "", and so does a value of another kind. A stored real is never turned
// into text here.
std::string ReadString(StoreRoot root, const std::string& key, const std::string& name) {
  std::optional<StoredValue> value = platform::GetKeyValueStore().Read(root, key, name);
  return value && value->kind == StoredValue::Kind::kString ? value->text : std::string();
}

// A missing value gives 0, and so does a stored string. Strings are not parsed as numbers.
double ReadReal(StoreRoot root, const std::string& key, const std::string& name) {
  std::optional<StoredValue> value = platform::GetKeyValueStore().Read(root, key, name);
  return value && value->kind == StoredValue::Kind::kReal ? value->real : 0;
}

// True for a value of any kind, so it can be true where both reads return their defaults.
bool Exists(StoreRoot root, const std::string& key, const std::string& name) {
  return platform::GetKeyValueStore().Read(root, key, name).has_value();
}

// Keys the game chooses itself are not written in secure mode.
bool RefusedInSecureMode(const std::string& key) {
  // Outside secure mode this does nothing. Inside, the write is skipped and an error naming the
  // key is reported.
  if (!InSecureMode()) return false;
  ReportErrorInContext("In Secure mode you cannot write registry entries in " + key, false);
  return true;
}

// ---- The game's own key --------------------------------------------------------------

LX_FUNCTION(RegistryWriteString) {
  // The game's own key always lives under the current user, never under Root(). It is not checked
  // against secure mode.
  platform::GetKeyValueStore().Write(StoreRoot::kCurrentUser, GameKey(), args[0].str(),
                                     StoredValue::String(args[1].str()));
}

LX_FUNCTION(RegistryWriteReal) {
  platform::GetKeyValueStore().Write(StoreRoot::kCurrentUser, GameKey(), args[0].str(),
                                     StoredValue::Real(args[1].real()));
}

LX_FUNCTION(RegistryReadString) {
  result.SetString(ReadString(StoreRoot::kCurrentUser, GameKey(), args[0].str()));
}

LX_FUNCTION(RegistryReadReal) {
  result.SetReal(ReadReal(StoreRoot::kCurrentUser, GameKey(), args[0].str()));
}

LX_FUNCTION(RegistryExists) {
  result.SetReal(Exists(StoreRoot::kCurrentUser, GameKey(), args[0].str()) ? 1 : 0);
}

// ---- Keys under the chosen root --------------------------------------------------------

LX_FUNCTION(RegistryWriteStringExt) {
  const std::string key = args[0].str();
  // Only writes are refused. The _ext reads and exists checks below run in secure mode too.
  if (RefusedInSecureMode(key)) return;
  platform::GetKeyValueStore().Write(Root(), key, args[1].str(),
                                     StoredValue::String(args[2].str()));
}

LX_FUNCTION(RegistryWriteRealExt) {
  const std::string key = args[0].str();
  if (RefusedInSecureMode(key)) return;
  platform::GetKeyValueStore().Write(Root(), key, args[1].str(), StoredValue::Real(args[2].real()));
}

LX_FUNCTION(RegistryReadStringExt) {
  // Reads under the root last chosen by registry_set_root, which is the current user by default.
  result.SetString(ReadString(Root(), args[0].str(), args[1].str()));
}

LX_FUNCTION(RegistryReadRealExt) { result.SetReal(ReadReal(Root(), args[0].str(), args[1].str())); }

LX_FUNCTION(RegistryExistsExt) {
  result.SetReal(Exists(Root(), args[0].str(), args[1].str()) ? 1 : 0);
}

// 0 current user (and anything unknown), 1 local machine, 2 classes root,
// 3 users.
LX_FUNCTION(RegistrySetRoot) {
  // Rounded half-even: 1.5 and 2.5 both give 2, the classes root. Values such as 4, -1 or NaN
  // (which rounds to 0) fall back to the current user.
  const int64_t root = RoundToInt64(args[0].real());
  Root() = root >= 1 && root <= 3 ? static_cast<StoreRoot>(root) : StoreRoot::kCurrentUser;
}

}  // namespace

// Each name is registered with its fixed argument count. The _ext forms take the key as an extra
// first argument.
void RegisterRegistryFunctions() {
  RegisterFunction("registry_write_string", RegistryWriteString, 2);
  RegisterFunction("registry_write_real", RegistryWriteReal, 2);
  RegisterFunction("registry_read_string", RegistryReadString, 1);
  RegisterFunction("registry_read_real", RegistryReadReal, 1);
  RegisterFunction("registry_exists", RegistryExists, 1);
  RegisterFunction("registry_write_string_ext", RegistryWriteStringExt, 3);
  RegisterFunction("registry_write_real_ext", RegistryWriteRealExt, 3);
  RegisterFunction("registry_read_string_ext", RegistryReadStringExt, 2);
  RegisterFunction("registry_read_real_ext", RegistryReadRealExt, 2);
  RegisterFunction("registry_exists_ext", RegistryExistsExt, 2);
  RegisterFunction("registry_set_root", RegistrySetRoot, 1);
}

// Puts the _ext functions back on the current user, as if registry_set_root had never been called.
void ResetRegistryRoot() { Root() = StoreRoot::kCurrentUser; }

}  // namespace lx
