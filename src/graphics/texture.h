// The texture list: every picture the card draws (sprite frames,
// backgrounds, font sheets, surfaces) as a small index that game code can
// see. Freed slots are reused, first free slot first.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"
#include "platform/renderer.h"

namespace lx {

struct RTexture {
  platform::TextureHandle texture = 0;
  int32_t width = 0;   // the image's size as requested
  int32_t height = 0;
  int32_t texture_width = 0;  // the size the renderer gave
  int32_t texture_height = 0;
  bool render_target = false;
  bool exists = false;
};

// The renderer the textures live on; null empties the list (the textures of
// the old renderer are gone with it).
void SetTextureRenderer(platform::Renderer* renderer);
platform::Renderer* TextureRenderer();
// Frees every texture and empties the list.
void ClearTextures();
// Goes up each time the list is emptied, so that a holder of indices can
// tell that its textures are gone (indices are reused from 0 afterwards).
uint64_t TextureListGeneration();

// An index, or -1 when no texture can be made.
int32_t CreateTexture(int32_t width, int32_t height, bool render_target);
// Loads width × height ARGB words (top row first) into the texture, with the
// last column and row repeated once where the texture is larger, so that
// filtering at the image's edges does not fade into the rest of the texture.
bool FillTexture(int32_t index, const uint32_t* pixels, int32_t width, int32_t height);
// -1 for an empty bitmap.
int32_t TextureFromBitmap(const CBitmap32& bitmap);
// White pixels whose alpha is one byte each.
int32_t TextureFromAlpha(int32_t width, int32_t height, const uint8_t* alpha);
void FreeTexture(int32_t index);
bool TextureExists(int32_t index);
const RTexture* GetTexture(int32_t index);
// width ÷ texture width and height ÷ texture height; 1 for a missing index.
double TextureWidthRatio(int32_t index);
double TextureHeightRatio(int32_t index);
void PreloadTexture(int32_t index);
void SetTexturePriority(int32_t index, int32_t priority);
// The texture for the next primitives; a missing index sets none.
void SetCurrentTexture(int32_t index);
// Number of slots (used or not).
int32_t TextureSlotCount();

// The buffer FillTexture loads when the texture is larger than the image:
// min(width + 1, texture width) × min(height + 1, texture height) words.
std::vector<uint32_t> PaddedTextureBuffer(const uint32_t* pixels, int32_t width, int32_t height,
                                          int32_t texture_width, int32_t texture_height,
                                          int32_t& buffer_width, int32_t& buffer_height);

}  // namespace lx
