/*
 * Picks the sprite that gives an instance its collision shape and maps that sprite's box into room
 * pixels. ComputeBoundingBox takes the instance's position, scale and angle, measures the sprite
 * box from its origin, and rounds the four sides. It stores them through SetBoundingBox together
 * with the sprite's precise flag.
 */
#include "world/bounding_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/game_data.h"
#include "functions/rounding.h"
#include "world/instance.h"
#include "world/sprite.h"

namespace lx {

const CSprite* CollisionSprite(const CInstance& instance) {
  // A mask_index of 0 or more takes precedence; with mask_index -1 and sprite_index 2, sprite 2 is
  // used.
  int32_t index = instance.mask_index() >= 0 ? instance.mask_index() : instance.sprite_index();
  return GetGameData().sprites.Get(index);
}

void ComputeBoundingBox(CInstance& inst) {
  const CSprite* sprite = CollisionSprite(inst);
  if (!sprite) {
    inst.SetBoundingBox(CInstance::kNoBox, CInstance::kNoBox, CInstance::kNoBox, CInstance::kNoBox,
                        false);
    return;
  }
  const double x = inst.x();
  const double y = inst.y();
  const double sx = inst.image_xscale();
  const double sy = inst.image_yscale();
  const double ox = sprite->xorigin;
  const double oy = sprite->yorigin;
  int32_t left, top, right, bottom;
  if (inst.image_angle() == 0) {
    // Each side is x plus the scale times the edge's distance from the origin. Example: bbox_left
    // 0, bbox_right 15, xorigin 8, sx -1, x 100 gives left 108 and right 93, which the swap turns
    // into 93..108.
    left = RoundToInt32((sprite->bbox_left - ox) * sx + x);
    right = RoundToInt32(x + sx * (sprite->bbox_right - ox));
    if (right < left) std::swap(left, right);
    top = RoundToInt32(y + sy * (sprite->bbox_top - oy));
    bottom = RoundToInt32(y + sy * (sprite->bbox_bottom - oy));
    if (bottom < top) std::swap(top, bottom);
  } else {
    // For a rotation, the sides are the extremes of the rotated box corners, taken term by term.
    // The sine term enters the vertical sides with a minus sign. At 90 degrees (c 0, s 1), left is
    // x + min(va, vb) and top is y - max(ua, ub).
    const double a = inst.image_angle() * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double l = std::min(sprite->bbox_left, sprite->bbox_right);
    const double r = std::max(sprite->bbox_left, sprite->bbox_right);
    const double t = std::min(sprite->bbox_top, sprite->bbox_bottom);
    const double b = std::max(sprite->bbox_top, sprite->bbox_bottom);
    const double ua = (l - ox) * sx;
    const double ub = (r - ox) * sx;
    const double va = (t - oy) * sy;
    const double vb = (b - oy) * sy;
    left = RoundToInt32(x + std::min(c * ua, c * ub) + std::min(s * va, s * vb));
    right = RoundToInt32(x + std::max(c * ua, c * ub) + std::max(s * va, s * vb));
    top = RoundToInt32(y + std::min(c * va, c * vb) - std::max(ua * s, ub * s));
    bottom = RoundToInt32(y + std::max(c * va, c * vb) - std::min(ua * s, ub * s));
  }
  inst.SetBoundingBox(left, top, right, bottom, sprite->precise);
}

}  // namespace lx
