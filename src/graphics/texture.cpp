/*
 * Keeps the texture slots in a file-global vector. Each slot holds the renderer's handle, the
 * requested size and the size the renderer gave. Slot maps every public index to nullptr when it
 * is out of range or freed. NewTexture takes the first free slot. When the renderer gives a
 * different size, the pixels are loaded through FillTexture, which pads the image into a buffer
 * from PaddedTextureBuffer. ClearTextures deletes every handle and raises the generation.
 * SetTextureRenderer clears before switching, so the old textures are deleted on the renderer that
 * made them.
 */
#include "graphics/texture.h"

#include <algorithm>

namespace lx {

namespace {

// Until a renderer is set, NewTexture returns -1 and nothing is handed to a renderer.
platform::Renderer* g_renderer = nullptr;
std::vector<RTexture> g_textures;
uint64_t g_generation = 0;

RTexture* Slot(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_textures.size()) return nullptr;
  RTexture& t = g_textures[static_cast<size_t>(index)];
  return t.exists ? &t : nullptr;
}

// Freed slots are found from index 0 upward. Appending may reallocate the vector, which
// invalidates pointers returned earlier by GetTexture.
int32_t FreeSlot() {
  for (size_t i = 0; i < g_textures.size(); ++i) {
    if (!g_textures[i].exists) return static_cast<int32_t>(i);
  }
  g_textures.emplace_back();
  return static_cast<int32_t>(g_textures.size() - 1);
}

// A slot with a new texture, filled with `pixels` at once when the renderer
// gives exactly the size asked for.
int32_t NewTexture(int32_t width, int32_t height, bool render_target, const uint32_t* pixels) {
  // Fails on a missing renderer or a non-positive size before any slot is taken.
  if (!g_renderer || width < 1 || height < 1) return -1;
  int tw = 0, th = 0;
  const platform::TextureHandle handle =
      g_renderer->CreateTexture(width, height, render_target, pixels, &tw, &th);
  if (!handle) return -1;
  const int32_t index = FreeSlot();
  RTexture& t = g_textures[static_cast<size_t>(index)];
  t = RTexture{handle, width, height, tw, th, render_target, true};
  // An exact size was already filled by CreateTexture. Otherwise the pixels are padded in; if that
  // fails, the slot is released again and the result is -1.
  if (pixels && (tw != width || th != height) && !FillTexture(index, pixels, width, height)) {
    FreeTexture(index);
    return -1;
  }
  return index;
}

}  // namespace

void SetTextureRenderer(platform::Renderer* renderer) {
  // Clearing first deletes the textures on the old renderer while it is still set.
  ClearTextures();
  g_renderer = renderer;
}

platform::Renderer* TextureRenderer() { return g_renderer; }

void ClearTextures() {
  if (g_renderer) {
    for (RTexture& t : g_textures) {
      if (t.exists) g_renderer->DeleteTexture(t.texture);
    }
  }
  g_textures.clear();
  // Raised on every clear so that holders can detect that their indices are stale.
  ++g_generation;
}

uint64_t TextureListGeneration() { return g_generation; }

int32_t CreateTexture(int32_t width, int32_t height, bool render_target) {
  return NewTexture(width, height, render_target, nullptr);
}

std::vector<uint32_t> PaddedTextureBuffer(const uint32_t* pixels, int32_t width, int32_t height,
                                          int32_t tw, int32_t th, int32_t& bw, int32_t& bh) {
  // For a 30 × 20 image on a 32 × 32 texture: bw is 31 and bh is 21. Each row copies 30 pixels and
  // repeats pixel 29 into column 30, and row 19 is copied into row 20.
  bw = std::min(width + 1, tw);
  bh = std::min(height + 1, th);
  std::vector<uint32_t> buffer(static_cast<size_t>(bw) * bh);
  // Only what fits of an image larger than its texture.
  const int32_t cw = std::min(width, bw);
  const int32_t ch = std::min(height, bh);
  for (int32_t y = 0; y < ch; ++y) {
    uint32_t* row = buffer.data() + static_cast<size_t>(y) * bw;
    std::copy_n(pixels + static_cast<size_t>(y) * width, cw, row);
    if (width < bw) row[width] = row[width - 1];
  }
  if (height < bh) {
    std::copy_n(buffer.data() + static_cast<size_t>(height - 1) * bw, bw,
                buffer.data() + static_cast<size_t>(height) * bw);
  }
  return buffer;
}

bool FillTexture(int32_t index, const uint32_t* pixels, int32_t width, int32_t height) {
  RTexture* t = Slot(index);
  if (!t || !g_renderer || !pixels || width < 1 || height < 1) return false;
  // An exact fit uploads directly, with the image width as the row pitch.
  if (width == t->texture_width && height == t->texture_height) {
    return g_renderer->UploadTexture(t->texture, 0, 0, width, height, pixels, width);
  }
  int32_t bw = 0, bh = 0;
  const std::vector<uint32_t> buffer =
      PaddedTextureBuffer(pixels, width, height, t->texture_width, t->texture_height, bw, bh);
  // The row pitch of the padded buffer is bw.
  return g_renderer->UploadTexture(t->texture, 0, 0, bw, bh, buffer.data(), bw);
}

int32_t TextureFromBitmap(const CBitmap32& bitmap) {
  // Checks the bitmap's size before NewTexture.
  if (!bitmap.exists || bitmap.width < 1 || bitmap.height < 1) return -1;
  return NewTexture(bitmap.width, bitmap.height, false, bitmap.pixels.data());
}

int32_t TextureFromAlpha(int32_t width, int32_t height, const uint8_t* alpha) {
  if (width < 1 || height < 1 || !alpha) return -1;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Alpha goes in the top byte of the ARGB word, and 0xFFFFFF makes the colour white.
    pixels[i] = (static_cast<uint32_t>(alpha[i]) << 24) | 0xFFFFFF;
  }
  return NewTexture(width, height, false, pixels.data());
}

void FreeTexture(int32_t index) {
  RTexture* t = Slot(index);
  if (!t) return;
  // The slot is then reset to its defaults, so `exists` is false and FreeSlot can reuse it.
  if (g_renderer) g_renderer->DeleteTexture(t->texture);
  *t = RTexture{};
}

bool TextureExists(int32_t index) { return Slot(index) != nullptr; }

const RTexture* GetTexture(int32_t index) { return Slot(index); }

// For an image 30 wide on a texture 32 wide, the ratio is 0.9375.
double TextureWidthRatio(int32_t index) {
  const RTexture* t = Slot(index);
  return t && t->texture_width > 0 ? static_cast<double>(t->width) / t->texture_width : 1.0;
}

double TextureHeightRatio(int32_t index) {
  const RTexture* t = Slot(index);
  return t && t->texture_height > 0 ? static_cast<double>(t->height) / t->texture_height : 1.0;
}

// Textures live in the card's memory from the start; there is nothing to
// move or rank.
void PreloadTexture(int32_t) {}
void SetTexturePriority(int32_t, int32_t) {}

// A missing index hands handle 0 to the renderer.
void SetCurrentTexture(int32_t index) {
  if (!g_renderer) return;
  const RTexture* t = Slot(index);
  g_renderer->SetTexture(t ? t->texture : 0);
}

// Counts freed slots too, since slots are only removed by ClearTextures.
int32_t TextureSlotCount() { return static_cast<int32_t>(g_textures.size()); }

}  // namespace lx
