#include "particles/particle_types.h"

#include <cstddef>
#include <vector>

namespace lx {

namespace {

std::vector<RParticleType>& Types() {
  static std::vector<RParticleType> types;
  return types;
}

}  // namespace

int32_t CreateParticleType() {
  std::vector<RParticleType>& types = Types();
  size_t slot = 0;
  while (slot < types.size() && types[slot].in_use) ++slot;
  if (slot == types.size()) types.emplace_back();
  // A new type starts from every default, blending included: it must not
  // inherit the additive blending of a type that held the slot before.
  types[slot] = RParticleType();
  types[slot].in_use = true;
  return static_cast<int32_t>(slot);
}

void DestroyParticleType(int32_t index) {
  if (RParticleType* t = GetParticleType(index)) t->in_use = false;
}

bool ParticleTypeExists(int32_t index) { return GetParticleType(index) != nullptr; }

RParticleType* GetParticleType(int32_t index) {
  std::vector<RParticleType>& types = Types();
  if (index < 0 || static_cast<size_t>(index) >= types.size()) return nullptr;
  RParticleType& t = types[static_cast<size_t>(index)];
  return t.in_use ? &t : nullptr;
}

void ClearParticleType(RParticleType& type) {
  const bool in_use = type.in_use, additive = type.additive;
  type = RParticleType();
  type.in_use = in_use;
  type.additive = additive;
}

int32_t ParticleTypeSlotCount() { return static_cast<int32_t>(Types().size()); }

void DestroyAllParticleTypes() { Types().clear(); }

}  // namespace lx
