// System fonts rasterised with FreeType, as the glyph-sheet builder draws
// with them, and fonts made from them (run-time fonts, the default font,
// the fonts the packing tool renders): character codes are Windows-1252, sizes are points at 96
// pixels to the inch, the text height is the face's ascent plus descent,
// and the A, B and C widths are those of the hinted, anti-aliased glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/font.h"
#include "graphics/font_build.h"

namespace lx {

namespace platform {
struct SystemFontFace;
}

// Point sizes are kept to this range when rasterised.
inline constexpr int32_t kMinFontSize = 1;
inline constexpr int32_t kMaxFontSize = 256;

// The face file opened at the size, or nullptr when it cannot be read.
std::unique_ptr<GlyphSource> OpenFontFace(const platform::SystemFontFace& face, int32_t size);

// The system font `name` at the size and style; nullptr when the system has
// no such font (platform/system_fonts.h).
std::unique_ptr<GlyphSource> OpenSystemFont(std::string_view name, int32_t size, bool bold,
                                            bool italic);

// The face of the default font (Arial, found as the system maps it), else
// the system's own sans-serif face; nullptr when the system has no font.
std::unique_ptr<GlyphSource> OpenDefaultFace(int32_t size, bool bold, bool italic);

// Makes `font` a system font: name, size and style as given, the range
// first..last with first raised to at least 0 and last cut to at most 255,
// the glyphs and sheet rasterised from the system's font of that name. A
// font the system lacks is drawn from the default font's face at the same
// size, style and range. False when the system has no font at all (the
// font then has no glyphs). No texture is made.
bool MakeSystemFont(CFont& font, std::string_view name, int32_t size, bool bold, bool italic,
                    int32_t first, int32_t last);
// The same, but false (the font unchanged) when the system lacks the font:
// the packing tool builds only what it can build faithfully.
bool RenderSystemFontExactly(CFont& font, std::string_view name, int32_t size, bool bold,
                             bool italic, int32_t first, int32_t last);

}  // namespace lx
