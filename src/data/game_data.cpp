/*
 * Resets the loaded game to its defaults and holds the GameData returned by GetGameData, created
 * on its first call; Settings() reaches that instance's settings.
 */
#include "data/game_data.h"

namespace lx {

void GameData::Clear() {
  debug_mode = false;
  game_id = 0;
  game_guid = {};
  settings.Reset();
  sounds.Clear();
  sprites.Clear();
  backgrounds.Clear();
  paths.Clear();
  scripts.Clear();
  fonts.Clear();
  timelines.Clear();
  objects.Clear();
  rooms.Clear();
  // The same values as the member initializers.
  last_instance_id = 100000;
  last_tile_id = 10000000;
  game_info = GameInformation();
  library_init_code.clear();
  room_order.clear();
}

GameData& GetGameData() {
  static GameData data;
  return data;
}

GameSettings& Settings() { return GetGameData().settings; }

}  // namespace lx
