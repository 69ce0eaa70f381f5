#include "graphics/font_build.h"

#include <algorithm>

#include "world/sprite.h"

namespace lx {

namespace {

struct RCharacter {
  int32_t box_width = 0;
  int32_t shift = 0;
  int32_t offset = 0;
  // Where the character is drawn relative to its box: minus A with ABC
  // widths, else 0.
  int32_t draw_dx = 0;
};

}  // namespace

void BuildSheet(CFont& font, GlyphSource& source) {
  font.glyphs.fill(RGlyph{});
  font.sheet.clear();
  // Only codes 0 to 255 have glyphs.
  const int32_t first = std::max(font.first, 0);
  const int32_t last = std::min(font.last, 255);
  const int32_t h = std::max(source.TextHeight(), 0);

  std::vector<RCharacter> chars;
  for (int32_t c = first; c <= last; ++c) {
    RCharacter m;
    int32_t a = 0, b = 0, cw = 0;
    const uint8_t ch = static_cast<uint8_t>(c);
    if (source.AbcWidths(ch, a, b, cw)) {
      m.box_width = std::max(b, 0) + 1;
      m.shift = a + b + cw;
      m.offset = a;
      m.draw_dx = -a;
    } else {
      const int32_t w = std::max(source.TextWidth(ch), 0);
      m.box_width = w + 1 + (font.italic ? h / 2 + 1 : 0);
      m.shift = w;
      m.offset = 0;
    }
    chars.push_back(m);
  }

  // Rows of boxes, the sheet's width doubled until it is at least its height.
  int32_t width = 128;
  int32_t height = 0;
  for (;;) {
    int32_t x = 0, y = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      const RCharacter& m = chars[i];
      if (x > 0 && x + m.box_width >= width) {
        y += h + 1;
        x = 0;
      }
      font.glyphs[static_cast<size_t>(first) + i] = {x, y, m.box_width, h, m.shift, m.offset};
      x += m.box_width + 1;
    }
    height = y + h + 1;
    if (width >= height || width >= kMaxSheetWidth) break;
    width *= 2;
  }
  font.sheet_width = width;
  font.sheet_height = height;

  // White on black, then black on white; the two combined keep the
  // coverage and cancel what either pass adds by itself.
  RGreyCanvas light(width, height, 0);
  RGreyCanvas dark(width, height, 255);
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint8_t ch = static_cast<uint8_t>(first + static_cast<int32_t>(i));
    const RGlyph& g = font.glyphs[static_cast<size_t>(ch)];
    source.DrawCharacter(ch, g.x + chars[i].draw_dx, g.y, light, 255);
    source.DrawCharacter(ch, g.x + chars[i].draw_dx, g.y, dark, 0);
  }
  font.sheet.resize(light.pixels.size());
  for (size_t i = 0; i < font.sheet.size(); ++i) {
    font.sheet[i] = static_cast<uint8_t>((light.pixels[i] - dark.pixels[i] + 255) >> 1);
  }
}

void BuildSpriteGlyphs(CFont& font, const CSprite& sprite, int32_t sprite_index, int32_t first,
                       bool proportional, int32_t separation) {
  font.glyphs.fill(RGlyph{});
  font.sheet.clear();
  font.sheet_width = 0;
  font.sheet_height = 0;
  font.font_name.clear();
  font.sprite = sprite_index;
  font.first = std::clamp(first, 0, 255);
  font.last = std::min(255, font.first + sprite.frame_count() - 1);
  for (int32_t c = font.first; c <= font.last; ++c) {
    const CBitmap32& image = sprite.frames[static_cast<size_t>(c - font.first)];
    int32_t left = 0, right = image.width;
    int32_t top = 0;
    if (proportional) {
      const CBitmap32::Box box = image.BoundingBox();
      if (box.left <= box.right) {
        left = box.left;
        right = box.right + 1;
        top = box.top;
      } else {
        // No visible pixel: an empty box that advances by the separation.
        right = 0;
      }
    }
    RGlyph& g = font.glyphs[static_cast<size_t>(c)];
    g.x = left;
    g.y = top;
    g.width = right - left;
    g.height = sprite.height;
    g.shift = right + separation - left;
    g.offset = -left;
  }
}

}  // namespace lx
