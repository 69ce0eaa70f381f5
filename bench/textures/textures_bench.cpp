// The textures of a game with 2,000 sprite frames of 64 × 64 and 200
// backgrounds of 512 × 512, made the way the graphics start-up makes them,
// against the same pixels uploaded by plain glTexImage2D calls. The baseline
// talks to OpenGL directly on purpose: it is what the engine is measured
// against.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "graphics/device.h"
#include "graphics/graphics_start.h"
#include "graphics/texture.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds from the given time point to now.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Fills the pixels from a linear congruential sequence started at `seed`, with the top byte of
// each pixel set to 0xFF; each image gets its own seed, so no two have the same pixels.
lx::CBitmap32 Noise(int w, int h, uint32_t seed) {
  lx::CBitmap32 b(w, h);
  for (uint32_t& p : b.pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = seed | 0xFF000000u;
  }
  return b;
}

}  // namespace

int main() {
  std::string error;
  auto window = lx::platform::OpenWindow({true}, error);
  // Both a window and its renderer are needed before a device can be made; without them the
  // program prints the error and exits with 1.
  if (!window || !window->GetRenderer()) {
    std::fprintf(stderr, "no drawing available: %s\n", error.c_str());
    return 1;
  }
  if (!lx::CreateDevice(window.get(), 640, 480, false)) return 1;

  lx::GameData& game = lx::GetGameData();
  // 200 sprites of 10 frames give the 2,000 frames, seeded 0 to 1999; the backgrounds are seeded
  // from 5000 on, so none repeats a frame.
  for (int s = 0; s < 200; ++s) {
    auto sprite = std::make_unique<lx::CSprite>();
    for (int f = 0; f < 10; ++f) sprite->frames.push_back(Noise(64, 64, s * 10 + f));
    game.sprites.Add("s", std::move(sprite));
  }
  for (int b = 0; b < 200; ++b) {
    auto background = std::make_unique<lx::CBackground>();
    background->image = Noise(512, 512, 5000 + b);
    game.backgrounds.Add("b", std::move(background));
  }

  double ours = 1e9, plain = 1e9;
  for (int round = 0; round < 5; ++round) {
    // Finishing queued work before starting the clock, and again after the flush, makes the time
    // cover the uploads completing rather than only being queued.
    glFinish();
    auto t0 = Clock::now();
    lx::CreateResourceTextures();
    lx::DeviceRenderer()->Flush();
    glFinish();
    ours = std::min(ours, Seconds(t0));

    std::vector<GLuint> names;
    // 200 backgrounds plus 2,000 frames.
    names.reserve(2200);
    t0 = Clock::now();
    auto upload = [&names](const lx::CBitmap32& image) {
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_BGRA,
                   GL_UNSIGNED_BYTE, image.pixels.data());
      names.push_back(t);
    };
    for (int i = 0; i < game.backgrounds.Count(); ++i) upload(*game.backgrounds.Get(i)->image);
    for (int i = 0; i < game.sprites.Count(); ++i) {
      for (const lx::CBitmap32& f : game.sprites.Get(i)->frames) upload(f);
    }
    glFinish();
    plain = std::min(plain, Seconds(t0));
    // The baseline's textures are deleted each round, so the rounds do not pile them up.
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  std::printf("textures of 2000 frames 64x64 + 200 backgrounds 512x512 (best of 5)\n");
  std::printf("  engine start-up: %.1f ms\n", ours * 1000);
  std::printf("  plain glTexImage2D: %.1f ms\n", plain * 1000);
  // The ratio is only printed; main returns 0 whatever it is.
  std::printf("  ratio: %.2f (bar 1.5)\n", ours / plain);
  lx::ReleaseDevice();
  return 0;
}
