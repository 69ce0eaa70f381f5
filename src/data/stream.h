// CStream: the in-memory byte stream with the primitive encodings shared by
// the game data and saved games. Every read is bounds-checked: running past
// the end, or a length field that claims more bytes than remain, throws
// StreamReadError before anything of the claimed size is allocated.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

class StreamReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CStream {
 public:
  // The largest block one compressed record may ever inflate to: lengths in
  // the format are signed 32-bit, so nothing larger can be addressed anyway.
  static constexpr size_t kMaxInflatedSize = 0x7FFFFFFF;
  // Fixed so that written games are byte-for-byte reproducible.
  static constexpr int kCompressionLevel = 6;

  CStream() = default;
  explicit CStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  // The most one compressed block may inflate to; larger blocks fail with
  // the read error. Streams made by ReadCompressed inherit it. Lets callers
  // that read untrusted data (a fuzzer) keep memory small.
  size_t max_block_size() const { return max_block_; }
  void set_max_block_size(size_t size) { max_block_ = std::min(size, kMaxInflatedSize); }

  // ---- Reading ----
  int32_t ReadInt();
  double ReadReal();
  // True when the stored integer is above 0 (so -1 reads as false).
  bool ReadBool();
  std::string ReadString();
  // Exactly `size` raw bytes.
  void ReadBytes(void* out, size_t size);
  void Skip(size_t size);
  // A length-prefixed zlib block, inflated into a new stream at position 0.
  CStream ReadCompressed();
  // A length-prefixed zlib block that must inflate to at least `size` bytes,
  // written straight into `out`; anything beyond is ignored. A claim that the
  // block cannot possibly satisfy fails before `out` is touched.
  void ReadCompressedInto(uint8_t* out, size_t size);
  // Checks a compressed block that ReadCompressedInto would read could yield
  // `size` bytes, without reading it; throws StreamReadError otherwise. Lets
  // callers refuse absurd sizes before allocating.
  void CheckCompressedCanHold(size_t size) const;
  // A presence flag, then a compressed BMP file. A bitmap that does not
  // decode is absent, without error.
  std::optional<CBitmap32> ReadImage();

  // ---- Writing (at the position, growing the stream as needed) ----
  void WriteInt(int32_t value);
  void WriteReal(double value);
  void WriteBool(bool value);
  void WriteString(std::string_view text);
  void WriteBytes(const void* bytes, size_t size);
  void WriteCompressed(const uint8_t* bytes, size_t size);
  void WriteCompressed(const CStream& content) {
    WriteCompressed(content.data_.data(), content.data_.size());
  }
  // Absent when `image` is null or holds no pixels.
  void WriteImage(const CBitmap32* image);

  // ---- Position and contents ----
  size_t position() const { return pos_; }
  // Positions beyond the end are allowed (like a memory stream); the next
  // read then fails and the next write pads with zeros.
  void Seek(size_t position) { pos_ = position; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  std::vector<uint8_t>& mutable_data() { return data_; }
  std::vector<uint8_t> TakeData() {
    pos_ = 0;
    return std::move(data_);
  }

 private:
  // Throws unless `size` bytes remain.
  void Need(size_t size) const;
  // Reads a block length and checks the bytes are there.
  size_t ReadBlockLength();
  uint8_t* WritePointer(size_t size);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  size_t max_block_ = kMaxInflatedSize;
};

}  // namespace lx
