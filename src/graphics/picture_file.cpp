/*
 * Turns picture bytes into ARGB bitmaps for the game. DecodePicture tells the format apart by its
 * first bytes, hands the data to a decoder, then applies the transparency and smoothing flags to
 * every frame; LoadPictureFile reads a whole file into memory first. JPEG goes through libjpeg and
 * GIF through giflib, both reading from memory, and each checks the size against kMaxPicturePixels
 * before any pixels are allocated; PNG is checked the same way before DecodePng runs. An ICO picks
 * its best entry and either decodes an embedded PNG or is rebuilt as a BMP file for DecodeBmp,
 * with its one-bit mask applied afterwards.
 */
#include "graphics/picture_file.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include "graphics/colour.h"
#include "graphics/png_file.h"

namespace lx {

namespace {

// Reads four bytes as a little-endian value; Be32 below reads them big-endian.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool SizeAllowed(uint64_t width, uint64_t height) {
  // Both sides are 64-bit, so the product of two 32-bit sizes cannot overflow; a zero side is
  // refused.
  return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

bool IsPng(const uint8_t* d, size_t n) {
  // Compares the first eight bytes with the PNG signature; fewer than eight bytes never match.
  return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0;
}

std::optional<CBitmap32> DecodePngChecked(const uint8_t* d, size_t n) {
  // The header's size is checked before anything is allocated for it.
  if (n < 24 || !SizeAllowed(Be32(d + 16), Be32(d + 20))) return std::nullopt;
  std::string error;
  auto png = DecodePng(d, n, error);
  if (!png) return std::nullopt;
  // Only the image is kept; the alpha flag is dropped.
  return std::move(png->image);
}

// ---- JPEG ----------------------------------------------------------------------

struct JpegError {
  // The manager comes first, so the error pointer libjpeg passes back can be cast to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  // Jumps back to the setjmp in DecodeJpeg instead of returning into libjpeg.
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped.
void OnJpegMessage(j_common_ptr) {}

// ---- GIF -----------------------------------------------------------------------

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadGif(GifFileType* gif, GifByteType* out, int count) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  // Never copies past the end of the data; a short count tells giflib that the data ran out.
  const size_t n = std::min(static_cast<size_t>(count), src->size - src->pos);
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// The row of the image that the i-th stored row of an interlaced frame is.
int InterlacedRow(int i, int height) {
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    // For a height of 10 the passes hold 2, 1, 2 and 5 rows (rows 0,8; 4; 2,6; 1,3,5,7,9), so
    // stored row 3 is image row 2.
    const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (i < rows) return kStart[pass] + i * kStep[pass];
    i -= rows;
  }
  // Reached only when i lies beyond the frame's height.
  return 0;
}

}  // namespace

std::optional<CBitmap32> DecodeJpeg(const uint8_t* data, size_t size) {
  // The data must start with 0xFF 0xD8.
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  // Only plain data lives across the jump: the image is made after it.
  std::vector<uint32_t>* pixels = new std::vector<uint32_t>();
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    delete pixels;
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Blue, green, red, alpha bytes are ARGB words in memory.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  // The BGRA output fills one 32-bit word per pixel, so any component count other than 4 is
  // refused along with oversized pictures.
  if (!SizeAllowed(info.output_width, info.output_height) || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    delete pixels;
    return std::nullopt;
  }
  const uint32_t w = info.output_width, h = info.output_height;
  pixels->assign(static_cast<size_t>(w) * h, 0);
  while (info.output_scanline < h) {
    // Each scanline is decoded straight into its row of the word vector; row y starts at word y*w.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels->data() + static_cast<size_t>(info.output_scanline) * w);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  CBitmap32 image(static_cast<int32_t>(w), static_cast<int32_t>(h));
  image.pixels = std::move(*pixels);
  delete pixels;
  // Whatever the fourth byte held, every pixel is made fully opaque.
  for (uint32_t& p : image.pixels) p |= 0xFF000000;
  return image;
}

std::optional<std::vector<CBitmap32>> DecodeGif(const uint8_t* data, size_t size,
                                                uint32_t background) {
  if (!data || size < 6 || std::memcmp(data, "GIF8", 4) != 0) return std::nullopt;
  GifSource source{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadGif, &error);
  if (!gif) return std::nullopt;
  // The closer releases the giflib handle on every return from here on.
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } closer{gif};
  if (!SizeAllowed(gif->SWidth, gif->SHeight)) return std::nullopt;
  // A damaged tail still leaves the frames read before it.
  if (DGifSlurp(gif) != GIF_OK && gif->ImageCount == 0) return std::nullopt;
  // All frames together may hold at most four times the single-picture limit: 100 frames of
  // 1000×1000 pass (10^8 against about 2.7×10^8), but 300 do not.
  if (gif->ImageCount < 1 ||
      static_cast<uint64_t>(gif->ImageCount) * gif->SWidth * gif->SHeight > 4 * kMaxPicturePixels) {
    return std::nullopt;
  }
  const int w = gif->SWidth, h = gif->SHeight;
  CBitmap32 canvas(w, h, background);
  std::vector<CBitmap32> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    const GifImageDesc& desc = frame.ImageDesc;
    // A frame's own colour map is used first, then the global one; a frame with neither draws
    // nothing but is still emitted.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    // Frames without a control extension keep these defaults: no transparent index and an
    // unspecified disposal.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    if (map && frame.RasterBits && desc.Width > 0 && desc.Height > 0) {
      for (int sy = 0; sy < desc.Height; ++sy) {
        const int row = desc.Interlace ? InterlacedRow(sy, desc.Height) : sy;
        const int y = desc.Top + row;
        // Pixels outside the canvas are clipped, row by row and then column by column.
        if (y < 0 || y >= h) continue;
        for (int sx = 0; sx < desc.Width; ++sx) {
          const int x = desc.Left + sx;
          if (x < 0 || x >= w) continue;
          const int index = frame.RasterBits[static_cast<size_t>(sy) * desc.Width + sx];
          // Transparent indices and indices beyond the map leave the canvas pixel as it was,
          // either background or part of an earlier kept frame.
          if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          canvas.Set(x, y, 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue);
        }
      }
    }
    // Each frame is a copy of the canvas as composed so far.
    frames.push_back(canvas);
    if (gcb.DisposalMode != DISPOSE_DO_NOT) canvas = CBitmap32(w, h, background);
  }
  return frames;
}

