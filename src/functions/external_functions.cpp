/*
 * Lets game code bind functions in external libraries and call them through CallForeign. Each
 * definition appends an RFunction to a process-wide table, and its position is the id handed to
 * the game. While a library is loaded, definitions naming it (compared ignoring case) reuse its
 * handle. Freeing a library nulls the handle of every entry with that name, so calls through those
 * ids do nothing, and ResetExternalFunctions frees every library and empties the table. Every
 * game-facing wrapper first refuses in secure mode.
 */
#include "functions/external_functions.h"

#include <string>
#include <utility>
#include <vector>

#include "code/error.h"
#include "functions/external_libraries.h"
#include "functions/foreign_call.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"
#include "platform/dynamic_library.h"

namespace lx {

namespace {

// One defined external function.
struct RFunction {
  std::string library_name;                   // as the game wrote it
  platform::LibraryHandle library = nullptr;  // nullptr once freed
  std::string function_name;
  platform::LibraryFunction address = nullptr;
  int32_t convention = kDllCdecl;
  std::vector<ValueKind> argument_kinds;
  ValueKind result_kind = kReal;
};

std::vector<RFunction>& Table() {
  static std::vector<RFunction> table;
  return table;
}

// Functions of more arguments than this take only reals.
constexpr int kMaxStringArguments = 4;

// More than kMaxStringArguments arguments pass only when all of them are real: five reals pass,
// while four reals and a string fail.
bool SignatureAllowed(std::span<const ValueKind> kinds) {
  if (kinds.size() > static_cast<size_t>(kMaxExternalArguments)) return false;
  if (kinds.size() <= static_cast<size_t>(kMaxStringArguments)) return true;
  for (ValueKind kind : kinds) {
    if (kind == kString) return false;
  }
  return true;
}

// A type as game code gives it: 1 (ty_string) is a string, all else real.
ValueKind KindOf(const RValue& type) {
  return RoundToInt64(type.real()) == kString ? kString : kReal;
}

bool RefusedInSecureMode() {
  if (!InSecureMode()) return false;
  ReportErrorInContext("In secure mode you cannot use DLLs", false);
  return true;
}

void Define(const RValue* args, int32_t convention, std::span<const ValueKind> kinds,
            const RValue& result_type, RValue& result) {
  const int id = DefineExternalFunction(args[0].text(), args[1].text(), convention, kinds,
                                        KindOf(result_type));
  // A failed definition still sets result to the negative id, after the non-fatal error.
  if (id < 0) ReportErrorInContext("Error defining an external function.", false);
  result.SetReal(id);
}

void WrongDefineArguments() {
  ReportErrorInContext("Wrong number of arguments to external_define()", false);
}

// external_define(dll, name, calltype, restype, argnumb, types...)
LX_FUNCTION(ExternalDefine) {
  if (RefusedInSecureMode()) return;
  // With fewer than five arguments, the count in args[4] is missing.
  if (argc <= 4) return WrongDefineArguments();
  // The count is checked before it is compared with the arguments given:
  // too many could never be given, and the limit deserves its own message.
  const int64_t count = RoundToInt64(args[4].real());
  if (count > kMaxExternalArguments) {
    ReportErrorInContext("DLL functions can have at most 12 arguments", false);
    return;
  }
  // The five fixed arguments come before the types, so a count of 2 needs exactly 7 arguments.
  if (count < 0 || argc != count + 5) return WrongDefineArguments();
  std::vector<ValueKind> kinds;
  for (int i = 0; i < count; ++i) kinds.push_back(KindOf(args[5 + i]));
  if (!SignatureAllowed(kinds)) {
    ReportErrorInContext("DLL functions with more than 4 arguments cannot have string arguments",
                         false);
    return;
  }
  Define(args, RoundToInt32(args[2].real()), kinds, args[3], result);
}

// external_define0 … external_define4: dll, name, the argument types,
// restype; external_define5 … external_define8: dll, name, restype, with
// only real arguments.
template <int N>
void ExternalDefineNumbered(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  if (RefusedInSecureMode()) return;
  std::vector<ValueKind> kinds(N, kReal);
  // Up to four arguments, the types sit between the name and the result type; from five on there
  // are no type arguments, and the result type follows the name at args[2].
  if constexpr (N <= kMaxStringArguments) {
    for (int i = 0; i < N; ++i) kinds[i] = KindOf(args[2 + i]);
    Define(args, kDllCdecl, kinds, args[2 + N], result);
  } else {
    Define(args, kDllCdecl, kinds, args[2], result);
  }
}

// external_call(id, args...)
LX_FUNCTION(ExternalCall) {
  if (RefusedInSecureMode()) return;
  // With no id at all, nothing is called and result is left unchanged.
  if (argc < 1) return;
  CallExternalFunction(RoundToInt64(args[0].real()), argc - 1, args + 1, result);
}

template <int N>
void ExternalCallNumbered(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  if (RefusedInSecureMode()) return;
  // N is passed as the count, and CallExternalFunction still refuses an entry defined with a
  // different number of arguments.
  CallExternalFunction(RoundToInt64(args[0].real()), N, args + 1, result);
}

LX_FUNCTION(ExternalFree) {
  if (RefusedInSecureMode()) return;
  FreeExternalLibrary(args[0].text());
}

// Registers external_define0 to 8 and external_call0 to 8; define arities are dll, name, N types
// and the result type up to four, else dll, name and the result type, and call arities are the id
// plus N.
template <int... N>
void RegisterNumbered(std::integer_sequence<int, N...>) {
  (RegisterFunction("external_define" + std::to_string(N), ExternalDefineNumbered<N>,
                    N <= kMaxStringArguments ? N + 3 : 3),
   ...);
  (RegisterFunction("external_call" + std::to_string(N), ExternalCallNumbered<N>, N + 1), ...);
}

}  // namespace

int DefineExternalFunction(std::string_view library, std::string_view function, int32_t convention,
                           std::span<const ValueKind> argument_kinds, ValueKind result_kind) {
  if (!SignatureAllowed(argument_kinds)) return -1;
  std::vector<RFunction>& table = Table();
  // The last entry of this library, when it still holds it, lends its copy.
  platform::LibraryHandle handle = nullptr;
  // The search starts from the newest entry, so a library that was freed and defined again is
  // found through its live entry; a freed newest entry gives nullptr and a fresh load.
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    if (EqualsIgnoringCase(it->library_name, library)) {
      handle = it->library;
      break;
    }
  }
  const bool loaded_here = handle == nullptr;
  if (loaded_here) handle = LoadGameLibrary(library);
  if (handle == nullptr) return -1;
  platform::LibraryFunction address = platform::FindLibraryFunction(handle, std::string(function));
  if (address == nullptr) {
    // No entry keeps a copy loaded just for this.
    if (loaded_here) platform::CloseLibrary(handle);
    return -1;
  }
  RFunction entry;
  entry.library_name = std::string(library);
  entry.library = handle;
  entry.function_name = std::string(function);
  entry.address = address;
  entry.convention = convention;
  entry.argument_kinds.assign(argument_kinds.begin(), argument_kinds.end());
  entry.result_kind = result_kind;
  table.push_back(std::move(entry));
  return static_cast<int>(table.size() - 1);
}

