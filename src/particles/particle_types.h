// Particle types: how the particles of a type look and behave. They live in
// one global list until destroyed or the game ends; a destroyed type only
// frees its slot, and new types take the first free slot.
#pragma once

#include <cstdint>

namespace lx {

// Colour kinds of a type.
enum ParticleColourKind : int32_t {
  kColourOne = 0,
  kColourTwo = 1,
  kColourThree = 2,
  kColourRgb = 3,
  kColourHsv = 4,
  kColourMix = 5,
};

struct RParticleType {
  bool in_use = false;
  int32_t sprite = -1;  // -1: the built-in shape
  bool animate = true;
  bool stretch = false;
  bool random_image = false;
  int32_t shape = 0;
  double size_min = 1, size_max = 1, size_increment = 0, size_wiggle = 0;
  double xscale = 1, yscale = 1;
  int32_t life_min = 100, life_max = 100;
  int32_t death_type = 0, death_number = 0;
  int32_t step_type = 0, step_number = 0;
  double speed_min = 0, speed_max = 0, speed_increment = 0, speed_wiggle = 0;
  double direction_min = 0, direction_max = 0, direction_increment = 0, direction_wiggle = 0;
  double gravity_amount = 0, gravity_direction = 270;
  double angle_min = 0, angle_max = 0, angle_increment = 0, angle_wiggle = 0;
  bool angle_relative = false;
  int32_t colour_kind = kColourOne;
  // Kinds 0 to 2: the colours; kind 5: the two colours; kinds 3 and 4: the
  // minimum and maximum of each channel in turn.
  double colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  double alpha1 = 1, alpha2 = 1, alpha3 = 1;
  bool additive = false;
};

// A new type with the defaults; its index.
int32_t CreateParticleType();
void DestroyParticleType(int32_t index);
bool ParticleTypeExists(int32_t index);
// The type in use at this index, or nullptr.
RParticleType* GetParticleType(int32_t index);
// Back to the defaults; the blend mode stays.
void ClearParticleType(RParticleType& type);
// Number of slots, used or not.
int32_t ParticleTypeSlotCount();
// Empties the list (game end).
void DestroyAllParticleTypes();

}  // namespace lx
