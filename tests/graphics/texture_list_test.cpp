/*
 * Checks the texture list against a fake renderer that pads sizes to powers of two and keeps a
 * copy of every upload. The tests cover edge padding and used-size ratios, reuse of freed indices,
 * missing indices, alpha-mask textures, and having no renderer at all. Each fixture test installs
 * the fake with SetTextureRenderer and removes it afterwards.
 */
#include "graphics/texture.h"

#include <gtest/gtest.h>

#include <map>

#include "support/null_renderer.h"

namespace lx {
namespace {

// A renderer that gives power-of-two textures and remembers what was loaded.
class PowerOfTwoRenderer : public testing::NullRenderer {
 public:
  struct Loaded {
    int w, h;
    std::vector<uint32_t> pixels;
  };
  std::map<platform::TextureHandle, Loaded> loads;
  int created = 0;
  int deleted = 0;

  // Returns the smallest power of two at or above n, and 1 for n up to 1: 100 gives 128 and 50
  // gives 64.
  static int Pot(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
  }
  platform::TextureHandle CreateTexture(int w, int h, bool, const uint32_t*, int* tw,
                                        int* th) override {
    *tw = Pot(w);
    *th = Pot(h);
    // Handles count up from 1, one per call.
    return static_cast<platform::TextureHandle>(++created);
  }
  // Copies w pixels from each of h rows, stepping pitch pixels between rows, so loads holds the
  // rectangle without the stride. A later upload to the same handle replaces the earlier one.
  bool UploadTexture(platform::TextureHandle t, int, int, int w, int h, const uint32_t* p,
                     int pitch) override {
    Loaded l{w, h, {}};
    for (int y = 0; y < h; ++y) l.pixels.insert(l.pixels.end(), p + y * pitch, p + y * pitch + w);
    loads[t] = l;
    return true;
  }
  void DeleteTexture(platform::TextureHandle) override { ++deleted; }
};

class TextureListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTextureRenderer(&renderer); }
  void TearDown() override { SetTextureRenderer(nullptr); }
  PowerOfTwoRenderer renderer;
};

TEST_F(TextureListTest, LargerTexturesRepeatTheLastColumnAndRow) {
  CBitmap32 image(100, 50, 0xFF000000);
  for (int y = 0; y < 50; ++y) image.Set(99, y, 0xFF0000FF);
  for (int x = 0; x < 100; ++x) image.Set(x, 49, 0xFFFF0000);
  const int32_t t = TextureFromBitmap(image);
  ASSERT_GE(t, 0);
  // 100 of 128 columns and 50 of 64 rows are used: 100 ÷ 128 = 50 ÷ 64 = 0.78125.
  EXPECT_DOUBLE_EQ(TextureWidthRatio(t), 0.78125);
  EXPECT_DOUBLE_EQ(TextureHeightRatio(t), 0.78125);
  const auto& loaded = renderer.loads.at(GetTexture(t)->texture);
  // The upload is one column and one row larger than the image, filled with copies of its last
  // column and row.
  ASSERT_EQ(loaded.w, 101);
  ASSERT_EQ(loaded.h, 51);
  EXPECT_EQ(loaded.pixels[10 * 101 + 100], 0xFF0000FFu);  // column 100 repeats column 99
  EXPECT_EQ(loaded.pixels[50 * 101 + 10], 0xFFFF0000u);   // row 50 repeats row 49
  EXPECT_EQ(loaded.pixels[10 * 101 + 10], 0xFF000000u);
}

TEST_F(TextureListTest, FreedSlotsAreReusedFirstFree) {
  CBitmap32 image(2, 2, 0xFFFFFFFF);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TextureFromBitmap(image), i);
  FreeTexture(3);
  EXPECT_FALSE(TextureExists(3));
  EXPECT_EQ(renderer.deleted, 1);
  // The freed index 3 is taken before a new one. With none free, the next is 5.
  EXPECT_EQ(TextureFromBitmap(image), 3);
  EXPECT_EQ(TextureFromBitmap(image), 5);
}

TEST_F(TextureListTest, MissingTexturesAndEmptyImages) {
  EXPECT_EQ(TextureFromBitmap(CBitmap32()), -1);
  EXPECT_FALSE(TextureExists(-1));
  EXPECT_FALSE(TextureExists(42));
  EXPECT_DOUBLE_EQ(TextureWidthRatio(42), 1.0);
  EXPECT_DOUBLE_EQ(TextureHeightRatio(-1), 1.0);
  FreeTexture(42);  // ignored
  FreeTexture(-1);
}

TEST_F(TextureListTest, AlphaMasksBecomeWhitePixels) {
  const uint8_t alpha[] = {0, 128, 255};
  const int32_t t = TextureFromAlpha(3, 1, alpha);
  const auto& loaded = renderer.loads.at(GetTexture(t)->texture);
  // Each alpha byte becomes the alpha of a white pixel, so 128 becomes 0x80.
  EXPECT_EQ(loaded.pixels[0], 0x00FFFFFFu);
  EXPECT_EQ(loaded.pixels[1], 0x80FFFFFFu);
  EXPECT_EQ(loaded.pixels[2], 0xFFFFFFFFu);
}

TEST(TextureListNoDevice, GivesNoTextures) {
  // A plain TEST has no fixture, so it clears the renderer itself.
  SetTextureRenderer(nullptr);
  EXPECT_EQ(TextureFromBitmap(CBitmap32(1, 1, 0)), -1);
  EXPECT_EQ(CreateTexture(4, 4, false), -1);
}

}  // namespace
}  // namespace lx
