/*
 * Decides and answers secure mode. DecideSecureMode reads the preferences and stores the flag
 * through SetSecureMode. InSecureMode reads the flag back from the game values.
 * SecureModeAllowsWriting uses it to screen the file names that game code wants to write.
 */
#include "functions/secure_mode.h"

#include <filesystem>
#include <optional>

#include "functions/game_paths.h"
#include "platform/key_value_store.h"
#include "world/game_state.h"

namespace lx {

namespace {

using platform::StoredValue;

// A flag as the preferences keep it: a whole number, 0 for false.
std::optional<bool> ReadFlag(platform::KeyValueStore& store, const char* name) {
  std::optional<StoredValue> value =
      store.Read(platform::StoreRoot::kCurrentUser, kPreferencesKey, name);
  if (!value) return std::nullopt;
  // Integer and real values both count; a string or any other kind is treated as absent.
  if (value->kind == StoredValue::Kind::kInteger) return value->integer != 0;
  if (value->kind == StoredValue::Kind::kReal) return value->real != 0;
  return std::nullopt;
}

}  // namespace

bool InSecureMode() { return GameValues().secure_mode; }

bool SecureModeFromPreferences(platform::KeyValueStore& store) {
  if (!store.KeyExists(platform::StoreRoot::kCurrentUser, kPreferencesKey)) return false;
  bool secure = false;
  if (std::optional<bool> warning = ReadFlag(store, "Warning")) secure = *warning;
  // Warning 1 with the running value 0 gives off; without Warning the result stays off, whatever
  // the running value says.
  if (std::optional<bool> running = ReadFlag(store, "LudrixRunning")) secure = secure && *running;
  return secure;
}

void DecideSecureMode() { SetSecureMode(SecureModeFromPreferences(platform::GetKeyValueStore())); }

bool SecureModeAllowsWriting(std::string_view name) {
  if (!InSecureMode()) return true;
  if (HasFolderSeparator(name)) return false;
  // A plain name can still lead elsewhere: "..", or a symbolic link.
  namespace fs = std::filesystem;
  std::error_code error;
  // The working folder is resolved the same way as the target, so the two are compared with links
  // followed on both sides. Any filesystem error refuses the write.
  const fs::path here = fs::canonical(fs::current_path(error), error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(here / GamePath(name), error);
  if (error) return false;
  // "a.txt" resolves to here/a.txt, whose parent is here, so it is allowed. ".." resolves above
  // here and is refused.
  return target.parent_path() == here;
}

}  // namespace lx
