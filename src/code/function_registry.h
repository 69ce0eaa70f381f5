// The registry of built-in functions. Each library module registers its
// functions once at start-up; a function id is the entry's position.
#pragma once

#include <string>
#include <string_view>

#include "code/value.h"

namespace lx {

class CInstance;

// Argument slots of a call: the first `argc` are set, in call order.
constexpr int kMaxArguments = 16;

// A handler receives self, other, the argument count, the result (the real 0
// on entry) and the arguments. It reports its own misuse through the error
// reporter and returns normally.
using FunctionHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue& result,
                                 RValue* args);

// Variable argument count (0 to 16).
constexpr int kVariableArgs = -1;
// What FunctionArgumentCount answers for an id outside the registry.
constexpr int kNoSuchFunction = -100;

struct FunctionEntry {
  std::string name;
  FunctionHandler handler;
  int argc;
};

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc);
// Position of the first built-in function with exactly this name, or -1.
int FindBuiltinFunction(std::string_view name);
int FunctionArgumentCount(int id);
// The entry of a built-in function id; nullptr when out of range.
const FunctionEntry* GetFunction(int id);
int FunctionCount();

}  // namespace lx
