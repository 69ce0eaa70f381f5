// How deep nested work may go on the stack. Game code calling scripts, and
// events performing events, nest; past this much stack they stop with an
// error instead of overflowing it.
#pragma once

#include <cstddef>

namespace lx {

// Three quarters of the thread's stack limit, at most 6 MiB; the rest is for
// what runs outside game code.
size_t StackBudget();

}  // namespace lx
