// The byte substitution that hides the game data and the scripts. Writer and
// reader build the same pair of tables from a 32-bit seed; entry 0 never
// moves, so a zero byte stays zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lx {

class CStream;

// Fixed for every game; a game-building tool must use the same values.
constexpr int32_t kScrambleDivisor = 100;
constexpr int32_t kScrambleOffset = 100;
constexpr int32_t kScrambleCorrection = 256;
constexpr int32_t kScrambleRounds = 10000;
constexpr int32_t kScrambleModulus = 251;
// The seed of every script's source block.
constexpr int32_t kScriptSeed = 2051676;

struct ScrambleTables {
  std::array<uint8_t, 256> forward;
  std::array<uint8_t, 256> inverse;
};

// The two step values derived from a seed.
void ScrambleSteps(int32_t seed, int64_t& a, int64_t& b);
ScrambleTables BuildScrambleTables(int32_t seed);

// Replaces `count` bytes of the stream's buffer from `start` on by their
// inverse (Unscramble) or forward (Scramble) images. A count of 0 or less
// means up to the end; bytes beyond the end are left alone.
void Unscramble(CStream& stream, int32_t seed, int64_t start, int64_t count);
void Scramble(CStream& stream, int32_t seed, int64_t start, int64_t count);

}  // namespace lx
