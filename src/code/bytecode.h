// The interpreter's form of a code piece: a flat array of register
// instructions, made from the code tree once when the code is compiled.
//
// A frame of registers holds the `var` locals (first) and the temporaries of
// expressions. Operands are register numbers; real constants sit in the
// instruction itself. Instructions for the common shapes (a comparison that
// decides a jump, a counting for loop, an element of an array and a sum of
// elements, a compound assignment to an instance variable) do in one
// dispatch what the tree did in several.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/function_registry.h"
#include "code/value.h"

namespace lx {

// Binary operators with their own opcodes: NAME and token code.
#define LX_BINARY_OPCODES(X)                                                                 \
  X(ADD, kTokPlus) X(SUB, kTokMinus) X(MUL, kTokTimes) X(DIV, kTokDivide) X(IDIV, kTokDiv)  \
  X(MOD, kTokMod) X(AND, kTokAnd) X(OR, kTokOr) X(XOR, kTokXor) X(BOR, kTokBitOr)            \
  X(BAND, kTokBitAnd) X(BXOR, kTokBitXor) X(SHL, kTokShiftLeft) X(SHR, kTokShiftRight)       \
  X(LT, kTokLess) X(LE, kTokLessEqual) X(EQ, kTokEqual) X(NE, kTokNotEqual)                  \
  X(GE, kTokGreaterEqual) X(GT, kTokGreater) X(EQA, kTokAssign)
// The comparisons, which also have compare-and-jump forms.
#define LX_COMPARE_OPCODES(X)                                                                \
  X(LT, kTokLess) X(LE, kTokLessEqual) X(EQ, kTokEqual) X(NE, kTokNotEqual)                  \
  X(GE, kTokGreaterEqual) X(GT, kTokGreater) X(EQA, kTokAssign)

// The opcodes. Operand fields are named after Instr's fields.
#define LX_OPCODES(X)                                                                         \
  X(MOVE)       /* a = b (copy) */                                                            \
  X(LOADK)      /* a = k */                                                                   \
  X(LOADC)      /* a = constant b (any value) */                                              \
  X(CHECK)      /* local b must have been written */                                          \
  X(ARG)        /* a = argument b */                                                          \
  X(GETSELF)    /* a = self's variable b (hint d) */                                          \
  X(GETOTHER)   /* a = other's variable b (hint d) */                                         \
  X(GETGLOBAL)  /* a = global variable b (hint d) */                                          \
  X(GETBSELF)   /* a = self's built-in variable b */                                          \
  X(GETBOTHER)  /* a = other's built-in variable b */                                         \
  X(GETELL)     /* a = element [c] or [c, e] (offsets f) of local b */                        \
  X(GETELL1)    /* as GETELL, with one index, register c as it is */                          \
  X(GETELS)     /* a = element of self's variable b (hint d) */                               \
  X(GETELG)     /* a = element of global variable b (hint d) */                               \
  X(GETV)       /* a = variable ref p: any target and indices */                              \
  X(ADDELL)     /* a = register g + element of local b (as GETELL) */                         \
  X(ADDELS)     /* a = register g + element of self's variable b */                           \
  X(ADDELG)     /* a = register g + element of global variable b */                           \
  X(TGTCHK)     /* register b must be a target (a real) */                                    \
  X(IDXCHK)     /* register b must be an array index */                                       \
  X(SETSELF)    /* self's variable b (hint d) = a; c: move */                                 \
  X(SETGLOBAL)  /* global variable b (hint d) = a; c: move */                                 \
  X(CSELF)      /* self's variable b (hint d) op= a; c: operator */                           \
  X(CGLOBAL)    /* global variable b (hint d) op= a; c: operator */                           \
  X(SETBSELF)   /* self's built-in variable b = a */                                          \
  X(SETELL)     /* local b[c(, e)] op= a (or k); g: operator and flags */                     \
  X(SETELL1)    /* as SETELL (plain =), with one index, register c as it is */                \
  X(COPYELS)    /* self's b[..] (hint d) = self's g[..] (hint a), same indices */             \
  X(SETELS)     /* self's b[c(, e)] (hint d) op= a; as SETELL */                              \
  X(SETELG)     /* global b[c(, e)] (hint d) op= a; as SETELL */                              \
  X(SETV)       /* variable ref p op= a; c: operator */                                       \
  X(NOT) X(NEG) X(PLUS) X(BNOT) /* a = op b */                                                \
  X(JMP)        /* to b */                                                                    \
  X(JFALSE_IF)  /* unless a > 0.5, to b; a string fails with message p */                     \
  X(JTRUE_LOOP) /* if a >= 0.5, to b; a string fails with message p */                        \
  X(JFALSE_LOOP) /* unless a >= 0.5, to b; a string fails with message p */                   \
  X(JSAME)      /* if a and c are of one kind and equal, to b */                              \
  X(REPINIT)    /* counter a = round(c), to b when it is 0 or less */                         \
  X(FORLOOP)    /* real local a += g (or register e); to b if a (op d) (c + k) */             \
  X(FORLT)      /* FORLOOP for a < limit */                                                   \
  X(REPLOOP)    /* counter a -= 1; while above 0, to b */                                     \
  X(WITHBEGIN)  /* with slot a for target c; to b when nothing to visit */                    \
  X(WITHNEXT)   /* slot a: next instance and to b, or restore */                              \
  X(WITHBREAK)  /* slot a: restore; to b when it visits several instances */                  \
  X(CALLB)      /* a = built-in p(args from b, c of them); a == kResultReg: the result */     \
  X(CALLS)      /* a = script d(args from b, c of them) */                                    \
  X(RET)        /* result = a; end */                                                         \
  X(END)        /* end */                                                                     \
  X(FAIL)       /* fail with message p */

enum Opcode : uint16_t {
#define LX_OP(NAME) OP_##NAME,
  LX_OPCODES(LX_OP)
#undef LX_OP
#define LX_OP(NAME, TOK) OP_##NAME##_RR, OP_##NAME##_RK, OP_##NAME##_KR,
  LX_BINARY_OPCODES(LX_OP)
#undef LX_OP
  // Compare and jump to b: when true (T) or false (F); a op c or a op k.
#define LX_OP(NAME, TOK) OP_J##NAME##_RR_T, OP_J##NAME##_RR_F, OP_J##NAME##_RK_T, OP_J##NAME##_RK_F,
  LX_COMPARE_OPCODES(LX_OP)
#undef LX_OP
  OP_COUNT
};

// The register number that names the code piece's result value.
constexpr uint16_t kResultReg = 0xFFFF;

struct VarRef;

struct Instr {
  uint16_t op = 0;
  uint16_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;  // also the position cache of a variable lookup
  int32_t e = 0;
  int32_t f = 0;
  int32_t g = 0;
  union {
    double k;
    const void* p;
    FunctionHandler fn;
  };
  Instr() : k(0) {}
};

// Element instructions: each index is a register plus a whole offset (the
// register -1 reads as 0; an offset is used only with a register known to
// hold a real). e == kNoIndex: one index only.
constexpr int32_t kNoIndex = -2;
inline int32_t PackOffsets(int o1, int o2) {
  return static_cast<int32_t>((static_cast<uint32_t>(o1) & 0xFFFF) |
                              (static_cast<uint32_t>(o2) << 16));
}
inline int Offset1(int32_t f) { return static_cast<int16_t>(f & 0xFFFF); }
inline int Offset2(int32_t f) { return static_cast<int16_t>(static_cast<uint32_t>(f) >> 16); }
// Flags in g of the element stores, above the operator.
constexpr int32_t kMoveSource = 1 << 16;
constexpr int32_t kConstSource = 1 << 17;

// A variable with any target and indices (the general path): the registers
// that hold the computed target and indices, or -1.
struct VarRef {
  int32_t id = 0;
  int32_t fixed_target = 0;  // used when target_reg is -1
  int32_t target_reg = -1;
  int32_t index1 = -1;
  int32_t index2 = -1;
  int32_t local = -1;  // the local register when the target is `local`
};

struct ExecProgram {
  std::vector<Instr> code;
  // Source positions for errors, per instruction: the instruction's own and
  // that of its variable (index errors, unknown variables).
  std::vector<int32_t> pos;
  std::vector<int32_t> pos2;
  std::vector<RValue> constants;
  std::vector<std::unique_ptr<VarRef>> refs;
  std::vector<int32_t> local_ids;  // the variable id of each local register
  int32_t registers = 0;           // locals, temporaries and call windows
  int32_t used_registers = 0;      // locals and temporaries: what may need clearing
  int32_t with_depth = 0;          // deepest nesting of with statements
  bool is_program = true;
  bool empty_program = false;
  bool not_a_program = false;  // a program whose root is not a block
};


}  // namespace lx
