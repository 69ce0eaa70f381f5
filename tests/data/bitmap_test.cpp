/*
 * Checks DecodeBmp, EncodeBmp and CBitmap32's stream records against byte layouts built in the
 * tests themselves. BmpBuilder writes the 14-byte file header and the info header field by field,
 * then the masks, the palette and the given rows, so each test can vary one field at a time.
 * Decoded pixels are read as 0xAARRGGBB words through At(x, y), with y counted from the top.
 */
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/stream.h"

namespace lx {
namespace {

// A BMP file assembled by hand, independent of the encoder.
struct BmpBuilder {
  // The defaults give a 2x2 24-bit image with a 40-byte header and no compression.
  int32_t width = 2, height = 2;
  uint16_t bpp = 24;
  uint32_t header_size = 40;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> masks;  // written after a 40-byte header
  std::vector<uint8_t> rows;    // already padded, in file order

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) {
      out.push_back(v & 0xFF);
      out.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
    };
    uint32_t extras = static_cast<uint32_t>(masks.size() * 4 + palette.size() * 4);
    // Pixel data starts after both headers and the extras: for the defaults that is 14 + 40 + 0 =
    // 54, and with 16 bytes of rows the file is 70 bytes.
    uint32_t offset = 14 + header_size + extras;
    out.push_back('B');
    out.push_back('M');
    put32(offset + static_cast<uint32_t>(rows.size()));
    put32(0);
    put32(offset);
    put32(header_size);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(bpp);
    put32(compression);
    put32(static_cast<uint32_t>(rows.size()));
    put32(0);
    put32(0);
    put32(static_cast<uint32_t>(palette.size()));
    put32(0);
    // Pads the header to header_size when it is larger than the 40 bytes written, so the masks and
    // palette begin where the header says it ends.
    out.resize(14 + header_size, 0);
    for (uint32_t m : masks) put32(m);
    for (uint32_t c : palette) put32(c);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }
};

std::optional<CBitmap32> Decode(const std::vector<uint8_t>& file) {
  return DecodeBmp(file.data(), file.size());
}

