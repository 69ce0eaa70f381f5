// The particle functions of game code (part_type_*, part_system_*,
// part_particles_*, the element families and the effects), and the places
// where particles join the step, the room drawing and the room changes.
#pragma once

namespace lx {

void RegisterParticleFunctions();
// Puts the particle update, the depth-ordered drawing, the clearing of the
// effects at room start and the clean-up at game end into their hooks (any
// hook already set by someone else stays). Done on registration and again
// whenever a system is made, since the hooks may have been reset since.
void InstallParticleHooks();
// Every system and type goes, and the effects forget theirs (game end).
void DestroyAllParticles();

}  // namespace lx
