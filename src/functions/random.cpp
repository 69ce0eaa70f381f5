/*
 * One shared 32-bit linear congruential state serves every draw: the seeding calls set it, Next
 * advances it, and RandomReal and RandomInt scale the new value. A fixed seed overrides clock
 * seeding until it is cleared.
 */
#include "functions/random.h"

#include "platform/platform.h"

namespace lx {

namespace {
uint32_t g_seed = 0;
std::optional<uint32_t> g_fixed_seed;

uint32_t Next() {
  g_seed = g_seed * 134775813u + 1u;  // wraps modulo 2^32
  return g_seed;
}
}  // namespace

void SeedRandom(uint32_t seed) { g_seed = seed; }
uint32_t RandomSeed() { return g_seed; }

void FixRandomSeed(std::optional<uint32_t> seed) { g_fixed_seed = seed; }

void SeedRandomFromClock() {
  if (g_fixed_seed) {
    g_seed = *g_fixed_seed;
    return;
  }
  g_seed = static_cast<uint32_t>(platform::GetClock().Microseconds());
}

double RandomReal() { return Next() * (1.0 / 4294967296.0); }

uint32_t RandomInt(uint32_t n) {
  // Takes the high 32 bits of n times the draw, so the result stays below n: for n = 6 and a draw
  // of 2^31, the result is 3.
  uint64_t product = static_cast<uint64_t>(n) * Next();
  return static_cast<uint32_t>(product >> 32);
}

}  // namespace lx
