// The run: start-up stages, the game, clean-up.
#pragma once

#include "runner/command_line.h"

namespace lx {

// Runs what the options ask for and returns the exit status.
int Run(const RunOptions& options);

}  // namespace lx
