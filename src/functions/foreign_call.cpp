/*
 * Makes a libffi call description from the declared kinds and calls the function through it. Each
 * argument is held in a slot array that lives until the function returns, and libffi receives the
 * addresses of these slots. The result comes back through a union read as either a pointer or a
 * double.
 */
#include "functions/foreign_call.h"

#include <ffi.h>

#include <array>
#include <string>

namespace lx {

void CallForeign(platform::LibraryFunction function, std::span<const ValueKind> kinds,
                 ValueKind result_kind, const RValue* args, RValue& result) {
  const size_t count = kinds.size();
  // A null function or too many arguments returns without touching `result`.
  if (function == nullptr || count > kMaxExternalArguments) return;
  std::array<ffi_type*, kMaxExternalArguments> types{};
  std::array<void*, kMaxExternalArguments> values{};
  std::array<double, kMaxExternalArguments> reals{};
  std::array<std::string, kMaxExternalArguments> texts;
  std::array<const char*, kMaxExternalArguments> pointers{};
  for (size_t i = 0; i < count; ++i) {
    if (kinds[i] == kString) {
      texts[i] = args[i].str();
      // libffi takes the address of each argument, so values[i] points at pointers[i], which
      // points into texts[i].
      pointers[i] = texts[i].c_str();
      types[i] = &ffi_type_pointer;
      values[i] = &pointers[i];
    } else {
      reals[i] = args[i].real();
      types[i] = &ffi_type_double;
      values[i] = &reals[i];
    }
  }
  // Both calling conventions a game can name are the platform's C one.
  ffi_cif cif;
  // The return type is chosen from the result kind, just as the argument types are chosen from
  // their kinds.
  ffi_type* returns = result_kind == kString ? &ffi_type_pointer : &ffi_type_double;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), returns, types.data()) !=
      FFI_OK) {
    // If the call cannot be described, nothing is called and `result` is left as it was.
    return;
  }
  // The result space must hold a whole register.
  union {
    ffi_arg word;
    double real;
    const char* text;
  } out{};
  ffi_call(&cif, function, &out, values.data());
  if (result_kind == kString) {
    result.SetString(out.text != nullptr ? std::string_view(out.text) : std::string_view());
  } else {
    result.SetReal(out.real);
  }
}

}  // namespace lx
