// The pending room code: a room change, game end, restart, load or abort
// asked for during a step, carried out by the main loop between steps.
// While one is pending, no event is performed.
#pragma once

#include <cstdint>

namespace lx {

constexpr int32_t kNothingPending = -1;
constexpr int32_t kPendingEndGame = -100;
constexpr int32_t kPendingRestart = -200;
constexpr int32_t kPendingLoad = -300;
constexpr int32_t kPendingAbort = -400;

int32_t PendingRoomCode();
void SetPendingRoomCode(int32_t code);
inline void ClearPendingRoomCode() { SetPendingRoomCode(kNothingPending); }
// True while anything is pending.
bool RoomChangePending();

}  // namespace lx
