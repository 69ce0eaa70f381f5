// The bytes of one game datagram, the unit that games exchange: a message
// (an id and a value) or an update of one shared-data entry.
//
//   1 byte   kind: 1 message, 0 shared-data update
//   4 bytes  id: the message id or the shared-data index
//   1 byte   1 when the value is a string, 0 for a real
//   string:  4-byte length n (at most 32000), then the n bytes
//   real:    the 8-byte IEEE double
//
// All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "code/value.h"

namespace lx::mplay {

// Longer strings travel as their first kMaxStringBytes bytes.
inline constexpr uint32_t kMaxStringBytes = 32000;
// Shared-data entries are 0 to kMaxDataIndex.
inline constexpr uint32_t kMaxDataIndex = 1000000;
// Received datagrams longer than this are dropped unread.
inline constexpr size_t kReceiveBufferBytes = 33000;

enum DatagramKind : uint8_t { kDataUpdate = 0, kMessage = 1 };

struct GameDatagram {
  uint8_t kind = kMessage;
  uint32_t id = 0;
  RValue value;
};

void EncodeDatagram(const GameDatagram& datagram, std::vector<uint8_t>& out);
std::vector<uint8_t> EncodeDatagram(const GameDatagram& datagram);

// The datagram these bytes hold, or nullopt when they are not exactly one
// well-formed datagram: an unknown kind or value flag, a length that does not
// match, a string over the limit or a shared-data index out of range.
std::optional<GameDatagram> DecodeDatagram(std::span<const uint8_t> bytes);

}  // namespace lx::mplay
