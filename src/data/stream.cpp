/*
 * Reads and writes the game data's primitive encodings over a byte vector and a position: integers
 * and reals are copied raw, booleans and string lengths are 32-bit integers, and blocks are zlib
 * data behind a 32-bit length. Reads go through Need or ReadBlockLength, so a claim larger than
 * what remains throws StreamReadError before a copy of that size. Compressed blocks are inflated
 * by Inflater, and writes go through WritePointer, which grows the vector to fit.
 */
#include "data/stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace lx {

// The encodings are little-endian and are copied to and from memory as is.
static_assert(std::endian::native == std::endian::little, "little-endian host expected");

namespace {

// Deflate cannot expand data by more than about 1032:1; a block whose claimed
// inflated size exceeds this bound for its length is corrupt.
constexpr uint64_t kMaxInflateRatio = 1040;
// Extra allowance on top of the ratio so tiny blocks may still claim small contents: a 10-byte
// block may claim up to 10 * 1040 + 1024 = 11424 bytes.
constexpr uint64_t kInflateSlack = 1024;

// Owns one z_stream over a fixed input; inflateEnd runs on every exit, including throws from Fill,
// and copying is deleted so it runs once.
class Inflater {
 public:
  Inflater(const uint8_t* in, size_t size) {
    if (inflateInit(&z_) != Z_OK) throw std::bad_alloc();
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(size);
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates into `out` until it is full or the zlib stream ends. Returns true
  // at the stream's end. Corrupt or truncated input throws.
  bool Fill(uint8_t* out, size_t size, size_t& produced) {
    // Output restarts at the caller's pointer on each call while input continues where the last
    // call stopped, so a caller may grow its buffer and call again.
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(size);
    while (z_.avail_out > 0) {
      int ret = inflate(&z_, Z_NO_FLUSH);
      if (ret == Z_STREAM_END) {
        produced = size - z_.avail_out;
        return true;
      }
      if (ret == Z_MEM_ERROR) throw std::bad_alloc();
      // With the input used up, a buffer error means the block ended before the zlib stream did.
      if (ret == Z_BUF_ERROR && z_.avail_in == 0) {
        throw StreamReadError("Compressed block is truncated");
      }
      if (ret != Z_OK && ret != Z_BUF_ERROR) {
        throw StreamReadError("Compressed block is corrupt");
      }
    }
    produced = size;
    return false;
  }

 private:
  z_stream z_{};
};

}  // namespace

void CStream::Need(size_t size) const {
  if (size > remaining()) throw StreamReadError("Read past the end of the data");
}

int32_t CStream::ReadInt() {
  int32_t value;
  ReadBytes(&value, sizeof value);
  return value;
}

double CStream::ReadReal() {
  double value;
  ReadBytes(&value, sizeof value);
  return value;
}

bool CStream::ReadBool() { return ReadInt() > 0; }

std::string CStream::ReadString() {
  size_t n = ReadBlockLength();
  std::string text(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return text;
}

void CStream::ReadBytes(void* out, size_t size) {
  Need(size);
  if (size > 0) std::memcpy(out, data_.data() + pos_, size);
  pos_ += size;
}

void CStream::Skip(size_t size) {
  Need(size);
  pos_ += size;
}

size_t CStream::ReadBlockLength() {
  int32_t n = ReadInt();
  if (n < 0) throw StreamReadError("Negative length");
  Need(static_cast<size_t>(n));
  return static_cast<size_t>(n);
}

CStream CStream::ReadCompressed() {
  size_t n = ReadBlockLength();
  Inflater inflater(data_.data() + pos_, n);
  // Most of a game's data is already-compressed images, so the content is
  // usually not much larger than the block; guessing close keeps the pages
  // that are zeroed but never used few.
  // One byte beyond the limit tells a block that fits exactly from one that
  // is too large.
  const size_t capacity = max_block_ + 1;
  // Starts a quarter above the block size, at least 64 KiB and never past capacity: a 100000-byte
  // block starts at 125000 bytes, a 1000-byte one at 65536.
  std::vector<uint8_t> out(std::min<size_t>(std::max<size_t>(n + n / 4, 64 * 1024), capacity));
  size_t total = 0;
  for (;;) {
    size_t produced = 0;
    // The pointer is recomputed each pass because resize may move the buffer; Fill continues the
    // same zlib stream into the unused tail.
    bool done = inflater.Fill(out.data() + total, out.size() - total, produced);
    total += produced;
    if (total > max_block_) throw StreamReadError("Compressed block is too large");
    if (done) break;
    // Always grows: reaching here with the buffer at capacity would mean total equals capacity,
    // which the size check above already rejected.
    out.resize(std::min(out.size() * 2, capacity));
  }
  out.resize(total);
  // Steps over the whole stored block, not just what zlib consumed, so bytes after the zlib end
  // inside the block are ignored.
  pos_ += n;
  CStream result(std::move(out));
  result.max_block_ = max_block_;
  return result;
}

void CStream::CheckCompressedCanHold(size_t size) const {
  int32_t n;
  Need(sizeof n);
  std::memcpy(&n, data_.data() + pos_, sizeof n);
  // Peeks at the length without moving the position; Need above guarantees remaining() is at least
  // four, so the subtraction cannot wrap.
  if (n < 0 || static_cast<size_t>(n) > remaining() - sizeof n) {
    throw StreamReadError("Read past the end of the data");
  }
  // Example: a 10-byte block may promise at most 11424 bytes, so asking it for 20000 fails here
  // without inflating anything.
  if (size > max_block_ ||
      static_cast<uint64_t>(size) > static_cast<uint64_t>(n) * kMaxInflateRatio + kInflateSlack) {
    throw StreamReadError("Compressed block is too small for its contents");
  }
}

void CStream::ReadCompressedInto(uint8_t* out, size_t size) {
  CheckCompressedCanHold(size);
  size_t n = ReadBlockLength();
  if (size > 0) {
    Inflater inflater(data_.data() + pos_, n);
    size_t produced = 0;
    inflater.Fill(out, size, produced);
    if (produced < size) throw StreamReadError("Compressed block is too short");
  }
  pos_ += n;
}

std::optional<CBitmap32> CStream::ReadImage() {
  if (!ReadBool()) return std::nullopt;
  CStream file = ReadCompressed();
  return DecodeBmp(file.data().data(), file.size());
}

uint8_t* CStream::WritePointer(size_t size) {
  size_t end = pos_ + size;
  if (end > data_.size()) data_.resize(end);
  uint8_t* p = data_.data() + pos_;
  pos_ = end;
  return p;
}

void CStream::WriteBytes(const void* bytes, size_t size) {
  // Even an empty write calls WritePointer, so a position set beyond the end still pads the stream
  // with zeros up to it.
  if (size == 0) {
    WritePointer(0);
    return;
  }
  std::memcpy(WritePointer(size), bytes, size);
}

void CStream::WriteInt(int32_t value) { WriteBytes(&value, sizeof value); }
void CStream::WriteReal(double value) { WriteBytes(&value, sizeof value); }
void CStream::WriteBool(bool value) { WriteInt(value ? 1 : 0); }

void CStream::WriteString(std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("String too long for the game data");
  }
  WriteInt(static_cast<int32_t>(text.size()));
  WriteBytes(text.data(), text.size());
}

void CStream::WriteCompressed(const uint8_t* bytes, size_t size) {
  if (size > kMaxInflatedSize) throw std::length_error("Block too large for the game data");
  z_stream z{};
  // The output is sized by deflateBound, so one Z_FINISH call is expected to finish the stream.
  if (deflateInit(&z, kCompressionLevel) != Z_OK) throw std::bad_alloc();
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)));
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int ret = deflate(&z, Z_FINISH);
  size_t written = out.size() - z.avail_out;
  deflateEnd(&z);
  if (ret != Z_STREAM_END) throw std::runtime_error("Compression failed");
  if (written > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("Block too large for the game data");
  }
  WriteInt(static_cast<int32_t>(written));
  WriteBytes(out.data(), written);
}

void CStream::WriteImage(const CBitmap32* image) {
  if (image == nullptr || !image->exists || image->pixels.empty()) {
    WriteBool(false);
    return;
  }
  WriteBool(true);
  std::vector<uint8_t> file = EncodeBmp(*image);
  WriteCompressed(file.data(), file.size());
}

}  // namespace lx
