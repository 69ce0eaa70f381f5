// The fonts the operating system has: finding the file of a font by its
// family name and style. Glyph sheets are rasterised from these files
// (graphics/font_raster.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lx::platform {

struct SystemFontFace {
  // The font file and the face within it.
  std::string file;
  int32_t index = 0;
  // The family the system found.
  std::string family;
  // The family has no bold (italic) face in that style: the regular face is
  // to be made bold (slanted).
  bool embolden = false;
  bool slant = false;
};

// The face of the system font named `family` in that style. Names of fonts
// that games made for other systems use are found as the fonts of the same
// metrics that the system has (Arial as Liberation Sans, Times New Roman as
// Liberation Serif, Courier New as Liberation Mono), through the system's
// own rules where it has them. Nothing when the system has no such font: a
// font of another family is never passed off as the one asked for.
std::optional<SystemFontFace> FindSystemFont(std::string_view family, bool bold, bool italic);

// The system's own sans-serif face, for when a font cannot be found at all.
// Nothing when the system has no font.
std::optional<SystemFontFace> DefaultSystemFont(bool bold, bool italic);

}  // namespace lx::platform
