/*
 * Drives a built-in function the way game code would, with no instance, and turns its error state
 * into a string for the test.
 */
#include "support/call_function.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "code/error.h"
#include "code/function_registry.h"
#include "functions/function_tables.h"

namespace lx::testing {

CallResult CallFunction(std::string_view name, std::initializer_list<RValue> args) {
  RegisterAllFunctions();
  SetErrorSettings(ErrorSettings{false, false, false});
  CallResult out;
  int id = FindBuiltinFunction(name);
  const FunctionEntry* f = GetFunction(id);
  if (!f) {
    ADD_FAILURE() << "no built-in function " << name;
    return out;
  }
  int argc = static_cast<int>(args.size());
  // A negative argc marks a function that takes any count, still capped at kMaxArguments slots.
  if ((f->argc >= 0 && f->argc != argc) || argc > kMaxArguments) {
    ADD_FAILURE() << name << " takes " << f->argc << " arguments, not " << argc;
    return out;
  }
  RValue slots[kMaxArguments];
  int i = 0;
  for (const RValue& a : args) slots[i++] = a;
  // Clears the error state first, so an error left by an earlier call is not reported against this
  // one.
  SetErrorOccurred(false);
  SetLastError("");
  f->handler(nullptr, nullptr, argc, out.value, slots);
  if (ErrorOccurred()) out.error = LastError();
  return out;
}

RValue Call(std::string_view name, std::initializer_list<RValue> args) {
  return CallFunction(name, args).value;
}

std::string Describe(const RValue& value) {
  if (value.is_string()) return "\"" + value.str() + "\"";
  char buf[40];
  // %.17g prints enough digits to tell any two distinct doubles apart.
  std::snprintf(buf, sizeof buf, "%.17g", value.real());
  return buf;
}

}  // namespace lx::testing
