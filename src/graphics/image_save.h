// Pictures of the screen and of surfaces saved by game code as bitmap files.
#pragma once

#include <string>

#include "graphics/bitmap.h"

namespace lx {

// Writes the image as a bitmap file under the game's name for it (through
// a temporary file and a rename). Failures, and writes secure mode does not
// allow, leave things as they are without a word, as game code expects.
void SaveImageFile(const std::string& name, const CBitmap32& image);

}  // namespace lx
