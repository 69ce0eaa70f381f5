/*
 * Game-code commands for moving between rooms, ending or restarting the game, and pausing. Room
 * moves go through RequestRoomGoto. Restart, end and game restart set a pending room code, which
 * is either a room index or one of the special codes, instead of changing rooms inside the call.
 */
#include "functions/room_commands.h"

#include <cmath>

#include "code/error.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "world/main_loop.h"
#include "world/room_change.h"
#include "world/room_runtime.h"

namespace lx {

namespace {

// Room arguments are rounded half-even and saturated to 32 bits, so 2.5 names room 2.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }

LX_FUNCTION(RoomGoto) { RequestRoomGoto(IntArg(args[0])); }

LX_FUNCTION(RoomGotoPrevious) {
  const int32_t previous = RoomPrevious(CurrentRoomIndex());
  // Either condition reports the error: being in the first room, or having no earlier room (a
  // negative result).
  if (CurrentRoomIndex() == RoomFirst() || previous < 0) {
    ReportErrorInContext("Moving to previous room before the first room.", true);
    return;
  }
  RequestRoomGoto(previous);
}

LX_FUNCTION(RoomGotoNext) {
  const int32_t next = RoomNext(CurrentRoomIndex());
  if (CurrentRoomIndex() == RoomLast() || next < 0) {
    ReportErrorInContext("Moving to next room after the last room.", true);
    return;
  }
  RequestRoomGoto(next);
}

LX_FUNCTION(RoomPreviousOf) {
  const int32_t room = IntArg(args[0]);
  // An unknown room gives -1 without reporting an error.
  result.SetReal(RoomExists(room) ? RoomPrevious(room) : -1);
}

LX_FUNCTION(RoomNextOf) {
  const int32_t room = IntArg(args[0]);
  result.SetReal(RoomExists(room) ? RoomNext(room) : -1);
}

LX_FUNCTION(RoomRestart) {
  // With no current room (a negative index) the call does nothing.
  if (CurrentRoomIndex() >= 0) SetPendingRoomCode(CurrentRoomIndex());
}

LX_FUNCTION(GameEnd) { SetPendingRoomCode(kPendingEndGame); }
LX_FUNCTION(GameRestart) { SetPendingRoomCode(kPendingRestart); }

LX_FUNCTION(Sleep) {
  const double ms = args[0].real();
  // This also rejects NaN and negative values. For example, 16.7 ms waits 16700 microseconds.
  if (!(ms > 0)) return;
  WaitMicroseconds(RoundToInt64(ms * 1000));
}

}  // namespace

void RegisterRoomCommands() {
  RegisterFunction("room_goto", RoomGoto, 1);
  RegisterFunction("room_goto_previous", RoomGotoPrevious, 0);
  RegisterFunction("room_goto_next", RoomGotoNext, 0);
  RegisterFunction("room_previous", RoomPreviousOf, 1);
  RegisterFunction("room_next", RoomNextOf, 1);
  RegisterFunction("room_restart", RoomRestart, 0);
  RegisterFunction("game_end", GameEnd, 0);
  RegisterFunction("game_restart", GameRestart, 0);
  RegisterFunction("sleep", Sleep, 1);
}

}  // namespace lx
