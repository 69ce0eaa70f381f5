/*
 * Tests the seed-driven byte permutation. ScrambleSteps turns a seed into two step values, and
 * BuildScrambleTables turns it into a 256-entry forward table and its inverse. Scramble and
 * Unscramble then map a byte range of a CStream through those tables.
 */
#include "data/unscramble.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/stream.h"

namespace lx {
namespace {

// Edge seeds plus 1500 from a fixed linear congruential sequence; uint32_t arithmetic wraps modulo
// 2^32, so the same seeds come back every run.
std::vector<int32_t> SampleSeeds() {
  std::vector<int32_t> seeds = {0,
                                1,
                                -1,
                                99,
                                -99,
                                100,
                                -100,
                                kScriptSeed,
                                std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::min() + 1};
  uint32_t x = 12345;
  for (int i = 0; i < 1500; ++i) {
    x = x * 1103515245u + 12345u;
    seeds.push_back(static_cast<int32_t>(x));
  }
  return seeds;
}

TEST(Unscramble, StepValues) {
  // a = (seed rem 100) + 100, b = seed quot 100, truncating; negatives + 256.
  const struct {
    int32_t seed;
    int64_t a, b;
  } cases[] = {
      {0, 100, 0},
      {kScriptSeed, 176, 20516},
      {-1, 99, 0},
      {-250, 50, 254},
      {-25700, 100, -1},  // quotient -257: still negative after the correction
      {std::numeric_limits<int32_t>::min(), 52, -21474836 + 256},
  };
  // Worked case: -250 has remainder -50, so a = 50, and quotient -2, which becomes 254.
  for (const auto& c : cases) {
    int64_t a, b;
    ScrambleSteps(c.seed, a, b);
    EXPECT_EQ(a, c.a) << c.seed;
    EXPECT_EQ(b, c.b) << c.seed;
  }
}

TEST(Unscramble, TablesArePermutationsThatMoveEveryNonZeroSeed) {
  for (int32_t seed : SampleSeeds()) {
    ScrambleTables t = BuildScrambleTables(seed);
    ASSERT_EQ(t.forward[0], 0) << seed;
    ASSERT_EQ(t.inverse[0], 0) << seed;
    int moved = 0;
    for (int i = 0; i < 256; ++i) {
      // inverse undoing forward for all 256 inputs makes forward one-to-one, hence a permutation,
      // with 0 fixed.
      ASSERT_EQ(t.inverse[t.forward[i]], i) << seed;
      moved += t.forward[i] != i;
    }
    // No seed leaves the data readable.
    EXPECT_GT(moved, 200) << seed;
  }
}

TEST(Unscramble, TablesDependOnlyOnTheSeed) {
  ScrambleTables t = BuildScrambleTables(0);
  ScrambleTables again = BuildScrambleTables(0);
  EXPECT_EQ(t.forward, again.forward);
  EXPECT_NE(t.forward, BuildScrambleTables(1).forward);
  // Swaps reach at most entries 251 and 252, so the top three never move.
  EXPECT_EQ(t.forward[253], 253);
  EXPECT_EQ(t.forward[254], 254);
  EXPECT_EQ(t.forward[255], 255);
}

TEST(Unscramble, RangesAndInverse) {
  std::vector<uint8_t> original(300);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i);
  for (int32_t seed : {0, kScriptSeed, -7}) {
    CStream s(original);
    Scramble(s, seed, 10, 50);
    // Bytes before start 10, and from 10 + 50 on, stay as they were.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(s.data()[i], original[i]);
    for (size_t i = 60; i < 300; ++i) EXPECT_EQ(s.data()[i], original[i]);
    EXPECT_NE(s.data(), original);
    Unscramble(s, seed, 10, 50);
    EXPECT_EQ(s.data(), original);

    // Count 0 or below: to the end. Start beyond the end: nothing.
    Scramble(s, seed, 1, 0);
    EXPECT_EQ(s.data()[0], 0);
    Unscramble(s, seed, 1, -5);
    EXPECT_EQ(s.data(), original);
    // Start 1000 lies beyond the 300 bytes, so the data still equals original here. Byte 299 can
    // then be checked against one forward-table lookup, and the huge count is cut to that one
    // remaining byte.
    Scramble(s, seed, 1000, 0);
    Scramble(s, seed, 299, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(s.data()[299], BuildScrambleTables(seed).forward[original[299]]);
  }
}

}  // namespace
}  // namespace lx
