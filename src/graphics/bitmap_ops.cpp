// Operations on CBitmap32: cutting, filling, gradients, the transparency and
// edge-smoothing rules, alpha from another image, resizing, bounding box.
#include <algorithm>
#include <cmath>

#include "functions/rounding.h"
#include "graphics/bitmap.h"
#include "graphics/colour.h"

namespace lx {

namespace {

// Keeps the low 24 bits, puts red and blue in device order and sets alpha to 0xFF. For example,
// game colour 0x0000FF (red) becomes 0xFFFF0000.
uint32_t Opaque(int32_t game_colour) {
  return 0xFF000000u | SwapRedBlue(static_cast<uint32_t>(game_colour) & 0xFFFFFF);
}

// The clamping to [0, width] and [0, height] means a box wholly outside the bitmap, or one with x2
// <= x1 or y2 <= y1, writes no pixel.
void FillRect(CBitmap32& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {
  // Exclusive right and bottom, as a canvas fills rectangles.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, b.width);
  y2 = std::min(y2, b.height);
  for (int32_t y = y1; y < y2; ++y) {
    for (int32_t x = x1; x < x2; ++x) b.Set(x, y, c);
  }
}

// The pixels whose centres lie inside the ellipse of the box (x1, y1)-(x2, y2).
void FillEllipse(CBitmap32& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {
  // Worked example: the box 0..4 gives cx = 2 and rx = 2. At pixel (0, 1), dx = -0.75 and, when
  // the box is also 4 tall, dy = -0.25. Their squares sum to 0.625, so the pixel is inside.
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  // A box of zero or negative size draws nothing. This check also keeps the divisions below from
  // dividing by zero.
  if (rx <= 0 || ry <= 0) return;
  for (int32_t y = std::max(y1, 0); y < std::min(y2, b.height); ++y) {
    for (int32_t x = std::max(x1, 0); x < std::min(x2, b.width); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) b.Set(x, y, c);
    }
  }
}

}  // namespace

CBitmap32 CBitmap32::SubRect(const CBitmap32& src, int32_t left, int32_t top, int32_t width,
                             int32_t height) {
  // The 64-bit sums keep left + width and top + height from overflowing int32 before they are
  // compared with the source size. Any failing check returns a default CBitmap32.
  if (!src.exists || left < 0 || top < 0 || width < 0 || height < 0 ||
      static_cast<int64_t>(left) + width > src.width ||
      static_cast<int64_t>(top) + height > src.height) {
    return CBitmap32();
  }
  CBitmap32 out(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // Pixels are stored row-major. Source row top + y starts at (top + y) * src.width + left, and
    // exactly width pixels are copied into row y of the output.
    std::copy_n(src.pixels.begin() + static_cast<size_t>(top + y) * src.width + left, width,
                out.pixels.begin() + static_cast<size_t>(y) * width);
  }
  return out;
}

CBitmap32 CBitmap32::Filled(int32_t width, int32_t height, int32_t game_colour) {
  // A size below 1 becomes 1, so the result always has at least one pixel, in the opaque colour.
  return CBitmap32(std::max(width, 1), std::max(height, 1), Opaque(game_colour));
}

CBitmap32 CBitmap32::Gradient(int32_t width, int32_t height, int32_t first, int32_t second,
                              int32_t kind) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The bitmap is filled with the first colour first. An unknown kind takes the default branch and
  // returns this plain fill.
  CBitmap32 b(width, height, Opaque(first));
  auto colour = [&](double t) { return Opaque(MergeColour(first, second, t)); };
  switch (kind) {
    case 0:
      // Kind 0 gives one column per x with t = i / width, so the last column never reaches the
      // second colour. Width 4 gives t = 0, 0.25, 0.5 and 0.75.
      for (int32_t i = 0; i < width; ++i) FillRect(b, i, 0, i + 1, height, colour(double(i) / width));
      break;
    case 1:
      for (int32_t i = 0; i < height; ++i) FillRect(b, 0, i, width, i + 1, colour(double(i) / height));
      break;
    case 2:
    case 3: {
      // Kinds 2 and 3 draw nested boxes or ellipses, each one pixel smaller on every side and
      // drawn over the last. The innermost one gets t = 1. For example, 10×6 gives n = 3 and
      // layers at t = 0, 1/3, 2/3 and 1.
      const int32_t n = std::min(width, height) / 2;
      for (int32_t l = 0; l <= n; ++l) {
        // n is 0 when the smaller side is 1. Then only one layer is drawn, at t = 0, which avoids
        // dividing by zero.
        const double t = n > 0 ? double(l) / n : 0.0;
        if (kind == 2) {
          FillRect(b, l, l, width - l, height - l, colour(t));
        } else {
          FillEllipse(b, l, l, width - l, height - l, colour(t));
        }
      }
      break;
    }
    case 4: {
      // Kind 4 paints column i from the left and column width - i from the right with t = i / n,
      // so the colour runs from the edges to the middle. When i is 0 the right-hand column starts
      // at width, and FillRect clips it away.
      const int32_t n = width / 2;
      for (int32_t i = 0; i <= n; ++i) {
        const uint32_t c = colour(n > 0 ? double(i) / n : 0.0);
        FillRect(b, i, 0, i + 1, height, c);
        FillRect(b, width - i, 0, width - i + 1, height, c);
      }
      break;
    }
    case 5: {
      // Kind 5 does the same as kind 4 with rows, from the top and bottom edges towards the middle
      // row.
      const int32_t n = height / 2;
      for (int32_t i = 0; i <= n; ++i) {
        const uint32_t c = colour(n > 0 ? double(i) / n : 0.0);
        FillRect(b, 0, i, width, i + 1, c);
        FillRect(b, 0, height - i, width, height - i + 1, c);
      }
      break;
    }
    default:
      break;
  }
  return b;
}

void CBitmap32::ApplyFlags(bool smooth, bool transparent) {
  // Without transparency the smooth flag is ignored too. Smoothing runs only after keying because
  // it looks for pixels whose alpha is 0.
  if (!transparent) return;
  MakeTransparent();
  if (smooth) SmoothEdges();
}

void CBitmap32::MakeTransparent() {
  if (!exists || width <= 0 || height <= 0) return;
  // The key is the RGB of the bottom-left pixel. Every pixel with that exact RGB, including the
  // bottom-left pixel itself, has its alpha cleared and keeps its colour.
  const uint32_t key = At(0, height - 1) & 0xFFFFFF;
  for (uint32_t& p : pixels) {
    if ((p & 0xFFFFFF) == key) p &= 0xFFFFFF;
  }
  // Transparent pixels take an opaque neighbour's colour, in row order, so
  // filtering at the edges blends towards the image rather than the key.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Any non-zero alpha counts as opaque. A pixel filled here keeps alpha 0, so it is never
      // copied into a later pixel. Transparent pixels that do not touch an opaque pixel keep the
      // key colour.
      if (At(x, y) >> 24) continue;
      static constexpr int kDx[] = {-1, 1, 0, 0};
      static constexpr int kDy[] = {0, 0, -1, 1};
      // Neighbours are tried in the order left, right, up, down, and the first opaque one wins.
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + kDx[k], ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const uint32_t n = At(nx, ny);
        if (n >> 24) {
          Set(x, y, n & 0xFFFFFF);
          break;
        }
      }
    }
  }
}

