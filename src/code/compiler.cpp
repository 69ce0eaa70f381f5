// Compiles a code tree into the interpreter's register instructions.
//
// Locals get fixed registers and temporaries are taken and given back like a
// stack. The compiler follows which locals are written for sure at each
// point (the language reports reading an unwritten `var` local), so that a
// read needs a check only where a local may still be unwritten; every other
// instruction can take a local's register as it is.
//
// Errors must come in the order the tree would raise them. An instruction
// checks its inputs when it runs, so where an index or a target is checked
// later than it was computed, and something that may fail comes in between,
// an explicit check is placed at the point where the tree would check.
#include <algorithm>
#include <string>

#include "code/bytecode.h"
#include "code/code.h"
#include "code/exec.h"
#include "code/operators.h"
#include "code/tokens.h"
#include "code/variables.h"

namespace lx {

namespace {

// Where an expression's value is: a real constant or a register.
struct Operand {
  bool is_const = false;
  double k = 0;
  int reg = -1;
  bool temp = false;  // a temporary, dead once used
};

// An array index: a register (or -1 for none) plus a whole offset.
struct IndexOperand {
  int reg = -1;
  int off = 0;
};

int BinaryOpcode(int tok) {
  switch (tok) {
#define LX_OP(NAME, TOK) \
  case TOK:              \
    return OP_##NAME##_RR;
    LX_BINARY_OPCODES(LX_OP)
#undef LX_OP
    default:
      return -1;
  }
}

int CompareJumpOpcode(int tok) {
  switch (tok) {
#define LX_OP(NAME, TOK) \
  case TOK:              \
    return OP_J##NAME##_RR_T;
    LX_COMPARE_OPCODES(LX_OP)
#undef LX_OP
    default:
      return -1;
  }
}

// The comparison with its operands swapped: l < r is r > l.
int Mirrored(int tok) {
  switch (tok) {
    case kTokLess:
      return kTokGreater;
    case kTokLessEqual:
      return kTokGreaterEqual;
    case kTokGreater:
      return kTokLess;
    case kTokGreaterEqual:
      return kTokLessEqual;
    default:
      return tok;  // = == != are symmetric
  }
}

int CombineOperator(int assign_op) {
  switch (assign_op) {
    case kTokAddAssign:
      return kTokPlus;
    case kTokSubAssign:
      return kTokMinus;
    case kTokMulAssign:
      return kTokTimes;
    case kTokDivAssign:
      return kTokDivide;
    case kTokOrAssign:
      return kTokBitOr;
    case kTokAndAssign:
      return kTokBitAnd;
    case kTokXorAssign:
      return kTokBitXor;
    default:
      return 0;
  }
}

bool IsUnaryOpcode(int tok) {
  return tok == kTokNot || tok == kTokMinus || tok == kTokPlus || tok == kTokBitNot;
}

// A variable node taken apart.
struct VarNode {
  int id = 0;
  int pos = 0;
  bool fixed = true;  // the target is known now
  int target = 0;
  const RToken* target_node = nullptr;
  const RToken* index1 = nullptr;
  const RToken* index2 = nullptr;
};

VarNode Split(const RToken& t) {
  VarNode v;
  v.id = t.op;
  v.pos = t.position;
  if (t.kind == kNodeFixedVariable) {
    v.target = t.target;
    return v;
  }
  const RToken& target = t.children[0];
  if (target.kind == kNodeConstant && target.value.is_real()) {
    v.target = NearestEvenInt32(target.value.real());
  } else {
    v.fixed = false;
    v.target_node = &target;
  }
  if (t.children.size() > 1) v.index1 = &t.children[1];
  if (t.children.size() > 2) v.index2 = &t.children[2];
  return v;
}

bool IsVariable(const RToken& t) {
  return t.kind == kNodeFixedVariable || t.kind == kNodeVariable;
}

bool OnSelf(int target) { return target == kTargetSelf || target == kTargetUnqualified; }

// argument0..argument15: the slot; otherwise -1.
int ArgumentNumber(int id) {
  static const int first = FindBuiltinVariable("argument0");
  if (first < 0 || id < first || id >= first + kMaxArguments) return -1;
  const BuiltinVariable* b = GetBuiltinVariable(id);
  return b && b->name == "argument" + std::to_string(id - first) ? id - first : -1;
}

class Compiler {
 public:
  explicit Compiler(ExecProgram& p) : p_(p) {}

  void Program(const RToken& root) {
    p_.is_program = true;
    if (root.kind == kNodeEmptyProgram) {
      p_.empty_program = true;
      return;
    }
    if (root.kind != kNodeBlock) {
      p_.not_a_program = true;
      return;
    }
    Begin(root);
    Stmt(root);
    Emit(OP_END, 0);
  }

  void Expression(const RToken& root) {
    p_.is_program = false;
    Begin(root);
    Operand o = Expr(root);
    int r = ToReg(o, -1);
    Instr& i = Emit(OP_RET, root.position);
    i.a = static_cast<uint16_t>(r);
    i.c = o.temp;
  }

 private:
  // ---- Set-up ----------------------------------------------------------------

  void Begin(const RToken& root) {
    CollectLocals(root);
    top_ = static_cast<int>(p_.local_ids.size());
    p_.registers = top_;
    p_.used_registers = top_;
    written_.assign(p_.local_ids.size(), 0);
    InferRealLocals(root);
  }

  // ---- Locals that only ever hold reals ----------------------------------------
  //
  // A local all of whose assignments give reals (operators on reals, other
  // such locals) holds a real whenever it is written; operations on it need
  // no checks, cannot fail, and may be reordered or skipped. Element stores
  // (a[0] is the plain value) and stores through a computed target (which
  // may turn out to be `local`) make a local unknown.

  struct LocalStore {
    int reg;
    int op;
    const RToken* value;
  };

