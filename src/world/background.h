// CBackground: a single-image resource drawn behind or before the room and
// used for tiles.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/bitmap.h"

namespace lx {

class CStream;

class CBackground {
 public:
  static constexpr int32_t kVersion = 543;

  int32_t width = 0;
  int32_t height = 0;
  // None when the record carries no image record; an image record of a
  // wrong version gives an empty bitmap.
  std::optional<CBitmap32> image;
  bool transparent = false;
  bool smooth_edges = false;
  bool preload_texture = false;
  int32_t texture_id = -1;

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
