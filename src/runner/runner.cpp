#include "runner/runner.h"

#include <cstdio>

namespace lx {

int Run(const RunOptions& options) {
  if (options.game_file.empty() && options.exec_file.empty() && !options.has_eval) {
    std::fputs(UsageText().c_str(), stderr);
    return kExitUsage;
  }
  std::fputs("ludrix: running games is not built yet\n", stderr);
  return kExitCannotStart;
}

}  // namespace lx