  void InferRealLocals(const RToken& root) {
    real_.assign(p_.local_ids.size(), 1);
    std::vector<LocalStore> stores;
    CollectStores(root, stores);
    for (bool changed = true; changed;) {
      changed = false;
      for (const LocalStore& st : stores) {
        if (!real_[st.reg]) continue;
        bool real;
        if (!st.value) {
          real = false;
        } else if (st.op == 0) {
          real = IsRealExpr(*st.value);
        } else if (st.op == kTokPlus) {
          real = IsRealExpr(*st.value);  // real + anything: a real or an error
        } else if (st.op == kTokTimes) {
          real = IsRealExpr(*st.value);
        } else {
          real = true;
        }
        if (!real) {
          real_[st.reg] = 0;
          changed = true;
        }
      }
    }
  }

  void CollectStores(const RToken& t, std::vector<LocalStore>& out) {
    if (t.kind == kNodeAssign && IsVariable(t.children[0])) {
      VarNode v = Split(t.children[0]);
      const int op = CombineOperator(t.op);
      if (v.fixed && v.target == kTargetLocal) {
        out.push_back({LocalRegister(v.id), op, v.index1 ? nullptr : &t.children[1]});
      } else if (!v.fixed) {
        auto& ids = p_.local_ids;
        auto it = std::find(ids.begin(), ids.end(), v.id);
        if (it != ids.end()) out.push_back({static_cast<int>(it - ids.begin()), op, nullptr});
      }
    }
    for (const RToken& c : t.children) CollectStores(c, out);
  }

  // Whether the expression's value, when it has one, is a real.
  bool IsRealExpr(const RToken& t) const {
    switch (t.kind) {
      case kNodeConstant:
        return t.value.is_real();
      case kNodeFixedVariable:
      case kNodeVariable: {
        VarNode v = Split(t);
        return v.fixed && !v.index1 && v.target == kTargetLocal && real_[FindLocal(v.id)];
      }
      case kNodeUnary:
        return true;
      case kNodeBinary:
        if (t.op == kTokPlus) return IsRealExpr(t.children[0]) || IsRealExpr(t.children[1]);
        if (t.op == kTokTimes) return IsRealExpr(t.children[1]);
        return true;
      default:
        return false;
    }
  }

  // A real local that is written for sure here, or a real constant: reading
  // it cannot fail.
  bool SafeReal(const RToken& t) const {
    if (t.kind == kNodeConstant) return t.value.is_real();
    if (!IsVariable(t)) return false;
    VarNode v = Split(t);
    if (!v.fixed || v.index1 || v.target != kTargetLocal) return false;
    const int reg = FindLocal(v.id);
    return real_[reg] && written_[reg];
  }

  // Evaluating `t` cannot fail and does nothing else: operators that cannot
  // fail on reals, over safe reals.
  bool NoFail(const RToken& t) const {
    if (SafeReal(t)) return true;
    if (t.kind == kNodeUnary) {
      return (t.op == kTokNot || t.op == kTokMinus || t.op == kTokPlus) && NoFail(t.children[0]);
    }
    if (t.kind != kNodeBinary) return false;
    switch (t.op) {
      case kTokPlus:
      case kTokMinus:
      case kTokTimes:
      case kTokAnd:
      case kTokOr:
      case kTokXor:
      case kTokLess:
      case kTokLessEqual:
      case kTokEqual:
      case kTokAssign:
      case kTokNotEqual:
      case kTokGreaterEqual:
      case kTokGreater:
        return NoFail(t.children[0]) && NoFail(t.children[1]);
      default:
        return false;
    }
  }

  // Every `var` local the code names with a fixed target gets a register.
  void CollectLocals(const RToken& t) {
    if (IsVariable(t)) {
      VarNode v = Split(t);
      if (v.fixed && v.target == kTargetLocal) LocalRegister(v.id);
    }
    for (const RToken& c : t.children) CollectLocals(c);
  }

  int LocalRegister(int id) {
    auto& ids = p_.local_ids;
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) return static_cast<int>(it - ids.begin());
    ids.push_back(id);
    return static_cast<int>(ids.size()) - 1;
  }

  // ---- Emitting ----------------------------------------------------------------

  Instr& Emit(int op, int pos, int pos2 = 0) {
    p_.code.emplace_back();
    p_.pos.push_back(pos);
    p_.pos2.push_back(pos2);
    Instr& i = p_.code.back();
    i.op = static_cast<uint16_t>(op);
    return i;
  }
  int Here() const { return static_cast<int>(p_.code.size()); }
  void PatchHere(int at) { p_.code[at].b = Here(); }
  void PatchAll(const std::vector<int>& list, int target) {
    for (int at : list) p_.code[at].b = target;
  }

  int Temp() {
    int r = top_++;
    Reserve(top_);
    p_.used_registers = std::max(p_.used_registers, top_);
    return r;
  }
  void Reserve(int count) { p_.registers = std::max(p_.registers, count); }

  // ---- Expressions ---------------------------------------------------------------

  // Whether evaluating `t` may fail or have effects (calls, reads that may
  // find nothing, operators on values of any kind).
  bool MayFail(const RToken* t) const {
    if (!t) return false;
    if (t->kind == kNodeConstant || NoFail(*t)) return false;
    if (IsVariable(*t)) {
      VarNode v = Split(*t);
      if (!v.fixed || v.index1) return true;
      if (v.target == kTargetLocal) return !written_[FindLocal(v.id)];
      return !(OnSelf(v.target) && ArgumentNumber(v.id) >= 0);
    }
    return true;
  }

  int FindLocal(int id) const {
    auto it = std::find(p_.local_ids.begin(), p_.local_ids.end(), id);
    return static_cast<int>(it - p_.local_ids.begin());
  }

