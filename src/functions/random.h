// The game's one random generator: a 32-bit linear congruential generator
// shared by every random choice of the game (functions, motion, particles...).
#pragma once

#include <cstdint>
#include <optional>

namespace lx {

// Sets the generator state.
void SeedRandom(uint32_t seed);
// The current state (the seed after the last draw).
uint32_t RandomSeed();

// A fixed seed (the runner's --seed) replaces every later clock seeding, so
// that a run can be repeated exactly; nullopt goes back to the clock.
void FixRandomSeed(std::optional<uint32_t> seed);
// Seeds from the low 32 bits of the high-resolution clock, or with the fixed
// seed when one is set. Called when a run starts and when a game starts.
void SeedRandomFromClock();

// Advances the state and returns a real in [0, 1).
double RandomReal();
// Advances the state and returns an integer in [0, n); 0 for n = 0.
uint32_t RandomInt(uint32_t n);

}  // namespace lx
