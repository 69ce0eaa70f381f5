// CAction: one action of an event or time-line moment, as stored in the game
// data. Compiling and executing it are added by the action module.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace lx {

class CStream;
struct RActionCode;

// Action kinds.
enum : int32_t {
  kActionNormal = 0,
  kActionBeginBlock = 1,
  kActionEndBlock = 2,
  kActionElse = 3,
  kActionExit = 4,
  kActionRepeat = 5,
  kActionVariable = 6,
  kActionCode = 7,
};

// Execution types.
enum : int32_t { kExecuteNothing = 0, kExecuteFunction = 1, kExecuteCode = 2 };

class CAction {
 public:
  static constexpr int32_t kVersion = 440;
  static constexpr int kMaxArguments = 8;

  int32_t library_id = 0;
  int32_t action_id = 0;
  int32_t kind = kActionNormal;
  bool may_be_relative = false;
  bool is_question = false;
  bool may_apply_to_others = false;
  int32_t execution_type = kExecuteNothing;
  // The function's name as stored; `function` is its id once looked up
  // (-1 when none).
  std::string function_name;
  int32_t function = -1;
  // The name was looked up (and a missing function reported) already.
  bool function_located = false;
  std::string code;
  int32_t argument_count = 0;
  std::array<int32_t, kMaxArguments> argument_kinds{};
  // -1 self, -2 other, or an object index.
  int32_t applies_to = -1;
  bool relative = false;
  std::array<std::string, kMaxArguments> argument_texts;
  bool is_not = false;

  // What compiling made of the code and the arguments (code/actions.h);
  // null until then. Shared so that an action removed while it runs stays
  // alive until it returns.
  std::shared_ptr<RActionCode> compiled;

  // A record of another version leaves a blank action that does nothing and
  // reads nothing more. False when the argument count is outside 0..8 (the
  // action would address arguments it does not have); truncation throws.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
