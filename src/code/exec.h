// The argument values that argument0..argument15 and argument[i] name, and
// the entry to the interpreter's compiled form of a code piece.
#pragma once

#include <memory>

#include "code/function_registry.h"
#include "code/value.h"

namespace lx {

class CCode;
struct RToken;
struct ExecProgram;

// Compiles the code tree of a compiled code piece into the interpreter's
// form (see bytecode.h).
std::unique_ptr<ExecProgram> BuildExecProgram(const CCode& code, const RToken& root);

// The sixteen argument slots of the running script call (or of the code
// outside scripts). Only the first g_argument_count hold values; the others
// read as the real 0. A script call points them at the caller's argument
// registers, so that a call copies nothing and clears nothing up front.
extern RValue* g_arguments;
extern int g_argument_count;

extern const RValue g_zero_argument;
inline const RValue& ArgumentAt(int n) {
  return n < g_argument_count ? g_arguments[n] : g_zero_argument;
}
// Makes slots up to n hold values (the new ones the real 0).
inline void ExtendArguments(int n) {
  while (g_argument_count <= n) g_arguments[g_argument_count++].SetReal(0);
}
inline void SetArgumentAt(int n, const RValue& value) {
  if (n >= g_argument_count) ExtendArguments(n);
  g_arguments[n] = value;
}

// Makes the running call's argument slots current while it lasts.
struct ArgumentsScope {
  ArgumentsScope(RValue* args, int count) : saved(g_arguments), saved_count(g_argument_count) {
    g_arguments = args;
    g_argument_count = count;
  }
  ~ArgumentsScope() {
    g_arguments = saved;
    g_argument_count = saved_count;
  }
  ArgumentsScope(const ArgumentsScope&) = delete;
  ArgumentsScope& operator=(const ArgumentsScope&) = delete;
  RValue* saved;
  int saved_count;
};

// Changes whenever scripts are set, compiled or freed: a script's code
// looked up while it stays the same is still that script's code.
extern int g_scripts_generation;

// The code of script `index` (nullptr when not compiled); `exists` false
// when there is no such script.
const CCode* ScriptToCall(int index, bool& exists);

// Runs script `index` for the caller's instances with `args` (count values,
// room for sixteen) as its argument slots. Fails without a message of its
// own when the script does not exist; a failing script leaves its message,
// prefixed "In script <name>:", recorded. Afterwards `count` is the number
// of slots that may hold values (the script may have written more).
bool CallScriptWithArguments(int index, CInstance* self, CInstance* other, RValue& result,
                             RValue* args, int& count);

}  // namespace lx
