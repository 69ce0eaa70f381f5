// Feeds arbitrary bytes to the picture readers (PNG, JPEG, GIF, BMP, ICO):
// any input must give pictures or nothing, never a crash or a leak.
#include <cstddef>
#include <cstdint>

#include "graphics/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto frames = lx::DecodePicture(data, size, size % 2 == 0, size % 3 == 0);
  if (frames) {
    for (const lx::CBitmap32& f : *frames) {
      if (f.pixels.size() != static_cast<size_t>(f.width) * f.height) __builtin_trap();
    }
  }
  return 0;
}