  // The value of `t`; with want >= 0 it ends in that register.
  Operand Expr(const RToken& t, int want = -1) {
    switch (t.kind) {
      case kNodeConstant:
        if (t.value.is_real()) return Place(Operand{true, t.value.real(), -1, false}, want);
        {
          int r = want >= 0 ? want : Temp();
          Instr& i = Emit(OP_LOADC, t.position);
          i.a = static_cast<uint16_t>(r);
          i.b = static_cast<int32_t>(p_.constants.size());
          p_.constants.push_back(t.value);
          return Operand{false, 0, r, want < 0};
        }
      case kNodeFixedVariable:
      case kNodeVariable:
        return Variable(t, want);
      case kNodeCall:
        return Call(t, want);
      case kNodeUnary:
        if (IsUnaryOpcode(t.op)) return Unary(t, want);
        break;
      case kNodeBinary:
        if (BinaryOpcode(t.op) >= 0) return Binary(t, want);
        break;
      default:
        break;
    }
    // Not an expression: the error comes when it is reached.
    Fail(t.kind == kNodeUnary   ? "Internal error: unknown unary operator."
         : t.kind == kNodeBinary ? "Internal error: unknown binary operator."
                                 : "(Sub-)expression expected.",
         t.position);
    int r = want >= 0 ? want : Temp();
    return Operand{false, 0, r, want < 0};
  }

  void Fail(const char* message, int pos) {
    Instr& i = Emit(OP_FAIL, pos);
    i.p = message;
  }

  // Puts an operand into register `want` (when given).
  Operand Place(Operand o, int want) {
    if (want < 0) return o;
    ToReg(o, want);
    return Operand{false, 0, want, false};
  }

  // The operand's register, loading a constant (into `want` or a temporary).
  int ToReg(const Operand& o, int want) {
    if (o.is_const) {
      int r = want >= 0 ? want : Temp();
      Instr& i = Emit(OP_LOADK, 0);
      i.a = static_cast<uint16_t>(r);
      i.k = o.k;
      return r;
    }
    if (want >= 0 && o.reg != want) {
      Instr& i = Emit(OP_MOVE, 0);
      i.a = static_cast<uint16_t>(want);
      i.b = o.reg;
      i.c = o.temp;
      return want;
    }
    return o.reg;
  }
  int ExprReg(const RToken& t, int want = -1) { return ToReg(Expr(t, want), want); }

  Operand Dest(int want, int mark) {
    if (want >= 0) {
      top_ = mark;
      return Operand{false, 0, want, false};
    }
    top_ = mark;
    return Operand{false, 0, Temp(), true};
  }

  Operand ReadLocal(int reg, int pos) {
    if (!written_[reg]) {
      Instr& i = Emit(OP_CHECK, pos);
      i.b = reg;
      written_[reg] = 1;
    }
    return Operand{false, 0, reg, false};
  }

  Operand Variable(const RToken& t, int want) {
    VarNode v = Split(t);
    const int mark = top_;
    if (v.fixed && !v.index1) {
      if (v.target == kTargetLocal) return Place(ReadLocal(LocalRegister(v.id), v.pos), want);
      const bool builtin = v.id < kBuiltinIdLimit;
      int op = -1;
      if (OnSelf(v.target) || v.target == kTargetOther) {
        const bool self = OnSelf(v.target);
        if (builtin && self && ArgumentNumber(v.id) >= 0) {
          Operand d = Dest(want, mark);
          Instr& i = Emit(OP_ARG, v.pos);
          i.a = static_cast<uint16_t>(d.reg);
          i.b = ArgumentNumber(v.id);
          return d;
        }
        if (builtin) {
          Operand d = Dest(want, mark);
          Instr& i = Emit(self ? OP_GETBSELF : OP_GETBOTHER, v.pos);
          i.a = static_cast<uint16_t>(d.reg);
          i.b = v.id;
          i.p = GetBuiltinVariable(v.id);
          return d;
        }
        op = self ? OP_GETSELF : OP_GETOTHER;
      } else if (v.target == kTargetGlobal) {
        op = OP_GETGLOBAL;
      }
      if (op >= 0) {
        Operand d = Dest(want, mark);
        Instr& i = Emit(op, v.pos);
        i.a = static_cast<uint16_t>(d.reg);
        i.b = v.id;
        i.d = -1;
        return d;
      }
    }
    if (v.fixed && v.index1 &&
        (v.target == kTargetLocal || v.target == kTargetGlobal ||
         (OnSelf(v.target) && v.id >= kBuiltinIdLimit))) {
      const int dst = want >= 0 ? want : Temp();
      IndexOperand i1, i2;
      Indices(v, nullptr, i1, i2);
      top_ = mark;
      if (want < 0) Temp();
      int op = v.target == kTargetLocal    ? OP_GETELL
               : v.target == kTargetGlobal ? OP_GETELG
                                           : OP_GETELS;
      if (op == OP_GETELL && OneRegisterIndex(i1, i2)) op = OP_GETELL1;
      Instr& i = Emit(op, v.pos);
      i.a = static_cast<uint16_t>(dst);
      i.b = v.target == kTargetLocal ? LocalRegister(v.id) : v.id;
      i.d = -1;
      SetIndices(i, i1, i2);
      return Operand{false, 0, dst, want < 0};
    }
    // Anything else: the general path.
    const int dst = want >= 0 ? want : Temp();
    VarRef* ref = Ref(v, nullptr);
    top_ = mark;
    if (want < 0) Temp();
    Instr& i = Emit(OP_GETV, v.pos);
    i.a = static_cast<uint16_t>(dst);
    i.p = ref;
    return Operand{false, 0, dst, want < 0};
  }

