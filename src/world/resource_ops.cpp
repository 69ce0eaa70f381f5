/*
 * Adds a blank sprite in a new slot named from the sprite prefix, and refreshes each existing
 * sprite's collision data.
 */
#include "world/resource_ops.h"

#include "world/sprite.h"

namespace lx {

int32_t CreateEmptySprite(ResourceList<CSprite>& sprites) {
  return AddGenerated(sprites, kNewSpritePrefix, std::make_unique<CSprite>());
}

void PrepareSprites(ResourceList<CSprite>& sprites) {
  for (int32_t i = 0; i < sprites.Count(); ++i) {
    if (CSprite* sprite = sprites.Get(i)) sprite->UpdateCollisionData();
  }
}

}  // namespace lx
