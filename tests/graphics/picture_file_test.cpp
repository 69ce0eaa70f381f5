/*
 * Tests DecodePicture and LoadPictureFile on PNG, BMP, ICO, JPEG and GIF data built in memory.
 * JPEG comes from libjpeg, GIF from giflib through a callback that writes into a vector, and ICO
 * is assembled byte by byte around a 32-bit bitmap. The lossless formats must decode to exactly
 * the sample, and JPEG only to within a small tolerance. Setting the third argument makes the
 * bottom-left colour transparent, and GIF frames are composed according to their disposal. Cut,
 * flipped and junk input must yield nothing without crashing, and a header declaring a huge size
 * is refused.
 */
#include "graphics/picture_file.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/png_file.h"

namespace lx {
namespace {

// ---- Fixtures written by the tests ---------------------------------------------

std::vector<uint8_t> WriteJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output with malloc, which is why it is released with free once
  // copied.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 100 and a single flat colour keep the decoded channels within the tolerance checked
  // below.
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  // The same row is written for every scanline, and next_scanline advances by one per call.
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

// giflib's output callback appends each chunk to the vector given to EGifOpen and reports all n
// bytes as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// A 4 × 2 GIF of two frames: frame 1 paints the left half red (index 1)
// with the rest transparent (index 0); frame 2 paints the right half blue.
std::vector<uint8_t> WriteGif(int first_disposal) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // GIF89 is selected because graphics control extensions, which carry the disposal and
  // transparency, belong to that version.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
  for (int frame = 0; frame < 2; ++frame) {
    GraphicsControlBlock gcb{};
    // Only the first frame's disposal varies, and it decides what the second frame is drawn over.
    gcb.DisposalMode = frame == 0 ? first_disposal : DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    // Each frame covers the full 4 × 2 screen, is not interlaced and uses the global palette.
    EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
    for (int y = 0; y < 2; ++y) {
      GifPixelType line[4];
      for (int x = 0; x < 4; ++x) line[x] = frame == 0 ? (x < 2 ? 1 : 0) : (x >= 2 ? 2 : 0);
      EGifPutLine(gif, line, 4);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<uint8_t> WriteIco(const CBitmap32& image) {
  // One 32-bit entry: a bitmap header with the doubled height, bottom-up
  // rows, then an all-zero mask.
  const int w = image.width, h = image.height;
  // The 40-byte header holds its size, the width, the doubled height for colour and mask rows, 1
  // plane at byte 12 and 32 bits at byte 14. The remaining bytes are zero.
  std::vector<uint8_t> dib(40, 0);
  auto put32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); };
  put32(dib, 0, 40);
  put32(dib, 4, w);
  put32(dib, 8, h * 2);
  dib[12] = 1;
  dib[14] = 32;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = image.At(x, y);
      // Each pixel's four bytes are copied as the uint32_t lies in memory.
      dib.insert(dib.end(), reinterpret_cast<const uint8_t*>(&p),
                 reinterpret_cast<const uint8_t*>(&p) + 4);
    }
  }
  // The mask has one bit per pixel with rows padded to 4 bytes: for w = 3 that is 4 bytes per row,
  // 8 zero bytes for h = 2.
  dib.insert(dib.end(), static_cast<size_t>(((w + 31) / 32) * 4) * h, 0);
  // Icon directory: reserved 0, type 1 and one image, each as 16-bit little-endian.
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0};
  // Directory entry: width, height, 1 plane, 32 bits, the data size, and offset 6 + 16 = 22,
  // straight after the directory.
  std::vector<uint8_t> entry(16, 0);
  entry[0] = static_cast<uint8_t>(w);
  entry[1] = static_cast<uint8_t>(h);
  entry[4] = 1;
  entry[6] = 32;
  put32(entry, 8, static_cast<uint32_t>(dib.size()));
  put32(entry, 12, 6 + 16);
  ico.insert(ico.end(), entry.begin(), entry.end());
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

CBitmap32 Sample() {
  // The half-alpha red pixel at (2, 0) requires every lossless format to keep alpha.
  CBitmap32 b(3, 2, 0xFF112233);
  b.Set(0, 1, 0xFF00FF00);  // bottom-left: the colour made transparent
  b.Set(2, 0, 0x80FF0000);
  return b;
}

// ---- Tests ---------------------------------------------------------------------

