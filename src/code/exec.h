// The interpreter's form of a code tree: nodes that carry the function that
// runs them, chosen once when the code is compiled, with variable ids,
// local-variable slots and constant operands resolved in advance.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "code/function_registry.h"
#include "code/value.h"
#include "code/variables.h"

namespace lx {

class CCode;
class CInstance;
struct RToken;
struct ExecProgram;

// A `var` local of one execution: a slot per local id of the code piece.
struct LocalSlot {
  bool set = false;  // written at least once in this execution
  RVariable var;
};

struct Frame {
  CInstance* self;
  CInstance* other;
  const CCode* code;
  const ExecProgram* program;
  RValue* result;
  LocalSlot* locals;
  // Locals reached through a computed target whose id has no slot.
  std::unique_ptr<CVariableList> extra_locals;
};

struct XNode;
using XEval = bool (*)(const XNode* n, Frame& f, RValue& out);
using XExec = int (*)(const XNode* n, Frame& f);
// The truth of an expression whose value is always 0 or 1 (comparisons and
// logical operators): 1 or 0, or -1 after an error.
using XTest = int (*)(const XNode* n, Frame& f);
// The value of a pure expression (no calls, no assignments) when it is a real
// and nothing fails; false otherwise, having changed and reported nothing,
// so that the caller can take the general path.
using XNum = bool (*)(const XNode* n, Frame& f, double& out);

struct XNode {
  XEval eval = nullptr;  // expressions
  XExec exec = nullptr;  // statements
  XTest test = nullptr;  // conditions, when the value can only be 0 or 1
  XNum num = nullptr;    // the fast path of pure numeric expressions
  XEval slow = nullptr;  // the general path behind `eval` when that tries `num`
  int32_t kind = 0;      // the tree's node kind
  int32_t pos = 0;
  int32_t op = 0;             // operator code, function id or variable id
  int32_t target = 0;         // fixed target of a variable
  int32_t slot = -1;          // local slot of a variable
  mutable int32_t hint = -1;  // where the variable was found last time
  const BuiltinVariable* builtin = nullptr;
  FunctionHandler handler = nullptr;
  RValue value;
  XNode* a = nullptr;
  XNode* b = nullptr;
  XNode* c = nullptr;
  XNode* d = nullptr;
  std::vector<XNode*> kids;
};

struct ExecProgram {
  std::deque<XNode> nodes;  // stable addresses
  XNode* root = nullptr;
  std::vector<int32_t> local_ids;  // the variable id of each slot
  bool is_program = true;
  bool empty_program = false;
};

std::unique_ptr<ExecProgram> BuildExecProgram(const CCode& code, const RToken& root);

// Argument slots for calls, taken from a stack of 16-value blocks so that a
// call allocates nothing. A block's values are the real 0 while it is free.
struct ArgArena {
  std::vector<std::unique_ptr<RValue[]>> blocks;
  size_t depth = 0;
};
extern ArgArena g_arg_arena;

// Adds a block to the arena (out of line: rare).
void GrowArgArena();

class ArgBlock {
 public:
  ArgBlock() {
    ArgArena& a = g_arg_arena;
    if (a.depth == a.blocks.size()) GrowArgArena();
    args = a.blocks[a.depth++].get();
  }
  // Back to the real 0: the first `used` values (a built-in function sees
  // only its arguments), or all of them after a script, which may have
  // written any.
  ~ArgBlock() {
    for (int i = 0; i < used; ++i) args[i].SetReal(0);
    --g_arg_arena.depth;
  }
  ArgBlock(const ArgBlock&) = delete;
  ArgBlock& operator=(const ArgBlock&) = delete;

  RValue* args;
  int used = kMaxArguments;
};

// The argument values that argument0..argument15 name: the block of the
// running script call, or the base block outside scripts.
extern RValue* g_arguments;
// One past the highest argument value that game code wrote by name during
// the running script call, so that only those need clearing afterwards.
extern int g_arguments_written;
inline void NoteArgumentWritten(int slot) {
  if (slot >= g_arguments_written) g_arguments_written = slot + 1;
}

// Calls a script with `block` (an ArgBlock, the first argc values set) as
// its argument values for the duration of the call; afterwards `block.used`
// covers every value the script may have changed.
bool CallScriptWithBlock(int index, CInstance* self, CInstance* other, RValue& result,
                         ArgBlock& block, int argc);

}  // namespace lx
