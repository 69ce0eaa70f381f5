#include "functions/save_functions.h"

#include "functions/handler.h"
#include "world/room_change.h"
#include "world/run_state.h"
#include "world/saved_game.h"

namespace lx {

namespace {

LX_FUNCTION(GameSave) { SaveGame(args[0].str()); }

// Loading replaces every room and instance, so it waits until no event is
// running: the code after the call still runs to the end of the step.
LX_FUNCTION(GameLoad) {
  // A fatal error has ended the game already.
  if (PendingRoomCode() == kPendingAbort) return;
  RunState().pending_load_file = args[0].str();
  SetPendingRoomCode(kPendingLoad);
}

}  // namespace

void RegisterSaveFunctions() {
  RegisterFunction("game_save", GameSave, 1);
  RegisterFunction("game_load", GameLoad, 1);
  InstallSavedGameHooks();
}

}  // namespace lx
