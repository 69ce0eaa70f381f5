// Fonts that the text tests build with metrics they know.
#pragma once

#include <memory>

#include "data/game_data.h"
#include "graphics/font.h"

namespace lx::testing {

// Characters 32 to 127 of height 14: the space advances 3, "i" 2, "W" 11,
// "-" 4, every other character 6. No sheet.
inline std::unique_ptr<CFont> MeasuredFont() {
  auto f = std::make_unique<CFont>();
  f->font_name = "Measured";
  f->first = 32;
  f->last = 127;
  for (int c = 32; c <= 127; ++c) f->glyphs[c] = {0, 0, 6, 14, 6, 0};
  f->glyphs[' '].shift = 3;
  f->glyphs['i'].shift = 2;
  f->glyphs['W'].shift = 11;
  f->glyphs['-'].shift = 4;
  return f;
}

// Characters 32 to 127 of height 6 on a sheet: every character but the
// space a solid block 4 wide and 5 high at the top of its 4 × 6 box,
// advancing 5 (a gap of one pixel after it, and one row below);
// the space an empty box advancing 5. Glyph boxes lie side by side, 8 apart.
inline std::unique_ptr<CFont> BlockFont() {
  auto f = std::make_unique<CFont>();
  f->font_name = "Blocks";
  f->first = 32;
  f->last = 127;
  f->sheet_width = 96 * 8;
  f->sheet_height = 6;
  f->sheet.assign(static_cast<size_t>(f->sheet_width) * f->sheet_height, 0);
  for (int c = 32; c <= 127; ++c) {
    const int x = (c - 32) * 8;
    f->glyphs[c] = {x, 0, 4, 6, 5, 0};
    if (c == ' ') continue;
    for (int y = 0; y < 5; ++y) {
      for (int i = 0; i < 4; ++i) f->sheet[static_cast<size_t>(y) * f->sheet_width + x + i] = 255;
    }
  }
  return f;
}

}  // namespace lx::testing