TEST(Bitmap, Decodes24BitBottomUpAndTopDown) {
  // Each row holds two 3-byte pixels in blue, green, red order plus two padding bytes, which makes
  // the row a multiple of four.
  BmpBuilder b;
  // Bottom row first: (0,1) red, (1,1) green; then (0,0) blue, (1,0) white.
  b.rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  auto image = Decode(b.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(image->At(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image->At(0, 1), 0xFFFF0000u);
  EXPECT_EQ(image->At(1, 1), 0xFF00FF00u);

  b.height = -2;  // the same rows read top-down
  image = Decode(b.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image->At(1, 1), 0xFFFFFFFFu);
}

TEST(Bitmap, Decodes32BitAlphaRules) {
  BmpBuilder b;
  b.bpp = 32;
  b.width = 2;
  b.height = 1;
  b.rows = {1, 2, 3, 0x80, 4, 5, 6, 0};
  auto image = Decode(b.Build());
  ASSERT_TRUE(image);
  // Bytes run blue, green, red, alpha, so 1, 2, 3, 0x80 becomes 0x80030201.
  EXPECT_EQ(image->At(0, 0), 0x80030201u);
  EXPECT_EQ(image->At(1, 0), 0x00060504u);  // alpha is used once any pixel has it

  b.rows = {1, 2, 3, 0, 4, 5, 6, 0};  // no alpha anywhere: opaque
  image = Decode(b.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFF030201u);

  // Bit fields without an alpha mask are opaque whatever the fourth byte.
  b.compression = 3;
  b.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  b.rows = {1, 2, 3, 0x80, 4, 5, 6, 0};
  image = Decode(b.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFF030201u);
}

TEST(Bitmap, DecodesPalettedAnd16Bit) {
  BmpBuilder b;
  b.bpp = 8;
  b.width = 3;
  b.height = 1;
  b.palette = {0x00112233, 0x00AABBCC};
  // Three one-byte indexes are padded to four bytes; the palette entries have a zero top byte yet
  // decode with alpha 0xFF.
  b.rows = {1, 0, 7, 0};  // index 7 is beyond the palette: black
  auto image = Decode(b.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFFAABBCCu);
  EXPECT_EQ(image->At(1, 0), 0xFF112233u);
  EXPECT_EQ(image->At(2, 0), 0xFF000000u);

  BmpBuilder one;
  one.bpp = 1;
  one.width = 10;
  one.height = 1;
  one.palette = {0x00000000, 0x00FFFFFF};
  // Bits are read from the most significant down: 1, 0, 1 for pixels 0 to 2, and pixel 9 is the
  // second-highest bit of the second byte. The two bytes are padded to a 4-byte row.
  one.rows = {0b10100000, 0b01000000, 0, 0};
  image = Decode(one.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image->At(1, 0), 0xFF000000u);
  EXPECT_EQ(image->At(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image->At(9, 0), 0xFFFFFFFFu);

  BmpBuilder sixteen;
  sixteen.bpp = 16;
  sixteen.width = 1;
  sixteen.height = 1;
  // Read little-endian these bytes are 0x7C1F, five bits each of 31, 0 and 31, which widen to
  // 0xFF, 0x00 and 0xFF.
  sixteen.rows = {0x1F, 0x7C, 0, 0};  // 5-5-5: red 31, green 0, blue 31
  image = Decode(sixteen.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), 0xFFFF00FFu);
}

TEST(Bitmap, RejectsWhatItCannotDecode) {
  BmpBuilder good;
  // The base case is a valid 2x2 24-bit file, and each entry below changes one thing in it.
  good.rows.assign(16, 0);
  std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
  auto with = [&](const char* what, auto change) {
    BmpBuilder b = good;
    change(b);
    bad.emplace_back(what, b.Build());
  };
  with("run-length compressed", [](BmpBuilder& b) { b.compression = 1; });
  with("zero width", [](BmpBuilder& b) { b.width = 0; });
  with("pixel rows missing", [](BmpBuilder& b) { b.rows.resize(8); });
  with("huge size, tiny file", [](BmpBuilder& b) { b.width = b.height = 1 << 20; });
  with("odd bit depth", [](BmpBuilder& b) { b.bpp = 7; });
  std::vector<uint8_t> not_bmp = good.Build();
  not_bmp[0] = 'X';
  bad.emplace_back("wrong signature", not_bmp);
  std::vector<uint8_t> long_header = good.Build();
  // Byte 15 is the second byte of the header-size field at offset 14, so 0x10 adds 4096 to 40.
  long_header[15] = 0x10;  // a 4136-byte header in a 70-byte file
  bad.emplace_back("header beyond the file", long_header);
  std::vector<uint8_t> cut = good.Build();
  // Twenty bytes end inside the info header, which runs to byte 54.
  cut.resize(20);
  bad.emplace_back("cut in the header", cut);
  for (const auto& [what, file] : bad) EXPECT_FALSE(Decode(file)) << what;
  EXPECT_TRUE(Decode(good.Build()));
}

TEST(Bitmap, EncodeRoundTripsExactly) {
  CBitmap32 opaque(5, 3, 0xFF000000);
  CBitmap32 translucent(4, 3, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) opaque.Set(x, y, 0xFF000000u | (x * 40) << 16 | (y * 70) << 8 | 9);
    for (int x = 0; x < 4; ++x) translucent.Set(x, y, (x * 60u) << 24 | (y * 50u) << 16 | 0x77);
  }
  CBitmap32 all_clear(2, 2, 0x00000000);  // must not come back opaque
  // The 32-bit test above shows a file whose fourth bytes are all zero decoding as opaque, so
  // all_clear checks that the encoder's output keeps a fully transparent image transparent.
  for (const CBitmap32* image : {&opaque, &translucent, &all_clear}) {
    auto file = EncodeBmp(*image);
    auto back = Decode(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *image);
  }
  // Byte 28 is the bits-per-pixel field: it follows 14 file-header bytes, then header size, width
  // and height of four bytes each, then two bytes of planes.
  EXPECT_EQ(EncodeBmp(opaque)[28], 24);  // opaque images are written as 24 bits
  EXPECT_EQ(EncodeBmp(translucent)[28], 32);
}

TEST(Bitmap, ImageRecord) {
  CBitmap32 image(3, 2, 0);
  // Pixel 0 is 0x01020304, so its stored bytes begin with 0x04 and end with 0x01.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = 0x01020304u * (i + 1);
  CBitmap32 empty;
  CStream s;
  image.WriteRecord(s);
  empty.WriteRecord(s);
  s.WriteInt(541);  // another version: an empty bitmap, nothing more read
  s.WriteInt(99);

  s.Seek(0);
  EXPECT_EQ(CBitmap32::ReadRecord(s), image);
  EXPECT_EQ(CBitmap32::ReadRecord(s), empty);
  EXPECT_FALSE(CBitmap32::ReadRecord(s).exists);
  EXPECT_EQ(s.ReadInt(), 99);

  // Pixels are stored blue, green, red, alpha: the words' own little-endian bytes.
  s.Seek(16);
  CStream pixels = s.ReadCompressed();
  EXPECT_EQ(pixels.data()[0], 0x04);
  EXPECT_EQ(pixels.data()[3], 0x01);
}

TEST(Bitmap, ImageRecordSizeClaimsAreChecked) {
  auto record = [](int32_t w, int32_t h, size_t pixel_bytes) {
    CStream s;
    s.WriteInt(540);
    s.WriteBool(true);
    s.WriteInt(w);
    s.WriteInt(h);
    std::vector<uint8_t> bytes(pixel_bytes, 0);
    s.WriteCompressed(bytes.data(), bytes.size());
    s.Seek(0);
    return s;
  };
  // A 4x4 record needs 64 pixel bytes, so 60 is short, and 65536 x 65536 wraps to 0 in 32-bit
  // arithmetic.
  const struct {
    const char* what;
    int32_t w, h;
    size_t bytes;
  } cases[] = {
      {"negative width", -1, 4, 16},
      {"fewer pixels than claimed", 4, 4, 60},
      {"32768 x 32768 from a tiny block", 32768, 32768, 16},
      {"int32 overflow of width x height", 65536, 65536, 16},
  };
  for (const auto& c : cases) {
    CStream s = record(c.w, c.h, c.bytes);
    EXPECT_THROW(CBitmap32::ReadRecord(s), StreamReadError) << c.what;
  }
  // 2x2 needs 16 bytes; the extra 4 are skipped while the whole compressed block is still
  // consumed.
  CStream extra = record(2, 2, 20);  // more pixels than needed: the rest is ignored
  EXPECT_EQ(CBitmap32::ReadRecord(extra).pixels.size(), 4u);
  EXPECT_TRUE(extra.AtEnd());
}

}  // namespace
}  // namespace lx
