// Compiling and executing actions: the code of code and variable actions,
// the argument expressions, calls of action functions, questions, and the
// library initialisation code run at every game start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/action.h"
#include "code/value.h"

namespace lx {

class CCode;
class CInstance;

// Argument kinds.
enum : int32_t {
  kArgumentExpression = 0,
  kArgumentText = 1,
  kArgumentTextOrExpression = 2,
  kArgumentLongText = 15,
  kArgumentConstant = -1,  // after compiling: the value is held
};

// The executable form of a compiled action. It carries everything execution
// reads, so that the action record may go away while its code runs.
struct RActionCode {
  int32_t execution_type = kExecuteNothing;
  int32_t function = -1;
  bool is_not = false;
  // argument_relative while it runs.
  bool relative = false;
  int32_t argument_count = 0;
  std::unique_ptr<CCode> code;
  // Per argument: the value when constant, else its expression.
  std::array<RValue, CAction::kMaxArguments> argument_values;
  std::array<std::unique_ptr<CCode>, CAction::kMaxArguments> argument_codes;

  RActionCode();
  ~RActionCode();
};

// Finds the action function by name (a built-in function or a script).
// When there is none, shows "Failed to locate action function " and the
// name, and the action then calls nothing. True when found or not needed.
bool LocateActionFunction(CAction& action);

// Compiles the action in place: code and variable actions become normal
// actions running their code, constant arguments are evaluated, and the
// texts are released. An action already compiled is left as it is. A
// compile error is reported as fatal with the current
// event's context and gives false. The caller sets the current-event record.
bool CompileAction(CAction& action);

// Runs a non-question action for self and other. Does nothing for an action
// that was not compiled.
void ExecuteAction(const CAction& action, CInstance* self, CInstance* other);
// Runs a question action: true when its result is 0.5 or more, inverted by
// the not flag. A question that executes nothing answers false.
bool TestAction(const CAction& action, CInstance* self, CInstance* other);
// The same on the compiled form, for callers that hold it across runs.
void ExecuteAction(const RActionCode& code, CInstance* self, CInstance* other);
bool TestAction(const RActionCode& code, CInstance* self, CInstance* other);
// The count of a repeat action: its first argument, rounded.
int32_t RepeatCount(const CAction& action, CInstance* self, CInstance* other);

// A code action (kind 7, running code) for code added at run time; it must
// be compiled before use.
std::unique_ptr<CAction> CreateCodeAction(const std::string& code);

// Compiles and runs each non-empty program of the game's library
// initialisation code with a temporary instance as self and other. A
// program that fails to compile is reported as fatal and skipped.
void RunLibraryInitCode(const std::vector<std::string>& programs);
void RunLibraryInitCode();

}  // namespace lx
