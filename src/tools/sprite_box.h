// The bounding box a sprite gets from its frames, which is what a project
// stores unless it gives the box itself.
#pragma once

#include <cstdint>

#include "world/sprite.h"

namespace lx {

struct SpriteBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const SpriteBox&, const SpriteBox&) = default;
};

// Automatic and transparent: the box of every pixel that is not fully
// transparent, over all frames (a sprite without visible pixels keeps
// left > right); without frames (0, 0, 0, 0). Otherwise the whole image. A
// manual box starts out as the whole image too.
SpriteBox DefaultSpriteBox(const CSprite& sprite);

}  // namespace lx
