// Executing compiled code for an instance ("self") and a second instance
// ("other").
#pragma once

#include "code/value.h"

namespace lx {

class CCode;
class CInstance;

// Completion codes of statements.
constexpr int kCompletionNormal = 0;
constexpr int kCompletionError = -1;
constexpr int kCompletionExit = -2;  // also after return
constexpr int kCompletionBreak = -3;
constexpr int kCompletionContinue = -4;

// Runs the code piece; an expression's value, or a program's last return or
// call statement, goes to `result` (a program that does neither leaves it).
// On failure the message is recorded by the compile-error formatter.
bool ExecuteCode(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// ExecuteCode, reporting a failure as a non-fatal error with event context.
bool RunCode(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// ExecuteCode; a failure sets `result` to "ERROR" and reports nothing.
bool EvaluateCode(CInstance* self, CInstance* other, const CCode* code, RValue& result);

}  // namespace lx
