// The date and time functions of game code.
#pragma once

namespace lx {

void RegisterDateFunctions();

}  // namespace lx