std::optional<CBitmap32> DecodeIco(const uint8_t* data, size_t size) {
  // A reserved word of 0 and a type of 1 mark an icon; the entry count follows as a little-endian
  // 16-bit value.
  if (!data || size < 6 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0) {
    return std::nullopt;
  }
  const size_t count = data[4] | (data[5] << 8);
  // Every 16-byte directory entry must lie inside the data.
  if (count == 0 || 6 + count * 16 > size) return std::nullopt;
  // The largest image, the deepest of those.
  size_t best = count;
  uint64_t best_score = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    // A width or height byte of 0 stands for 256.
    const uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // The area goes from bit 8 up and the depth field below it, so 48×48 at 8 bits (2304<<8|8)
    // beats 32×32 at 32 bits (1024<<8|32).
    const uint64_t score = (w * h) << 8 | (e[6] | (e[7] << 8));
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  const uint8_t* e = data + 6 + best * 16;
  const uint64_t length = Le32(e + 8), offset = Le32(e + 12);
  // The chosen image must lie inside the data and be at least 40 bytes long, the size of the
  // header read below.
  if (offset > size || length > size - offset || length < 40) return std::nullopt;
  const uint8_t* dib = data + offset;
  if (IsPng(dib, length)) return DecodePngChecked(dib, length);

  // A bitmap without its file header, twice as high as the icon: the colour
  // rows, then a one-bit mask where 1 is transparent.
  const uint32_t header = Le32(dib);
  if (header < 40 || header > length) return std::nullopt;
  const int32_t w = static_cast<int32_t>(Le32(dib + 4));
  const int32_t h2 = static_cast<int32_t>(Le32(dib + 8));
  const uint32_t bpp = dib[14] | (dib[15] << 8);
  if (w <= 0 || h2 <= 1 || !SizeAllowed(w, h2)) return std::nullopt;
  const int32_t h = h2 / 2;
  uint64_t colours = Le32(dib + 32);
  // A palette image with a colour count of zero uses all 2^bpp entries, for example 16 at 4 bits;
  // deeper images have no palette.
  if (bpp <= 8 && colours == 0) colours = uint64_t{1} << bpp;
  if (bpp > 8) colours = 0;
  // This is the pixel data's offset in the rebuilt file: the 14-byte file header, the info header,
  // then 4 bytes per palette entry, for example 14+40+64=118 at 4 bits.
  const uint64_t colour_offset = 14 + header + colours * 4;
  std::vector<uint8_t> bmp(14 + length);
  // A 14-byte BMP file header is put in front of the icon's bitmap so that DecodeBmp can read it.
  bmp[0] = 'B';
  bmp[1] = 'M';
  const uint32_t file_size = static_cast<uint32_t>(bmp.size());
  std::memcpy(bmp.data() + 2, &file_size, 4);
  const uint32_t pixel_offset = static_cast<uint32_t>(colour_offset);
  std::memcpy(bmp.data() + 10, &pixel_offset, 4);
  std::memcpy(bmp.data() + 14, dib, length);
  // The height field is overwritten with half the stored height, so a 32×32 icon stored as 64 rows
  // decodes only its 32 colour rows.
  std::memcpy(bmp.data() + 14 + 8, &h, 4);
  std::optional<CBitmap32> image = DecodeBmp(bmp.data(), bmp.size());
  if (!image) return std::nullopt;
  // Images of 32 bits keep their own alpha and skip the mask.
  if (bpp < 32) {
    const uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
    const uint64_t mask_stride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
    // The mask follows the colour rows, and each row is padded to 4 bytes. For 32 pixels at 4 bits
    // the stride is 16 and the mask stride is 4, so the mask starts 104+16×32=616 bytes into the
    // bitmap.
    const uint64_t mask_at = colour_offset - 14 + stride * h;
    // If the mask is cut short, the whole image stays as decoded.
    if (mask_at + mask_stride * h <= length) {
      for (int32_t y = 0; y < h; ++y) {
        // Rows are stored bottom up, so image row y reads stored row h-1-y, and the leftmost pixel
        // is the top bit of each byte.
        const uint8_t* row = dib + mask_at + static_cast<uint64_t>(h - 1 - y) * mask_stride;
        for (int32_t x = 0; x < w; ++x) {
          // A set mask bit clears the pixel's alpha and keeps its colour.
          if (row[x / 8] & (0x80 >> (x % 8))) image->Set(x, y, image->At(x, y) & 0xFFFFFF);
        }
      }
    }
  }
  return image;
}