  // The indices of `v`. Each is checked where the tree would check it when
  // something that may fail comes before the instruction that uses it
  // (`after`: the assigned value); otherwise the instruction checks it, and
  // an index of the form local +- whole number needs no instruction at all.
  void Indices(const VarNode& v, const RToken* after, IndexOperand& i1, IndexOperand& i2) {
    const bool check1 = MayFail(v.index2) || MayFail(after);
    i1 = check1 ? IndexOperand{ExprReg(*v.index1), 0} : IndexOf(*v.index1);
    if (check1) IndexCheck(i1.reg, v.pos);
    i2 = IndexOperand{kNoIndex, 0};
    if (!v.index2) return;
    const bool check2 = MayFail(after);
    i2 = check2 ? IndexOperand{ExprReg(*v.index2), 0} : IndexOf(*v.index2);
    if (check2) IndexCheck(i2.reg, v.pos);
  }

  IndexOperand IndexOf(const RToken& t) {
    auto whole = [](const RToken& c, int sign, int& out) {
      if (c.kind != kNodeConstant || !c.value.is_real()) return false;
      const double d = c.value.real() * sign;
      if (!(d >= -30000 && d <= 30000) || d != static_cast<int>(d)) return false;
      out = static_cast<int>(d);
      return true;
    };
    int off;
    if (whole(t, 1, off)) return IndexOperand{-1, off};
    if (SafeReal(t)) return IndexOperand{ExprReg(t), 0};
    if (t.kind == kNodeBinary && (t.op == kTokPlus || t.op == kTokMinus)) {
      const RToken& l = t.children[0];
      const RToken& r = t.children[1];
      if (SafeReal(l) && l.kind != kNodeConstant && whole(r, t.op == kTokPlus ? 1 : -1, off)) {
        return IndexOperand{ExprReg(l), off};
      }
      if (t.op == kTokPlus && SafeReal(r) && r.kind != kNodeConstant && whole(l, 1, off)) {
        return IndexOperand{ExprReg(r), off};
      }
    }
    return IndexOperand{ExprReg(t), 0};
  }

  // One index, a register as it is: the shape of the quickest element paths.
  static bool OneRegisterIndex(const IndexOperand& i1, const IndexOperand& i2) {
    return i2.reg == kNoIndex && i1.reg >= 0 && i1.off == 0;
  }

  static void SetIndices(Instr& i, const IndexOperand& i1, const IndexOperand& i2) {
    i.c = i1.reg;
    i.e = i2.reg;
    i.f = PackOffsets(i1.off, i2.off);
  }

  void IndexCheck(int reg, int pos) {
    Instr& i = Emit(OP_IDXCHK, pos);
    i.b = reg;
  }

  // The general form of a variable: target and indices in registers.
  VarRef* Ref(const VarNode& v, const RToken* after) {
    auto ref = std::make_unique<VarRef>();
    ref->id = v.id;
    ref->fixed_target = v.target;
    if (v.fixed && v.target == kTargetLocal) ref->local = LocalRegister(v.id);
    if (!v.fixed) {
      ref->target_reg = ExprReg(*v.target_node);
      if (MayFail(v.index1) || MayFail(v.index2) || MayFail(after)) {
        Instr& i = Emit(OP_TGTCHK, v.pos);
        i.b = ref->target_reg;
      }
    }
    if (v.index1) {
      const bool check1 = MayFail(v.index2) || MayFail(after);
      ref->index1 = ExprReg(*v.index1);
      if (check1) IndexCheck(ref->index1, v.pos);
      if (v.index2) {
        ref->index2 = ExprReg(*v.index2);
        if (MayFail(after)) IndexCheck(ref->index2, v.pos);
      }
    }
    p_.refs.push_back(std::move(ref));
    return p_.refs.back().get();
  }

  Operand Call(const RToken& t, int want) {
    const int mark = top_;
    const bool to_result = want == kResultReg;
    const int dst = to_result ? kResultReg : want >= 0 ? want : Temp();
    const int base = top_;
    const int argc = static_cast<int>(t.children.size());
    for (int k = 0; k < argc; ++k) {
      int r = Temp();
      ExprReg(t.children[k], r);
      top_ = r + 1;
    }
    Reserve(base + kMaxArguments);
    const FunctionEntry* fe = t.op < kFirstScriptId ? GetFunction(t.op) : nullptr;
    Instr& i = Emit(fe && fe->handler ? OP_CALLB : OP_CALLS, t.position);
    i.a = static_cast<uint16_t>(dst);
    i.b = base;
    i.c = argc;
    if (fe && fe->handler) {
      i.fn = fe->handler;
    } else {
      i.d = t.op - kFirstScriptId;
    }
    top_ = mark;
    if (want < 0) Temp();
    return Operand{false, 0, dst, want < 0};
  }

  Operand Unary(const RToken& t, int want) {
    const int mark = top_;
    const int src = ExprReg(t.children[0]);
    Operand d = Dest(want, mark);
    int op = t.op == kTokNot ? OP_NOT : t.op == kTokMinus ? OP_NEG : t.op == kTokPlus ? OP_PLUS
                                                                                       : OP_BNOT;
    Instr& i = Emit(op, t.position);
    i.a = static_cast<uint16_t>(d.reg);
    i.b = src;
    return d;
  }

  // l + element: the sum of neighbours and the like, in one instruction.
  bool ElementSum(const RToken& t, int want, Operand& out) {
    if (t.op != kTokPlus || !IsVariable(t.children[1])) return false;
    VarNode v = Split(t.children[1]);
    if (!v.fixed || !v.index1) return false;
    int op;
    if (v.target == kTargetLocal)
      op = OP_ADDELL;
    else if (v.target == kTargetGlobal)
      op = OP_ADDELG;
    else if (OnSelf(v.target) && v.id >= kBuiltinIdLimit)
      op = OP_ADDELS;
    else
      return false;
    const int mark = top_;
    const int l = ExprReg(t.children[0]);
    IndexOperand i1, i2;
    Indices(v, nullptr, i1, i2);
    out = Dest(want, mark);
    Instr& i = Emit(op, t.position, v.pos);
    i.a = static_cast<uint16_t>(out.reg);
    i.b = op == OP_ADDELL ? LocalRegister(v.id) : v.id;
    i.d = -1;
    i.g = l;
    SetIndices(i, i1, i2);
    return true;
  }

