// CBitmap32: a 32-bit image in memory, plus the two ways images are stored in
// game data: the raw image record of sprites and backgrounds, and Windows
// bitmap (BMP) files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lx {

class CStream;

class CBitmap32 {
 public:
  // The image record's version; any other version reads as an empty bitmap.
  static constexpr int32_t kRecordVersion = 540;

  CBitmap32() = default;
  // A bitmap of the given size, every pixel `fill`. Sizes below 0 count as 0.
  CBitmap32(int32_t width, int32_t height, uint32_t fill = 0);

  // false: an empty bitmap without pixels.
  bool exists = false;
  int32_t width = 0;
  int32_t height = 0;
  // Row-major, top row first; each word is ARGB (alpha in the top byte).
  std::vector<uint32_t> pixels;

  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int32_t x, int32_t y, uint32_t argb) {
    pixels[static_cast<size_t>(y) * width + x] = argb;
  }

  // Image record: version, exists flag, then width, height and a compressed
  // block of width × height pixel words (blue, green, red, alpha bytes).
  static CBitmap32 ReadRecord(CStream& stream);
  void WriteRecord(CStream& stream) const;

  friend bool operator==(const CBitmap32&, const CBitmap32&) = default;
};

// Decodes a BMP file: 1, 4 and 8 bits with a palette, 16 bits (5-5-5 or bit
// fields), 24 bits, and 32 bits (plain or bit fields). Uncompressed only.
// Nothing when the data is not such a file. In a plain 32-bit file the fourth
// byte is taken as alpha unless it is 0 in every pixel, in which case the
// image is opaque (most writers leave that byte 0).
std::optional<CBitmap32> DecodeBmp(const uint8_t* data, size_t size);

// Encodes a bottom-up BMP file: 24 bits when every pixel is opaque, else 32
// bits with a version 4 header whose bit fields name the alpha channel, so
// that alpha survives the round trip exactly.
std::vector<uint8_t> EncodeBmp(const CBitmap32& image);

}  // namespace lx