void CBitmap32::SmoothEdges() {
  if (!exists || width <= 0 || height <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // For each fully transparent pixel, every neighbour in its 3×3 block loses 32 alpha. A pixel
      // next to several transparent pixels loses 32 for each one. For example, 255 with three
      // transparent neighbours becomes 159.
      if (At(x, y) >> 24) continue;
      for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
          const uint32_t p = At(nx, ny);
          const uint32_t a = p >> 24;
          // The a >= 32 test keeps the unsigned subtraction from wrapping below zero.
          if (a >= 32) Set(nx, ny, (p & 0xFFFFFF) | ((a - 32) << 24));
        }
      }
    }
  }
}

void CBitmap32::AlphaFrom(const CBitmap32& other) {
  // Only the area the two bitmaps share is changed. The mean of the other pixel's three channels
  // caps this pixel's alpha, so alpha can only go down.
  if (!exists || !other.exists) return;
  const int32_t w = std::min(width, other.width);
  const int32_t h = std::min(height, other.height);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t s = other.At(x, y);
      // Channel order does not change the mean. For example, a pure red source (255, 0, 0) gives
      // 85, so an alpha of 255 becomes 85.
      const uint32_t mean = (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF)) / 3;
      const uint32_t t = At(x, y);
      Set(x, y, (t & 0x00FFFFFF) | (std::min(t >> 24, mean) << 24));
    }
  }
}

CBitmap32 CBitmap32::Resized(int32_t w, int32_t h) const {
  // The same size returns a plain copy of this bitmap.
  if (w == width && h == height) return *this;
  CBitmap32 out(w, h);
  // The output takes the source's exists flag even when it cannot be filled.
  out.exists = exists;
  if (!exists || width <= 0 || height <= 0) return out;
  for (int32_t y = 0; y < out.height; ++y) {
    // Nearest neighbour: sy = floor(y × height / out.height). The 64-bit product avoids overflow.
    // For example, 3 source rows into 6 output rows read rows 0, 0, 1, 1, 2, 2.
    const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * height / out.height);
    for (int32_t x = 0; x < out.width; ++x) {
      const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * width / out.width);
      out.Set(x, y, At(sx, sy));
    }
  }
  return out;
}

CBitmap32::Box CBitmap32::BoundingBox() const {
  if (!exists || width <= 0 || height <= 0) return Box{};
  // The box starts inverted (left = width - 1, right = 0) and each visible pixel widens it. If
  // every alpha is 0, the box stays inverted.
  Box b{width - 1, height - 1, 0, 0};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if ((At(x, y) >> 24) == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

}  // namespace lx
