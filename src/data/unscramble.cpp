/*
 * Builds a byte permutation from a seed by swapping adjacent entries 10000 times at positions
 * picked by two step values, derives its inverse, and applies one of the two tables to a range of
 * a stream's bytes.
 */
#include "data/unscramble.h"

#include <utility>

#include "data/stream.h"

namespace lx {

// For seed -250: -250 % 100 = -50, plus 100 gives 50; -250 / 100 = -2, which the correction raises
// to 254.
void ScrambleSteps(int32_t seed, int64_t& a, int64_t& b) {
  // C++ division truncates, as the format wants.
  a = seed % kScrambleDivisor + kScrambleOffset;
  b = seed / kScrambleDivisor;
  if (a < 0) a += kScrambleCorrection;
  if (b < 0) b += kScrambleCorrection;
}

ScrambleTables BuildScrambleTables(int32_t seed) {
  int64_t a, b;
  ScrambleSteps(seed, a, b);
  ScrambleTables t;
  for (int i = 0; i < 256; ++i) t.forward[i] = t.inverse[i] = static_cast<uint8_t>(i);
  for (int64_t r = 1; r <= kScrambleRounds; ++r) {
    int64_t m = (r * a + b) % kScrambleModulus;
    if (m < 0) m += kScrambleModulus;
    int64_t p = m + 1;  // 1..251, so p + 1 stays inside and entry 0 stays put
    std::swap(t.forward[p], t.forward[p + 1]);
  }
  // Starts at 1 because entry 0 is never swapped, so inverse[0] keeps its initial 0.
  for (int i = 1; i < 256; ++i) t.inverse[t.forward[i]] = static_cast<uint8_t>(i);
  return t;
}

namespace {

void Substitute(CStream& stream, const std::array<uint8_t, 256>& table, int64_t start,
                int64_t count) {
  std::vector<uint8_t>& bytes = stream.mutable_data();
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (start < 0) start = 0;
  if (start >= size) return;
  // A negative start clamps to 0; a count that is zero, negative or runs past the end stops at the
  // end.
  int64_t end = (count <= 0 || count > size - start) ? size : start + count;
  uint8_t* p = bytes.data();
  for (int64_t i = start; i < end; ++i) p[i] = table[p[i]];
}

}  // namespace

void Unscramble(CStream& stream, int32_t seed, int64_t start, int64_t count) {
  Substitute(stream, BuildScrambleTables(seed).inverse, start, count);
}

void Scramble(CStream& stream, int32_t seed, int64_t start, int64_t count) {
  Substitute(stream, BuildScrambleTables(seed).forward, start, count);
}

}  // namespace lx
