/*
 * Checks the PNG encoder and decoder on three kinds of input. A 32-bit image must decode to
 * exactly the same pixels, and encoding it twice must give the same bytes. A grey image must
 * decode as opaque grey without alpha. Truncated or corrupted data must fail with an error message
 * and must not crash.
 */
#include "graphics/png_file.h"

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(PngFile, PixelsSurviveExactlyIncludingHiddenColours) {
  CBitmap32 image(7, 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Multiplying the index and truncating to 32 bits gives neighbouring pixels very different
    // values, alpha bytes included, so many colour and alpha combinations are covered.
    image.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  }
  image.pixels[0] = 0x00FF8040u;  // colour under full transparency is kept
  std::vector<uint8_t> png = EncodePng(image);
  EXPECT_EQ(EncodePng(image), png) << "same pixels, same file";
  std::string error;
  auto back = DecodePng(png.data(), png.size(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->has_alpha);
  EXPECT_EQ(back->image, image);
}

TEST(PngFile, GreyImagesReadAsOpaqueGrey) {
  std::vector<uint8_t> grey = {0, 64, 128, 255, 1, 2};
  std::vector<uint8_t> png = EncodeGreyPng(3, 2, grey);
  std::string error;
  auto back = DecodePng(png.data(), png.size(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_FALSE(back->has_alpha);
  // The grey buffer is row-major with width 3, so (1, 0) is index 1, which holds 64 (0x40): full
  // alpha and the grey copied into all three colour bytes. (2, 1) is index 5, which holds 2.
  EXPECT_EQ(back->image.At(1, 0), 0xFF404040u);
  EXPECT_EQ(back->image.At(2, 1), 0xFF020202u);
}

TEST(PngFile, BrokenFilesAreErrorsNotCrashes) {
  std::vector<uint8_t> png = EncodePng(CBitmap32(20, 20, 0xFF112233u));
  std::string error;
  // Four bytes cannot even hold the signature, so this is the one case with the "not a PNG image"
  // message.
  EXPECT_FALSE(DecodePng(png.data(), 4, error));
  EXPECT_EQ(error, "not a PNG image");
  // These cuts leave the signature in place but end the data early, so each must fail with a
  // message containing "bad PNG image".
  for (size_t cut : {size_t{8}, size_t{20}, size_t{40}, png.size() - 20}) {
    error.clear();
    EXPECT_FALSE(DecodePng(png.data(), cut, error)) << cut;
    EXPECT_NE(error.find("bad PNG image"), std::string::npos) << cut << ": " << error;
  }
  std::vector<uint8_t> flipped = png;
  // Only failure is required for a byte flipped mid-file; the message is not checked.
  flipped[png.size() / 2] ^= 0xFF;
  EXPECT_FALSE(DecodePng(flipped.data(), flipped.size(), error));
}

}  // namespace
}  // namespace lx
