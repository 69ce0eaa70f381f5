// Sorting values the way ds_list_sort does: the result of an insertion sort
// under the value comparison, where each element moves left past the
// elements that compare greater (ascending) or less-or-equal (descending).
// Equal values keep their order ascending and reverse it descending.
#pragma once

#include <vector>

#include "code/value.h"

namespace lx {

// Same result as the insertion sort, without its quadratic cost: when the
// comparison orders these values consistently it is an ordinary stable sort,
// otherwise (NaN, or reals chained within the precision) the insertion sort
// is replayed over blocks.
void SortValues(std::vector<RValue>& values, bool ascending);

// The insertion sort of reals taken literally, step by step, but finding each
// insertion point block by block. Exposed for tests.
void InsertionSortReals(std::vector<double>& values, bool ascending);

}  // namespace lx
