// The built-in variables that belong to the language itself: the script
// arguments and the error state.
#pragma once

namespace lx {

// argument_relative, argument, argument0 .. argument15.
void RegisterArgumentVariables();
// error_occurred, error_last.
void RegisterErrorVariables();

}  // namespace lx
