// The one comparison of values used by the data structures: strings rank
// above reals, strings compare by their bytes, and reals are equal within a
// game-wide precision.
#pragma once

#include <cmath>

#include "code/value.h"

namespace lx {

namespace detail {
extern double g_compare_precision;
}

// Sets the precision to |precision|. 0 makes the tolerance relative.
void SetComparePrecision(double precision);
inline double ComparePrecision() { return detail::g_compare_precision; }
constexpr double kDefaultComparePrecision = 0.00000001;

// Negative, zero or positive. Reals: 0 within the precision, else the sign of
// a - b (0 when that is not a number).
inline int CompareReals(double a, double b) {
  double p = detail::g_compare_precision;
  double d = a - b;
  if (p == 0) {
    double m = std::fmin(std::fabs(a), std::fabs(b)) * 1e-12;
    p = m > 1e-12 ? m : 1e-12;
  }
  if (std::fabs(d) <= p) return 0;
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

inline int CompareValues(const RValue& a, const RValue& b) {
  if (a.is_string()) {
    if (!b.is_string()) return 1;
    int c = a.text().compare(b.text());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (b.is_string()) return -1;
  return CompareReals(a.real(), b.real());
}

}  // namespace lx
