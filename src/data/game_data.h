// GameData: everything the load stage reads out of a game file, owned from
// the load until the program ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/script.h"
#include "data/resource_list.h"
#include "data/settings.h"
#include "graphics/font.h"
#include "runner/game_info.h"
#include "sound/sound.h"
#include "world/background.h"
#include "world/object.h"
#include "world/path.h"
#include "world/room.h"
#include "world/sprite.h"
#include "world/timeline.h"

namespace lx {

struct GameData {
  // Inner header.
  bool debug_mode = false;
  int32_t game_id = 0;
  std::array<uint8_t, 16> game_guid{};

  GameSettings settings;

  ResourceList<CSound> sounds;
  ResourceList<CSprite> sprites;
  ResourceList<CBackground> backgrounds;
  ResourceList<CPath> paths;
  ResourceList<CScript> scripts;
  ResourceList<CFont> fonts;
  ResourceList<CTimeLine> timelines;
  ResourceList<CObject> objects;
  ResourceList<CRoom> rooms;
  // The counters stored after the rooms.
  int32_t last_instance_id = 100000;
  int32_t last_tile_id = 10000000;

  GameInformation game_info;
  // Programs run at every game start.
  std::vector<std::string> library_init_code;
  // Room indices in play order; the first is the starting room.
  std::vector<int32_t> room_order;

  // Back to an empty game.
  void Clear();
};

// The loaded game.
GameData& GetGameData();

}  // namespace lx
