// The bounding box and the per-frame collision masks of sprites.
#include <algorithm>

#include "world/sprite.h"

namespace lx {

namespace {

bool Visible(uint32_t argb) { return (argb >> 24) != 0; }

}  // namespace

void CSprite::UpdateCollisionData() {
  ComputeBoundingBox();
  BuildMasks();
}

void CSprite::ComputeBoundingBox() {
  if (bbox_kind == 2) return;
  if (!transparent || bbox_kind != 0) {
    bbox_left = 0;
    bbox_top = 0;
    bbox_right = width - 1;
    bbox_bottom = height - 1;
    return;
  }
  if (frames.empty()) {
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    return;
  }
  // Frames without a visible pixel leave the box inverted (left > right).
  int32_t left = width - 1, top = height - 1, right = 0, bottom = 0;
  for (const CBitmap32& frame : frames) {
    // Only the part of a frame that lies within the sprite's size counts.
    const int32_t w = std::min(frame.width, width);
    const int32_t h = std::min(frame.height, height);
    if (!frame.exists) continue;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (!Visible(frame.At(x, y))) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  bbox_left = left;
  bbox_top = top;
  bbox_right = right;
  bbox_bottom = bottom;
}

void CSprite::BuildMasks() {
  masks.clear();
  mask_built = false;
  if (!precise || !transparent || frames.empty()) return;
  masks.reserve(frames.size());
  for (const CBitmap32& frame : frames) {
    // Pixels beyond the frame read as clear anyway, so the mask covers only
    // the frame's part of the sprite: a huge declared size with small or
    // blank frames costs nothing.
    CMask mask;
    if (frame.exists) {
      mask = CMask(std::min(frame.width, width), std::min(frame.height, height));
      for (int32_t y = 0; y < mask.height(); ++y) {
        for (int32_t x = 0; x < mask.width(); ++x) mask.Set(x, y, Visible(frame.At(x, y)));
      }
    }
    masks.push_back(std::move(mask));
  }
  mask_built = true;
}

void CSprite::SetBboxKind(int32_t kind) {
  if (kind < 0 || kind > 2) return;
  bbox_kind = kind;
  ComputeBoundingBox();
}

void CSprite::SetPrecise(bool on) {
  precise = on;
  BuildMasks();
}

void CSprite::SetManualBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (bbox_kind != 2) return;
  bbox_left = left;
  bbox_top = top;
  bbox_right = right;
  bbox_bottom = bottom;
}

}  // namespace lx
