// The room and game commands of game code: going to rooms, the room order,
// ending and restarting the game, and sleeping.
#pragma once

namespace lx {

void RegisterRoomCommands();

}  // namespace lx