  Operand Binary(const RToken& t, int want) {
    Operand sum;
    if (ElementSum(t, want, sum)) return sum;
    const int mark = top_;
    Operand l = Expr(t.children[0]);
    Operand r = Expr(t.children[1]);
    if (l.is_const && r.is_const) l = Operand{false, 0, ToReg(l, -1), true};
    Operand d = Dest(want, mark);
    const int base = BinaryOpcode(t.op);
    Instr& i = Emit(base + (l.is_const ? 2 : r.is_const ? 1 : 0), t.position);
    i.a = static_cast<uint16_t>(d.reg);
    if (l.is_const) {
      i.k = l.k;
      i.c = r.reg;
    } else if (r.is_const) {
      i.b = l.reg;
      i.k = r.k;
    } else {
      i.b = l.reg;
      i.c = r.reg;
    }
    return d;
  }

  // Jumps (to be patched, added to `jumps`) when the condition is true
  // (`when`), or false. `if_rule`: a plain value counts as true above 0.5
  // (if), otherwise from 0.5 on (loops, and the operands of logical
  // operators). A string fails with `message` at `pos`.
  //
  // Comparisons jump directly. A logical operator whose right operand cannot
  // fail nor do anything is decided operand by operand: skipping that
  // operand changes nothing that could be seen.
  void CondJump(const RToken& c, bool when, bool if_rule, const char* message, int pos,
                std::vector<int>& jumps) {
    const int mark = top_;
    const int cmp = c.kind == kNodeBinary ? CompareJumpOpcode(c.op) : -1;
    if (cmp >= 0) {
      Operand l = Expr(c.children[0]);
      Operand r = Expr(c.children[1]);
      top_ = mark;
      int tok = c.op;
      if (l.is_const && r.is_const) l = Operand{false, 0, ToReg(l, -1), true};
      if (l.is_const) {
        std::swap(l, r);
        tok = Mirrored(tok);
      }
      int op = CompareJumpOpcode(tok) + (r.is_const ? 2 : 0) + (when ? 0 : 1);
      Instr& i = Emit(op, c.position);
      i.a = static_cast<uint16_t>(l.reg);
      if (r.is_const)
        i.k = r.k;
      else
        i.c = r.reg;
      jumps.push_back(Here() - 1);
      top_ = mark;
      return;
    }
    if (c.kind == kNodeBinary && (c.op == kTokAnd || c.op == kTokOr) && NoFail(c.children[1])) {
      const bool is_and = c.op == kTokAnd;
      const char* m = is_and ? "Wrong type of arguments for &&." : "Wrong type of arguments for ||.";
      if (is_and == when) {  // both operands decide together
        std::vector<int> skip;
        CondJump(c.children[0], !when, false, m, c.position, skip);
        CondJump(c.children[1], when, false, m, c.position, jumps);
        PatchAll(skip, Here());
      } else {  // either operand decides
        CondJump(c.children[0], when, false, m, c.position, jumps);
        CondJump(c.children[1], when, false, m, c.position, jumps);
      }
      return;
    }
    if (c.kind == kNodeUnary && c.op == kTokNot) {
      CondJump(c.children[0], !when, false, "Wrong type of arguments to unary operator.",
               c.position, jumps);
      return;
    }
    const int reg = ExprReg(c);
    top_ = mark;
    int op = if_rule ? OP_JFALSE_IF : when ? OP_JTRUE_LOOP : OP_JFALSE_LOOP;
    // (No statement jumps on a plain value being true by the if rule.)
    Instr& i = Emit(op, pos);
    i.a = static_cast<uint16_t>(reg);
    i.p = message;
    jumps.push_back(Here() - 1);
  }

  // ---- Statements ------------------------------------------------------------------

  struct Context {
    enum Kind { kLoop, kSwitch, kWith } kind;
    int slot = 0;  // with statements
    std::vector<int> breaks;
    std::vector<int> continues;
  };

  void Stmt(const RToken& t) {
    const auto& ch = t.children;
    switch (t.kind) {
      case kNodeBlock:
        for (const RToken& c : ch) Stmt(c);
        return;
      case kNodeCall:
        Call(t, kResultReg);
        return;
      case kNodeAssign:
        Assign(t);
        return;
      case kNodeIf:
        If(t);
        return;
      case kNodeWhile:
        While(t);
        return;
      case kNodeDo:
        Do(t);
        return;
      case kNodeFor:
        For(t);
        return;
      case kNodeRepeat:
        Repeat(t);
        return;
      case kNodeWith:
        With(t);
        return;
      case kNodeSwitch:
        Switch(t);
        return;
      case kNodeReturn: {
        const int mark = top_;
        Operand o = Expr(ch[0]);
        int r = ToReg(o, -1);
        Instr& i = Emit(OP_RET, t.position);
        i.a = static_cast<uint16_t>(r);
        i.c = o.temp;
        top_ = mark;
        return;
      }
      case kNodeExit:
        Emit(OP_END, t.position);
        return;
      case kNodeBreak:
        Break();
        return;
      case kNodeContinue:
        Continue();
        return;
      case kNodeVar:
        return;
      case kNodeCase:
        Fail("Case statement only allowed inside switch statement.", t.position);
        return;
      case kNodeDefault:
        Fail("Default statement only allowed inside switch statement.", t.position);
        return;
      default:
        Fail("Statement expected.", t.position);
        return;
    }
  }

