// Registration of every built-in function and variable, done once at start
// before any code is compiled.
#pragma once

namespace lx {

// Each library module's functions, in module order. Safe to call again.
void RegisterAllFunctions();
// The built-in variables in their fixed order. Safe to call again.
void RegisterAllVariables();
// Variables, functions and the built-in constants: what compiling code needs.
void InitialiseLanguage();

}  // namespace lx
