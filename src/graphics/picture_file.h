// Picture files that games load at run time: PNG, JPEG, GIF (every frame),
// BMP and ICO, told apart by their first bytes. Damaged or truncated files
// give nothing, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

// The colour (game layout) that parts a picture leaves undrawn take when it
// is loaded as transparent, so that the transparency rule removes them.
inline constexpr int32_t kUndrawnColour = 0x008040;

// The images of a picture as the game sees them: one for a still picture,
// one per frame of an animated GIF, each of the picture's size. With
// `transparent` the bottom-left pixel's colour becomes transparent, and with
// `smooth` as well the edges are softened.
std::optional<std::vector<CBitmap32>> DecodePicture(const uint8_t* data, size_t size,
                                                    bool transparent, bool smooth);
std::optional<std::vector<CBitmap32>> LoadPictureFile(const std::string& path, bool transparent,
                                                      bool smooth);

// The decoders, each giving the picture as it stands (alpha from the file
// where it has one, else opaque).
std::optional<CBitmap32> DecodeJpeg(const uint8_t* data, size_t size);
std::optional<CBitmap32> DecodeIco(const uint8_t* data, size_t size);
// Every frame composed onto a canvas of the GIF's size filled with
// `background` (ARGB), which is filled again before each frame unless the
// frame before asked to be kept.
std::optional<std::vector<CBitmap32>> DecodeGif(const uint8_t* data, size_t size,
                                                uint32_t background);

// The largest picture accepted, in pixels.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 26;

}  // namespace lx