  // An index that takes no instruction: a whole constant, a real local, or
  // one plus or minus a whole constant.
  bool FreeIndex(const RToken* t) const {
    if (!t) return true;
    if (t->kind == kNodeConstant) {
      const double d = t->value.is_real() ? t->value.real() : 0.5;
      return d >= -30000 && d <= 30000 && d == static_cast<int>(d);
    }
    if (SafeReal(*t)) return true;
    if (t->kind != kNodeBinary || (t->op != kTokPlus && t->op != kTokMinus)) return false;
    const RToken& l = t->children[0];
    const RToken& r = t->children[1];
    return SafeReal(l) && l.kind != kNodeConstant && r.kind == kNodeConstant && FreeIndex(&r);
  }

  // a[i, j] = b[i, j] between arrays of self with the same indices, which
  // take no instruction: one instruction checks the indices, reads and
  // stores. The indices being valid for a, they are for b.
  bool ElementCopy(const VarNode& v, const RToken& value) {
    if (!IsVariable(value)) return false;
    VarNode w = Split(value);
    const bool self_arrays = v.fixed && w.fixed && OnSelf(v.target) && OnSelf(w.target) &&
                             v.id >= kBuiltinIdLimit && w.id >= kBuiltinIdLimit;
    if (!self_arrays || !v.index1 || !w.index1 || !v.index2 != !w.index2) return false;
    if (!FreeIndex(v.index1) || !FreeIndex(v.index2) || !FreeIndex(w.index1) ||
        !FreeIndex(w.index2)) {
      return false;
    }
    IndexOperand a1, a2, b1, b2;
    Indices(v, nullptr, a1, a2);
    Indices(w, nullptr, b1, b2);
    if (a1.reg != b1.reg || a1.off != b1.off || a2.reg != b2.reg || a2.off != b2.off) {
      return false;  // (nothing was emitted for them)
    }
    Instr& i = Emit(OP_COPYELS, w.pos, v.pos);
    i.b = v.id;
    i.d = -1;
    i.g = w.id;
    i.a = 0xFFFF;
    SetIndices(i, a1, a2);
    return true;
  }

  void Assign(const RToken& t) {
    const RToken& var = t.children[0];
    const RToken& value = t.children[1];
    const int op = CombineOperator(t.op);
    const int mark = top_;
    if (!IsVariable(var)) {  // the parser allows nothing else
      Fail("Variable name expected.", var.position);
      return;
    }
    VarNode v = Split(var);
    if (v.fixed && !v.index1 && v.target == kTargetLocal) {
      const int reg = LocalRegister(v.id);
      if (op == 0) {
        Expr(value, reg);
      } else {
        Operand r = Expr(value);
        ReadLocal(reg, v.pos);
        Instr& i = Emit(BinaryOpcode(op) + (r.is_const ? 1 : 0), t.position);
        i.a = static_cast<uint16_t>(reg);
        i.b = reg;
        if (r.is_const)
          i.k = r.k;
        else
          i.c = r.reg;
      }
      written_[reg] = 1;
      top_ = mark;
      return;
    }
    const bool builtin = v.id < kBuiltinIdLimit;
    if (v.fixed && !v.index1 && !builtin && (OnSelf(v.target) || v.target == kTargetGlobal)) {
      Operand r = Expr(value);
      const int reg = ToReg(r, -1);
      const bool global = v.target == kTargetGlobal;
      Instr& i = Emit(op == 0 ? (global ? OP_SETGLOBAL : OP_SETSELF) : (global ? OP_CGLOBAL : OP_CSELF),
                      t.position, v.pos);
      i.a = static_cast<uint16_t>(reg);
      i.b = v.id;
      i.c = op == 0 ? r.temp : op;
      i.d = -1;
      top_ = mark;
      return;
    }
    if (v.fixed && !v.index1 && builtin && OnSelf(v.target) && op == 0 &&
        ArgumentNumber(v.id) < 0) {
      const int reg = ExprReg(value);
      Instr& i = Emit(OP_SETBSELF, t.position, v.pos);
      i.a = static_cast<uint16_t>(reg);
      i.b = v.id;
      i.p = GetBuiltinVariable(v.id);
      top_ = mark;
      return;
    }
    if (op == 0 && ElementCopy(v, value)) {
      top_ = mark;
      return;
    }
    if (v.fixed && v.index1 &&
        (v.target == kTargetLocal || v.target == kTargetGlobal || (OnSelf(v.target) && !builtin))) {
      IndexOperand i1, i2;
      Indices(v, &value, i1, i2);
      Operand r = Expr(value);
      int opc = v.target == kTargetLocal    ? OP_SETELL
                : v.target == kTargetGlobal ? OP_SETELG
                                            : OP_SETELS;
      if (opc == OP_SETELL && op == 0 && OneRegisterIndex(i1, i2)) opc = OP_SETELL1;
      const int reg = r.is_const ? 0 : r.reg;
      Instr& i = Emit(opc, t.position, v.pos);
      i.a = static_cast<uint16_t>(reg);
      i.b = v.target == kTargetLocal ? LocalRegister(v.id) : v.id;
      i.d = -1;
      SetIndices(i, i1, i2);
      i.g = op | (r.temp ? kMoveSource : 0) | (r.is_const ? kConstSource : 0);
      i.k = r.k;
      if (v.target == kTargetLocal) written_[LocalRegister(v.id)] = 1;
      top_ = mark;
      return;
    }
    VarRef* ref = Ref(v, &value);
    const int reg = ExprReg(value);
    Instr& i = Emit(OP_SETV, t.position, v.pos);
    i.a = static_cast<uint16_t>(reg);
    i.c = op;
    i.p = ref;
    if (v.fixed && v.target == kTargetLocal) written_[LocalRegister(v.id)] = 1;
    top_ = mark;
  }

