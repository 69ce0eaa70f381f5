// Loads a game of about 50 MB made of many large sprites and compares the
// time with what zlib alone needs to inflate the same compressed blocks (the
// game data block and every frame block inside it). The load must stay within
// 1.5 times the zlib time. Prints both; exits with 1 when over the bar.
//
//   bench_load [megabytes]   (default 50)
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "data/game_file.h"
#include "data/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameSize = 384;
constexpr int kFramesPerSprite = 4;
constexpr int kRuns = 5;

// A frame that compresses about as well as drawn game art: smooth shapes with
// some noise, and transparent areas.
lx::CBitmap32 MakeFrame(std::mt19937& random) {
  lx::CBitmap32 frame(kFrameSize, kFrameSize);
  int cx = static_cast<int>(random() % kFrameSize), cy = static_cast<int>(random() % kFrameSize);
  uint32_t base = random();
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      int dx = x - cx, dy = y - cy;
      int d = (dx * dx + dy * dy) >> 6;
      if (d > 1400) {
        frame.Set(x, y, 0);
        continue;
      }
      uint32_t noise = random() & 0x0F0F0F;
      uint32_t colour = (base + static_cast<uint32_t>(d) * 0x010203u + noise) & 0xFFFFFF;
      frame.Set(x, y, 0xFF000000u | colour);
    }
  }
  return frame;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// zlib's own one-call inflate into a fresh buffer that is not even cleared.
std::unique_ptr<uint8_t[]> Inflate(const std::vector<uint8_t>& block, size_t size) {
  std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
  uLongf out_size = size;
  if (uncompress(out.get(), &out_size, block.data(), block.size()) != Z_OK || out_size != size) {
    std::fprintf(stderr, "inflate failed\n");
    std::exit(2);
  }
  return out;
}

// The bytes of a compressed block as the game data holds them.
std::vector<uint8_t> Compressed(const uint8_t* data, size_t size) {
  lx::CStream s;
  s.WriteCompressed(data, size);
  return std::vector<uint8_t>(s.data().begin() + 4, s.data().end());
}

}  // namespace

int main(int argc, char** argv) {
  const double target_mb = argc > 1 ? std::atof(argv[1]) : 50.0;
  std::mt19937 random(2024);

  // Build the game until the file reaches the target size.
  lx::GameData game;
  std::vector<std::vector<uint8_t>> frame_blocks;
  size_t compressed_total = 0;
  while (compressed_total < target_mb * 1e6) {
    auto sprite = std::make_unique<lx::CSprite>();
    sprite->width = sprite->height = kFrameSize;
    for (int f = 0; f < kFramesPerSprite; ++f) {
      sprite->frames.push_back(MakeFrame(random));
      const auto& px = sprite->frames.back().pixels;
      frame_blocks.push_back(
          Compressed(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4));
      compressed_total += frame_blocks.back().size();
    }
    sprite->texture_ids.assign(kFramesPerSprite, -1);
    game.sprites.Add("spr" + std::to_string(game.sprites.Count()), std::move(sprite));
  }
  game.rooms.Add("room0", std::make_unique<lx::CRoom>());
  game.room_order = {0};
  const std::vector<uint8_t> file = lx::WriteGameFile(game, lx::GameFileOptions());

  // The game data block, as zlib alone would see it.
  lx::CStream outer(file);
  outer.Seek(lx::kContainerOffset + 20);
  outer.ReadString();
  outer.ReadCompressed();
  outer.ReadString();
  int32_t data_block_size = outer.ReadInt();
  std::vector<uint8_t> data_block(outer.data().begin() + outer.position(),
                                  outer.data().begin() + outer.position() + data_block_size);
  outer.Seek(outer.position() - 4);
  const size_t inner_size = outer.ReadCompressed().size();
  const size_t frame_bytes = static_cast<size_t>(kFrameSize) * kFrameSize * 4;
  const size_t frames = frame_blocks.size();

  std::printf(
      "game: %zu sprites, %zu frames of %dx%d, file %.1f MB, game data %.1f MB, "
      "pixels %.1f MB\n",
      static_cast<size_t>(game.sprites.Count()), frames, kFrameSize, kFrameSize, file.size() / 1e6,
      inner_size / 1e6, frames * frame_bytes / 1e6);
  game.Clear();

  char pattern[] = "/tmp/lx_bench_load_XXXXXX";
  std::string temp = mkdtemp(pattern);

  double best_load = 1e9, best_zlib = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    {
      std::vector<uint8_t> copy = file;
      lx::GameData loaded;
      lx::LoadOptions options;
      options.temp_folder = temp;
      auto start = Clock::now();
      lx::LoadResult result = lx::LoadGameFile(std::move(copy), options, loaded);
      auto end = Clock::now();
      if (!result.ok) {
        std::fprintf(stderr, "load failed: %s\n", result.message.c_str());
        return 2;
      }
      best_load = std::min(best_load, Seconds(end - start));
    }
    {
      auto start = Clock::now();
      auto inner = Inflate(data_block, inner_size);
      for (const auto& block : frame_blocks) Inflate(block, frame_bytes);
      auto end = Clock::now();
      best_zlib = std::min(best_zlib, Seconds(end - start));
    }
  }
  std::filesystem::remove_all(temp);

  double ratio = best_load / best_zlib;
  std::printf("whole load:  %.3f s\nzlib alone:  %.3f s\nratio:       %.2f (bar 1.50) %s\n",
              best_load, best_zlib, ratio, ratio <= 1.5 ? "PASS" : "FAIL");
  return ratio <= 1.5 ? 0 : 1;
}
