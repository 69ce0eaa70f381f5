// Shorthand for defining a built-in function's handler in this library.
#pragma once

#include "code/function_registry.h"
#include "code/value.h"

// void name(self, other, argc, result, args) with unused parts allowed.
#define LX_FUNCTION(name)                                                                    \
  void name([[maybe_unused]] ::lx::CInstance* self, [[maybe_unused]] ::lx::CInstance* other, \
            [[maybe_unused]] int argc, [[maybe_unused]] ::lx::RValue& result,                \
            [[maybe_unused]] ::lx::RValue* args)
