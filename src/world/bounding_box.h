// The collision shape of an instance: which sprite gives it, and the box in
// room pixels that the sprite's box covers at the instance's position, scale
// and angle.
#pragma once

namespace lx {

class CInstance;
class CSprite;

// The sprite numbered mask_index when that is 0 or more, else the one
// numbered sprite_index; nullptr when the number names no sprite.
const CSprite* CollisionSprite(const CInstance& instance);

// Recomputes the instance's box and precise flag. Without a collision
// sprite every side is CInstance::kNoBox and the flag is false.
void ComputeBoundingBox(CInstance& instance);

}  // namespace lx
