// The font list (the game's fonts, loaded with the game data) and its
// changes at run time: system fonts rasterised from the fonts the system
// has, sprite fonts, replacing and deleting; and the default font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/font.h"

namespace lx {

inline constexpr std::string_view kNewFontPrefix = "__newfont";
inline constexpr const char* kDefaultFontName = "Arial";

// A new slot named "__newfont" and its index, with the font's texture made
// when there is a device.
int32_t AddSystemFont(std::string_view name, int32_t size, bool bold, bool italic, int32_t first,
                      int32_t last);
// -1 when the sprite does not exist.
int32_t AddSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// The slot (existing or empty) gets a new font; false for an index outside
// the list, or a sprite that does not exist.
bool ReplaceSystemFont(int32_t index, std::string_view name, int32_t size, bool bold, bool italic,
                       int32_t first, int32_t last);
bool ReplaceSpriteFont(int32_t index, int32_t sprite, int32_t first, bool proportional,
                       int32_t separation);
// Frees the font and its texture and empties the slot; false when none.
bool DeleteFont(int32_t index);
// The textures of every font (graphics start-up).
void CreateFontTextures();

// Arial, size 12, neither bold nor italic, characters 32 to 127, made at
// first need and kept; its texture is made again whenever the texture list
// has been emptied since (a new device).
CFont& DefaultFont();
// Forgets the default font (its texture freed), so that it is made anew.
void FreeDefaultFont();

}  // namespace lx
