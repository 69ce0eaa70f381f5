// The datagrams a session's own machinery exchanges around the game
// datagrams: between the host and the players that joined it, and between a
// search and the hosts that answer it. Every decoder accepts exactly one
// well-formed packet and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/message_codec.h"

namespace lx::mplay {

// The game's GUID: only copies of the same game see each other's sessions.
using GameGuid = std::array<uint8_t, 16>;

// Names of sessions and players travel cut to this length.
inline constexpr uint32_t kMaxNameBytes = kMaxStringBytes;
// No packet between host and players is longer: a game datagram of the
// longest string with its header fits.
inline constexpr size_t kMaxPacketBytes = kReceiveBufferBytes;

enum class PacketType : uint8_t {
  kGame = 1,          // player, then a game datagram
  kJoin = 2,          // guid, player name: a connected peer asks to join
  kWelcome = 3,       // player (the new player's id), count of players that follow
  kRefused = 4,       // reason
  kPlayerJoined = 5,  // player, name
  kPlayerLeft = 6,    // player
  kSessionEnded = 7,  // the host closed the session
};

enum class RefusedReason : uint8_t { kOtherGame = 1, kFull = 2 };

struct Packet {
  PacketType type = PacketType::kGame;
  // kGame: the receiver (0 all) on the way to the host, the sender on the
  // way from it. kWelcome, kPlayerJoined, kPlayerLeft: the player.
  uint32_t player = 0;
  uint32_t count = 0;  // kWelcome
  RefusedReason reason = RefusedReason::kFull;
  GameGuid guid{};   // kJoin
  std::string name;  // kJoin, kPlayerJoined
  GameDatagram datagram;
};

inline Packet MakePacket(PacketType type, uint32_t player = 0) {
  Packet p;
  p.type = type;
  p.player = player;
  return p;
}

std::vector<uint8_t> EncodePacket(const Packet& packet);
std::optional<Packet> DecodePacket(std::span<const uint8_t> bytes);

// A search for sessions of one game, and a host's answer. The nonce ties an
// answer to its search.
struct SessionQuery {
  GameGuid guid{};
  uint32_t nonce = 0;
};

struct SessionReply {
  GameGuid guid{};
  uint32_t nonce = 0;
  uint32_t instance = 0;  // this session among the host's sessions
  uint16_t port = 0;      // where the host accepts players
  uint32_t players = 0;
  uint32_t max_players = 0;  // 0: no limit
  bool host_may_move = false;
  std::string name;
};

std::vector<uint8_t> EncodeQuery(const SessionQuery& query);
std::optional<SessionQuery> DecodeQuery(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeReply(const SessionReply& reply);
std::optional<SessionReply> DecodeReply(std::span<const uint8_t> bytes);

}  // namespace lx::mplay
