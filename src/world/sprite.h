// CSprite: an animated image resource with its collision box settings.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

class CStream;

class CSprite {
 public:
  static constexpr int32_t kVersion = 542;

  // 0 automatic, 1 full image, 2 manual.
  int32_t bbox_kind = 0;
  int32_t bbox_left = 0;
  int32_t bbox_top = 0;
  int32_t bbox_right = 0;
  int32_t bbox_bottom = 0;
  int32_t width = 1;
  int32_t height = 1;
  int32_t xorigin = 0;
  int32_t yorigin = 0;
  bool precise = true;
  bool transparent = true;
  bool smooth_edges = false;
  bool preload_texture = true;
  // The frames (subimages); an image record of a wrong version leaves an
  // empty bitmap in its place.
  std::vector<CBitmap32> frames;
  // One per frame, -1 until the graphics stage makes textures.
  std::vector<int32_t> texture_ids;

  int32_t frame_count() const { return static_cast<int32_t>(frames.size()); }

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
