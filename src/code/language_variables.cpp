/*
 * Registers the language's own built-in variables by pairing each name with getter and setter
 * callbacks. The script-argument variables read and write the argument slots through ArgumentAt
 * and SetArgumentAt, and the error variables read and write the shared error state. Every callback
 * ignores the instance and the index it is not using, and reports success.
 */
#include "code/language_variables.h"

#include <string>

#include "code/error.h"
#include "code/exec.h"
#include "code/scripts.h"
#include "code/variables.h"

namespace lx {

namespace {

bool GetRelative(CInstance*, int, RValue& out) {
  out.SetReal(ArgumentRelative() ? 1 : 0);
  return true;
}

// argument[i]: an index outside 0..15 means argument0.
int ArgumentSlot(int index) { return index >= 0 && index < 16 ? index : 0; }

bool GetArgumentArray(CInstance*, int index, RValue& out) {
  out = ArgumentAt(ArgumentSlot(index));
  return true;
}
bool SetArgumentArray(CInstance*, int index, const RValue& value) {
  SetArgumentAt(ArgumentSlot(index), value);
  return true;
}

// One instantiation per argument number gives each argumentN its own callbacks, each bound to a
// fixed slot.
template <int N>
bool GetArgument(CInstance*, int, RValue& out) {
  out = ArgumentAt(N);
  return true;
}
template <int N>
bool SetArgument(CInstance*, int, const RValue& value) {
  SetArgumentAt(N, value);
  return true;
}

// The fold expression registers argument0 through argument15, building each name from N.
template <int... N>
void RegisterNumbered(std::integer_sequence<int, N...>) {
  (RegisterBuiltinVariable("argument" + std::to_string(N), GetArgument<N>, SetArgument<N>, true),
   ...);
}

bool GetErrorOccurred(CInstance*, int, RValue& out) {
  out.SetReal(ErrorOccurred() ? 1 : 0);
  return true;
}
bool SetErrorOccurredVariable(CInstance*, int, const RValue& value) {
  // Any value from 0.5 up sets the flag, so 0.4 clears it and 0.6 sets it.
  SetErrorOccurred(value.real() >= 0.5);
  return true;
}
bool GetErrorLast(CInstance*, int, RValue& out) {
  out.SetString(LastError());
  return true;
}
bool SetErrorLastVariable(CInstance*, int, const RValue& value) {
  SetLastError(std::string(value.text()));
  return true;
}

}  // namespace

void RegisterArgumentVariables() {
  // argument_relative gets a null setter, unlike every other variable registered here.
  RegisterBuiltinVariable("argument_relative", GetRelative, nullptr, false);
  RegisterBuiltinVariable("argument", GetArgumentArray, SetArgumentArray, true);
  RegisterNumbered(std::make_integer_sequence<int, 16>());
}

void RegisterErrorVariables() {
  RegisterBuiltinVariable("error_occurred", GetErrorOccurred, SetErrorOccurredVariable, true);
  RegisterBuiltinVariable("error_last", GetErrorLast, SetErrorLastVariable, true);
}

}  // namespace lx
