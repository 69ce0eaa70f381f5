/*
 * Registers the game's multiplayer functions and forwards each to the shared object from
 * GetMultiplayer. Arguments are converted on the way: reals are rounded to int64, flags count as
 * true from 0.5, and booleans come back as 1 or 0. Player arguments may be an id or a name,
 * resolved through Player. When Player names nobody, the message functions return without setting
 * result. IPX, modem and serial initialisation all call InitUnavailable; only TCP/IP has its own
 * path.
 */
#include "multiplayer/mplay_functions.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "functions/handler.h"
#include "functions/rounding.h"
#include "multiplayer/multiplayer.h"

namespace lx {

namespace {

using mplay::CMultiplayer;
using mplay::GetMultiplayer;

bool Flag(const RValue& v) { return v.real() >= 0.5; }
double Bool(bool b) { return b ? 1 : 0; }
int64_t Int(const RValue& v) { return RoundToInt64(v.real()); }

// The player an argument names: its id, or for a string the first player
// of that name in a fresh look at the players. nullopt names nobody.
std::optional<uint32_t> Player(const RValue& v) {
  // A name is resolved by PlayerNamed; its nullopt, when nobody matches, passes straight through.
  if (v.is_string()) return GetMultiplayer().PlayerNamed(v.text());
  int64_t id = Int(v);
  // Ids below 0 or above 4294967295 name nobody. 0 passes through and means every sender to the
  // message queue.
  if (id < 0 || id > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(id);
}

// Message ids travel as 32 bits; other numbers wrap around.
uint32_t MessageId(const RValue& v) { return static_cast<uint32_t>(static_cast<uint64_t>(Int(v))); }

// The IPX, modem and serial functions read none of their registered arguments.
LX_FUNCTION(InitIpx) { result.SetReal(Bool(GetMultiplayer().InitUnavailable())); }
LX_FUNCTION(InitTcpIp) { result.SetReal(Bool(GetMultiplayer().InitTcpIp(args[0].text()))); }
LX_FUNCTION(InitModem) { result.SetReal(Bool(GetMultiplayer().InitUnavailable())); }
LX_FUNCTION(InitSerial) { result.SetReal(Bool(GetMultiplayer().InitUnavailable())); }
LX_FUNCTION(ConnectStatus) { result.SetReal(GetMultiplayer().connection_kind()); }
LX_FUNCTION(End) { result.SetReal(Bool(GetMultiplayer().End())); }

// This always returns 1.
LX_FUNCTION(SessionMode) {
  GetMultiplayer().SetSessionMode(Flag(args[0]));
  result.SetReal(1);
}
LX_FUNCTION(SessionCreate) {
  result.SetReal(
      Bool(GetMultiplayer().CreateSession(args[0].text(), Int(args[1]), args[2].text())));
}
LX_FUNCTION(SessionFind) { result.SetReal(GetMultiplayer().FindSessions()); }
LX_FUNCTION(SessionName) { result.SetString(GetMultiplayer().SessionName(Int(args[0]))); }
LX_FUNCTION(SessionJoin) {
  result.SetReal(Bool(GetMultiplayer().JoinSession(Int(args[0]), args[1].text())));
}
LX_FUNCTION(SessionStatus) { result.SetReal(GetMultiplayer().session_status()); }
LX_FUNCTION(SessionEnd) { result.SetReal(Bool(GetMultiplayer().EndSession())); }

LX_FUNCTION(PlayerFind) { result.SetReal(GetMultiplayer().FindPlayers()); }
LX_FUNCTION(PlayerName) { result.SetString(GetMultiplayer().PlayerName(Int(args[0]))); }
LX_FUNCTION(PlayerId) { result.SetReal(GetMultiplayer().PlayerId(Int(args[0]))); }

LX_FUNCTION(DataWrite) { result.SetReal(Bool(GetMultiplayer().WriteData(Int(args[0]), args[1]))); }
// The whole value is copied into result, so a string stays a string and a real stays a real.
LX_FUNCTION(DataRead) { result = GetMultiplayer().ReadData(Int(args[0])); }
LX_FUNCTION(DataMode) {
  GetMultiplayer().SetDataMode(Flag(args[0]));
  result.SetReal(1);
}

// When the target names nobody, result is left as it was.
void Send(RValue& result, RValue* args, bool guaranteed) {
  auto to = Player(args[0]);
  if (!to) return;
  result.SetReal(Bool(GetMultiplayer().SendMessage(*to, MessageId(args[1]), args[2], guaranteed)));
}
LX_FUNCTION(MessageSend) { Send(result, args, false); }
LX_FUNCTION(MessageSendGuaranteed) { Send(result, args, true); }

LX_FUNCTION(MessageReceive) {
  auto from = Player(args[0]);
  if (from) result.SetReal(Bool(GetMultiplayer().ReceiveMessage(*from)));
}
// These four read the message the multiplayer object currently holds.
LX_FUNCTION(MessageId) { result.SetReal(GetMultiplayer().current_message().id); }
LX_FUNCTION(MessageValue) { result = GetMultiplayer().current_message().value; }
LX_FUNCTION(MessagePlayer) { result.SetReal(GetMultiplayer().current_message().player); }
LX_FUNCTION(MessageName) { result.SetString(GetMultiplayer().CurrentSenderName()); }
LX_FUNCTION(MessageCount) {
  auto from = Player(args[0]);
  if (from) result.SetReal(GetMultiplayer().CountMessages(*from));
}
// This returns 1 whenever the player resolves, even if nothing was cleared.
LX_FUNCTION(MessageClear) {
  auto from = Player(args[0]);
  if (!from) return;
  GetMultiplayer().ClearMessages(*from);
  result.SetReal(1);
}

LX_FUNCTION(IpAddress) { result.SetString(GetMultiplayer().LocalIpAddress()); }

}  // namespace

// The counts match what each handler reads, except init_modem (2) and init_serial (5), whose
// arguments are ignored.
void RegisterMultiplayerFunctions() {
  RegisterFunction("mplay_init_ipx", InitIpx, 0);
  RegisterFunction("mplay_init_tcpip", InitTcpIp, 1);
  RegisterFunction("mplay_init_modem", InitModem, 2);
  RegisterFunction("mplay_init_serial", InitSerial, 5);
  RegisterFunction("mplay_connect_status", ConnectStatus, 0);
  RegisterFunction("mplay_end", End, 0);
  RegisterFunction("mplay_session_mode", SessionMode, 1);
  RegisterFunction("mplay_session_create", SessionCreate, 3);
  RegisterFunction("mplay_session_find", SessionFind, 0);
  RegisterFunction("mplay_session_name", SessionName, 1);
  RegisterFunction("mplay_session_join", SessionJoin, 2);
  RegisterFunction("mplay_session_status", SessionStatus, 0);
  RegisterFunction("mplay_session_end", SessionEnd, 0);
  RegisterFunction("mplay_player_find", PlayerFind, 0);
  RegisterFunction("mplay_player_name", PlayerName, 1);
  RegisterFunction("mplay_player_id", PlayerId, 1);
  RegisterFunction("mplay_data_write", DataWrite, 2);
  RegisterFunction("mplay_data_read", DataRead, 1);
  RegisterFunction("mplay_data_mode", DataMode, 1);
  RegisterFunction("mplay_message_send", MessageSend, 3);
  RegisterFunction("mplay_message_send_guaranteed", MessageSendGuaranteed, 3);
  RegisterFunction("mplay_message_receive", MessageReceive, 1);
  RegisterFunction("mplay_message_id", MessageId, 0);
  RegisterFunction("mplay_message_value", MessageValue, 0);
  RegisterFunction("mplay_message_player", MessagePlayer, 0);
  RegisterFunction("mplay_message_name", MessageName, 0);
  RegisterFunction("mplay_message_count", MessageCount, 1);
  RegisterFunction("mplay_message_clear", MessageClear, 1);
  RegisterFunction("mplay_ipaddress", IpAddress, 0);
}

}  // namespace lx
