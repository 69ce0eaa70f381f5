// Colours as game code holds them (red in the low byte, then green, then
// blue) and as the card takes them (ARGB, blue in the low byte).
#pragma once

#include <cstdint>

namespace lx {

// round(clamp(alpha × 255, 0, 255)) as the top byte over the three channels.
uint32_t DeviceColour(int32_t game_colour, double alpha);
// The device colour with another alpha.
uint32_t WithAlpha(uint32_t device_colour, double alpha);
// Red and blue exchanged (game layout to device layout and back, alpha kept).
uint32_t SwapRedBlue(uint32_t colour);
// Each channel round((1 − t) × first + t × second).
int32_t MergeColour(int32_t first, int32_t second, double t);
// The alpha byte from an alpha in [0, 1].
uint32_t AlphaByte(double alpha);

}  // namespace lx
