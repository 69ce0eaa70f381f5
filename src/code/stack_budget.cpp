/*
 * Computes, once on the first call, three quarters of the smaller of 8 MiB and the soft stack
 * limit.
 */
#include "code/stack_budget.h"

#include <sys/resource.h>

#include <algorithm>

namespace lx {

size_t StackBudget() {
  static const size_t budget = [] {
    size_t limit = size_t{8} << 20;
    rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
      limit = std::min<size_t>(limit, rl.rlim_cur);
    }
    // A 4 MiB limit gives 3 MiB.
    return limit / 4 * 3;
  }();
  return budget;
}

}  // namespace lx
