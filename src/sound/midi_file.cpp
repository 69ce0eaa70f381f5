/*
 * Checks that bytes form a well-formed Standard MIDI File, either bare or wrapped in a RIFF RMID
 * container. CheckMidiFile unwraps the container and validates the MThd header. It then walks the
 * chunks until the declared number of MTrk chunks has each passed CheckTrack's event-by-event
 * walk. It returns the bare MIDI bytes, or an empty span on any error. LooksLikeMidi only tests
 * the leading tags.
 */
#include "sound/midi_file.h"

#include <cstring>

namespace lx {

namespace {

uint32_t Big32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Little32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool StartsWith(std::span<const uint8_t> b, size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

// The "data" chunk of a RIFF RMID file, or the bytes themselves.
std::span<const uint8_t> Unwrap(std::span<const uint8_t> b) {
  // RIFF chunk sizes are little-endian, and odd-sized chunks are padded to an even length. An
  // oversized chunk, or no data chunk, gives an empty span. Input that is not RIFF passes through
  // unchanged.
  if (!StartsWith(b, 0, "RIFF") || !StartsWith(b, 8, "RMID")) return b;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = Little32(b.data() + at + 4);
    // The check is written as a subtraction, so a huge size cannot overflow an addition. The loop
    // condition guarantees the subtraction does not underflow.
    if (size > b.size() - at - 8) return {};
    if (StartsWith(b, at, "data")) return b.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

// Reads a variable-length quantity (at most four bytes).
bool ReadVarLen(std::span<const uint8_t> t, size_t& at, uint32_t& value) {
  value = 0;
  // Each byte adds seven bits, and a set high bit means more bytes follow: 0x81 0x00 gives 128. A
  // fourth byte with its high bit still set fails.
  for (int i = 0; i < 4; ++i) {
    if (at >= t.size()) return false;
    uint8_t byte = t[at++];
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

bool CheckTrack(std::span<const uint8_t> t) {
  size_t at = 0;
  uint8_t running = 0;
  while (at < t.size()) {
    uint32_t delta;
    if (!ReadVarLen(t, at, delta)) return false;
    if (at >= t.size()) return false;
    uint8_t status = t[at];
    // A data byte where a status byte should be reuses the previous channel status (running
    // status). Meta and sysex events clear it.
    if (status & 0x80) {
      ++at;
    } else if (running) {
      status = running;
    } else {
      return false;  // running status with nothing to run on
    }
    if (status == 0xFF) {
      if (at >= t.size()) return false;
      uint8_t type = t[at++];
      uint32_t length;
      if (!ReadVarLen(t, at, length) || length > t.size() - at) return false;
      at += length;
      running = 0;
      if (type == 0x2F) return true;  // end of track; the rest is ignored
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!ReadVarLen(t, at, length) || length > t.size() - at) return false;
      at += length;
      running = 0;
    } else if (status >= 0xF0) {
      return false;  // system messages have no place in a file
    } else {
      // Program change and channel pressure carry one data byte, and other channel messages carry
      // two. Each data byte must have its high bit clear.
      const int data_bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      for (int i = 0; i < data_bytes; ++i) {
        if (at >= t.size() || (t[at] & 0x80)) return false;
        ++at;
      }
      running = status;
    }
  }
  return true;
}

}  // namespace

bool LooksLikeMidi(std::span<const uint8_t> bytes) {
  return StartsWith(bytes, 0, "MThd") || (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "RMID"));
}

std::span<const uint8_t> CheckMidiFile(std::span<const uint8_t> bytes) {
  std::span<const uint8_t> b = Unwrap(bytes);
  if (!StartsWith(b, 0, "MThd") || b.size() < 14) return {};
  uint32_t header = Big32(b.data() + 4);
  // The header length may be more than 6; the extra bytes are skipped.
  if (header < 6 || header > b.size() - 8) return {};
  uint16_t format = Big16(b.data() + 8);
  uint16_t tracks = Big16(b.data() + 10);
  uint16_t division = Big16(b.data() + 12);
  if (format > 2 || tracks == 0 || division == 0) return {};
  size_t at = 8 + header;
  int found = 0;
  while (found < tracks) {
    if (at + 8 > b.size()) return {};
    uint32_t size = Big32(b.data() + at + 4);
    if (size > b.size() - at - 8) return {};
    // Chunks of other types are skipped unchecked. Only MTrk chunks count toward the declared
    // number of tracks.
    if (StartsWith(b, at, "MTrk")) {
      if (!CheckTrack(b.subspan(at + 8, size))) return {};
      ++found;
    }
    at += 8 + size;
  }
  // Bytes after the last counted track are allowed and stay in the returned span.
  return b;
}

}  // namespace lx
