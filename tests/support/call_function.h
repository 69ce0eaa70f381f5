// Calling built-in functions by name from tests, as game code would.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "code/value.h"

namespace lx::testing {

struct CallResult {
  RValue value;
  std::string error;  // the text of the error reported during the call, or ""
};

// Registers every built-in function (once), then calls `name` with `args`
// for no instance. Fails the test when the name is unknown or the argument
// count does not fit the function. Error display is switched off.
CallResult CallFunction(std::string_view name, std::initializer_list<RValue> args = {});

// The same, for the value only.
RValue Call(std::string_view name, std::initializer_list<RValue> args = {});

// A value as test output shows it: 0.5 for a real, "text" (quoted) for a
// string, so that comparing descriptions compares kind and value.
std::string Describe(const RValue& value);

}  // namespace lx::testing
