/*
 * Holds the precision that CompareReals reads; setting it keeps only the magnitude.
 */
#include "functions/value_compare.h"

namespace lx {

namespace detail {
double g_compare_precision = kDefaultComparePrecision;
}

void SetComparePrecision(double precision) { detail::g_compare_precision = std::fabs(precision); }

}  // namespace lx