  void If(const RToken& t) {
    std::vector<int> to_else;
    CondJump(t.children[0], false, true, "Expression expected", t.position, to_else);
    const std::vector<char> before = written_;
    Stmt(t.children[1]);
    if (t.children.size() > 2) {
      const int skip = Here();
      Emit(OP_JMP, 0);
      PatchAll(to_else, Here());
      std::vector<char> after_then = written_;
      written_ = before;
      Stmt(t.children[2]);
      for (size_t k = 0; k < written_.size(); ++k) written_[k] = written_[k] && after_then[k];
      PatchHere(skip);
    } else {
      PatchAll(to_else, Here());
      written_ = before;
    }
  }

  void While(const RToken& t) {
    const std::vector<char> before = written_;
    const int enter = Here();
    Emit(OP_JMP, 0);
    const int body = Here();
    ctx_.push_back(Context{Context::kLoop, 0, {}, {}});
    Stmt(t.children[1]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const int cond = Here();
    written_ = before;
    std::vector<int> back;
    CondJump(t.children[0], true, false, "Boolean expression expected", t.position, back);
    PatchAll(back, body);
    p_.code[enter].b = cond;
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, cond);
    written_ = before;
  }

  void Do(const RToken& t) {
    const std::vector<char> before = written_;
    const int body = Here();
    ctx_.push_back(Context{Context::kLoop, 0, {}, {}});
    Stmt(t.children[0]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const bool jumps = !c.breaks.empty() || !c.continues.empty();
    if (jumps) written_ = before;
    const int cond = Here();
    std::vector<int> back;
    CondJump(t.children[1], false, false, "Boolean expression expected", t.position, back);
    PatchAll(back, body);
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, cond);
    if (jumps) written_ = before;
  }

  void For(const RToken& t) {
    const auto& ch = t.children;
    Stmt(ch[0]);
    const std::vector<char> start = written_;
    Counting counting;
    if (IsCounting(ch[2], ch[1], counting)) {
      CountingFor(t, start, counting);
      return;
    }
    const int enter = Here();
    Emit(OP_JMP, 0);
    const int body = Here();
    ctx_.push_back(Context{Context::kLoop, 0, {}, {}});
    Stmt(ch[3]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const int step = Here();
    if (!c.continues.empty()) written_ = start;
    Stmt(ch[2]);  // a break here ends what encloses the loop
    const int cond = Here();
    written_ = start;
    std::vector<int> back;
    CondJump(ch[1], true, false, "Expression expected", t.position, back);
    PatchAll(back, body);
    p_.code[enter].b = cond;
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, step);
    written_ = start;
  }

  // A for loop that counts: the step adds a whole number to a real local,
  // and the condition compares that local with a real that cannot fail to
  // be read (a constant, a real local, or one plus or minus a constant).
  // Step and test then take one instruction.
  struct Counting {
    int reg = -1;
    int step = 0;
    int step_reg = -1;  // a real local added instead of `step`
    int cmp = 0;
    int limit_reg = -1;
    double limit = 0;
  };

  bool IsCounting(const RToken& step, const RToken& cond, Counting& out) {
    if (step.kind != kNodeAssign || !IsVariable(step.children[0])) return false;
    VarNode v = Split(step.children[0]);
    if (!v.fixed || v.index1 || v.target != kTargetLocal) return false;
    const int reg = FindLocal(v.id);
    if (!real_[reg] || !written_[reg]) return false;
    out = Counting();
    auto whole = [](const RToken& c, double sign, int& k) {
      if (c.kind != kNodeConstant || !c.value.is_real()) return false;
      const double d = c.value.real() * sign;
      if (!(d >= -1e9 && d <= 1e9) || d != static_cast<int>(d)) return false;
      k = static_cast<int>(d);
      return true;
    };
    auto is_reg = [&](const RToken& c) {
      if (!IsVariable(c)) return false;
      VarNode w = Split(c);
      return w.fixed && !w.index1 && w.target == kTargetLocal && w.id == v.id;
    };
    const RToken& value = step.children[1];
    const int op = CombineOperator(step.op);
    if (op == kTokPlus && value.kind != kNodeConstant && SafeReal(value) &&
        FindLocal(Split(value).id) != reg) {
      out.step_reg = FindLocal(Split(value).id);
    } else if (op == kTokPlus || op == kTokMinus) {
      if (!whole(value, op == kTokPlus ? 1 : -1, out.step)) return false;
    } else if (op == 0 && value.kind == kNodeBinary &&
               (value.op == kTokPlus || value.op == kTokMinus) && is_reg(value.children[0])) {
      if (!whole(value.children[1], value.op == kTokPlus ? 1 : -1, out.step)) return false;
    } else {
      return false;
    }
    if (cond.kind != kNodeBinary) return false;
    switch (cond.op) {
      case kTokLess:
      case kTokLessEqual:
      case kTokGreater:
      case kTokGreaterEqual:
      case kTokNotEqual:
        break;
      default:
        return false;
    }
    if (!is_reg(cond.children[0])) return false;
    const RToken& lim = cond.children[1];
    out.reg = reg;
    out.cmp = cond.op;
    if (lim.kind == kNodeConstant) {
      if (!lim.value.is_real()) return false;
      out.limit = lim.value.real();
      return true;
    }
    auto safe_local = [&](const RToken& c, int& r) {
      if (!SafeReal(c) || c.kind == kNodeConstant) return false;
      r = FindLocal(Split(c).id);
      return true;
    };
    if (safe_local(lim, out.limit_reg)) return true;
    if (lim.kind == kNodeBinary && (lim.op == kTokPlus || lim.op == kTokMinus) &&
        safe_local(lim.children[0], out.limit_reg) && lim.children[1].kind == kNodeConstant &&
        lim.children[1].value.is_real()) {
      out.limit = lim.op == kTokPlus ? lim.children[1].value.real() : -lim.children[1].value.real();
      return true;
    }
    return false;
  }

