// Performing events explicitly, code given as text, variables reached by
// name, the clipboard, the window handle and the program's priority.
#pragma once

namespace lx {

void RegisterMiscFunctions();

}  // namespace lx
