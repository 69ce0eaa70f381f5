// Particle systems: containers of particles at a drawing depth, with the
// emitters, attractors, destroyers, deflectors and changers placed in them;
// the update of one step and the drawing. Systems live in one global list
// until destroyed or the game ends; destroyed ones free their slot, and new
// systems (and new elements within a system) take the first free slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lx {

struct RParticle {
  bool alive = true;
  int32_t type = 0;
  int32_t age = 0;
  int32_t life = 0;
  int32_t colour = 0xFFFFFF;  // game colour
  int32_t image_offset = 0;
  int32_t phase = 0;
  // Relative to the system's position.
  double x = 0, y = 0;
  double xprevious = 0, yprevious = 0;
  double speed = 0, direction = 0, angle = 0;
  double alpha = 1;
  double size = 1;
  // The cosine and sine of `trig_direction`: most particles keep their
  // direction, so their step needs no new ones.
  double trig_direction = 0, cos_direction = 1, sin_direction = 0;
};

// Region shapes of emitters, destroyers and changers.
enum ParticleRegionShape : int32_t {
  kRegionRectangle = 0,
  kRegionEllipse = 1,
  kRegionDiamond = 2,
  kRegionLine = 3,
};

struct RParticleRegion {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct REmitter {
  bool in_use = false;
  RParticleRegion region;
  int32_t shape = kRegionRectangle;
  int32_t distribution = 0;  // 0 linear, 1 gaussian
  int32_t stream_type = 0;
  int32_t stream_number = 0;  // particles a step; 0: no stream
};

struct RAttractor {
  bool in_use = false;
  double x = 0, y = 0;
  double force = 0, distance = 0;
  int32_t kind = 0;  // 0 constant, 1 linear, 2 quadratic
  bool additive = true;
};

struct RDestroyer {
  bool in_use = false;
  RParticleRegion region;
  int32_t shape = kRegionRectangle;
};

struct RDeflector {
  bool in_use = false;
  RParticleRegion region;
  int32_t kind = 0;  // 0 vertical, 1 horizontal
  double friction = 0;
};

struct RChanger {
  bool in_use = false;
  RParticleRegion region;
  int32_t shape = kRegionRectangle;
  int32_t type1 = -1, type2 = -1;
  int32_t kind = 0;  // 0 all, 1 shape, 2 motion
};

struct RParticleSystem {
  bool in_use = false;
  std::vector<RParticle> particles;
  std::vector<REmitter> emitters;
  std::vector<RAttractor> attractors;
  std::vector<RDestroyer> destroyers;
  std::vector<RDeflector> deflectors;
  std::vector<RChanger> changers;
  bool old_to_new = true;
  double depth = 0;
  double x = 0, y = 0;
  bool automatic_update = true;
  bool automatic_draw = true;
};

// A system holds at most this many particles; creation beyond it is
// refused, so that no count can exhaust the memory.
inline constexpr size_t kMaxParticlesPerSystem = 500000;

// ---- Systems -------------------------------------------------------------------

int32_t CreateParticleSystem();
void DestroyParticleSystem(int32_t index);
// The system in use at this index, or nullptr.
RParticleSystem* GetParticleSystem(int32_t index);
// Removes the particles and every element and restores the defaults.
void ClearParticleSystem(RParticleSystem& system);
int32_t ParticleSystemSlotCount();
// Empties the list (game end).
void DestroyAllParticleSystems();

// ---- Particles -------------------------------------------------------------------

// Creates `number` particles of `type` at (x, y), relative to the system; a
// negative number makes one with probability 1/|number|. With `colour` >= 0
// every new particle takes that colour. A type that does not exist makes
// none. False when the system was full before all were made.
bool CreateParticles(RParticleSystem& system, double x, double y, int32_t type, int32_t number,
                     int32_t colour = -1);
// Bursts `number` particles of `type` in the emitter's region. False when
// the system was full before all were made.
bool BurstEmitter(RParticleSystem& system, const REmitter& emitter, int32_t type, int32_t number);

// ---- Elements --------------------------------------------------------------------

// The element tables of a system share these operations. Indices are slots;
// a destroyed element frees its slot and a new one takes the first free one.
template <typename T>
int32_t CreateElement(std::vector<T>& table) {
  size_t slot = 0;
  while (slot < table.size() && table[slot].in_use) ++slot;
  if (slot == table.size()) table.emplace_back();
  table[slot] = T();
  table[slot].in_use = true;
  return static_cast<int32_t>(slot);
}

template <typename T>
T* GetElement(std::vector<T>& table, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
  T& element = table[static_cast<size_t>(index)];
  return element.in_use ? &element : nullptr;
}

template <typename T>
void DestroyAllElements(std::vector<T>& table) {
  for (T& element : table) element.in_use = false;
}

// ---- Update and drawing --------------------------------------------------------------

// One step of the system's life, motion, elements and streams.
void UpdateParticleSystem(RParticleSystem& system);
// Draws the particles at the system's position (nothing without a device).
void DrawParticleSystem(const RParticleSystem& system);
// Every system in use that updates automatically, in list order.
void UpdateAutomaticParticleSystems();
// The highest depth of the systems that draw automatically, among those
// below `below` by more than the 0.01 that groups depths; -1e9 when none.
double ParticleDepthBelow(double below);
// Draws every system that draws automatically whose depth is at most 0.01
// below `depth` (and not above it), in list order. Walking down from the
// highest depth with ParticleDepthBelow, each system is drawn once.
void DrawParticleSystemsAt(double depth);

}  // namespace lx
