// Changing the frames of sprites and the image of backgrounds at run time.
#include <algorithm>

#include "world/background.h"
#include "world/sprite.h"

namespace lx {

namespace {

// Nearest-neighbour resize: source column = floor(column × old / new).
CBitmap32 Resized(const CBitmap32& image, int32_t width, int32_t height) {
  if (image.width == width && image.height == height) return image;
  CBitmap32 out(width, height);
  out.exists = image.exists;
  if (!image.exists || image.width <= 0 || image.height <= 0) return out;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * image.height / height);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * image.width / width);
      out.Set(x, y, image.At(sx, sy));
    }
  }
  return out;
}

// Where both have pixels, the target's alpha is capped by the source's
// brightness (the mean of red, green and blue).
void CapAlpha(CBitmap32& target, const CBitmap32& source) {
  if (!target.exists || !source.exists) return;
  const int32_t w = std::min(target.width, source.width);
  const int32_t h = std::min(target.height, source.height);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t s = source.At(x, y);
      const uint32_t mean = (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF)) / 3;
      const uint32_t t = target.At(x, y);
      const uint32_t alpha = std::min(t >> 24, mean);
      target.Set(x, y, (t & 0x00FFFFFF) | (alpha << 24));
    }
  }
}

}  // namespace

int32_t CSprite::WrapFrame(int64_t i) const {
  const int64_t n = frame_count();
  if (n == 0) return -1;
  const int64_t r = i % n;
  return static_cast<int32_t>(r < 0 ? r + n : r);
}

int32_t CSprite::TextureId(int64_t i) const {
  const int32_t f = WrapFrame(i);
  return f >= 0 && static_cast<size_t>(f) < texture_ids.size() ? texture_ids[f] : -1;
}

bool CSprite::LoadFromPicture(const CBitmap32& picture, int32_t count,
                              const RSpriteOptions& options) {
  if (!picture.exists || picture.width <= 0 || picture.height <= 0) return false;
  if (count < 1) count = 1;
  const int32_t frame_width = picture.width / count;
  std::vector<CBitmap32> cut;
  cut.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    CBitmap32 frame(frame_width, picture.height);
    frame.exists = true;
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < frame_width; ++x) frame.Set(x, y, picture.At(i * frame_width + x, y));
    }
    cut.push_back(std::move(frame));
  }
  frames = std::move(cut);
  texture_ids.assign(frames.size(), -1);
  width = frame_width;
  height = picture.height;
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
  if (frames.empty()) {
    width = image.width;
    height = image.height;
  }
  frames.push_back(Resized(image, width, height));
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
    frames.push_back(Resized(image, width, height));
    texture_ids.push_back(-1);
  }
  UpdateCollisionData();
}

void CSprite::SetAlphaFrom(const CSprite& other) {
  if (other.frames.empty()) return;
  const std::vector<CBitmap32> source = other.frames;
  for (size_t i = 0; i < frames.size(); ++i) CapAlpha(frames[i], source[i % source.size()]);
  UpdateCollisionData();
}

void CSprite::CopyFrom(const CSprite& other) {
  if (&other == this) return;
  *this = other;
  texture_ids.assign(frames.size(), -1);
}

bool CBackground::LoadFromPicture(const CBitmap32& picture, bool transparent_, bool smooth,
                                  bool preload) {
  if (!picture.exists || picture.width <= 0 || picture.height <= 0) return false;
  image = picture;
  width = picture.width;
  height = picture.height;
  transparent = transparent_;
  smooth_edges = smooth;
  preload_texture = preload;
  texture_id = -1;
  return true;
}

void CBackground::SetAlphaFrom(const CBackground& other) {
  if (!image || !other.image) return;
  const CBitmap32 source = *other.image;
  CapAlpha(*image, source);
}

void CBackground::CopyFrom(const CBackground& other) {
  if (&other == this) return;
  *this = other;
  texture_id = -1;
}

}  // namespace lx
