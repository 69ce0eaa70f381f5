// Game code's external functions: functions of dynamic libraries defined
// by library and name, kept in a table whose index is the id game code
// holds, called with reals and strings, and let go library by library.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "code/value.h"

namespace lx {

// The calling conventions a game can name; both are the platform's C one.
constexpr int32_t kDllCdecl = 0;
constexpr int32_t kDllStdcall = 1;

// Registers external_define, external_call, external_free and their
// numbered forms.
void RegisterExternalFunctions();

// Defines a function: loads the library unless another entry of the same
// name (ignoring case) still holds it, finds the function by its exact
// name and adds an entry. Returns its id, or -1 when the library or the
// function cannot be found, when there are more than 12 arguments, or more
// than 4 with a string among them.
int DefineExternalFunction(std::string_view library, std::string_view function, int32_t convention,
                           std::span<const ValueKind> argument_kinds, ValueKind result_kind);

// Calls the function `id` with `argc` arguments and stores its result;
// does nothing when the id names no entry, the count is not the declared
// one or the library has been freed.
void CallExternalFunction(int64_t id, int argc, const RValue* args, RValue& result);

// Every entry of the library (named ignoring case) loses it; the library
// is unloaded once.
void FreeExternalLibrary(std::string_view library);

// Unloads every library and forgets every definition: the state at
// program start.
void ResetExternalFunctions();

}  // namespace lx
