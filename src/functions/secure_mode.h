// Secure mode: a game-wide flag decided once at start-up, before any game
// code runs. While it is on, game code may write files only by plain name
// in the working folder, may not write registry keys of its own choosing,
// start programs or call external libraries.
#pragma once

#include <string_view>

namespace lx {

namespace platform {
class KeyValueStore;
}

// The key of the user's preferences in the store's current-user root.
inline constexpr const char* kPreferencesKey = "Software\\Ludrix\\Version 6\\Preferences";

bool InSecureMode();

// Secure mode as the preferences ask: off unless the key exists; then the
// boolean value "Warning" when present, and off when the value
// "LudrixRunning" is present and false.
bool SecureModeFromPreferences(platform::KeyValueStore& store);
// Sets the flag from the preferences in the store in use.
void DecideSecureMode();

// May game code write (create, change, delete, rename onto) the file named
// `name`? Always outside secure mode. In secure mode only a name without
// "\" or "/" whose target, with symbolic links followed, lies directly in
// the working folder.
bool SecureModeAllowsWriting(std::string_view name);

}  // namespace lx
