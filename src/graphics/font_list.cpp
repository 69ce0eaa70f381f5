/*
 * Keeps the game's font list and a separate default font in step with the texture list. New fonts
 * are built into a fresh CFont, either by the rasteriser or from a sprite's frames. They are then
 * either appended under a generated name or put into an existing slot, whose old texture is freed
 * first. The default font lives outside the list and records the texture-list generation it was
 * made under, so a texture index left over from an emptied list is dropped rather than freed or
 * reused.
 */
#include "graphics/font_list.h"

#include <algorithm>
#include <memory>

#include "data/game_data.h"
#include "graphics/font_build.h"
#include "graphics/font_raster.h"
#include "graphics/texture.h"
#include "world/resource_ops.h"

namespace lx {

namespace {

// Rasterises the sheet and then makes its texture. When no system font at all is found, the font
// is still returned, with empty glyphs and therefore no texture.
std::unique_ptr<CFont> NewSystemFont(std::string_view name, int32_t size, bool bold, bool italic,
                                     int32_t first, int32_t last) {
  auto font = std::make_unique<CFont>();
  MakeSystemFont(*font, name, size, bold, italic, first, last);
  font->CreateTexture();
  return font;
}

// Sprite fonts get no texture of their own here. The result is nullptr when the index has no
// sprite, which the callers turn into -1 or false.
std::unique_ptr<CFont> NewSpriteFont(int32_t sprite, int32_t first, bool proportional,
                                     int32_t separation) {
  const CSprite* s = GetGameData().sprites.Get(sprite);
  if (!s) return nullptr;
  auto font = std::make_unique<CFont>();
  BuildSpriteGlyphs(*font, *s, sprite, first, proportional, separation);
  return font;
}

// The slot's name when it is given a new font: its own, or a new one when
// it held nothing.
std::string SlotName(int32_t index) {
  ResourceList<CFont>& fonts = GetGameData().fonts;
  return fonts.Exists(index) ? fonts.Name(index) : GeneratedName(kNewFontPrefix, index);
}

// A null font fails here, which is how a missing sprite becomes ReplaceSpriteFont's false.
bool PutFont(int32_t index, std::unique_ptr<CFont> font) {
  ResourceList<CFont>& fonts = GetGameData().fonts;
  if (!font || index < 0 || index >= fonts.Count()) return false;
  // The old texture index is released before the slot is overwritten, since the CFont only holds
  // the index.
  if (CFont* old = fonts.Get(index)) old->FreeTexture();
  return fonts.Set(index, SlotName(index), std::move(font));
}

// The texture-list generation under which g_default's texture index is valid.
std::unique_ptr<CFont> g_default;
uint64_t g_default_generation = 0;

}  // namespace

void CFont::CreateTexture() {
  FreeTexture();
  // Sprite fonts (sprite >= 0), nameless fonts and sheets whose byte count is not width times
  // height get no texture, so texture stays -1 from FreeTexture. For example, a 256 by 64 sheet
  // needs exactly 16384 bytes.
  if (sprite >= 0 || font_name.empty() || sheet_width <= 0 || sheet_height <= 0 ||
      sheet.size() != static_cast<size_t>(sheet_width) * static_cast<size_t>(sheet_height)) {
    return;
  }
  texture = TextureFromAlpha(sheet_width, sheet_height, sheet.data());
}

void CFont::FreeTexture() {
  // Resetting to -1 makes a second call, or CreateTexture's opening call, free nothing twice.
  if (texture >= 0) lx::FreeTexture(texture);
  texture = -1;
}

int32_t AddSystemFont(std::string_view name, int32_t size, bool bold, bool italic, int32_t first,
                      int32_t last) {
  return AddGenerated(GetGameData().fonts, kNewFontPrefix,
                      NewSystemFont(name, size, bold, italic, first, last));
}

int32_t AddSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  std::unique_ptr<CFont> font = NewSpriteFont(sprite, first, proportional, separation);
  if (!font) return -1;
  return AddGenerated(GetGameData().fonts, kNewFontPrefix, std::move(font));
}

bool ReplaceSystemFont(int32_t index, std::string_view name, int32_t size, bool bold, bool italic,
                       int32_t first, int32_t last) {
  if (index < 0 || index >= GetGameData().fonts.Count()) return false;
  return PutFont(index, NewSystemFont(name, size, bold, italic, first, last));
}

bool ReplaceSpriteFont(int32_t index, int32_t sprite, int32_t first, bool proportional,
                       int32_t separation) {
  if (index < 0 || index >= GetGameData().fonts.Count()) return false;
  return PutFont(index, NewSpriteFont(sprite, first, proportional, separation));
}

bool DeleteFont(int32_t index) {
  ResourceList<CFont>& fonts = GetGameData().fonts;
  CFont* font = fonts.Get(index);
  if (!font) return false;
  font->FreeTexture();
  return fonts.Delete(index);
}

// Empty slots are skipped; CreateTexture frees each font's previous texture before making a new
// one.
void CreateFontTextures() {
  ResourceList<CFont>& fonts = GetGameData().fonts;
  for (int32_t i = 0; i < fonts.Count(); ++i) {
    if (CFont* font = fonts.Get(i)) font->CreateTexture();
  }
}

CFont& DefaultFont() {
  // Built once without a texture; the generation taken now marks the texture list its texture will
  // belong to.
  if (!g_default) {
    g_default = std::make_unique<CFont>();
    MakeSystemFont(*g_default, kDefaultFontName, 12, false, false, 32, 127);
    g_default_generation = TextureListGeneration();
  }
  // The index is cleared without being freed, because after the list was emptied it may name
  // another texture.
  if (g_default_generation != TextureListGeneration()) {
    // The list was emptied: the old index is gone (or someone else's).
    g_default->texture = -1;
    g_default_generation = TextureListGeneration();
  }
  // The texture is only made when a renderer exists, so a call before graphics start returns a
  // font with texture -1 and tries again on a later call.
  if (g_default->texture < 0 && TextureRenderer()) g_default->CreateTexture();
  return *g_default;
}

void FreeDefaultFont() {
  // The texture is freed only while its index still belongs to the current list generation;
  // otherwise only the object is dropped.
  if (g_default && g_default_generation == TextureListGeneration()) g_default->FreeTexture();
  g_default.reset();
}

}  // namespace lx
