// PNG images: any PNG is read as 32-bit pixels; images
// are written as 8-bit RGBA (or grey for alpha sheets) with fixed settings, so
// the same pixels always give the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

struct PngImage {
  CBitmap32 image;
  // The file has an alpha channel or a transparency chunk.
  bool has_alpha = false;
};

// Nothing, with `error` set, when the bytes are not a PNG this can read.
std::optional<PngImage> DecodePng(const uint8_t* data, size_t size, std::string& error);

// RGBA; the image must have pixels (width and height above 0).
std::vector<uint8_t> EncodePng(const CBitmap32& image);
// One byte a pixel, as grey levels.
std::vector<uint8_t> EncodeGreyPng(int32_t width, int32_t height, const std::vector<uint8_t>& grey);

}  // namespace lx
