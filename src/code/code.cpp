/*
 * Compiles a code piece by tokenizing, resolving tokens, parsing and a final pass, stopping at the
 * first pass that fails. An expression whose tree is a single constant keeps just that value, and
 * everything else is built into an interpreter program.
 */
#include "code/code.h"

#include "code/error.h"
#include "code/bytecode.h"
#include "code/exec.h"
#include "code/parser.h"
#include "code/tokenizer.h"

namespace lx {

CCode::CCode(std::string source, bool is_expression)
    : kind_(is_expression ? kExpressionCode : kProgramCode), source_(std::move(source)) {}

CCode::~CCode() = default;

bool CCode::Compile() {
  // A second Compile is refused with an error, since root_ and exec_ are set only once.
  if (compiled_) {
    ClearCompileError();
    FormatCodeError(this, 1, "Internal Error: Recompiling compiled code.");
    return false;
  }
  RTokenList1 tokens;
  if (!Tokenize(*this, tokens)) return false;
  RTokenList2 resolved;
  if (!ResolveTokens(*this, tokens, resolved)) return false;
  // The raw tokens are no longer needed once they are resolved.
  tokens.clear();
  RToken root;
  if (!ParseTokens(*this, resolved, root)) return false;
  if (!FinalPass(*this, root)) return false;
  root_ = std::move(root);
  if (kind_ == kExpressionCode && root_.kind == kNodeConstant) {
    kind_ = kConstantCode;
    constant_ = root_.value;
  } else {
    exec_ = BuildExecProgram(*this, root_);
  }
  compiled_ = true;
  return true;
}

}  // namespace lx
