// Whole numbers from reals: wherever a function takes an integer, the real is
// rounded to the nearest integer with halves going to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace lx {

// round(x) with ties to even; infinities and NaN pass through. Independent of
// the floating-point rounding mode.
inline double RoundHalfEven(double x) {
  double r = std::round(x);  // ties away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

// RoundHalfEven as a 64-bit integer, saturating at the ends of the range;
// NaN gives 0 so that a bad argument can never index anything odd.
inline int64_t RoundToInt64(double x) {
  if (std::isnan(x)) return 0;
  double r = RoundHalfEven(x);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// The same, saturating at the ends of the 32-bit range.
inline int32_t RoundToInt32(double x) {
  int64_t v = RoundToInt64(x);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace lx
