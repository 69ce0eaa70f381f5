// CSprite: an animated image resource with its collision box settings.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

class CStream;

// The collision shape of one frame: true where the pixel is not fully
// transparent.
class CMask {
 public:
  CMask() = default;
  CMask(int32_t width, int32_t height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        bits_(static_cast<size_t>(width_) * height_, 0) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // False outside the mask.
  bool At(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ &&
           bits_[static_cast<size_t>(y) * width_ + x] != 0;
  }
  void Set(int32_t x, int32_t y, bool on) { bits_[static_cast<size_t>(y) * width_ + x] = on; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> bits_;
};

// The options given when a sprite is loaded from a picture.
struct RSpriteOptions {
  bool transparent = true;
  bool smooth_edges = false;
  bool preload_texture = true;
  bool precise = true;
  int32_t xorigin = 0;
  int32_t yorigin = 0;
};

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

  // One per frame, only while the sprite is precise, transparent and has
  // frames (mask_built); otherwise every pixel in the box counts as solid.
  std::vector<CMask> masks;
  bool mask_built = false;

  int32_t frame_count() const { return static_cast<int32_t>(frames.size()); }

  // ---- Collision data (sprite_collision.cpp) ----------------------------------
  // The box from the kind and the frames' visible pixels, and the masks.
  // Run after loading and after any change of frames.
  void UpdateCollisionData();
  void ComputeBoundingBox();
  // Builds the masks when precise and transparent with frames, else frees them.
  void BuildMasks();
  // Kinds outside 0..2 are ignored; the box is recomputed.
  void SetBboxKind(int32_t kind);
  // Rebuilds or frees the masks.
  void SetPrecise(bool on);
  // Only in the manual kind (2).
  void SetManualBox(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // ---- Frames (sprite_frames.cpp) --------------------------------------------
  // Frame i taken modulo the frame count, negative values wrapped; -1 when
  // there are no frames.
  int32_t WrapFrame(int64_t i) const;
  // The texture of frame i (wrapped), -1 when there is none.
  int32_t TextureId(int64_t i) const;
  // Cuts the picture into `count` frames side by side (below 1 counts as 1),
  // takes the options, makes the box automatic and updates the collision data.
  // False, changing nothing, for a picture without pixels.
  bool LoadFromPicture(const CBitmap32& picture, int32_t count, const RSpriteOptions& options);
  // Appends an image resized to the sprite's size (nearest neighbour); a
  // sprite without frames takes the image's size instead.
  void AddFrame(const CBitmap32& image);
  // Appends every frame of the other sprite, each resized as by AddFrame.
  void MergeFrames(const CSprite& other);
  // Frame i's alpha becomes at most the brightness of the other's frame
  // (i modulo its count) where the two overlap. Nothing without frames there.
  void SetAlphaFrom(const CSprite& other);
  // Everything of the other sprite; textures are not shared (-1 until made).
  void CopyFrom(const CSprite& other);

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
