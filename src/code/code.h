// CCode: one piece of game code (a program or an expression), compiled once
// into a code tree of RToken nodes and executed by the interpreter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/value.h"

namespace lx {

enum CodeKind : int32_t {
  kProgramCode = 1,
  kExpressionCode = 2,
  kConstantCode = 3,  // an expression whose whole tree folded to one constant
};

// Node kinds of the code tree. Statement kinds reuse their keyword's token
// code; operator nodes hold the operator's token code in `op`.
enum NodeKind : int32_t {
  kNodeEmptyProgram = -2,
  kNodeEmpty = -1,  // also a fresh node
  kNodeConstant = 5,
  kNodeCall = 6,           // op: function id, or 100000 + script index
  kNodeVariable = 7,       // op: variable id; [0] target, [1], [2] indices
  kNodeFixedVariable = 8,  // op: variable id; `target` holds the target
  kNodeIf = 13,
  kNodeWhile = 16,
  kNodeDo = 17,
  kNodeFor = 18,
  kNodeRepeat = 20,
  kNodeExit = 21,
  kNodeBreak = 22,
  kNodeContinue = 23,
  kNodeWith = 24,
  kNodeReturn = 25,
  kNodeSwitch = 26,
  kNodeCase = 27,
  kNodeDefault = 28,
  kNodeVar = 29,  // one constant child per name, its op the variable id
  kNodeAssign = 101,
  kNodeBlock = 1000,
  kNodeUnary = 1010,
  kNodeBinary = 1011,
};

// Target numbers: what stands before a dot, or the fixed target of a node.
constexpr int kTargetSelf = -1;
constexpr int kTargetOther = -2;
constexpr int kTargetAll = -3;
constexpr int kTargetNoone = -4;
constexpr int kTargetGlobal = -5;
constexpr int kTargetUnqualified = -6;
constexpr int kTargetLocal = -7;

// Function ids from here on call scripts.
constexpr int kFirstScriptId = 100000;

struct RToken {
  int32_t kind = kNodeEmpty;
  int32_t op = 0;
  int32_t target = 0;
  RValue value;
  std::vector<RToken> children;
  int32_t position = 0;
};
using RTokenList = std::vector<RToken>;

struct ExecProgram;  // the interpreter's form of the tree

class CCode {
 public:
  CCode(std::string source, bool is_expression);
  ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;

  // Runs the compiler passes; errors go to the compile-error formatter.
  bool Compile();

  int32_t kind() const { return kind_; }
  bool compiled() const { return compiled_; }
  const std::string& source() const { return source_; }
  const RToken& root() const { return root_; }
  const RValue& constant_value() const { return constant_; }
  const ExecProgram* exec() const { return exec_.get(); }

 private:
  int32_t kind_;
  bool compiled_ = false;
  std::string source_;
  RToken root_;
  RValue constant_;
  std::unique_ptr<ExecProgram> exec_;
};

}  // namespace lx
