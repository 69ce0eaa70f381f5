// CFont: a font resource, a glyph sheet of alpha values with the box and
// advance of every character. Sheet building and text drawing are added by
// the text module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lx {

class CStream;

struct RGlyph {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Pen advance.
  int32_t shift = 0;
  // Where the box is drawn relative to the pen.
  int32_t offset = 0;
  friend bool operator==(const RGlyph&, const RGlyph&) = default;
};

class CFont {
 public:
  static constexpr int32_t kVersion = 540;

  std::string font_name;
  int32_t size = 12;
  bool bold = false;
  bool italic = false;
  int32_t first = 32;
  int32_t last = 128;
  // Sprite index of a sprite font, -1 otherwise.
  int32_t sprite = -1;
  std::array<RGlyph, 256> glyphs{};
  int32_t sheet_width = 0;
  int32_t sheet_height = 0;
  // sheet_width × sheet_height alpha values, top row first.
  std::vector<uint8_t> sheet;
  int32_t texture = -1;

  // False for a wrong version or a negative sheet size; truncation throws.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
