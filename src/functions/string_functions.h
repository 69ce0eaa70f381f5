// Game functions on strings and the conversions between reals and strings.
// Positions count from 1; only ASCII letters change case.
#pragma once

#include <cstddef>

namespace lx {

// Registers every function of this module once; later calls do nothing.
void RegisterStringFunctions();

// The longest string these functions build; longer results are cut there so
// that a runaway repeat or replacement cannot exhaust memory.
constexpr size_t kMaxStringLength = size_t{1} << 26;

}  // namespace lx
