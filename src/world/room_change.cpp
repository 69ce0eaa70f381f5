/*
 * Holds the pending room code in one file-local variable, read and written only through these
 * functions.
 */
#include "world/room_change.h"

namespace lx {

namespace {
int32_t g_pending = kNothingPending;
}  // namespace

int32_t PendingRoomCode() { return g_pending; }
void SetPendingRoomCode(int32_t code) { g_pending = code; }
bool RoomChangePending() { return g_pending != kNothingPending; }

}  // namespace lx
