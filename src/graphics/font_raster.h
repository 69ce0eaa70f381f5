// System fonts rasterised with FreeType, as the glyph-sheet builder draws
// with them: character codes are Windows-1252, sizes are points at 96
// pixels to the inch, the text height is the face's ascent plus descent,
// and the A, B and C widths are those of the hinted, anti-aliased glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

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

}  // namespace lx