  void CountingFor(const RToken& t, const std::vector<char>& start, const Counting& k) {
    const auto& ch = t.children;
    std::vector<int> exit;
    CondJump(ch[1], false, false, "Expression expected", t.position, exit);
    const int body = Here();
    ctx_.push_back(Context{Context::kLoop, 0, {}, {}});
    Stmt(ch[3]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const int step = Here();
    Instr& i = Emit(k.cmp == kTokLess ? OP_FORLT : OP_FORLOOP, t.position);
    i.a = static_cast<uint16_t>(k.reg);
    i.b = body;
    i.c = k.limit_reg;
    i.d = k.cmp;
    i.g = k.step;
    i.e = k.step_reg;
    i.k = k.limit;
    PatchAll(exit, Here());
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, step);
    written_ = start;
  }

  void Repeat(const RToken& t) {
    const int mark = top_;
    const int counter = Temp();
    ExprReg(t.children[0], counter);
    top_ = counter + 1;
    const int init = Here();
    Instr& i = Emit(OP_REPINIT, t.position);
    i.a = static_cast<uint16_t>(counter);
    i.c = counter;
    const std::vector<char> before = written_;
    const int body = Here();
    ctx_.push_back(Context{Context::kLoop, 0, {}, {}});
    Stmt(t.children[1]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const int next = Here();
    Instr& l = Emit(OP_REPLOOP, t.position);
    l.a = static_cast<uint16_t>(counter);
    l.b = body;
    PatchHere(init);
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, next);
    written_ = before;
    top_ = mark;
  }

  void With(const RToken& t) {
    const int mark = top_;
    const int target = ExprReg(t.children[0]);
    top_ = mark;
    const int slot = with_depth_++;
    p_.with_depth = std::max(p_.with_depth, with_depth_);
    const int begin = Here();
    Instr& i = Emit(OP_WITHBEGIN, t.position);
    i.a = static_cast<uint16_t>(slot);
    i.c = target;
    const std::vector<char> before = written_;
    const int body = Here();
    Context ctx{Context::kWith, 0, {}, {}};
    ctx.slot = slot;
    ctx_.push_back(std::move(ctx));
    Stmt(t.children[1]);
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    const int next = Here();
    Instr& n = Emit(OP_WITHNEXT, t.position);
    n.a = static_cast<uint16_t>(slot);
    n.b = body;
    PatchHere(begin);
    PatchAll(c.breaks, Here());
    PatchAll(c.continues, next);
    --with_depth_;
    written_ = before;
  }

  void Switch(const RToken& t) {
    const auto& ch = t.children;
    const int mark = top_;
    const int value = ExprReg(ch[0]);
    const std::vector<char> before = written_;
    std::vector<int> entry(ch.size(), -1);  // jump to patch, per label
    bool has_default = false;
    for (size_t k = 1; k < ch.size() && !has_default; ++k) {
      if (ch[k].kind == kNodeCase) {
        const int m = top_;
        const int c = ExprReg(ch[k].children[0]);
        entry[k] = Here();
        Instr& i = Emit(OP_JSAME, ch[k].position);
        i.a = static_cast<uint16_t>(value);
        i.c = c;
        top_ = m;
      } else if (ch[k].kind == kNodeDefault) {
        entry[k] = Here();
        Emit(OP_JMP, ch[k].position);
        has_default = true;
      }
    }
    int none = -1;
    if (!has_default) {
      none = Here();
      Emit(OP_JMP, t.position);
    }
    top_ = mark;
    ctx_.push_back(Context{Context::kSwitch, 0, {}, {}});
    for (size_t k = 1; k < ch.size(); ++k) {
      if (ch[k].kind == kNodeCase || ch[k].kind == kNodeDefault) {
        if (entry[k] >= 0) PatchHere(entry[k]);
        written_ = before;
      } else {
        Stmt(ch[k]);
      }
    }
    Context c = std::move(ctx_.back());
    ctx_.pop_back();
    if (none >= 0) PatchHere(none);
    PatchAll(c.breaks, Here());
    written_ = before;
  }

  // break: ends the nearest loop or switch. A with statement on the way
  // restores its instances; one that visits several instances ends there,
  // one for a single instance passes the break on.
  void Break() {
    for (size_t k = ctx_.size(); k-- > 0;) {
      Context& c = ctx_[k];
      if (c.kind == Context::kWith) {
        c.breaks.push_back(Here());
        Instr& i = Emit(OP_WITHBREAK, 0);
        i.a = static_cast<uint16_t>(c.slot);
        continue;
      }
      c.breaks.push_back(Here());
      Emit(OP_JMP, 0);
      return;
    }
    Emit(OP_END, 0);  // outside loops: the code piece ends normally
  }

  // continue: the next round of the nearest loop or with statement (a with
  // for a single instance just ends); a switch passes it on.
  void Continue() {
    for (size_t k = ctx_.size(); k-- > 0;) {
      Context& c = ctx_[k];
      if (c.kind == Context::kSwitch) continue;
      c.continues.push_back(Here());
      Emit(OP_JMP, 0);
      return;
    }
    Emit(OP_END, 0);
  }

  ExecProgram& p_;
  int top_ = 0;
  std::vector<char> written_;  // per local: written for sure here
  std::vector<char> real_;     // per local: holds only reals
  std::vector<Context> ctx_;
  int with_depth_ = 0;
};

}  // namespace

std::unique_ptr<ExecProgram> BuildExecProgram(const CCode& code, const RToken& root) {
  auto p = std::make_unique<ExecProgram>();
  Compiler c(*p);
  if (code.kind() == kProgramCode)
    c.Program(root);
  else
    c.Expression(root);
  return p;
}

}  // namespace lx
