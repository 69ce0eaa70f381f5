// Building a font's glyph table and sheet: from a system font drawn on a
// canvas (the layout and the two drawing passes of the font Part), and from
// the frames of a sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/font.h"

namespace lx {

class CSprite;

// A grey drawing canvas: one byte a pixel, red, green and blue alike.
struct RGreyCanvas {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  RGreyCanvas(int32_t w, int32_t h, uint8_t fill)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  // Draws `grey` over the pixel with the coverage 0..255 (outside: nothing).
  void Blend(int32_t x, int32_t y, uint8_t coverage, uint8_t grey) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage == 0) return;
    uint8_t& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    p = static_cast<uint8_t>((p * (255 - coverage) + grey * coverage + 127) / 255);
  }
};

// What building a sheet needs of a system font set on a canvas.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The canvas's text height of "W": the height of every character's box.
  virtual int32_t TextHeight() = 0;
  // The character's A, B and C widths (space before, black box, space
  // after); false when the font does not tell them.
  virtual bool AbcWidths(uint8_t ch, int32_t& a, int32_t& b, int32_t& c) = 0;
  // The canvas's text width of the character.
  virtual int32_t TextWidth(uint8_t ch) = 0;
  // Draws the character in `grey` with its text cell's top-left at (x, y).
  virtual void DrawCharacter(uint8_t ch, int32_t x, int32_t y, RGreyCanvas& canvas,
                             uint8_t grey) = 0;
};

// Sheets are never made wider than this (a huge font then gets a tall
// sheet rather than an endless doubling).
inline constexpr int32_t kMaxSheetWidth = 8192;

// Lays out the characters first..last of the font (those of them within
// 0..255) from the source, then draws them: the glyph table (other characters all
// zeros), the sheet size and the sheet. The font's style (italic) and range
// are read from `font`.
void BuildSheet(CFont& font, GlyphSource& source);

// The glyph table of a sprite font: `first` clamped to 0..255, last =
// min(255, first + image count - 1); character i is image i - first, its box
// the bounding box of the image's non-transparent pixels when proportional,
// else the whole image; height the sprite's height; shift = box right (past
// the last column) + separation - box left; offset = -box left. The font
// has no sheet; it draws with the sprite's images.
void BuildSpriteGlyphs(CFont& font, const CSprite& sprite, int32_t sprite_index, int32_t first,
                       bool proportional, int32_t separation);

}  // namespace lx
