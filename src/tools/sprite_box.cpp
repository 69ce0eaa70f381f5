/*
 * Computes the default bounding box of a sprite: the whole image unless bbox_kind is 0 and the
 * sprite is transparent, in which case it is the extent of pixels with nonzero alpha across all
 * existing frames.
 */
#include "tools/sprite_box.h"

#include <algorithm>

namespace lx {

SpriteBox DefaultSpriteBox(const CSprite& s) {
  SpriteBox whole{0, 0, s.width - 1, s.height - 1};
  if (s.bbox_kind != 0 || !s.transparent) return whole;
  if (s.frames.empty()) return SpriteBox{};
  // Starts inverted, with left at the right edge and right at 0, so the first visible pixel sets
  // all four sides.
  SpriteBox box{s.width - 1, s.height - 1, 0, 0};
  for (const CBitmap32& frame : s.frames) {
    if (!frame.exists) continue;
    for (int32_t y = 0; y < frame.height; ++y) {
      for (int32_t x = 0; x < frame.width; ++x) {
        if ((frame.At(x, y) >> 24) == 0) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  return box;
}

}  // namespace lx
