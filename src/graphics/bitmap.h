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

  // ---- Operations (bitmap_ops.cpp) ---------------------------------------------
  // The width × height pixels from (left, top); empty unless the source has
  // pixels and the rectangle lies inside it.
  static CBitmap32 SubRect(const CBitmap32& source, int32_t left, int32_t top, int32_t width,
                           int32_t height);
  // Opaque, one game colour (sizes below 1 count as 1).
  static CBitmap32 Filled(int32_t width, int32_t height, int32_t game_colour);
  // Opaque, from the first to the second game colour; kinds 0 to 5 as the
  // gradient functions number them (others give the first colour).
  static CBitmap32 Gradient(int32_t width, int32_t height, int32_t first, int32_t second,
                            int32_t kind);
  // The pixels taken as they are, then the transparency rule when
  // `transparent` and the smoothing rule when both flags are set.
  void ApplyFlags(bool smooth, bool transparent);
  // The bottom-left pixel's colour becomes transparent; transparent pixels
  // take the colour of an opaque neighbour so filtering does not bleed it.
  void MakeTransparent();
  // Pixels next to transparent ones lose 32 of alpha for each.
  void SmoothEdges();
  // Alpha becomes at most the other's brightness where the two overlap.
  void AlphaFrom(const CBitmap32& other);
  // Nearest-neighbour resize to width × height.
  CBitmap32 Resized(int32_t width, int32_t height) const;
  struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  // The box of the pixels with alpha; left > right when there are none.
  Box BoundingBox() const;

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