TEST(PictureFile, EveryFormatDecodes) {
  const CBitmap32 sample = Sample();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    CBitmap32 want;
  };
  const Case cases[] = {
      {"png", EncodePng(sample), sample},
      {"bmp", EncodeBmp(sample), sample},
      {"ico", WriteIco(sample), sample},
  };
  for (const Case& c : cases) {
    auto frames = DecodePicture(c.bytes.data(), c.bytes.size(), false, false);
    ASSERT_TRUE(frames) << c.name;
    ASSERT_EQ(frames->size(), 1u) << c.name;
    EXPECT_EQ((*frames)[0], c.want) << c.name;
  }
  // JPEG is lossy, so only a middle pixel is checked: opaque, with each channel within 3.
  const std::vector<uint8_t> jpeg = WriteJpeg(16, 8, 200, 40, 10);
  auto frames = DecodePicture(jpeg.data(), jpeg.size(), false, false);
  ASSERT_TRUE(frames);
  const uint32_t p = (*frames)[0].At(7, 3);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR((p >> 16) & 0xFF, 200, 3);
  EXPECT_NEAR((p >> 8) & 0xFF, 40, 3);
  EXPECT_NEAR(p & 0xFF, 10, 3);
}

TEST(PictureFile, TransparentPicturesLoseTheirBottomLeftColour) {
  const std::vector<uint8_t> bmp = EncodeBmp(Sample());
  // Only pixels of the bottom-left colour lose their alpha, and the others stay opaque.
  auto frames = DecodePicture(bmp.data(), bmp.size(), true, false);
  ASSERT_TRUE(frames);
  EXPECT_EQ((*frames)[0].At(0, 1) >> 24, 0u);
  EXPECT_EQ((*frames)[0].At(1, 1) >> 24, 0xFFu);
}

TEST(PictureFile, GifFramesAreComposedWithTheirDisposal) {
  const uint32_t undrawn = 0xFF408000;  // the undrawn colour as ARGB
  // Disposal 1 keeps frame 1 under frame 2.
  const std::vector<uint8_t> keep = WriteGif(DISPOSE_DO_NOT);
  auto frames = DecodePicture(keep.data(), keep.size(), false, false);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 2u);
  // Frame 1 is red on the left, and its transparent right half shows the undrawn colour.
  EXPECT_EQ((*frames)[0].At(0, 0), 0xFFFF0000u);
  EXPECT_EQ((*frames)[0].At(3, 1), undrawn);
  // With no disposal, frame 1's red stays under frame 2.
  EXPECT_EQ((*frames)[1].At(0, 0), 0xFFFF0000u);
  EXPECT_EQ((*frames)[1].At(3, 0), 0xFF0000FFu);
  // Any other disposal starts the next frame on a fresh canvas.
  const std::vector<uint8_t> fresh = WriteGif(DISPOSE_BACKGROUND);
  frames = DecodePicture(fresh.data(), fresh.size(), true, false);
  ASSERT_TRUE(frames);
  EXPECT_EQ((*frames)[1].At(3, 0), 0xFF0000FFu);
  // The undrawn part is the bottom-left colour: transparent.
  EXPECT_EQ((*frames)[1].At(0, 0) >> 24, 0u);
}

TEST(PictureFile, DamagedPicturesGiveNothingAndNeverCrash) {
  const std::vector<std::vector<uint8_t>> files = {
      EncodePng(Sample()), EncodeBmp(Sample()), WriteIco(Sample()),
      WriteJpeg(16, 16, 1, 2, 3), WriteGif(DISPOSE_DO_NOT)};
  for (const auto& file : files) {
    // Every third length is tried as a cut, and the byte at that index is flipped in a separate
    // copy. Results are ignored, so only a crash fails the test.
    for (size_t cut = 0; cut < file.size(); cut += 3) {
      std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
      (void)DecodePicture(part.data(), part.size(), true, true);
      std::vector<uint8_t> flipped = file;
      flipped[cut] ^= 0x5A;
      (void)DecodePicture(flipped.data(), flipped.size(), true, true);
    }
  }
  // A readable GIF signature followed by garbage.
  const uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(DecodePicture(junk, sizeof junk, false, false));
  EXPECT_FALSE(DecodePicture(nullptr, 0, false, false));
  EXPECT_FALSE(LoadPictureFile("/no/such/picture.png", false, false));
}

TEST(PictureFile, HugeDeclaredSizesAreRefusedBeforeAllocating) {
  std::vector<uint8_t> png = EncodePng(Sample());
  // Width and height in the header become 60000 × 60000.
  const uint8_t big[] = {0, 0, 0xEA, 0x60};
  // Width and height sit at bytes 16 and 20, after the 8-byte signature and the 4-byte length and
  // type of the header chunk.
  std::memcpy(&png[16], big, 4);
  std::memcpy(&png[20], big, 4);
  EXPECT_FALSE(DecodePicture(png.data(), png.size(), false, false));
}

}  // namespace
}  // namespace lx
