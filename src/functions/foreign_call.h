// Calling a function of a loaded library with values of the game language:
// a real goes as a C double, a string as a pointer to a zero-terminated copy
// of its bytes that lives for the call; a double or a zero-terminated string
// comes back.
#pragma once

#include <span>

#include "code/value.h"
#include "platform/dynamic_library.h"

namespace lx {

// The most arguments an external function takes.
constexpr int kMaxExternalArguments = 12;

// Calls `function` with args[i] taken as kinds[i] (the real part of a value
// passed as a real, the text of one passed as a string) and stores its
// result as `result_kind` in `result`. A string result is copied before the
// call's own copies are freed; a null string result reads as "". Nothing is
// called for more than kMaxExternalArguments arguments.
void CallForeign(platform::LibraryFunction function, std::span<const ValueKind> kinds,
                 ValueKind result_kind, const RValue* args, RValue& result);

}  // namespace lx
