/*
 * Converts colours between the game layout (red in the low byte) and the ARGB device layout, turns
 * alphas into bytes, and blends two game colours channel by channel.
 */
#include "graphics/colour.h"

#include <algorithm>
#include <cmath>

#include "functions/rounding.h"

namespace lx {

uint32_t AlphaByte(double alpha) {
  // NaN gives a transparent byte. Otherwise the alpha is clamped, then rounded half to even, so
  // 0.5 gives 127.5 and then 128.
  if (std::isnan(alpha)) return 0;
  return static_cast<uint32_t>(RoundHalfEven(std::clamp(alpha * 255.0, 0.0, 255.0)));
}

uint32_t DeviceColour(int32_t game_colour, double alpha) {
  return (AlphaByte(alpha) << 24) | SwapRedBlue(static_cast<uint32_t>(game_colour) & 0xFFFFFF);
}

uint32_t WithAlpha(uint32_t device_colour, double alpha) {
  return (AlphaByte(alpha) << 24) | (device_colour & 0xFFFFFF);
}

uint32_t SwapRedBlue(uint32_t c) {
  return (c & 0xFF00FF00) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

int32_t MergeColour(int32_t first, int32_t second, double t) {
  int32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (first >> shift) & 0xFF;
    const double b = (second >> shift) & 0xFF;
    // t is not clamped, so values outside [0, 1] extrapolate and the clamp below limits the
    // channel. For example, t = 2 with channels 100 and 200 gives 300, which is stored as 255.
    double v = RoundHalfEven((1.0 - t) * a + t * b);
    if (std::isnan(v)) v = 0;
    out |= static_cast<int32_t>(std::clamp(v, 0.0, 255.0)) << shift;
  }
  return out;
}

}  // namespace lx