void CallExternalFunction(int64_t id, int argc, const RValue* args, RValue& result) {
  std::vector<RFunction>& table = Table();
  // An unknown id, a mismatched argument count or a freed library returns without touching result.
  if (id < 0 || static_cast<uint64_t>(id) >= table.size()) return;
  const RFunction& entry = table[static_cast<size_t>(id)];
  if (argc < 0 || static_cast<size_t>(argc) != entry.argument_kinds.size()) return;
  if (entry.library == nullptr) return;
  CallForeign(entry.address, entry.argument_kinds, entry.result_kind, args, result);
}

void FreeExternalLibrary(std::string_view library) {
  bool unloaded = false;
  for (RFunction& entry : Table()) {
    if (entry.library == nullptr || !EqualsIgnoringCase(entry.library_name, library)) continue;
    // Live entries of one name hold the handle they were given at definition, so it is closed once
    // and the other entries are only cleared.
    if (!unloaded) platform::CloseLibrary(entry.library);
    unloaded = true;
    entry.library = nullptr;
  }
}

void ResetExternalFunctions() {
  std::vector<RFunction>& table = Table();
  for (const RFunction& entry : table) {
    // After the first free of a name, its other entries are already nullptr and are skipped, so
    // each library is closed once before the table is emptied.
    if (entry.library != nullptr) FreeExternalLibrary(entry.library_name);
  }
  table.clear();
}

void RegisterExternalFunctions() {
  RegisterFunction("external_define", ExternalDefine, kVariableArgs);
  RegisterFunction("external_call", ExternalCall, kVariableArgs);
  RegisterFunction("external_free", ExternalFree, 1);
  RegisterNumbered(std::make_integer_sequence<int, 9>());
}

}  // namespace lx
