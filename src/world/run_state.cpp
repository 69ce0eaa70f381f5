/*
 * Keeps the single shared run state; a reset assigns fresh defaults.
 */
#include "world/run_state.h"

namespace lx {

RRunState& RunState() {
  static RRunState state;
  return state;
}

void ResetRunState() { RunState() = RRunState(); }

}  // namespace lx
