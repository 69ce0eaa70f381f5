// The built-in effects: explosions, rings, smoke, fireworks, rain, snow and
// others made with one call, in two particle systems of their own (one
// behind everything, one in front) with particle types set anew on each call.
#pragma once

#include <cstdint>

namespace lx {

inline constexpr double kEffectsBelowDepth = 100000;
inline constexpr double kEffectsAboveDepth = -100000;

// Makes an effect of `kind` (0 explosion ... 11 snow) at (x, y) in the
// upper or lower system; sizes 0 small, 2 large, anything else medium.
// Kinds outside 0..11 make nothing (the systems and types are made all the
// same).
void CreateEffect(bool above, int32_t kind, double x, double y, int32_t size, int32_t colour);
// Removes the particles of both systems (effect_clear, every room start).
void ClearEffects();
// Forgets the systems and types (after every particle system and type is
// gone at game end).
void ForgetEffects();
// The systems, -1 until made.
int32_t EffectSystem(bool above);
// The speed factor: 1 at 30 steps a second or less, else 30 over the room
// speed or the measured rate.
double EffectSpeedFactor(int32_t room_speed, int32_t fps);

}  // namespace lx
