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

struct XNode {
  XEval eval = nullptr;  // expressions
  XExec exec = nullptr;  // statements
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
  std::vector<RValue*> blocks;
  size_t depth = 0;
};
extern ArgArena g_arg_arena;

class ArgBlock {
 public:
  ArgBlock() {
    ArgArena& a = g_arg_arena;
    if (a.depth == a.blocks.size()) a.blocks.push_back(new RValue[kMaxArguments]);
    args = a.blocks[a.depth++];
  }
  ~ArgBlock() {
    for (int i = 0; i < kMaxArguments; ++i) args[i].SetReal(0);
    --g_arg_arena.depth;
  }
  ArgBlock(const ArgBlock&) = delete;
  ArgBlock& operator=(const ArgBlock&) = delete;

  RValue* args;
};

// The argument values that argument0..argument15 name: the block of the
// running script call, or the base block outside scripts.
extern RValue* g_arguments;

// Calls a script with `block` (an ArgBlock's values, the first argc set) as
// its argument values for the duration of the call.
bool CallScriptWithBlock(int index, CInstance* self, CInstance* other, RValue& result,
                         RValue* block);

}  // namespace lx
