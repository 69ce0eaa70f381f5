// The device drawing for real through the headless window (offscreen OpenGL
// on the software rasteriser): pixels read back are the card's.
#include <gtest/gtest.h>

#include "graphics/drawing_fixture.h"

namespace lx {
namespace {

using platform::PrimitiveKind;
using platform::RVertex;

class DeviceDrawTest : public testing::DrawingTest {
 protected:
  // A 64 × 48 area replaces the fixture's default size before SetUp creates the device.
  DeviceDrawTest() {
    area_width = 64;
    area_height = 48;
  }

  void Quad(float x1, float y1, float x2, float y2, uint32_t colour, float u2 = 1,
            float v2 = 1) {
    // Four corners as a fan; the last two fields rise from 0 to u2 and v2 across the quad, so the
    // full texture is covered by default.
    const RVertex v[4] = {{x1, y1, 0, 0, 0, 0, colour, 0, 0},
                          {x2, y1, 0, 0, 0, 0, colour, u2, 0},
                          {x2, y2, 0, 0, 0, 0, colour, u2, v2},
                          {x1, y2, 0, 0, 0, 0, colour, 0, v2}};
    r->Draw(PrimitiveKind::kTriangleFan, v, 4);
  }
};

TEST_F(DeviceDrawTest, ClearedPixelsReadBackAsGameColours) {
  // Cleared with ARGB 0xFF112233, read back as game colour 0x332211, with the bytes of red and
  // blue swapped.
  r->Clear(0xFF112233, true, false);
  EXPECT_EQ(ReadPixel(5, 5), 0x332211);  // red in the low byte
  // The rectangle starting at (-5, -5) is clipped to the area, leaving (0, 0)-(5, 5). Its pixels
  // keep the ARGB form, including the alpha byte.
  const auto part = ReadBack(-5, -5, 10, 10);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->width, 5);
  EXPECT_EQ(part->height, 5);
  EXPECT_EQ(part->At(4, 4), 0xFF112233u);
  // A rectangle starting at the right edge has nothing inside and yields no image. A single pixel
  // outside reads 0.
  EXPECT_FALSE(ReadBack(64, 0, 5, 5));
  EXPECT_EQ(ReadPixel(100, 100), 0);
}

TEST_F(DeviceDrawTest, PixelCentresLieOnWholeCoordinates) {
  // Edges half a pixel off the centres cover columns and rows 10 to 19.
  Quad(9.5f, 9.5f, 19.5f, 19.5f, 0xFFFF0000);
  // ARGB 0xFFFF0000 read as game colour puts red in the low byte.
  const int32_t red = 0x0000FF;
  EXPECT_EQ(ReadPixel(10, 10), red);
  EXPECT_EQ(ReadPixel(19, 19), red);
  EXPECT_EQ(ReadPixel(9, 10), 0);
  EXPECT_EQ(ReadPixel(20, 10), 0);
  EXPECT_EQ(ReadPixel(10, 9), 0);
  EXPECT_EQ(ReadPixel(10, 20), 0);
}

TEST_F(DeviceDrawTest, TexturesDrawTexelOnPixelWithNearestFiltering) {
  CBitmap32 image(2, 2);
  // Row-major: the top row is red and green, the bottom row blue and white, all in ARGB.
  image.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const int32_t t = TextureFromBitmap(image);
  ASSERT_GE(t, 0);
  // Nearest filtering keeps each texel's colour unmixed with its neighbours.
  SetInterpolation(false);
  SetCurrentTexture(t);
  // Edges at .5 put exactly two pixel centres on each axis, so each of the four texels lands on
  // one pixel.
  Quad(3.5f, 4.5f, 5.5f, 6.5f, 0xFFFFFFFF);
  SetCurrentTexture(-1);
  EXPECT_EQ(ReadPixel(4, 5), 0x0000FF);
  EXPECT_EQ(ReadPixel(5, 5), 0x00FF00);
  EXPECT_EQ(ReadPixel(4, 6), 0xFF0000);
  EXPECT_EQ(ReadPixel(5, 6), 0xFFFFFF);
  FreeTexture(t);
}

TEST_F(DeviceDrawTest, TextureBlendingModulatesByTheVertexColour) {
  const int32_t t = TextureFromBitmap(CBitmap32(1, 1, 0xFFFFFFFF));
  SetCurrentTexture(t);
  // The white texel times the green vertex colour gives green. With blending off the second quad
  // shows the texel's white alone.
  Quad(0, 0, 10, 10, 0xFF00FF00);
  SetTextureBlending(false);
  Quad(20, 0, 30, 10, 0xFF00FF00);
  SetCurrentTexture(-1);
  EXPECT_EQ(ReadPixel(5, 5), 0x00FF00);
  EXPECT_EQ(ReadPixel(25, 5), 0xFFFFFF);
  FreeTexture(t);
}

TEST_F(DeviceDrawTest, BlendModes) {
  struct Case {
    int mode;
    uint32_t dest, source;
    int32_t want;  // game colour
  };
  // Normal: 128/255 red over blue gives red 0x80 and blue 255 × 127/255 = 0x7F. Add: 0x40 + 0x40 =
  // 0x80. Subtract: 0x80 × (1 − 0x40/255) ≈ 0x60.
  const Case cases[] = {
      {0, 0xFF0000FF, 0x80FF0000, 0x7F0080},  // normal: half red over blue
      {1, 0xFF404040, 0xFF404040, 0x808080},  // add
      {3, 0xFF808080, 0xFF404040, 0x606060},  // subtract: dest × (1 − source)
  };
  for (const Case& c : cases) {
    // Each case lays its destination down opaquely first, then draws the source in the mode being
    // checked.
    SetBlendMode(0);
    Quad(0, 0, 10, 10, c.dest);
    SetBlendMode(c.mode);
    Quad(0, 0, 10, 10, c.source);
    const int32_t got = ReadPixel(5, 5);
    // Each of the three channels within 2, allowing for rounding in the blend.
    for (int shift = 0; shift <= 16; shift += 8) {
      EXPECT_NEAR((got >> shift) & 0xFF, (c.want >> shift) & 0xFF, 2) << c.mode;
    }
  }
  SetBlendMode(0);
}

TEST_F(DeviceDrawTest, SameStateDrawingIsOneDrawCall) {
  const int32_t a = TextureFromBitmap(CBitmap32(1, 1, 0xFFFFFFFF));
  const int32_t b = TextureFromBitmap(CBitmap32(1, 1, 0xFFFFFFFF));
  // Discards the count from texture creation so that only the loops below are counted.
  r->TakeDrawCallCount();
  SetCurrentTexture(a);
  // Two hundred quads with one texture and no state change between them make one draw call.
  // Alternating two textures then forces one call per quad.
  for (int i = 0; i < 200; ++i) Quad(i % 50, 0, i % 50 + 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(r->TakeDrawCallCount(), 1);
  for (int i = 0; i < 200; ++i) {
    SetCurrentTexture(i % 2 ? a : b);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
  }
  EXPECT_EQ(r->TakeDrawCallCount(), 200);
  SetCurrentTexture(-1);
  FreeTexture(a);
  FreeTexture(b);
}

TEST_F(DeviceDrawTest, RenderTargetTexturesAreDrawnIntoAndRead) {
  // A 16 × 8 texture that can be drawn into. The viewport and view are set to its size so room and
  // pixel coordinates agree.
  const int32_t t = CreateTexture(16, 8, true);
  ASSERT_GE(t, 0);
  const platform::TextureHandle h = GetTexture(t)->texture;
  ASSERT_TRUE(r->SetRenderTarget(h));
  SetDeviceViewport(0, 0, 16, 8);
  SetDeviceView(0, 0, 16, 8, 0);
  r->Clear(0xFF0000FF, true, false);
  // Edges at .5 cover pixel columns 0 to 3 and rows 0 and 1 red; the rest keeps the blue clear
  // colour.
  Quad(-0.5f, -0.5f, 3.5f, 1.5f, 0xFFFF0000);
  // Drawing goes back to the screen before the texture is read.
  ASSERT_TRUE(r->SetRenderTarget(0));
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(r->ReadTexture(h, {0, 0, 16, 8}, pixels));
  EXPECT_EQ(pixels[0], 0xFFFF0000u);        // top-left, row 0 first
  EXPECT_EQ(pixels[1 * 16 + 3], 0xFFFF0000u);
  EXPECT_EQ(pixels[2 * 16 + 0], 0xFF0000FFu);
  EXPECT_EQ(pixels[7 * 16 + 15], 0xFF0000FFu);
  FreeTexture(t);
}

TEST_F(DeviceDrawTest, ViewsTurnTheRoomOntoTheViewport) {
  // The view shows room (100, 100)-(164, 148); a point drawn at room
  // (110, 105) lands at pixel (10, 5).
  SetDeviceView(100, 100, 64, 48, 0);
  const RVertex p{110, 105, 0, 0, 0, 0, 0xFF00FF00, 0, 0};
  r->Draw(PrimitiveKind::kPointList, &p, 1);
  EXPECT_EQ(ReadPixel(10, 5), 0x00FF00);
  // Turned by 180 degrees about the view's centre (132, 124).
  r->Clear(0xFF000000, true, false);
  SetDeviceView(100, 100, 64, 48, 180);
  r->Draw(PrimitiveKind::kPointList, &p, 1);
  // Relative to the centre the point is (-22, -19); turned by 180 degrees it is (22, 19), room
  // (154, 143), pixel (54, 43).
  EXPECT_EQ(ReadPixel(64 - 10, 48 - 5), 0x00FF00);
}

TEST_F(DeviceDrawTest, LightingColoursVerticesByTheEnabledLights) {
  // A quad facing the camera (normal towards it), white.
  auto quad = [this](float x) {
    RVertex v[4];
    const float xs[4] = {x, x + 10, x + 10, x}, ys[4] = {0, 0, 10, 10};
    for (int i = 0; i < 4; ++i) {
      v[i].x = xs[i];
      v[i].y = ys[i];
      v[i].nz = -1;
      v[i].colour = 0xFFFFFFFF;
    }
    r->Draw(PrimitiveKind::kTriangleFan, v, 4);
  };
  // Cleared to blue so that a black pixel proves a quad was drawn and came out black.
  r->Clear(0xFF0000FF, true, false);  // blue: black below means drawn black
  SetLighting(true);
  quad(0);  // no light on: black
  platform::RLight light;
  // Travelling straight against the normal (z = -1), the light reaches the face at full strength,
  // so its colour shows unchanged.
  light.z = 1;  // travelling into the screen
  light.r = 1;
  light.g = 0.5f;
  SetLight(0, light);
  EnableLight(0, true);
  quad(20);
  light.z = -1;  // from behind: nothing reaches the front
  SetLight(0, light);
  quad(40);
  SetLighting(false);
  EnableLight(0, false);
  // No light gives black. Light with red 1 and green 0.5 gives red FF and green near 0x80; blue
  // stays 0. A light from behind also gives black.
  EXPECT_EQ(ReadPixel(5, 5), 0);
  const int32_t lit = ReadPixel(25, 5);
  EXPECT_EQ(lit & 0xFF, 0xFF);
  EXPECT_NEAR((lit >> 8) & 0xFF, 0x80, 2);
  EXPECT_EQ(lit >> 16, 0);
  EXPECT_EQ(ReadPixel(45, 5), 0);
}

}  // namespace
}  // namespace lx
