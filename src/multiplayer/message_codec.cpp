/*
 * Writes and reads the datagram layout described in the header, using ByteWriter and ByteReader.
 * Encoding appends to the caller's buffer and cuts strings to kMaxStringBytes. Decoding reads
 * fields first and checks the reader after them, rejecting oversize input, unknown kinds or flags,
 * out-of-range data indices and trailing bytes.
 */
#include "multiplayer/message_codec.h"

#include <algorithm>

#include "multiplayer/byte_io.h"

namespace lx::mplay {

void EncodeDatagram(const GameDatagram& datagram, std::vector<uint8_t>& out) {
  ByteWriter w;
  w.U8(datagram.kind);
  w.U32(datagram.id);
  if (datagram.value.is_string()) {
    std::string_view text = datagram.value.text();
    w.U8(1);
    // The cut is by bytes: a 40,000-byte string travels as its first 32,000.
    w.Text(text.substr(0, std::min<size_t>(text.size(), kMaxStringBytes)));
  } else {
    w.U8(0);
    w.F64(datagram.value.real());
  }
  std::vector<uint8_t> bytes = w.Take();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> EncodeDatagram(const GameDatagram& datagram) {
  std::vector<uint8_t> out;
  EncodeDatagram(datagram, out);
  return out;
}

std::optional<GameDatagram> DecodeDatagram(std::span<const uint8_t> bytes) {
  if (bytes.size() > kReceiveBufferBytes) return std::nullopt;
  ByteReader r(bytes);
  GameDatagram d;
  d.kind = r.U8();
  d.id = r.U32();
  uint8_t is_string = r.U8();
  // The reader is checked before any field is used; a failed read yields 0, which would otherwise
  // pass these checks.
  if (!r.ok() || d.kind > kMessage || is_string > 1) return std::nullopt;
  if (d.kind == kDataUpdate && d.id > kMaxDataIndex) return std::nullopt;
  if (is_string) {
    d.value = RValue(r.Text(kMaxStringBytes));
  } else {
    d.value = RValue(r.F64());
  }
  if (!r.Done()) return std::nullopt;
  return d;
}

}  // namespace lx::mplay
