// Connects a loaded game to the language: its error and variable settings,
// its resource names, its scripts and its constants.
#pragma once

namespace lx {

struct GameData;
struct GameSettings;

// The three error settings and "uninitialised are 0".
void ApplyCodeSettings(const GameSettings& settings);
// Resource names of GetGameData() become named values for the compiler.
void InstallGameResourceNames();
// The game's scripts replace those held (not compiled yet).
void LoadScriptsFromGameData(const GameData& data);
// DefineGameConstants for the constants of the settings.
bool DefineGameConstantsFromSettings(const GameSettings& settings);

}  // namespace lx
