// Saving and loading the game from game code: game_save writes the file at
// once, game_load asks the main loop to load it after the step.
#pragma once

namespace lx {

// Registers game_save and game_load, and gives the main loop the save and
// load keys and the load of a pending load request.
void RegisterSaveFunctions();

}  // namespace lx
