// The compiler passes after the tokenizer: resolution of names, the
// recursive-descent parser that builds the code tree, and the final pass
// (locals, fixed targets, constant folding). Each reports its first error
// through the compile-error formatter and stops.
#pragma once

#include <cstdint>
#include <vector>

#include "code/code.h"
#include "code/tokenizer.h"

namespace lx {

// Kinds of resolved tokens beyond the token kinds.
constexpr int32_t kResolvedConstant = 5;
constexpr int32_t kResolvedFunction = 6;
constexpr int32_t kResolvedVariable = 7;

struct RToken2 {
  int32_t kind = kTokEnd;  // 5 constant, 6 function, 7 variable, else the token kind
  int32_t index = 0;       // function id or variable id
  RValue value;            // the constant
  int32_t position = 0;
};
using RTokenList2 = std::vector<RToken2>;

// Deepest nesting of parentheses and unary operators, of statements, and
// deepest code tree, that the compiler accepts; deeper code would exhaust
// the stack.
constexpr int kMaxParseNesting = 400;
constexpr int kMaxStatementNesting = 4000;
constexpr int kMaxTreeDepth = 4000;

bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out);
bool ParseTokens(const CCode& code, const RTokenList2& tokens, RToken& root);
bool FinalPass(const CCode& code, RToken& root);

}  // namespace lx
