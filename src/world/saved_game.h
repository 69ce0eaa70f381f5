// Saved games: the file that holds the whole state of a running game (the
// run state, the global variables and every run-time room with its
// instances and tiles), writing it, and loading it back in place of the
// running game.
//
// Loading is all or nothing: the file is parsed into fresh rooms first and
// replaces the running game only when every part of it read well, so a
// damaged or foreign file leaves the game exactly as it was. Saving writes a
// temporary file beside the target and renames it over the target, so a
// failure (or a crash) halfway never destroys an earlier save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/variables.h"

namespace lx {

class CInstance;
class CRunRoom;
class CStream;

// Format version of the file and of each saved room.
constexpr int32_t kSavedGameVersion = 540;

// Reports.
inline constexpr const char* kSaveSecureMessage = "In secure mode you cannot save game to file ";
inline constexpr const char* kSaveFailedMessage = "Failed to save game to file ";
inline constexpr const char* kLoadFailedMessage = "Failed to load game from file ";
inline constexpr const char* kLoadOtherVersionMessage =
    "Cannot load game saved with other version.";
inline constexpr const char* kLoadOtherGameMessage = "This is a save file for a different game!";

// ---- Records ------------------------------------------------------------------

// One instance, its variables included.
void WriteSavedInstance(CStream& stream, const CInstance& instance);
// Throws StreamReadError when the stream runs out or the record is unsound.
std::unique_ptr<CInstance> ReadSavedInstance(CStream& stream);

// One run-time room: settings, the eight layers and views, the active and
// inactive instances and the tiles.
void WriteSavedRoom(CStream& stream, CRunRoom& room);
// Throws StreamReadError when the stream runs out or the record is unsound.
std::unique_ptr<CRunRoom> ReadSavedRoom(CStream& stream);

// ---- The whole file --------------------------------------------------------------

// A saved game as read, before it replaces the running game.
struct RSavedGame {
  int32_t game_id = 0;
  int32_t room_index = -1;
  int32_t transition_kind = 0;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  int32_t cursor_sprite = -1;
  int32_t step_counter = 0;
  bool automatic_drawing = true;
  CVariableList globals;
  // One slot per room index; empty slots hold nothing.
  std::vector<std::unique_ptr<CRunRoom>> rooms;
  int32_t last_instance_id = 0;
  int32_t last_tile_id = 0;
};

// Writes the running game: every present run-time room, the current one
// included.
void WriteSavedGame(CStream& stream);

enum class SavedGameRead { kOk, kOtherVersion, kOtherGame, kDamaged };
// Parses a whole file made for the game `game_id` into `out`; touches
// nothing of the running game. kDamaged also covers a file that ends early
// or whose current room is not among its rooms.
SavedGameRead ReadSavedGame(CStream& stream, int32_t game_id, RSavedGame& out);
// Replaces the running game by the saved one. No events run: the game goes
// on from the stored state at the next step.
void RestoreSavedGame(RSavedGame&& saved);

// ---- Files ---------------------------------------------------------------------------

// Saves the running game as `file_name`. In secure mode a name holding "\" or
// "/" is refused. Failures are reported; false then, and any earlier file of
// that name is left as it was.
bool SaveGame(const std::string& file_name);
// Loads `file_name` in place of the running game. A missing file does
// nothing; a file that cannot be read, was saved by another version, belongs
// to another game or is damaged is reported and changes nothing. True when
// the game was replaced.
bool LoadGame(const std::string& file_name);
// The file of the save and load keys: "_save", the game id, ".sav".
std::string FunctionKeySaveFileName();

// Gives the main loop its F5 and F6 keys and the load of a pending load
// request.
void InstallSavedGameHooks();

}  // namespace lx
