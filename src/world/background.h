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

  // The picture with these options (texture made later). False, changing
  // nothing, for a picture without pixels.
  bool LoadFromPicture(const CBitmap32& picture, bool transparent, bool smooth, bool preload);
  // The image's alpha becomes at most the brightness of the other's image
  // where the two overlap.
  void SetAlphaFrom(const CBackground& other);
  // Everything of the other background; the texture is not shared.
  void CopyFrom(const CBackground& other);

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
