/*
 * Turns action records into the shared RActionCode form and runs them. CompileAction turns code
 * and variable actions into normal actions that run code, looks up the function, compiles the code
 * and each non-constant argument, and frees the source texts. Execution then reads only the
 * compiled form, held through a shared_ptr copy for the length of a run. A run either calls an
 * action function or script with evaluated arguments, or runs the action's own code with those
 * arguments placed in the global argument slots, which are saved and restored around it.
 */
#include "code/actions.h"

#include <algorithm>

#include "code/code.h"
#include "code/error.h"
#include "code/function_registry.h"
#include "code/interpreter.h"
#include "code/scripts.h"
#include "data/game_data.h"
#include "functions/rounding.h"
#include "platform/platform.h"
#include "world/instance.h"

namespace lx {

RActionCode::RActionCode() = default;
RActionCode::~RActionCode() = default;

namespace {

// Argument slots handed to an action function: room for every argument of
// an action, and zeros beyond, as a handler may read past the count.
using ActionArguments = std::array<RValue, kMaxArguments>;

// Fills only the first argument_count slots: a constant is copied from argument_values, and an
// expression is run for self and other.
void GetArguments(const RActionCode& c, CInstance* self, CInstance* other, ActionArguments& out) {
  for (int32_t i = 0; i < c.argument_count; ++i) {
    if (!c.argument_codes[i]) {
      out[i] = c.argument_values[i];
      continue;
    }
    // A failing argument is reported and passed as 0; the action still runs.
    RValue v;
    if (!RunCode(self, other, c.argument_codes[i].get(), v)) v = RValue(0.0);
    out[i] = std::move(v);
  }
}

void CallActionFunction(const RActionCode& c, CInstance* self, CInstance* other, RValue& result) {
  // Set before the arguments are evaluated and not restored afterwards, unlike in RunActionCode.
  SetArgumentRelative(c.relative);
  ActionArguments args;
  GetArguments(c, self, other, args);
  // Ids from kFirstScriptId on name scripts, so 100003 calls script 3; a failing script's recorded
  // message is reported in the current context.
  if (c.function >= kFirstScriptId) {
    if (!CallScript(c.function - kFirstScriptId, self, other, result, args.data(),
                    c.argument_count)) {
      ReportErrorInContext(RecordedMessage(), false);
    }
    return;
  }
  const FunctionEntry* f = GetFunction(c.function);
  // A built-in without a handler is skipped, leaving result untouched.
  if (f && f->handler) f->handler(self, other, c.argument_count, result, args.data());
}

void RunActionCode(const RActionCode& c, CInstance* self, CInstance* other, RValue& result) {
  // Only the first n global argument slots are saved, replaced and restored; slots beyond n keep
  // what the caller left there.
  const int32_t n = c.argument_count;
  RValue* globals = ArgumentValues();
  ActionArguments saved;
  for (int32_t i = 0; i < n; ++i) saved[i] = globals[i];
  const bool saved_relative = ArgumentRelative();
  SetArgumentRelative(c.relative);
  {
    ActionArguments args;
    // Every argument is evaluated before any slot is overwritten, so argument expressions still
    // read the caller's argument values.
    GetArguments(c, self, other, args);
    for (int32_t i = 0; i < n; ++i) globals[i] = std::move(args[i]);
  }
  RunCode(self, other, c.code.get(), result);
  // Looked up again, so the restore writes to wherever ArgumentValues points once the code has
  // run.
  globals = ArgumentValues();
  for (int32_t i = 0; i < n; ++i) globals[i] = std::move(saved[i]);
  SetArgumentRelative(saved_relative);
}

// Runs the action; false when it executes nothing.
bool Run(const RActionCode& c, CInstance* self, CInstance* other, RValue& result) {
  switch (c.execution_type) {
    case kExecuteFunction:
      CallActionFunction(c, self, other, result);
      return true;
    case kExecuteCode:
      RunActionCode(c, self, other, result);
      return true;
    // kExecuteNothing, and any other stored value, runs nothing; TestAction then answers false
    // without applying is_not.
    default:
      return false;
  }
}

bool ReportCompileFailure(const std::string& what) {
  // Reported with true, and false is returned so a caller can pass the failure up in one
  // statement.
  ReportErrorInContext("COMPILATION ERROR in " + what + "\r" + RecordedMessage(), true);
  return false;
}

}  // namespace

bool LocateActionFunction(CAction& action) {
  // Work is needed only when the action calls a function whose id is still negative.
  if (action.execution_type != kExecuteFunction || action.function >= 0) return true;
  // The loader looks names up as it reads and reports the missing ones then.
  if (!action.function_located) {
    action.function_located = true;
    int id = -1;
    if (FindFunction(action.function_name, id)) {
      action.function = id;
      return true;
    }
    platform::MessageRequest box;
    box.text = "Failed to locate action function " + action.function_name;
    box.icon = platform::MessageIcon::Error;
    // Shown at most once per action, because function_located is set before the lookup.
    platform::GetDialogs().ShowMessage(box);
  }
  // It calls nothing from now on, and is not looked for again.
  action.execution_type = kExecuteNothing;
  return false;
}

bool CompileAction(CAction& action) {
  // Its texts are gone: compiling again would lose what they gave.
  if (action.compiled) return true;
  if (action.kind == kActionVariable) {
    // For example, texts x and 5 give "x += 5" with relative set and "x = 5" without it.
    action.code =
        action.argument_texts[0] + (action.relative ? " += " : " = ") + action.argument_texts[1];
  } else if (action.kind == kActionCode) {
    action.code = action.argument_texts[0];
  }
  if (action.kind == kActionVariable || action.kind == kActionCode) {
    // The code is all these actions do, whatever the record says.
    action.kind = kActionNormal;
    action.execution_type = kExecuteCode;
    action.argument_count = 0;
  }
  // The result is not needed here: a missing function has already made the action execute nothing.
  LocateActionFunction(action);

  auto c = std::make_shared<RActionCode>();
  c->execution_type = action.execution_type;
  c->function = action.function;
  c->is_not = action.is_not;
  // Relative only where the action allows it: relative set with may_be_relative clear gives false.
  c->relative = action.may_be_relative && action.relative;
  // Keeps the argument loops within the eight slots, whatever count the record holds.
  c->argument_count = std::clamp<int32_t>(action.argument_count, 0, CAction::kMaxArguments);

  if (action.execution_type == kExecuteCode) {
    c->code = std::make_unique<CCode>(action.code, false);
    // On failure, compiled stays null, so ExecuteAction and TestAction on this record do nothing.
    if (!c->code->Compile()) return ReportCompileFailure("code action");
  }
  // The source now lives in the CCode, so the record's copy is freed for every execution type.
  action.code.clear();
  action.code.shrink_to_fit();

  for (int32_t i = 0; i < c->argument_count; ++i) {
    int32_t& kind = action.argument_kinds[i];
    std::string& text = action.argument_texts[i];
    // A text-or-expression argument that starts with a quote is compiled as an expression; any
    // other is kept as plain text.
    if (kind == kArgumentTextOrExpression) {
      const bool quoted = !text.empty() && (text[0] == '\'' || text[0] == '"');
      kind = quoted ? kArgumentExpression : kArgumentText;
    }
    if (kind == kArgumentText || kind == kArgumentLongText) {
      c->argument_values[i] = RValue(text);
      // Marked constant so the kind no longer names a text once the text is cleared.
      kind = kArgumentConstant;
    } else if (kind != kArgumentConstant) {
      auto code = std::make_unique<CCode>(text, true);
      if (!code->Compile()) {
        // Earlier arguments have already been converted and their texts cleared, while compiled
        // stays null.
        return ReportCompileFailure("argument " + std::to_string(i));
      }
      // An expression whose whole tree folded to one constant is stored as that value and never
      // run.
      if (code->kind() == kConstantCode) {
        c->argument_values[i] = code->constant_value();
        kind = kArgumentConstant;
      } else {
        c->argument_codes[i] = std::move(code);
      }
    }
    text.clear();
    text.shrink_to_fit();
  }
  // Set only after every part has compiled, so a failure anywhere leaves the record without a
  // compiled form.
  action.compiled = std::move(c);
  return true;
}

void ExecuteAction(const RActionCode& code, CInstance* self, CInstance* other) {
  RValue result;
  Run(code, self, other, result);
}

bool TestAction(const RActionCode& code, CInstance* self, CInstance* other) {
  RValue result;
  if (!Run(code, self, other, result)) return false;
  const bool answer = result.real() >= 0.5;
  return code.is_not ? !answer : answer;
}

// The record may go away while its code runs (game code can clear the
// event); the compiled form is held until the run ends.
void ExecuteAction(const CAction& action, CInstance* self, CInstance* other) {
  if (std::shared_ptr<RActionCode> c = action.compiled) ExecuteAction(*c, self, other);
}

bool TestAction(const CAction& action, CInstance* self, CInstance* other) {
  // The local copy keeps the compiled form alive even if the record is cleared during the test.
  std::shared_ptr<RActionCode> c = action.compiled;
  return c && TestAction(*c, self, other);
}

int32_t RepeatCount(const CAction& action, CInstance* self, CInstance* other) {
  std::shared_ptr<RActionCode> c = action.compiled;
  // No compiled form, or no arguments, gives a count of 0.
  if (!c || c->argument_count < 1) return 0;
  RValue count = c->argument_values[0];
  // A failing count expression is reported and counts as 0.
  if (c->argument_codes[0] && !RunCode(self, other, c->argument_codes[0].get(), count)) {
    count = RValue(0.0);
  }
  return RoundToInt32(count.real());
}

std::unique_ptr<CAction> CreateCodeAction(const std::string& code) {
  auto action = std::make_unique<CAction>();
  action->kind = kActionCode;
  action->execution_type = kExecuteCode;
  // The code is held as argument text 0, where CompileAction takes it from for kActionCode.
  action->argument_count = 1;
  action->argument_texts[0] = code;
  return action;
}

void RunLibraryInitCode(const std::vector<std::string>& programs) {
  for (const std::string& source : programs) {
    if (source.empty()) continue;
    CCode code(source, false);
    if (!code.Compile()) {
      ReportCompileFailure("library initialization code");
      continue;
    }
    // A fresh instance serves as both self and other for each program, and the program's result is
    // dropped.
    CInstance temp(0, 0);
    RValue result;
    RunCode(&temp, &temp, &code, result);
  }
}

void RunLibraryInitCode() { RunLibraryInitCode(GetGameData().library_init_code); }

}  // namespace lx
