/*
 * Moves CBitmap32 images between memory, the image record of game data streams, and BMP file
 * bytes. ReadRecord checks the version and the exists flag before reading sizes, and bounds the
 * pixel count before allocating. WriteRecord writes the same fields in the same order. DecodeBmp
 * checks the headers, masks, palette and pixel area against the buffer size, then converts each
 * row to ARGB words with the top row first. EncodeBmp writes 24 bits when every pixel is opaque
 * and 32 bits with alpha masks otherwise.
 */
#include "graphics/bitmap.h"

#include <bit>
#include <cstring>

#include "data/stream.h"

namespace lx {

CBitmap32::CBitmap32(int32_t w, int32_t h, uint32_t fill)
    : exists(true), width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
  // Sizes are clamped first, so the product is never negative: (-3, 4) gives no pixels, yet exists
  // is true.
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

CBitmap32 CBitmap32::ReadRecord(CStream& stream) {
  CBitmap32 image;
  // Only the version is consumed here; nothing after it is read.
  if (stream.ReadInt() != kRecordVersion) return image;
  if (!stream.ReadBool()) return image;
  int32_t w = stream.ReadInt();
  int32_t h = stream.ReadInt();
  if (w < 0 || h < 0) throw StreamReadError("Negative image size");
  // Two non-negative int32 values cannot overflow a 64-bit product. Each pixel is 4 bytes, hence
  // the limit divided by 4.
  uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (count > CStream::kMaxInflatedSize / 4) throw StreamReadError("Image too large");
  // Refuse a size the block cannot hold before allocating for it.
  stream.CheckCompressedCanHold(count * 4);
  image.pixels.resize(count);
  // The bytes are copied straight into the pixel words, so each word's value follows the host's
  // byte order.
  stream.ReadCompressedInto(reinterpret_cast<uint8_t*>(image.pixels.data()), count * 4);
  image.exists = true;
  image.width = w;
  image.height = h;
  return image;
}

void CBitmap32::WriteRecord(CStream& stream) const {
  stream.WriteInt(kRecordVersion);
  stream.WriteBool(exists);
  // An empty bitmap ends after the flag, which matches ReadRecord's early return.
  if (!exists) return;
  stream.WriteInt(width);
  stream.WriteInt(height);
  stream.WriteCompressed(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
}

// ---- BMP files -------------------------------------------------------------

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Little-endian, as every BMP field is.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One colour channel described by a bit mask.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // For example, mask 0x7C00 gives shift 10 and bits 5.
  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
  }
  uint32_t Get(uint32_t px) const {
    if (bits == 0) return 0;
    uint32_t v = (px & mask) >> shift;
    // Wider channels keep their top 8 bits. Narrower ones are scaled to 0..255: a 5-bit 31 gives
    // 255, and 16 gives 16*255/31 = 131.
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    return v * 255 / ((1u << bits) - 1);
  }
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<CBitmap32> DecodeBmp(const uint8_t* d, size_t size) {
  // 26 bytes is the 14-byte file header plus the 12-byte core header, which covers the fields read
  // for either header kind.
  if (d == nullptr || size < 26 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
  uint64_t offset = Le32(d + 10);
  uint64_t header_size = Le32(d + 14);
  if (14 + header_size > size) return std::nullopt;

  int64_t w = 0, h = 0;
  uint32_t bpp = 0, compression = kBiRgb, colours_used = 0;
  uint64_t palette_entry = 4;
  uint64_t after_header = 14 + header_size;
  uint32_t masks[4] = {0, 0, 0, 0};
  bool have_masks = false;
  // The core header has 16-bit sizes, 3-byte palette entries and no compression field.
  if (header_size == 12) {
    w = Le16(d + 18);
    h = Le16(d + 20);
    bpp = Le16(d + 24);
    palette_entry = 3;
  } else if (header_size >= 40) {
    w = static_cast<int32_t>(Le32(d + 18));
    h = static_cast<int32_t>(Le32(d + 22));
    bpp = Le16(d + 28);
    compression = Le32(d + 30);
    colours_used = Le32(d + 46);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      // Three masks, or four for alpha bit fields or for a header of 56 bytes or more, which holds
      // the alpha mask.
      int count = compression == kBiAlphaBitfields ? 4 : 3;
      if (header_size >= 56) count = 4;
      uint64_t at = 54;
      if (header_size < 52) {
        // The masks follow a short header.
        at = after_header;
        after_header += 4 * static_cast<uint64_t>(count);
      }
      // With a 40-byte header the masks sit at 54 either way. Advancing after_header keeps any
      // palette past them.
      if (at + 4 * static_cast<uint64_t>(count) > size) return std::nullopt;
      for (int i = 0; i < count; ++i) masks[i] = Le32(d + at + 4 * i);
      have_masks = true;
    }
  } else {
    return std::nullopt;
  }
  if (compression != kBiRgb && !have_masks) return std::nullopt;
  if (have_masks && bpp != 16 && bpp != 32) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return std::nullopt;
  }

