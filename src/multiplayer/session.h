// Sessions over the network seam. The host keeps the session: it accepts
// players, gives each a non-zero id, tells everyone who joined and left, and
// passes game datagrams between players (each player is connected to the
// host only). Searches find hosts by a datagram to one address or to the
// broadcast address. Everything that arrives is checked before it is used;
// what fails a check is dropped and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/message_codec.h"
#include "multiplayer/session_packets.h"
#include "platform/network.h"

namespace lx::mplay {

struct PlayerEntry {
  uint32_t id = 0;
  std::string name;
};

struct FoundSession {
  platform::NetAddress host;  // where the host accepts players
  uint32_t instance = 0;
  std::string name;
  uint32_t players = 0;
  uint32_t max_players = 0;  // 0: no limit
  bool host_may_move = false;
};

struct HostSettings {
  GameGuid guid{};
  std::string session_name;
  uint32_t max_players = 0;  // 0: no limit
  bool host_may_move = false;
  std::string player_name;
  platform::NetAddress search;  // where searches are answered
};

// Each game datagram that arrives for the local player, with its sender.
using DatagramSink = std::function<void(uint32_t sender, GameDatagram&& datagram)>;
// Work that goes on while a search or a join waits.
using IdleWork = std::function<void()>;

// How long a join waits for the host, and a peer for its welcome.
inline constexpr int kJoinTimeoutMs = 3000;
// How long a session's ending waits for the peers to hear of it.
inline constexpr int kCloseTimeoutMs = 300;

class CSession {
 public:
  virtual ~CSession() = default;

  virtual bool is_host() const = 0;
  uint32_t local_id() const { return local_id_; }
  // The local player first, then the others in the order they joined.
  const std::vector<PlayerEntry>& players() const { return players_; }
  bool HasPlayer(uint32_t id) const;
  // False once the session is gone: ended by its host or the connection lost.
  bool open() const { return open_; }
  // Datagrams that failed a check and were dropped.
  uint64_t dropped() const { return dropped_; }

  // To one player, or to all others for 0. A datagram to the local player
  // arrives at once. False when the player does not exist or the network
  // refused it.
  virtual bool Send(uint32_t to, const GameDatagram& datagram, bool guaranteed) = 0;
  // Handles whatever has arrived, without waiting.
  virtual void Service() = 0;
  // Leaves the session; the host's ending ends it for everyone.
  virtual void Close() = 0;

 protected:
  explicit CSession(DatagramSink sink) : sink_(std::move(sink)) {}
  void Deliver(uint32_t sender, GameDatagram&& datagram) {
    if (sink_) sink_(sender, std::move(datagram));
  }
  // A datagram to the local player arrives as its bytes would have.
  void DeliverLocally(const GameDatagram& datagram) {
    if (auto copy = DecodeDatagram(EncodeDatagram(datagram))) Deliver(local_id_, std::move(*copy));
  }
  void Drop() { ++dropped_; }

  DatagramSink sink_;
  std::vector<PlayerEntry> players_;
  uint32_t local_id_ = 0;
  bool open_ = true;
  uint64_t dropped_ = 0;
};

// Hosts a new session on a fresh endpoint; nullptr when the network cannot.
std::unique_ptr<CSession> HostSession(const HostSettings& settings, DatagramSink sink);

// Joins a found session, waiting up to timeout_ms; nullptr when the host
// cannot be reached, refuses or does not answer.
std::unique_ptr<CSession> JoinSession(const FoundSession& session, const GameGuid& guid,
                                      const std::string& player_name, DatagramSink sink,
                                      const IdleWork& idle, int timeout_ms = kJoinTimeoutMs);

// The sessions of this game that answer a search sent to `target` within
// time_limit_ms. A search of one host ends at its first answer; a broadcast
// one takes the whole time.
std::vector<FoundSession> FindSessions(const GameGuid& guid, const platform::NetAddress& target,
                                       int time_limit_ms, const IdleWork& idle);

// Where this machine listens when sessions are looked for at `target`: only
// on the loopback address when that is where they are looked for.
uint32_t BindAddressFor(uint32_t target_ip);

// A random number for session instances and search nonces (never the
// game's own generator, whose sequence games rely on).
uint32_t RandomTag();

}  // namespace lx::mplay
