// The mplay_ functions of game code: connections, sessions, players, shared
// data and messages.
#pragma once

namespace lx {

void RegisterMultiplayerFunctions();

}  // namespace lx
