// CFont: a font resource, a glyph sheet of alpha values with the box and
// advance of every character (or, for a sprite font, a sprite with one
// image a character). Building sheets is graphics/font_build.h, the font
// list graphics/font_list.h, text layout and drawing graphics/text.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

  // The character lies in first..last.
  bool InRange(uint8_t ch) const { return ch >= first && ch <= last; }
  // Pen advance: the character's shift inside first..last; otherwise the
  // space's when the space is inside, else the first character's.
  int32_t Advance(uint8_t ch) const;
  // The stored height of the first character.
  int32_t LineHeight() const;
  // The sum of the advances.
  int32_t Width(std::string_view text) const;
  // The glyph of a code, all zeros for codes outside 0..255.
  const RGlyph& Glyph(int32_t code) const;

  // ---- Texture (font_list.cpp) -------------------------------------------------
  // The texture of the sheet, for fonts that are not sprite fonts and have a
  // font name (the old one freed); -1 when there is no sheet or no device.
  void CreateTexture();
  void FreeTexture();
  // Everything but the texture, which stays -1.
  void CopyFrom(const CFont& other);
};

}  // namespace lx