  bool top_down = h < 0;
  if (top_down) h = -h;
  // The negation cannot overflow because h came from an int32.
  if (w <= 0 || h <= 0) return std::nullopt;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits gives (120+31)/32*4 = 16.
  uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  // Checking offset first keeps size - offset from wrapping.
  if (offset > size || stride * static_cast<uint64_t>(h) > size - offset) return std::nullopt;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > CStream::kMaxInflatedSize / 4) {
    return std::nullopt;
  }

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint64_t n = colours_used != 0 ? colours_used : (1u << bpp);
    if (n > 256) n = 256;
    if (after_header + n * palette_entry > size) return std::nullopt;
    // Filling all 256 entries keeps any 8-bit index in range; entries the file does not give are
    // opaque black.
    palette.resize(256, 0xFF000000u);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* p = d + after_header + i * palette_entry;
      // Palette entries are stored blue, green, red.
      palette[i] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    }
  }

  if (bpp == 16 && !have_masks) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  CBitmap32 image(static_cast<int32_t>(w), static_cast<int32_t>(h));
  bool any_alpha = false;
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t* src = d + offset + stride * static_cast<uint64_t>(row);
    // A bottom-up file's first row becomes y = h-1.
    int64_t y = top_down ? row : h - 1 - row;
    uint32_t* dst = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int64_t x = 0; x < w; ++x) {
      uint32_t px;
      switch (bpp) {
        case 1:
          // Most significant bit first: x = 10 reads byte 1, shift 5.
          px = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // The high nibble is the left pixel.
          px = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
          break;
        case 8:
          px = palette[src[x]];
          break;
        case 16: {
          uint32_t v = Le16(src + 2 * x);
          uint32_t a = masks[3] != 0 ? alpha.Get(v) : 0xFF;
          px = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
          break;
        }
        case 24: {
          const uint8_t* p = src + 3 * x;
          px = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
          break;
        }
        default: {
          uint32_t v = Le32(src + 4 * x);
          if (have_masks) {
            uint32_t a = masks[3] != 0 ? alpha.Get(v) : 0xFF;
            px = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
          } else {
            px = v;
            // A non-zero top byte anywhere marks the fourth byte as real alpha.
            if ((v >> 24) != 0) any_alpha = true;
          }
          break;
        }
      }
      dst[x] = px;
    }
  }
  if (bpp == 32 && !have_masks && !any_alpha) {
    for (uint32_t& px : image.pixels) px |= 0xFF000000u;
  }
  return image;
}

std::vector<uint8_t> EncodeBmp(const CBitmap32& image) {
  // An image with no pixels counts as opaque.
  bool opaque = true;
  for (uint32_t px : image.pixels) {
    if ((px >> 24) != 0xFF) {
      opaque = false;
      break;
    }
  }
  const uint32_t w = static_cast<uint32_t>(image.width);
  const uint32_t h = static_cast<uint32_t>(image.height);
  const uint32_t header_size = opaque ? 40 : 108;
  // Only 24-bit rows need padding: w = 5 gives 15 rounded up to 16.
  const uint32_t stride = opaque ? (w * 3 + 3) & ~3u : w * 4;
  const uint32_t data_offset = 14 + header_size;
  const uint32_t data_size = stride * h;

  std::vector<uint8_t> out;
  out.reserve(data_offset + data_size);
  out.push_back('B');
  out.push_back('M');
  // The whole file size, then a reserved zero word, then where the pixels start.
  Put32(out, data_offset + data_size);
  Put32(out, 0);
  Put32(out, data_offset);
  Put32(out, header_size);
  Put32(out, w);
  Put32(out, h);  // positive: bottom-up
  Put16(out, 1);
  Put16(out, opaque ? 24 : 32);
  Put32(out, opaque ? kBiRgb : kBiBitfields);
  Put32(out, data_size);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The version 4 header is 40 bytes, plus 16 of masks, 4 of colour space and 48 of end points and
  // gamma, which makes 108.
  if (!opaque) {
    Put32(out, 0x00FF0000u);
    Put32(out, 0x0000FF00u);
    Put32(out, 0x000000FFu);
    Put32(out, 0xFF000000u);
    Put32(out, 0x73524742u);              // 'sRGB'
    out.resize(out.size() + 36 + 12, 0);  // end points and gamma, unused
  }
  for (uint32_t row = 0; row < h; ++row) {
    // The last image row is written first, which matches the positive height.
    const uint32_t* src = image.pixels.data() + static_cast<size_t>(h - 1 - row) * w;
    size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t px = src[x];
      // Bytes go blue, green, red, then alpha.
      out.push_back(px & 0xFF);
      out.push_back((px >> 8) & 0xFF);
      out.push_back((px >> 16) & 0xFF);
      if (!opaque) out.push_back(px >> 24);
    }
    // Zero-fills the row out to the stride.
    out.resize(start + stride, 0);
  }
  return out;
}

}  // namespace lx
