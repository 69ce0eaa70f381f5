// Particles drawn for real on the headless window: place, colour, alpha and
// additive blending, sprites, drawing order, the depth order of the room
// with instances, the effects above and below instances, and the batching
// of runs of one type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/game_window.h"
#include "graphics/graphics_start.h"
#include "graphics/room_draw.h"
#include "graphics/texture.h"
#include "graphics/textured_quad.h"
#include "particles/particle_shapes.h"
#include "graphics/drawing_fixture.h"
#include "particles/particle_functions.h"
#include "particles/particle_systems.h"
#include "particles/particle_types.h"
#include "world/room_fixture.h"

namespace lx {
namespace {

constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
constexpr int32_t kYellow = 0x00FFFF;

// Every pixel tested lies well inside a particle or well away from all.
class ParticleDrawTest : public testing::RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    GetGameWindow().Reset();
    ResetDeviceState();
    ResetDrawState();
    ClearViewMappings();
    DestroyAllParticles();
    InstallParticleHooks();
  }
  void TearDown() override {
    ShutdownGraphics();
    GetGameWindow().Reset();
    RoomGameTest::TearDown();
    DestroyAllParticles();
  }

  int32_t AddSprite(int32_t w, int32_t h, std::vector<uint32_t> frames, int32_t origin = 0) {
    auto s = std::make_unique<CSprite>();
    s->width = w;
    s->height = h;
    s->xorigin = s->yorigin = origin;
    for (uint32_t argb : frames) s->frames.push_back(CBitmap32(w, h, argb));
    return GetGameData().sprites.Add("spr", std::move(s));
  }
  // A black room of 200 × 80 whose one instance runs `create` (no sprite,
  // so it draws nothing) at the given depth.
  int32_t Scene(const std::string& create) {
    const int32_t room = AddRoom("r");
    Room(room).width = 200;
    Room(room).height = 80;
    Room(room).background_colour = 0;
    const int32_t o = AddObject("maker");
    On(o, kEventCreate, 0, create);
    Place(room, o);
    return room;
  }
  bool PlayDrawn(int64_t steps) {
    if (!PrepareGraphics(GetGameData().settings, {}, true)) return false;
    if (!HasDevice()) return false;
    SetInterpolation(false);
    return Play(steps);
  }
  // Each channel within 2: particles are always blended.
  static ::testing::AssertionResult Near(int32_t x, int32_t y, int32_t want) {
    const int32_t got = ReadPixel(x, y);
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = ((got >> shift) & 0xFF) - ((want >> shift) & 0xFF);
      if (d > 2 || d < -2) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, wanted %06X", x, y, got, want);
        return ::testing::AssertionFailure() << text;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// A square particle type of 16 pixels in a colour: `t` in the code.
constexpr const char* kSquare =
    "t = part_type_create(); part_type_shape(t, pt_shape_square); part_type_size(t, 0.25, 0.25, 0, 0);";

TEST_F(ParticleDrawTest, ParticlesDrawInTheirColourAlphaAndBlending) {
  Scene(std::string("s = part_system_create(); part_system_position(s, 10, 0);") + kSquare +
        "part_type_color1(t, c_red); part_particles_create(s, 20, 20, t, 1);"
        // Half alpha over black.
        "h = part_type_create(); part_type_shape(h, pt_shape_square); part_type_size(h, 0.25, 0.25, 0, 0);"
        "part_type_alpha1(h, 0.5); part_particles_create(s, 60, 20, h, 1);"
        // Green added onto red makes yellow; green drawn normally covers it.
        "g = part_type_create(); part_type_shape(g, pt_shape_square); part_type_size(g, 0.25, 0.25, 0, 0);"
        "part_type_color1(g, c_lime); part_type_blend(g, true);"
        "part_particles_create(s, 100, 20, t, 1); part_particles_create(s, 100, 20, g, 1);"
        "n = part_type_create(); part_type_shape(n, pt_shape_square); part_type_size(n, 0.25, 0.25, 0, 0);"
        "part_type_color1(n, c_lime);"
        "part_particles_create(s, 140, 20, t, 1); part_particles_create(s, 140, 20, n, 1);"
        // Life 0: gone at the first update, never drawn.
        "z = part_type_create(); part_type_shape(z, pt_shape_square); part_type_life(z, 0, 0);"
        "part_particles_create(s, 20, 60, z, 1);"
        // The colour given at creation.
        "part_particles_create_color(s, 60, 60, t, c_blue, 1);");
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_TRUE(Near(30, 20, kRed));
  EXPECT_TRUE(Near(30 + 12, 20, 0));  // beyond the square's 8-pixel half
  EXPECT_TRUE(Near(70, 20, 0x808080));
  EXPECT_TRUE(Near(110, 20, kYellow));
  EXPECT_TRUE(Near(150, 20, kGreen));
  EXPECT_TRUE(Near(30, 60, 0));
  EXPECT_TRUE(Near(70, 60, kBlue));
}

TEST_F(ParticleDrawTest, SpritesDrawTheirImagesAndMissingOnesFallBackToTheShape) {
  const int32_t sprite = AddSprite(12, 12, {0xFFFF0000, 0xFF0000FF}, 6);
  (void)sprite;
  Scene(std::string("s = part_system_create();") +
        // Still image 0, tinted by nothing (white).
        "a = part_type_create(); part_type_sprite(a, 0, false, false, false);"
        "part_particles_create(s, 20, 20, a, 1);"
        // Animated: one update has passed before the drawing, so image 1.
        "b = part_type_create(); part_type_sprite(b, 0, true, false, false);"
        "part_particles_create(s, 60, 20, b, 1);"
        // The colour tints the sprite: red × yellow stays red, blue × yellow is black.
        "c = part_type_create(); part_type_sprite(c, 0, true, false, false); part_type_color1(c, c_yellow);"
        "part_particles_create(s, 100, 20, c, 1);"
        // A sprite that does not exist: the built-in square.
        "d = part_type_create(); part_type_sprite(d, 99, false, false, false);"
        "part_type_shape(d, pt_shape_square); part_type_size(d, 0.25, 0.25, 0, 0); part_type_color1(d, c_lime);"
        "part_particles_create(s, 140, 20, d, 1);");
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_TRUE(Near(20, 20, kRed));
  EXPECT_TRUE(Near(60, 20, kBlue));
  EXPECT_TRUE(Near(100, 20, 0));
  EXPECT_TRUE(Near(140, 20, kGreen));
}

TEST_F(ParticleDrawTest, DrawOrderPutsTheNewestOrTheOldestOnTop) {
  Scene(std::string(kSquare) + "g = part_type_create(); part_type_shape(g, pt_shape_square);"
        "part_type_size(g, 0.25, 0.25, 0, 0); part_type_color1(g, c_lime); part_type_color1(t, c_red);"
        "a = part_system_create(); part_particles_create(a, 40, 40, t, 1); part_particles_create(a, 40, 40, g, 1);"
        "b = part_system_create(); part_system_draw_order(b, false);"
        "part_particles_create(b, 120, 40, t, 1); part_particles_create(b, 120, 40, g, 1);");
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_TRUE(Near(40, 40, kGreen));
  EXPECT_TRUE(Near(120, 40, kRed));
}

TEST_F(ParticleDrawTest, SystemsTakeTheirPlaceInTheDepthOrderOfTheRoom) {
  const int32_t room = Scene(
      std::string(kSquare) + "part_type_color1(t, c_red);"
      "above = part_system_create(); part_system_depth(above, -10); part_particles_create(above, 30, 20, t, 1);"
      "below = part_system_create(); part_system_depth(below, 10); part_particles_create(below, 70, 20, t, 1);"
      // Level with the instance: drawn before it.
      "level = part_system_create(); part_particles_create(level, 30, 60, t, 1);"
      "hidden = part_system_create(); part_system_depth(hidden, -20); part_system_automatic_draw(hidden, false);"
      "part_particles_create(hidden, 70, 60, t, 1);"
      // Below everything, where no instance covers it.
      "deep = part_system_create(); part_system_depth(deep, 1000); part_particles_create(deep, 150, 40, t, 1);");
  const int32_t cover = AddObject("cover");
  Object(cover).sprite = AddSprite(100, 80, {0xFF0000FF});
  Place(room, cover, 0, 0);
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_TRUE(Near(30, 20, kRed));
  EXPECT_TRUE(Near(70, 20, kBlue));
  EXPECT_TRUE(Near(30, 60, kBlue));
  EXPECT_TRUE(Near(70, 60, kBlue));
  EXPECT_TRUE(Near(150, 40, kRed));
}

TEST_F(ParticleDrawTest, SystemsOfNearDepthsDrawOnceEach) {
  // 5.005 and 4.996 are one group; 4.99 is the next, within 0.01 of 4.996.
  Scene(std::string(kSquare) + "part_type_alpha1(t, 0.5);"
        "a = part_system_create(); part_system_depth(a, 5.005); part_particles_create(a, 30, 40, t, 1);"
        "b = part_system_create(); part_system_depth(b, 4.996); part_particles_create(b, 70, 40, t, 1);"
        "c = part_system_create(); part_system_depth(c, 4.99); part_particles_create(c, 110, 40, t, 1);");
  ASSERT_TRUE(PlayDrawn(1));
  for (int32_t x : {30, 70, 110}) EXPECT_TRUE(Near(x, 40, 0x808080));
}

TEST_F(ParticleDrawTest, EffectsAppearAboveAndBelowInstances) {
  const int32_t room = Scene(
      "effect_create_above(ef_star, 30, 40, 1, c_white);"
      "effect_create_below(ef_star, 75, 40, 1, c_white);"
      "effect_create_below(ef_star, 150, 40, 1, c_white);");
  const int32_t cover = AddObject("cover");
  Object(cover).sprite = AddSprite(100, 80, {0xFF0000FF});
  Object(cover).depth = 50;
  Place(room, cover, 0, 0);
  ASSERT_TRUE(PlayDrawn(1));
  EXPECT_TRUE(Near(30, 40, kWhite));
  EXPECT_TRUE(Near(75, 40, kBlue));
  EXPECT_TRUE(Near(150, 40, kWhite));
  EXPECT_TRUE(Near(190, 5, 0));
}

class ParticleDeviceTest : public testing::DrawingTest {
 protected:
  void TearDown() override { DestroyAllParticles(); }
};

TEST_F(ParticleDeviceTest, ARunOfOneTypeIsOneDrawCall) {
  DestroyAllParticles();
  RParticleSystem& s = *GetParticleSystem(CreateParticleSystem());
  const int32_t plain = CreateParticleType(), added = CreateParticleType();
  GetParticleType(added)->additive = true;
  for (int32_t t : {plain, added}) {
    GetParticleType(t)->shape = 1;
    GetParticleType(t)->size_min = GetParticleType(t)->size_max = 0.1;
  }
  REmitter e;
  e.region = {0, 128, 0, 96};
  BurstEmitter(s, e, plain, 1000);
  BurstEmitter(s, e, added, 1000);
  r->Flush();
  r->TakeDrawCallCount();
  DrawParticleSystem(s);
  r->Flush();
  EXPECT_EQ(r->TakeDrawCallCount(), 2);
  // The blend mode and filtering are as they were.
  EXPECT_EQ(DeviceState().dst_blend, platform::kBlendInvSrcAlpha);
  SetInterpolation(false);
  DrawParticleSystem(s);
  EXPECT_FALSE(DeviceState().interpolation);
}

TEST_F(ParticleDeviceTest, ShapesDrawAsTheirWholeImages) {
  // Each shape turned and scaled: once as the whole image, once as a
  // particle (which draws only the part of the image that can show).
  DestroyAllParticles();
  RParticleSystem& s = *GetParticleSystem(CreateParticleSystem());
  const int32_t t = CreateParticleType();
  RParticleType& type = *GetParticleType(t);
  type.size_min = type.size_max = 0.75;
  type.xscale = 1.25;
  type.angle_min = type.angle_max = 30;
  type.colour[0] = 0x40C0FF;
  type.alpha1 = 0.75;
  SetInterpolation(true);
  for (int shape = 0; shape < kParticleShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    r->Clear(0xFF000000, true, false);
    type.shape = shape;
    s.particles.clear();
    CreateParticles(s, 64, 48, t, 1);
    DrawParticleSystem(s);
    const std::optional<CBitmap32> part = ReadBack(0, 0, 128, 96);
    r->Clear(0xFF000000, true, false);
    DrawTextureTransformed(ParticleShapeTexture(shape), 32, 32, 64, 48, 0.75 * 1.25, 0.75,
                           30 * 3.14159265358979323846 / 180, 0x40C0FF, 0.75);
    const std::optional<CBitmap32> whole = ReadBack(0, 0, 128, 96);
    ASSERT_TRUE(whole && part);
    int worst = 0, lit = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 128; ++x) {
        const uint32_t a = whole->At(x, y), b = part->At(x, y);
        lit += (a & 0xFFFFFF) != 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
      }
    }
    EXPECT_GT(lit, 0);
    EXPECT_LE(worst, 1);
  }
  DestroyAllParticles();
}

}  // namespace
}  // namespace lx
