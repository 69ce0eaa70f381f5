// Changing the frames of sprites and the image of backgrounds at run time.
#include <algorithm>

#include "world/background.h"
#include "world/sprite.h"

namespace lx {

int32_t CSprite::WrapFrame(int64_t i) const {
  const int64_t n = frame_count();
  if (n == 0) return -1;
  // The % operator keeps the sign of i. With 3 frames, i = -1 gives r = -1, which wraps to 2; i =
  // 7 gives 1.
  const int64_t r = i % n;
  return static_cast<int32_t>(r < 0 ? r + n : r);
}

int32_t CSprite::TextureId(int64_t i) const {
  const int32_t f = WrapFrame(i);
  // texture_ids is a separate vector from frames, so the index is checked against its own size.
  return f >= 0 && static_cast<size_t>(f) < texture_ids.size() ? texture_ids[f] : -1;
}

bool CSprite::LoadFromPicture(const CBitmap32& picture, int32_t count,
                              const RSpriteOptions& options) {
  if (!picture.exists || picture.width <= 0 || picture.height <= 0) return false;
  if (count < 1) count = 1;
  // Integer division drops leftover columns: a picture 100 wide cut into 3 gives frames 33 wide,
  // and column 99 is never used.
  const int32_t frame_width = picture.width / count;
  std::vector<CBitmap32> cut;
  cut.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    cut.push_back(CBitmap32::SubRect(picture, i * frame_width, 0, frame_width, picture.height));
  }
  // Frames are replaced only after the early return and the cutting, so a picture without pixels
  // leaves the sprite untouched.
  frames = std::move(cut);
  texture_ids.assign(frames.size(), -1);
  width = frame_width;
  height = picture.height;
  // The automatic kind makes UpdateCollisionData below recompute the box from the new frames'
  // visible pixels.
  bbox_kind = 0;
  transparent = options.transparent;
  smooth_edges = options.smooth_edges;
  preload_texture = options.preload_texture;
  precise = options.precise;
  xorigin = options.xorigin;
  yorigin = options.yorigin;
  UpdateCollisionData();
  return true;
}

void CSprite::AddFrame(const CBitmap32& image) {
  // The first frame fixes the sprite's size; every later frame is resized to it.
  if (frames.empty()) {
    width = image.width;
    height = image.height;
  }
  frames.push_back(image.Resized(width, height));
  texture_ids.push_back(-1);
  UpdateCollisionData();
}

void CSprite::MergeFrames(const CSprite& other) {
  // Copied first: the other sprite may be this one.
  const std::vector<CBitmap32> added = other.frames;
  for (const CBitmap32& image : added) {
    if (frames.empty()) {
      width = image.width;
      height = image.height;
    }
    frames.push_back(image.Resized(width, height));
    texture_ids.push_back(-1);
  }
  UpdateCollisionData();
}

void CSprite::SetAlphaFrom(const CSprite& other) {
  if (other.frames.empty()) return;
  // Copied for the same reason as in MergeFrames, since AlphaFrom changes frames in place. With 2
  // source frames, frame 4 takes its alpha from source frame 0.
  const std::vector<CBitmap32> source = other.frames;
  for (size_t i = 0; i < frames.size(); ++i) frames[i].AlphaFrom(source[i % source.size()]);
  UpdateCollisionData();
}

void CSprite::CopyFrom(const CSprite& other) {
  if (&other == this) return;
  *this = other;
  // The copied ids are reset so the two sprites never share a texture.
  texture_ids.assign(frames.size(), -1);
}

bool CBackground::LoadFromPicture(const CBitmap32& picture, bool transparent_, bool smooth,
                                  bool preload) {
  if (!picture.exists || picture.width <= 0 || picture.height <= 0) return false;
  // The picture is copied whole; backgrounds have no cutting into frames and no collision data.
  image = picture;
  width = picture.width;
  height = picture.height;
  transparent = transparent_;
  smooth_edges = smooth;
  preload_texture = preload;
  // -1 marks the new image as having no texture yet.
  texture_id = -1;
  return true;
}

void CBackground::SetAlphaFrom(const CBackground& other) {
  // Nothing changes when either background has no image.
  if (!image || !other.image) return;
  // Copied first because other may be this background and AlphaFrom changes the image in place.
  const CBitmap32 source = *other.image;
  image->AlphaFrom(source);
}

void CBackground::CopyFrom(const CBackground& other) {
  if (&other == this) return;
  *this = other;
  texture_id = -1;
}

}  // namespace lx