std::optional<std::vector<CBitmap32>> DecodePicture(const uint8_t* data, size_t size,
                                                    bool transparent, bool smooth) {
  if (!data || size < 4) return std::nullopt;
  std::vector<CBitmap32> frames;
  if (std::memcmp(data, "GIF8", 4) == 0) {
    // Gaps in a GIF take the undrawn colour, with red and blue swapped into ARGB order and made
    // opaque, so the transparency rule can remove them later.
    auto gif = DecodeGif(data, size, 0xFF000000u | SwapRedBlue(kUndrawnColour));
    if (!gif) return std::nullopt;
    frames = std::move(*gif);
  } else {
    std::optional<CBitmap32> image;
    if (IsPng(data, size)) {
      image = DecodePngChecked(data, size);
    } else if (data[0] == 0xFF && data[1] == 0xD8) {
      image = DecodeJpeg(data, size);
    } else if (data[0] == 'B' && data[1] == 'M') {
      image = DecodeBmp(data, size);
    } else if (data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0) {
      image = DecodeIco(data, size);
    }
    // A decoder's result without pixels or with a zero side is rejected too.
    if (!image || !image->exists || image->width < 1 || image->height < 1) return std::nullopt;
    frames.push_back(std::move(*image));
  }
  // The flags are applied after decoding, to every frame alike.
  for (CBitmap32& f : frames) f.ApplyFlags(smooth, transparent);
  return frames;
}

std::optional<std::vector<CBitmap32>> LoadPictureFile(const std::string& path, bool transparent,
                                                      bool smooth) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    // The whole file is read into memory; a failed allocation gives nothing rather than letting
    // the exception escape.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A read error midway gives nothing; an empty file reaches DecodePicture, which refuses fewer
  // than 4 bytes.
  if (in.bad()) return std::nullopt;
  return DecodePicture(bytes.data(), bytes.size(), transparent, smooth);
}

}  // namespace lx
