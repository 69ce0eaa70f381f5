// The game-wide multiplayer state behind the mplay_ functions: the
// connection, the session and the local player, the lists of the last
// searches, the received messages and the shared data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/value.h"
#include "multiplayer/message_queue.h"
#include "multiplayer/session.h"
#include "multiplayer/shared_data.h"

namespace lx::mplay {

enum ConnectionKind : int { kNoConnection = 0, kIpx = 1, kTcpIp = 2, kModem = 3, kSerial = 4 };
enum SessionStatus : int { kNoSession = 0, kCreated = 1, kJoined = 2 };

// Where searches go and sessions are answered when no port is given.
inline constexpr uint16_t kDefaultPort = 6510;
// How long a search waits for answers.
inline constexpr int kSearchTimeMs = 1000;
// Names the address searches go to when the connection names none, in
// place of the broadcast address (tests keep to the loopback address).
inline constexpr const char* kSearchAddressVariable = "LUDRIX_MPLAY_SEARCH_ADDRESS";

class CMultiplayer {
 public:
  CMultiplayer() = default;
  ~CMultiplayer();
  CMultiplayer(const CMultiplayer&) = delete;
  CMultiplayer& operator=(const CMultiplayer&) = delete;

  // "host", "host:port", ":port" or "" (search the local network). False
  // when already connected or the port is not a number from 1 to 65535.
  bool InitTcpIp(std::string_view address);
  // The connection kinds this platform cannot offer.
  bool InitUnavailable() { return false; }
  int connection_kind() const { return kind_; }
  // Ends the session, then the connection.
  bool End();

  void SetSessionMode(bool host_may_move) { host_may_move_ = host_may_move; }
  void SetDataMode(bool guaranteed) { guaranteed_data_ = guaranteed; }

  bool CreateSession(std::string_view name, int64_t max_players, std::string_view player_name);
  // Searches anew; the number of sessions found.
  int FindSessions();
  std::string SessionName(int64_t index) const;
  bool JoinSession(int64_t index, std::string_view player_name);
  // Only the game changes it: a session its host ended stays, with the
  // local player alone in it, until the game ends it too.
  int session_status() const { return status_; }
  bool EndSession();

  // Takes the session's players anew; their number (0 without a session).
  int FindPlayers();
  std::string PlayerName(int64_t index) const;
  uint32_t PlayerId(int64_t index) const;
  // The id of the first player with this name after a new look at the
  // players; nullopt when none has it.
  std::optional<uint32_t> PlayerNamed(std::string_view name);

  bool WriteData(int64_t index, const RValue& value);
  RValue ReadData(int64_t index);

  bool SendMessage(uint32_t to, uint32_t id, const RValue& value, bool guaranteed);
  bool ReceiveMessage(uint32_t from);
  const ReceivedMessage& current_message() const { return current_; }
  std::string CurrentSenderName();
  int CountMessages(uint32_t from);
  void ClearMessages(uint32_t from);

  std::string LocalIpAddress();

  // Handles what has arrived: messages join the queue, updates change the
  // shared data, players come and go. With a positive interval, does nothing
  // when it last ran less than that long ago.
  void ProcessIncoming(int at_most_every_ms = 0);
  // Datagrams dropped because they failed a check.
  uint64_t dropped() const;

 private:
  // The address searches go to; nullopt when it cannot be found.
  std::optional<platform::NetAddress> SearchTarget();
  DatagramSink MakeSink();
  void OnDatagram(uint32_t sender, GameDatagram&& datagram);

  int kind_ = kNoConnection;
  int status_ = kNoSession;
  bool host_may_move_ = false;
  bool guaranteed_data_ = false;
  std::string host_;  // of the connection; "" for the local network
  uint16_t port_ = kDefaultPort;

  std::unique_ptr<CSession> session_;
  uint64_t dropped_before_ = 0;  // by sessions that ended
  std::vector<FoundSession> sessions_;
  std::vector<PlayerEntry> players_;

  MessageQueue queue_;
  SharedData data_;
  ReceivedMessage current_;
  int64_t last_service_us_ = 0;
};

CMultiplayer& GetMultiplayer();
// Ends everything and starts afresh (tests).
void ResetMultiplayer();

}  // namespace lx::mplay
