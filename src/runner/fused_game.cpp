/*
 * Builds and reads self-running executables. FuseGame appends the game and a 24-byte trailer to
 * the runner image. FindFusedGame checks the trailer's magic at the very end and returns the game
 * as a view into the executable.
 */
#include "runner/fused_game.h"

#include <cstring>

namespace lx {

namespace {

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  // Byte 7 is shifted in first, so byte 0 ends least significant (little-endian).
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::vector<uint8_t> FuseGame(std::span<const uint8_t> runner_image,
                              std::span<const uint8_t> game) {
  std::vector<uint8_t> out;
  out.reserve(runner_image.size() + game.size() + kFuseTrailerSize);
  out.insert(out.end(), runner_image.begin(), runner_image.end());
  out.insert(out.end(), game.begin(), game.end());
  // The game's offset is the image size, because the game follows the image directly.
  PutU64(out, runner_image.size());
  PutU64(out, game.size());
  out.insert(out.end(), kFuseMagic, kFuseMagic + sizeof(kFuseMagic));
  return out;
}

std::optional<std::span<const uint8_t>> FindFusedGame(std::span<const uint8_t> exe) {
  if (exe.size() < kFuseTrailerSize) return std::nullopt;
  const uint8_t* trailer = exe.data() + exe.size() - kFuseTrailerSize;
  if (std::memcmp(trailer + 16, kFuseMagic, sizeof(kFuseMagic)) != 0) return std::nullopt;
  uint64_t offset = GetU64(trailer);
  uint64_t size = GetU64(trailer + 8);
  uint64_t limit = exe.size() - kFuseTrailerSize;
  // Comparing size with limit - offset keeps a huge size from wrapping: offset 100 with size 2^64
  // - 50 is refused.
  if (offset > limit || size > limit - offset) return std::nullopt;
  return exe.subspan(offset, size);
}

}  // namespace lx
