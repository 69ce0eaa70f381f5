#include <gtest/gtest.h>

#include <cmath>

#include "functions/random.h"

namespace lx {
namespace {

TEST(RandomGenerator, FollowsTheLinearCongruentialSequence) {
  SeedRandom(0);
  // seed = seed × 134775813 + 1 (mod 2^32), checked against values worked out by hand.
  const uint32_t expected[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
  for (uint32_t e : expected) {
    double r = RandomReal();
    EXPECT_EQ(RandomSeed(), e);
    EXPECT_EQ(r, std::ldexp(static_cast<double>(e), -32));
  }
}

TEST(RandomGenerator, IntegersTakeTheUpperHalfOfTheProduct) {
  SeedRandom(134775814u);  // next seed 3698175007
  EXPECT_EQ(RandomInt(3), 2u);
  SeedRandom(0);  // next seed 1
  EXPECT_EQ(RandomInt(0xFFFFFFFFu), 0u);
  SeedRandom(1);  // next seed 134775814
  EXPECT_EQ(RandomInt(0), 0u);
  EXPECT_EQ(RandomSeed(), 134775814u);  // n = 0 still draws
  SeedRandom(0xFFFFFFFFu);  // next seed 4294967295 * 134775813 + 1 = 4160191484 (mod 2^32)
  EXPECT_EQ(RandomInt(100), 96u);
}

TEST(RandomGenerator, FixedSeedReplacesClockSeeding) {
  FixRandomSeed(42u);
  SeedRandom(7);
  SeedRandomFromClock();
  EXPECT_EQ(RandomSeed(), 42u);
  FixRandomSeed(std::nullopt);
}

}  // namespace
}  // namespace lx
