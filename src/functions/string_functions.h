// Game functions on strings and the conversions between reals and strings.
// Positions count from 1; only ASCII letters change case.
#pragma once

namespace lx {

// Registers every function of this module once; later calls do nothing.
void RegisterStringFunctions();

}  // namespace lx
