/*
 * Encodes and decodes the session datagrams. Host and player packets lead with a one-byte type.
 * Search queries and replies lead with a four-byte magic and a version byte. Each decoder reads
 * through a ByteReader and returns nullopt on a short read, an unknown type, a refused field value
 * or any byte left over. Names are cut to kMaxNameBytes before writing, the same limit the
 * decoders pass to Text.
 */
#include "multiplayer/session_packets.h"

#include <algorithm>
#include <string_view>

#include "multiplayer/byte_io.h"

namespace lx::mplay {

namespace {

constexpr uint8_t kQueryMagic[4] = {'L', 'X', 'S', 'Q'};
constexpr uint8_t kReplyMagic[4] = {'L', 'X', 'S', 'R'};
constexpr uint8_t kSearchVersion = 1;

// Keeps at most kMaxNameBytes bytes from the front; a name already shorter passes through whole.
std::string_view CutName(std::string_view name) {
  return name.substr(0, std::min<size_t>(name.size(), kMaxNameBytes));
}

// All five bytes are read before any check, so r.ok() alone catches input shorter than the header.
// The result is false on a short read, a different magic or any version other than kSearchVersion.
bool ReadMagic(ByteReader& r, const uint8_t (&magic)[4]) {
  uint8_t got[4] = {};
  r.Bytes(got, 4);
  uint8_t version = r.U8();
  return r.ok() && std::equal(got, got + 4, magic) && version == kSearchVersion;
}

}  // namespace

std::vector<uint8_t> EncodePacket(const Packet& packet) {
  ByteWriter w;
  w.U8(static_cast<uint8_t>(packet.type));
  switch (packet.type) {
    case PacketType::kGame: {
      w.U32(packet.player);
      // A game packet is the type byte and the 4-byte player; the buffer is taken out of the
      // writer so EncodeDatagram can append the datagram bytes after these 5 bytes.
      std::vector<uint8_t> out = w.Take();
      EncodeDatagram(packet.datagram, out);
      return out;
    }
    case PacketType::kJoin:
      w.Bytes(packet.guid);
      w.Text(CutName(packet.name));
      break;
    case PacketType::kWelcome:
      w.U32(packet.player);
      w.U32(packet.count);
      break;
    case PacketType::kRefused:
      w.U8(static_cast<uint8_t>(packet.reason));
      break;
    case PacketType::kPlayerJoined:
      w.U32(packet.player);
      w.Text(CutName(packet.name));
      break;
    case PacketType::kPlayerLeft:
      w.U32(packet.player);
      break;
    case PacketType::kSessionEnded:
      break;
  }
  return w.Take();
}

std::optional<Packet> DecodePacket(std::span<const uint8_t> bytes) {
  // Empty input has no type byte, and anything over kMaxPacketBytes is refused before a single
  // byte is read.
  if (bytes.empty() || bytes.size() > kMaxPacketBytes) return std::nullopt;
  ByteReader r(bytes);
  Packet p;
  // Any byte is cast here; values outside the enum fall to the default case and are refused.
  p.type = static_cast<PacketType>(r.U8());
  switch (p.type) {
    case PacketType::kGame: {
      p.player = r.U32();
      if (!r.ok()) return std::nullopt;
      // The datagram starts at offset 5 (type byte plus 4 player bytes). r.ok() above guarantees
      // those 5 bytes exist, and DecodeDatagram is handed the whole rest instead of the reader
      // being checked with Done.
      auto datagram = DecodeDatagram(bytes.subspan(5));
      if (!datagram) return std::nullopt;
      p.datagram = std::move(*datagram);
      return p;
    }
    case PacketType::kJoin:
      r.Bytes(p.guid.data(), p.guid.size());
      p.name = r.Text(kMaxNameBytes);
      break;
    case PacketType::kWelcome:
      p.player = r.U32();
      p.count = r.U32();
      // Player 0 is refused here and for kPlayerJoined and kPlayerLeft; only kGame gives 0 a
      // meaning ("all").
      if (p.player == 0) return std::nullopt;
      break;
    case PacketType::kRefused: {
      // Only the two listed reasons are accepted; any other byte, including 0, fails the packet.
      uint8_t reason = r.U8();
      if (reason != static_cast<uint8_t>(RefusedReason::kOtherGame) &&
          reason != static_cast<uint8_t>(RefusedReason::kFull)) {
        return std::nullopt;
      }
      p.reason = static_cast<RefusedReason>(reason);
      break;
    }
    case PacketType::kPlayerJoined:
      p.player = r.U32();
      p.name = r.Text(kMaxNameBytes);
      if (p.player == 0) return std::nullopt;
      break;
    case PacketType::kPlayerLeft:
      p.player = r.U32();
      if (p.player == 0) return std::nullopt;
      break;
    case PacketType::kSessionEnded:
      break;
    default:
      return std::nullopt;
  }
  // Trailing bytes, or a read that ran past the end, make the whole packet fail.
  if (!r.Done()) return std::nullopt;
  return p;
}

std::vector<uint8_t> EncodeQuery(const SessionQuery& query) {
  ByteWriter w;
  w.Bytes(kQueryMagic);
  w.U8(kSearchVersion);
  w.Bytes(query.guid);
  w.U32(query.nonce);
  return w.Take();
}

std::optional<SessionQuery> DecodeQuery(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  // A query must carry the query magic and kSearchVersion, so a reply packet fed in here is
  // refused.
  if (!ReadMagic(r, kQueryMagic)) return std::nullopt;
  SessionQuery q;
  r.Bytes(q.guid.data(), q.guid.size());
  q.nonce = r.U32();
  if (!r.Done()) return std::nullopt;
  return q;
}

std::vector<uint8_t> EncodeReply(const SessionReply& reply) {
  ByteWriter w;
  w.Bytes(kReplyMagic);
  w.U8(kSearchVersion);
  w.Bytes(reply.guid);
  w.U32(reply.nonce);
  w.U32(reply.instance);
  w.U16(reply.port);
  w.U32(reply.players);
  w.U32(reply.max_players);
  w.U8(reply.host_may_move ? 1 : 0);
  w.Text(CutName(reply.name));
  return w.Take();
}

std::optional<SessionReply> DecodeReply(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  if (!ReadMagic(r, kReplyMagic)) return std::nullopt;
  SessionReply s;
  r.Bytes(s.guid.data(), s.guid.size());
  s.nonce = r.U32();
  s.instance = r.U32();
  s.port = r.U16();
  s.players = r.U32();
  s.max_players = r.U32();
  uint8_t flags = r.U8();
  s.name = r.Text(kMaxNameBytes);
  // The checks run after every field is read, so one Done() test covers both short and over-long
  // input. The flags byte may only be 0 or 1, and port 0 is refused.
  if (!r.Done() || flags > 1 || s.port == 0) return std::nullopt;
  s.host_may_move = flags == 1;
  return s;
}

}  // namespace lx::mplay
