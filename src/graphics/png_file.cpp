/*
 * Reads and writes PNG data in memory through libpng. In both directions OnError copies libpng's
 * message into an ErrorSink and jumps back to the setjmp in DecodePng or Encode, where the
 * structures are destroyed and nothing, or an empty vector, is returned. DecodePng converts any
 * input to 8-bit RGBA rows written straight into the bitmap, then reorders each pixel into an ARGB
 * word; EncodePng reverses that byte order, and EncodeGreyPng writes one byte per pixel.
 */
#include "graphics/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "data/stream.h"

namespace lx {

namespace {

// The largest image accepted: what an image record can hold.
constexpr uint64_t kMaxPixels = CStream::kMaxInflatedSize / 4;

struct ReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct ErrorSink {
  char message[200];
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  // The message is cut to 199 characters plus the terminator.
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  // A request for more bytes than remain raises a libpng error, which jumps back, instead of
  // reading past the data.
  if (count > src->size - src->pos) png_error(png, "the file ends too early");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// There is nothing to flush, because the output is a vector.
void Flush(png_structp) {}

// Rows of `bytes_per_pixel` bytes each, written with fixed settings and no
// time or text chunks.
std::vector<uint8_t> Encode(int32_t width, int32_t height, int colour_type,
                            const std::vector<uint8_t>& rows, size_t row_bytes) {
  // `out` and `sink` are only reached through the pointers libpng holds, so
  // they stay in memory across the jump.
  std::vector<uint8_t> out;
  ErrorSink sink{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  // Without a write struct the result is the empty vector.
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, WriteBytes, Flush);
  // Level 9 is zlib's strongest compression.
  png_set_compression_level(png, 9);
  // The image is written at 8 bits per channel and not interlaced; `rows` must hold height ×
  // row_bytes bytes, with row y starting at y × row_bytes.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * row_bytes));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::optional<PngImage> DecodePng(const uint8_t* data, size_t size, std::string& error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "not a PNG image";
    return std::nullopt;
  }
  // Everything that changes after setjmp lives on the heap, behind a pointer
  // that does not, so a jump back leaves nothing indeterminate.
  struct State {
    PngImage result;
    std::vector<png_bytep> rows;
    ReadSource src;
    ErrorSink sink;
  };
  auto state = std::make_unique<State>();
  state->src = {data, size, 0};
  state->sink = {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->sink, OnError, OnWarning);
  if (png == nullptr) {
    error = "out of memory";
    return std::nullopt;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = std::string("bad PNG image: ") + state->sink.message;
    return std::nullopt;
  }
  png_set_read_fn(png, &state->src, ReadBytes);
  // libpng's own width and height limits are raised to their largest, so the pixel-count check
  // below makes the decision.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const int colour_type = png_get_color_type(png, info);
  // png_error jumps to the setjmp above, so an oversized image gives an error before any
  // allocation.
  if (static_cast<uint64_t>(w) * h > kMaxPixels) png_error(png, "image too large");
  PngImage& result = state->result;
  result.has_alpha =
      (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  // Whatever the file holds becomes 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Only images without alpha get a filler byte of 0xFF after each pixel, which makes them opaque.
  if (!result.has_alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Turns on de-interlacing, so png_read_image returns whole rows even for interlaced files.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows are written straight into the pixels, so any layout other than exactly 4 bytes per
  // pixel is refused first.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
    png_error(png, "unexpected pixel layout");
  }

  result.image = CBitmap32(static_cast<int32_t>(w), static_cast<int32_t>(h));
  uint8_t* bytes = reinterpret_cast<uint8_t*>(result.image.pixels.data());
  state->rows.resize(h);
  // Each row pointer points into the image's own pixel storage, y × w × 4 bytes in.
  for (png_uint_32 y = 0; y < h; ++y) state->rows[y] = bytes + static_cast<size_t>(y) * w * 4;
  png_read_image(png, state->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  // RGBA bytes to ARGB words.
  for (uint32_t& px : result.image.pixels) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&px);
    // R, G, B, A bytes in memory become an ARGB word: 10, 20, 30, 255 gives 0xFF0A141E.
    px = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  return std::move(result);
}

std::vector<uint8_t> EncodePng(const CBitmap32& image) {
  std::vector<uint8_t> rows;
  rows.reserve(image.pixels.size() * 4);
  for (uint32_t px : image.pixels) {
    // ARGB words become R, G, B, A bytes, the order that PNG_COLOR_TYPE_RGB_ALPHA expects.
    rows.push_back(static_cast<uint8_t>(px >> 16));
    rows.push_back(static_cast<uint8_t>(px >> 8));
    rows.push_back(static_cast<uint8_t>(px));
    rows.push_back(static_cast<uint8_t>(px >> 24));
  }
  return Encode(image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, rows,
                static_cast<size_t>(image.width) * 4);
}

std::vector<uint8_t> EncodeGreyPng(int32_t width, int32_t height,
                                   const std::vector<uint8_t>& grey) {
  // One byte per pixel, so `grey` must hold width × height bytes; a failure gives an empty vector.
  return Encode(width, height, PNG_COLOR_TYPE_GRAY, grey, static_cast<size_t>(width));
}

}  // namespace lx
