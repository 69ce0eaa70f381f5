// The interpreter. Each node of the execution form carries the function that
// runs it, picked when the code was compiled: constant operands, `var`
// locals, self and global variables and fixed targets each get their own
// function, so the common cases cost one indirect call and no lookups.
#include "code/interpreter.h"

#include <algorithm>
#include <new>
#include <string>

#include "code/code.h"
#include "code/error.h"
#include "code/exec.h"
#include "code/operators.h"
#include "code/stack_budget.h"
#include "code/world_access.h"
#include "world/instance.h"

namespace lx {

namespace {

// ---- Errors ----------------------------------------------------------------

bool Fail(const XNode* n, Frame& f, std::string_view message) {
  FormatCodeError(f.code, n->pos, message);
  return false;
}
int FailCode(const XNode* n, Frame& f, std::string_view message) {
  FormatCodeError(f.code, n->pos, message);
  return kCompletionError;
}

// A read found nothing: the real 0 when uninitialised variables read as 0,
// otherwise the error.
bool ReadFailed(const XNode* n, Frame& f, int id, int index, RValue& out) {
  if (UninitialisedAreZero()) {
    out.SetReal(0);
    return true;
  }
  std::string m = "Unknown variable " + VariableIdName(id);
  if (index != 0) m += " or array index out of bounds";
  return Fail(n, f, m);
}

// ---- The numeric fast path -------------------------------------------------

bool NumConst(const XNode* n, Frame&, double& out) {
  out = n->value.real();
  return true;
}

bool NumLocal(const XNode* n, Frame& f, double& out) {
  const LocalSlot& s = f.locals[n->slot];
  if (!s.set || !s.var.value.is_real()) return false;
  out = s.var.value.real();
  return true;
}

bool NumArgument(const XNode* n, Frame&, double& out);

[[gnu::always_inline]] inline bool Num(const XNode* c, Frame& f, double& out) {
  const XNum m = c->num;
  if (m == NumConst) {
    out = c->value.real();
    return true;
  }
  if (m == NumLocal) {
    const LocalSlot& s = f.locals[c->slot];
    if (!s.set || !s.var.value.is_real()) return false;
    out = s.var.value.real();
    return true;
  }
  if (m == NumArgument) {
    const RValue& v = g_arguments[c->slot];
    if (!v.is_real()) return false;
    out = v.real();
    return true;
  }
  return m(c, f, out);
}

[[gnu::always_inline]] inline bool NumReal(const RValue* v, double& out) {
  if (!v || !v->is_real()) return false;
  out = v->real();
  return true;
}

template <bool kOther>
bool NumInstanceUser(const XNode* n, Frame& f, double& out) {
  CInstance* inst = kOther ? f.other : f.self;
  const RVariable* v = inst->variables.Find(n->op, n->hint);
  return v && NumReal(&v->value, out);
}

bool NumGlobal(const XNode* n, Frame& f, double& out) {
  (void)f;
  const RVariable* v = GlobalVariables().Find(n->op, n->hint);
  return v && NumReal(&v->value, out);
}

bool NumArgument(const XNode* n, Frame&, double& out) {
  return NumReal(&g_arguments[n->slot], out);
}

template <bool kOther>
bool NumInstanceBuiltin(const XNode* n, Frame& f, double& out) {
  const BuiltinVariable* b = n->builtin;
  RValue v;
  return b && b->get && b->get(kOther ? f.other : f.self, 0, v) && NumReal(&v, out);
}

// A checked index from the numeric path.
[[gnu::always_inline]] inline bool NumIndex(const XNode* k, Frame& f, int& out) {
  double d;
  if (!Num(k, f, d)) return false;
  const int64_t i = NearestEvenInt64(d);
  if (i < 0 || i >= kArrayDimension) return false;
  out = static_cast<int>(i);
  return true;
}

bool NumCombinedIndex(const XNode* n, Frame& f, int& index) {
  if (!NumIndex(n->b, f, index)) return false;
  if (!n->c) return true;
  int second;
  if (!NumIndex(n->c, f, second)) return false;
  index = index * kArrayDimension + second;
  return true;
}

bool NumIndexedLocal(const XNode* n, Frame& f, double& out) {
  int index;
  if (!NumCombinedIndex(n, f, index)) return false;
  const LocalSlot& s = f.locals[n->slot];
  return s.set && NumReal(ElementOf(s.var, index), out);
}

template <bool kGlobal>
bool NumIndexedList(const XNode* n, Frame& f, double& out) {
  int index;
  if (!NumCombinedIndex(n, f, index)) return false;
  CVariableList& list = kGlobal ? GlobalVariables() : f.self->variables;
  const RVariable* v = list.Find(n->op, n->hint);
  return v && NumReal(ElementOf(*v, index), out);
}

template <int Op>
bool NumUnary(const XNode* n, Frame& f, double& out) {
  double v;
  if (!Num(n->a, f, v)) return false;
  out = RealUnary<Op>(v);
  return true;
}

template <int Op>
bool NumBinary(const XNode* n, Frame& f, double& out) {
  double l, r;
  return Num(n->a, f, l) && Num(n->b, f, r) && RealBinary<Op>(l, r, out);
}

// The eval of an operator node that has a numeric path: that first, and the
// general path when it declines.
bool EvalTryNum(const XNode* n, Frame& f, RValue& out) {
  double d;
  if (n->num(n, f, d)) {
    out.SetReal(d);
    return true;
  }
  return n->slow(n, f, out);
}

bool EvalConst(const XNode* n, Frame& f, RValue& out);
bool EvalLocal(const XNode* n, Frame& f, RValue& out);
inline const RValue* Fetch(const XNode* c, Frame& f, RValue& tmp);

// ---- Variable access by target --------------------------------------------

LocalSlot* LocalById(Frame& f, int id) {
  const std::vector<int32_t>& ids = f.program->local_ids;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) return &f.locals[i];
  }
  return nullptr;
}

bool ReadLocal(Frame& f, int slot, int id, int index, RValue& out) {
  LocalSlot* s = slot >= 0 ? &f.locals[slot] : LocalById(f, id);
  if (s) {
    if (!s->set) return false;
    const RValue* e = ElementOf(s->var, index);
    if (!e) return false;
    out = *e;
    return true;
  }
  return f.extra_locals && f.extra_locals->Get(id, index, out);
}

void WriteLocal(Frame& f, int slot, int id, int index, const RValue& value) {
  LocalSlot* s = slot >= 0 ? &f.locals[slot] : LocalById(f, id);
  if (s) {
    s->set = true;
    if (RValue* e = MakeElement(s->var, index)) *e = value;
    return;
  }
  if (!f.extra_locals) f.extra_locals = std::make_unique<CVariableList>();
  f.extra_locals->Set(id, index, value);
}

bool ReadVar(Frame& f, int target, int slot, int id, int index, RValue& out) {
  switch (target) {
    case kTargetLocal:
      return ReadLocal(f, slot, id, index, out);
    case kTargetUnqualified:
    case kTargetSelf:
      return GetInstanceVariable(f.self, id, index, out);
    case kTargetOther:
      return GetInstanceVariable(f.other, id, index, out);
    case kTargetGlobal:
      return GlobalVariables().Get(id, index, out);
    case kTargetNoone:
      return false;
    default:
      return GetTargetVariable(target, id, index, out);
  }
}

bool WriteVar(Frame& f, int target, int slot, int id, int index, const RValue& value) {
  switch (target) {
    case kTargetLocal:
      WriteLocal(f, slot, id, index, value);
      return true;
    case kTargetUnqualified:
    case kTargetSelf:
      return SetInstanceVariable(f.self, id, index, value);
    case kTargetOther:
      return SetInstanceVariable(f.other, id, index, value);
    case kTargetGlobal:
      GlobalVariables().Set(id, index, value);
      return true;
    case kTargetNoone:
      return false;
    default:
      return SetTargetVariable(target, id, index, value);
  }
}

// One index of a variable node, checked: 0 to 31999.
[[gnu::always_inline]] inline bool IndexValue(const XNode* n, const XNode* k, Frame& f, int& out) {
  if (k->num && NumIndex(k, f, out)) return true;
  RValue tmp;
  const RValue* v = Fetch(k, f, tmp);
  if (!v) return false;
  if (v->is_string()) return Fail(n, f, "Wrong type of array index");
  const int64_t i = NearestEvenInt64(v->real());
  if (i < 0) return Fail(n, f, "Negative array index");
  if (i >= kArrayDimension) return Fail(n, f, "Array index >= 32000");
  out = static_cast<int>(i);
  return true;
}

// The combined index of a variable node's index children (b, c).
[[gnu::always_inline]] inline bool ComputeIndex(const XNode* n, Frame& f, int& index) {
  index = 0;
  if (!n->b) return true;
  if (!IndexValue(n, n->b, f, index)) return false;
  if (!n->c) return true;
  int second;
  if (!IndexValue(n, n->c, f, second)) return false;
  index = index * kArrayDimension + second;
  return true;
}

// Target and combined index of a variable node.
bool Address(const XNode* n, Frame& f, int& target, int& index) {
  if (!n->a) {  // a fixed target
    target = n->target;
    index = 0;
    if (n->b) return ComputeIndex(n, f, index);
    return true;
  }
  RValue t;
  if (!n->a->eval(n->a, f, t)) return false;
  if (t.is_string()) return Fail(n, f, "Wrong type of variable index");
  target = NearestEvenInt32(t.real());
  return ComputeIndex(n, f, index);
}

// ---- Expressions -------------------------------------------------------------

bool EvalConst(const XNode* n, Frame&, RValue& out) {
  out = n->value;
  return true;
}

bool EvalNotExpression(const XNode* n, Frame& f, RValue&) {
  return Fail(n, f, "(Sub-)expression expected.");
}

bool EvalLocal(const XNode* n, Frame& f, RValue& out) {
  LocalSlot& s = f.locals[n->slot];
  if (!s.set) return ReadFailed(n, f, n->op, 0, out);
  out = s.var.value;
  return true;
}

// Evaluates `c` into `out`, reading constants and locals without a call.
[[gnu::always_inline]] inline bool EvalInline(const XNode* c, Frame& f, RValue& out) {
  const XEval e = c->eval;
  if (e == EvalConst) {
    out = c->value;
    return true;
  }
  if (e == EvalLocal) {
    const LocalSlot& s = f.locals[c->slot];
    if (s.set) {
      out = s.var.value;
      return true;
    }
  }
  return e(c, f, out);
}

// The value of `c`: a constant or a local in place, anything else evaluated
// into `tmp`; nullptr after an error. The pointer is used at once, before
// anything else runs.
[[gnu::always_inline]] inline const RValue* Fetch(const XNode* c, Frame& f, RValue& tmp) {
  const XEval e = c->eval;
  if (e == EvalConst) return &c->value;
  if (e == EvalLocal) {
    const LocalSlot& s = f.locals[c->slot];
    if (s.set) return &s.var.value;
  }
  return e(c, f, tmp) ? &tmp : nullptr;
}

template <bool kOther>
bool EvalInstanceUser(const XNode* n, Frame& f, RValue& out) {
  CInstance* inst = kOther ? f.other : f.self;
  const RVariable* v = inst->variables.Find(n->op, n->hint);
  if (!v) return ReadFailed(n, f, n->op, 0, out);
  out = v->value;
  return true;
}

template <bool kOther>
bool EvalInstanceBuiltin(const XNode* n, Frame& f, RValue& out) {
  const BuiltinVariable* b = n->builtin;
  if (b && b->get && b->get(kOther ? f.other : f.self, 0, out)) return true;
  return ReadFailed(n, f, n->op, 0, out);
}

// argument0 .. argument15 (slot: the number) and argument[i] read the
// argument values straight away; their getters would do the same.
bool EvalArgument(const XNode* n, Frame&, RValue& out) {
  out = g_arguments[n->slot];
  return true;
}

bool EvalArgumentArray(const XNode* n, Frame& f, RValue& out) {
  int index;
  if (!ComputeIndex(n, f, index)) return false;
  out = g_arguments[index >= 0 && index < kMaxArguments ? index : 0];
  return true;
}

bool EvalGlobal(const XNode* n, Frame& f, RValue& out) {
  const RVariable* v = GlobalVariables().Find(n->op, n->hint);
  if (!v) return ReadFailed(n, f, n->op, 0, out);
  out = v->value;
  return true;
}

// Any variable: a computed or unusual target, or indices.
bool EvalVariable(const XNode* n, Frame& f, RValue& out) {
  int target, index;
  if (!Address(n, f, target, index)) return false;
  if (ReadVar(f, target, n->slot, n->op, index, out)) return true;
  return ReadFailed(n, f, n->op, index, out);
}

bool EvalIndexedLocal(const XNode* n, Frame& f, RValue& out) {
  int index;
  if (!ComputeIndex(n, f, index)) return false;
  const LocalSlot& s = f.locals[n->slot];
  const RValue* e = s.set ? ElementOf(s.var, index) : nullptr;
  if (!e) return ReadFailed(n, f, n->op, index, out);
  out = *e;
  return true;
}

template <bool kGlobal>
bool EvalIndexedList(const XNode* n, Frame& f, RValue& out) {
  int index;
  if (!ComputeIndex(n, f, index)) return false;
  CVariableList& list = kGlobal ? GlobalVariables() : f.self->variables;
  const RVariable* v = list.Find(n->op, n->hint);
  const RValue* e = v ? ElementOf(*v, index) : nullptr;
  if (!e) return ReadFailed(n, f, n->op, index, out);
  out = *e;
  return true;
}

bool EvalCall(const XNode* n, Frame& f, RValue& out) {
  ArgBlock block;
  RValue* args = block.args;
  const int argc = static_cast<int>(n->kids.size());
  for (int i = 0; i < argc; ++i) {
    if (!EvalInline(n->kids[i], f, args[i])) return false;
  }
  out.SetReal(0);
  if (n->handler) {
    block.used = argc;
    n->handler(f.self, f.other, argc, out, args);
    return true;
  }
  if (CallScriptWithBlock(n->op - kFirstScriptId, f.self, f.other, out, block, argc)) return true;
  // A script that no longer exists fails without a message of its own.
  if (!CompileErrorFlag()) Fail(n, f, "Trying to execute non-existing script.");
  return false;
}

template <int Op>
bool EvalUnary(const XNode* n, Frame& f, RValue& out) {
  if (!EvalInline(n->a, f, out)) return false;
  if (const char* e = UnaryOp<Op>(out)) return Fail(n, f, e);
  return true;
}

// The left operand goes into `out`, then the right one is evaluated.
template <int Op>
bool EvalBinary(const XNode* n, Frame& f, RValue& out) {
  if (!EvalInline(n->a, f, out)) return false;
  RValue tmp;
  const RValue* r = Fetch(n->b, f, tmp);
  if (!r) return false;
  if (const char* e = BinaryOp<Op>(out, *r)) return Fail(n, f, e);
  return true;
}

// Conditions made of comparisons and logical operators skip the value.
template <int Op>
int TestBinary(const XNode* n, Frame& f) {
  RValue l;
  if (!EvalInline(n->a, f, l)) return -1;
  RValue tmp;
  const RValue* r = Fetch(n->b, f, tmp);
  if (!r) return -1;
  if (const char* e = BinaryOp<Op>(l, *r)) return Fail(n, f, e), -1;
  return l.real() != 0;
}

int TestNot(const XNode* n, Frame& f) {
  RValue v;
  if (!EvalInline(n->a, f, v)) return -1;
  if (const char* e = UnaryOp<kTokNot>(v)) return Fail(n, f, e), -1;
  return v.real() != 0;
}

// The truth of a condition: 1 or 0, -1 after an error, -2 for a string.
// `if` wants more than 0.5; the loops take 0.5 itself as true.
template <bool kAboveHalf>
[[gnu::always_inline]] inline int Truth(const XNode* c, Frame& f) {
  if (c->num) {
    double d;
    if (Num(c, f, d)) return kAboveHalf ? d > 0.5 : d >= 0.5;
  }
  if (c->test) return c->test(c, f);
  RValue tmp;
  const RValue* v = Fetch(c, f, tmp);
  if (!v) return -1;
  if (v->is_string()) return -2;
  return kAboveHalf ? v->real() > 0.5 : v->real() >= 0.5;
}

// ---- Assignment ----------------------------------------------------------------

// Combines `cur` with `value` for a compound assignment (Op is the binary
// operator; 0 is plain assignment, which just takes the value).
template <int Op>
const char* Combine(RValue& cur, RValue& value) {
  if constexpr (Op == 0) {
    cur = std::move(value);
    return nullptr;
  } else {
    return BinaryOp<Op>(cur, value);
  }
}

// Node a: the variable; node b: the value.
template <int Op>
int ExecAssignLocal(const XNode* n, Frame& f) {
  LocalSlot& s = f.locals[n->a->slot];
  double d;
  if (n->b->num && Num(n->b, f, d)) {
    if constexpr (Op == 0) {
      s.var.value.SetReal(d);
      s.set = true;
      return kCompletionNormal;
    } else {
      double r;
      if (s.set && s.var.value.is_real() && RealBinary<Op>(s.var.value.real(), d, r)) {
        s.var.value.SetReal(r);
        return kCompletionNormal;
      }
    }
  }
  RValue v;
  if (!EvalInline(n->b, f, v)) return kCompletionError;
  if (Op != 0 && !s.set) {
    RValue zero;
    if (!ReadFailed(n->a, f, n->a->op, 0, zero)) return kCompletionError;
    s.var.value = zero;
  }
  if (const char* e = Combine<Op>(s.var.value, v)) return FailCode(n, f, e);
  s.set = true;
  return kCompletionNormal;
}

// A local set from a constant, like the step of a for loop.
template <int Op>
int ExecAssignLocalConst(const XNode* n, Frame& f) {
  LocalSlot& s = f.locals[n->a->slot];
  if (Op != 0 && !s.set) {
    RValue zero;
    if (!ReadFailed(n->a, f, n->a->op, 0, zero)) return kCompletionError;
    s.var.value = zero;
  }
  if constexpr (Op == 0) {
    s.var.value = n->b->value;
  } else if (const char* e = BinaryOp<Op>(s.var.value, n->b->value)) {
    return FailCode(n, f, e);
  }
  s.set = true;
  return kCompletionNormal;
}

template <int Op, bool kGlobal>
int ExecAssignList(const XNode* n, Frame& f) {
  RValue v;
  if (!EvalInline(n->b, f, v)) return kCompletionError;
  CVariableList& list = kGlobal ? GlobalVariables() : f.self->variables;
  const XNode* var = n->a;
  RVariable* target;
  if constexpr (Op == 0) {
    target = &list.FindOrAdd(var->op, var->hint);
  } else {
    target = list.Find(var->op, var->hint);
    if (!target) {  // reads as 0, or fails
      RValue cur;
      if (!ReadFailed(var, f, var->op, 0, cur)) return kCompletionError;
      if (const char* e = Combine<Op>(cur, v)) return FailCode(n, f, e);
      list.FindOrAdd(var->op, var->hint).value = std::move(cur);
      return kCompletionNormal;
    }
  }
  if (const char* e = Combine<Op>(target->value, v)) return FailCode(n, f, e);
  return kCompletionNormal;
}

// Indexed element of a local, self or global variable.
template <int Op, int kTarget>
int ExecAssignElement(const XNode* n, Frame& f) {
  const XNode* var = n->a;
  int index;
  if (!ComputeIndex(var, f, index)) return kCompletionError;
  RValue v;
  if (!EvalInline(n->b, f, v)) return kCompletionError;
  LocalSlot* slot = nullptr;
  CVariableList* list = nullptr;
  RVariable* found;
  if constexpr (kTarget == kTargetLocal) {
    slot = &f.locals[var->slot];
    found = slot->set ? &slot->var : nullptr;
  } else {
    list = kTarget == kTargetGlobal ? &GlobalVariables() : &f.self->variables;
    found = list->Find(var->op, var->hint);
  }
  if constexpr (Op != 0) {
    const RValue* e = found ? ElementOf(*found, index) : nullptr;
    if (!e) {  // reads as 0, or fails
      RValue cur;
      if (!ReadFailed(var, f, var->op, index, cur)) return kCompletionError;
      if (const char* err = Combine<Op>(cur, v)) return FailCode(n, f, err);
      v = std::move(cur);
    } else {
      // Combined in place, so that text appended to an unshared string
      // grows it without copying.
      RValue* cur = MakeElement(*found, index);
      if (const char* err = Combine<Op>(*cur, v)) return FailCode(n, f, err);
      return kCompletionNormal;
    }
  }
  RVariable* target;
  if constexpr (kTarget == kTargetLocal) {
    slot->set = true;
    target = &slot->var;
  } else {
    target = &list->FindOrAdd(var->op, var->hint);
  }
  *MakeElement(*target, index) = std::move(v);
  return kCompletionNormal;
}

// Every other assignment: built-in variables, other instances, computed
// targets.
template <int Op>
int ExecAssign(const XNode* n, Frame& f) {
  const XNode* var = n->a;
  int target, index;
  if (!Address(var, f, target, index)) return kCompletionError;
  RValue v;
  if (!EvalInline(n->b, f, v)) return kCompletionError;
  if constexpr (Op != 0) {
    RValue cur;
    if (!ReadVar(f, target, var->slot, var->op, index, cur) &&
        !ReadFailed(var, f, var->op, index, cur)) {
      return kCompletionError;
    }
    if (const char* e = BinaryOp<Op>(cur, v)) return FailCode(n, f, e);
    v = std::move(cur);
  }
  if (!WriteVar(f, target, var->slot, var->op, index, v)) {
    return FailCode(n, f, "Cannot assign to the variable");
  }
  return kCompletionNormal;
}

// ---- Statements ------------------------------------------------------------------

int ExecBlock(const XNode* n, Frame& f) {
  for (const XNode* k : n->kids) {
    if (int c = k->exec(k, f)) return c;
  }
  return kCompletionNormal;
}

int ExecCallStatement(const XNode* n, Frame& f) {
  return n->eval(n, f, *f.result) ? kCompletionNormal : kCompletionError;
}

int ExecNotStatement(const XNode* n, Frame& f) { return FailCode(n, f, "Statement expected."); }

int ExecIf(const XNode* n, Frame& f) {
  switch (Truth<true>(n->a, f)) {
    case 1:
      return n->b->exec(n->b, f);
    case 0:
      return n->c ? n->c->exec(n->c, f) : kCompletionNormal;
    case -2:
      return FailCode(n, f, "Expression expected");
    default:
      return kCompletionError;
  }
}

int ExecWhile(const XNode* n, Frame& f) {
  for (;;) {
    int t = Truth<false>(n->a, f);
    if (t == 0) return kCompletionNormal;
    if (t == -2) return FailCode(n, f, "Boolean expression expected");
    if (t < 0) return kCompletionError;
    int r = n->b->exec(n->b, f);
    if (r == kCompletionNormal || r == kCompletionContinue) continue;
    return r == kCompletionBreak ? kCompletionNormal : r;
  }
}

int ExecDo(const XNode* n, Frame& f) {
  for (;;) {
    int r = n->a->exec(n->a, f);
    if (r == kCompletionBreak) return kCompletionNormal;
    if (r != kCompletionNormal && r != kCompletionContinue) return r;
    int t = Truth<false>(n->b, f);
    if (t == 1) return kCompletionNormal;
    if (t == -2) return FailCode(n, f, "Boolean expression expected");
    if (t < 0) return kCompletionError;
  }
}

// a: init, b: condition, c: step, d: body.
int ExecFor(const XNode* n, Frame& f) {
  if (int r = n->a->exec(n->a, f)) return r;
  for (;;) {
    int t = Truth<false>(n->b, f);
    if (t == 0) return kCompletionNormal;
    if (t == -2) return FailCode(n, f, "Expression expected");
    if (t < 0) return kCompletionError;
    int r = n->d->exec(n->d, f);
    if (r == kCompletionBreak) return kCompletionNormal;
    if (r != kCompletionNormal && r != kCompletionContinue) return r;
    if ((r = n->c->exec(n->c, f))) return r;
  }
}

int ExecRepeat(const XNode* n, Frame& f) {
  RValue c;
  if (!n->a->eval(n->a, f, c)) return kCompletionError;
  if (c.is_string()) return FailCode(n, f, "Repeat count must be a number");
  const int64_t count = NearestEvenInt64(c.real());
  for (int64_t i = 0; i < count; ++i) {
    int r = n->b->exec(n->b, f);
    if (r == kCompletionBreak) return kCompletionNormal;
    if (r != kCompletionNormal && r != kCompletionContinue) return r;
  }
  return kCompletionNormal;
}

int ExecWith(const XNode* n, Frame& f) {
  RValue t;
  if (!n->a->eval(n->a, f, t)) return kCompletionError;
  if (t.is_string()) return FailCode(n, f, "Object id expected");
  const int target = NearestEvenInt32(t.real());
  CInstance* const self = f.self;
  CInstance* const other = f.other;
  CInstance* single = nullptr;
  switch (target) {
    case kTargetLocal:
      return FailCode(n, f, "Cannot use local in with statement.");
    case kTargetGlobal:
      return FailCode(n, f, "Cannot use global in with statement.");
    case kTargetSelf:
    case kTargetUnqualified:
      single = self;
      break;
    case kTargetOther:
      single = other;
      break;
    default:
      if (target >= kFirstInstanceId) {
        single = World().FindInstance(target);
        if (!single) return kCompletionNormal;
      } else if (target < 0 && target != kTargetAll) {
        return kCompletionNormal;  // noone and other negative targets
      }
  }
  if (single) {
    f.self = single;
    f.other = self;
    int r = n->b->exec(n->b, f);
    f.self = self;
    f.other = other;
    return r == kCompletionContinue ? kCompletionNormal : r;
  }
  std::vector<CInstance*> list;  // the instances to visit are fixed now
  World().CollectInstances(target, list);
  int result = kCompletionNormal;
  for (CInstance* inst : list) {
    if (inst->deleted) continue;
    f.self = inst;
    f.other = self;
    int r = n->b->exec(n->b, f);
    if (r == kCompletionNormal || r == kCompletionContinue) continue;
    if (r != kCompletionBreak) result = r;
    break;
  }
  f.self = self;
  f.other = other;
  return result;
}

bool SameValue(const RValue& a, const RValue& b) {
  if (a.kind() != b.kind()) return false;
  return a.is_real() ? a.real() == b.real() : a.text() == b.text();
}

// a: the value; kids: the body, labels included.
int ExecSwitch(const XNode* n, Frame& f) {
  RValue v;
  if (!n->a->eval(n->a, f, v)) return kCompletionError;
  const size_t count = n->kids.size();
  size_t entry = count;
  for (size_t i = 0; i < count && entry == count; ++i) {
    const XNode* k = n->kids[i];
    if (k->kind == kNodeDefault) {
      entry = i;
    } else if (k->kind == kNodeCase) {
      RValue c;
      if (!k->a->eval(k->a, f, c)) return kCompletionError;
      if (SameValue(v, c)) entry = i;
    }
  }
  for (size_t i = entry; i < count; ++i) {
    const XNode* k = n->kids[i];
    if (k->kind == kNodeCase || k->kind == kNodeDefault) continue;
    int r = k->exec(k, f);
    if (r == kCompletionBreak) return kCompletionNormal;
    if (r) return r;
  }
  return kCompletionNormal;
}

int ExecReturn(const XNode* n, Frame& f) {
  return n->a->eval(n->a, f, *f.result) ? kCompletionExit : kCompletionError;
}
int ExecExit(const XNode*, Frame&) { return kCompletionExit; }
int ExecBreak(const XNode*, Frame&) { return kCompletionBreak; }
int ExecContinue(const XNode*, Frame&) { return kCompletionContinue; }
int ExecNothing(const XNode*, Frame&) { return kCompletionNormal; }
int ExecCaseOutside(const XNode* n, Frame& f) {
  return FailCode(n, f, "Case statement only allowed inside switch statement.");
}
int ExecDefaultOutside(const XNode* n, Frame& f) {
  return FailCode(n, f, "Default statement only allowed inside switch statement.");
}

// ---- Building the execution form --------------------------------------------

XEval UnaryFor(int op) {
  switch (op) {
    case kTokNot:
      return EvalUnary<kTokNot>;
    case kTokMinus:
      return EvalUnary<kTokMinus>;
    case kTokPlus:
      return EvalUnary<kTokPlus>;
    case kTokBitNot:
      return EvalUnary<kTokBitNot>;
    default:
      return nullptr;
  }
}

// clang-format off
#define LX_BINARY_OPS(X)                                                                    \
  X(kTokAssign) X(kTokAnd) X(kTokOr)                                                        \
  X(kTokLess) X(kTokLessEqual) X(kTokEqual) X(kTokNotEqual) X(kTokGreaterEqual)             \
  X(kTokGreater) X(kTokPlus) X(kTokMinus) X(kTokTimes) X(kTokDivide) X(kTokDiv) X(kTokMod)  \
  X(kTokXor) X(kTokBitOr) X(kTokBitAnd) X(kTokBitXor) X(kTokShiftLeft) X(kTokShiftRight)
// clang-format on

XEval BinaryFor(int op) {
#define LX_CASE(OP) \
  case OP:          \
    return EvalBinary<OP>;
  switch (op) {
    LX_BINARY_OPS(LX_CASE)
    default:
      return nullptr;
  }
#undef LX_CASE
}

XTest TestFor(int op) {
  switch (op) {
    case kTokAssign:
      return TestBinary<kTokAssign>;
    case kTokAnd:
      return TestBinary<kTokAnd>;
    case kTokOr:
      return TestBinary<kTokOr>;
    case kTokXor:
      return TestBinary<kTokXor>;
    case kTokLess:
      return TestBinary<kTokLess>;
    case kTokLessEqual:
      return TestBinary<kTokLessEqual>;
    case kTokEqual:
      return TestBinary<kTokEqual>;
    case kTokNotEqual:
      return TestBinary<kTokNotEqual>;
    case kTokGreaterEqual:
      return TestBinary<kTokGreaterEqual>;
    case kTokGreater:
      return TestBinary<kTokGreater>;
    default:
      return nullptr;
  }
}

XNum NumUnaryFor(int op) {
  switch (op) {
    case kTokNot:
      return NumUnary<kTokNot>;
    case kTokMinus:
      return NumUnary<kTokMinus>;
    case kTokPlus:
      return NumUnary<kTokPlus>;
    case kTokBitNot:
      return NumUnary<kTokBitNot>;
    default:
      return nullptr;
  }
}

XNum NumBinaryFor(int op) {
#define LX_CASE(OP) \
  case OP:          \
    return NumBinary<OP>;
  switch (op) {
    LX_BINARY_OPS(LX_CASE)
    default:
      return nullptr;
  }
#undef LX_CASE
}

// The binary operator of a compound assignment; 0 for plain assignment.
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

enum class AssignForm {
  kLocalConst,
  kLocal,
  kSelf,
  kGlobal,
  kLocalElement,
  kSelfElement,
  kGlobalElement,
  kAny
};

template <int Op>
XExec AssignFunction(AssignForm form) {
  switch (form) {
    case AssignForm::kLocalConst:
      return ExecAssignLocalConst<Op>;
    case AssignForm::kLocal:
      return ExecAssignLocal<Op>;
    case AssignForm::kSelf:
      return ExecAssignList<Op, false>;
    case AssignForm::kGlobal:
      return ExecAssignList<Op, true>;
    case AssignForm::kLocalElement:
      return ExecAssignElement<Op, kTargetLocal>;
    case AssignForm::kSelfElement:
      return ExecAssignElement<Op, kTargetSelf>;
    case AssignForm::kGlobalElement:
      return ExecAssignElement<Op, kTargetGlobal>;
    default:
      return ExecAssign<Op>;
  }
}

XExec AssignFor(int assign_op, AssignForm form) {
  switch (CombineOperator(assign_op)) {
    case 0:
      return AssignFunction<0>(form);
    case kTokPlus:
      return AssignFunction<kTokPlus>(form);
    case kTokMinus:
      return AssignFunction<kTokMinus>(form);
    case kTokTimes:
      return AssignFunction<kTokTimes>(form);
    case kTokDivide:
      return AssignFunction<kTokDivide>(form);
    case kTokBitOr:
      return AssignFunction<kTokBitOr>(form);
    case kTokBitAnd:
      return AssignFunction<kTokBitAnd>(form);
    default:
      return AssignFunction<kTokBitXor>(form);
  }
}

class Builder {
 public:
  explicit Builder(ExecProgram& p) : p_(p) {}

  XNode* Expr(const RToken& t) {
    XNode* n = New(t);
    n->eval = EvalNotExpression;
    n->exec = ExecNotStatement;
    switch (t.kind) {
      case kNodeConstant:
        n->value = t.value;
        n->eval = EvalConst;
        if (t.value.is_real()) n->num = NumConst;
        break;
      case kNodeCall:
        for (const RToken& c : t.children) n->kids.push_back(Expr(c));
        if (t.op < kFirstScriptId) {
          const FunctionEntry* fe = GetFunction(t.op);
          n->handler = fe ? fe->handler : nullptr;
        }
        n->eval = EvalCall;
        break;
      case kNodeFixedVariable:
        Variable(n, t.target, false);
        break;
      case kNodeVariable: {
        const RToken& target = t.children[0];
        if (t.children.size() > 1) n->b = Expr(t.children[1]);
        if (t.children.size() > 2) n->c = Expr(t.children[2]);
        if (target.kind == kNodeConstant && target.value.is_real()) {
          Variable(n, NearestEvenInt32(target.value.real()), true);
        } else {
          n->a = Expr(target);
          n->eval = EvalVariable;
        }
        break;
      }
      case kNodeUnary:
        n->a = Expr(t.children[0]);
        if (XEval e = UnaryFor(t.op)) n->eval = e;
        if (t.op == kTokNot) n->test = TestNot;
        if (n->a->num) UseNum(n, NumUnaryFor(t.op));
        break;
      case kNodeBinary:
        n->a = Expr(t.children[0]);
        n->b = Expr(t.children[1]);
        if (XEval e = BinaryFor(t.op)) n->eval = e;
        n->test = TestFor(t.op);
        if (n->a->num && n->b->num) UseNum(n, NumBinaryFor(t.op));
        break;
      default:
        break;
    }
    return n;
  }

  XNode* Stmt(const RToken& t, bool top = false) {
    if (t.kind == kNodeCall) {
      XNode* n = Expr(t);
      n->exec = ExecCallStatement;
      return n;
    }
    XNode* n = New(t);
    n->eval = EvalNotExpression;
    n->exec = ExecNotStatement;
    const auto& ch = t.children;
    switch (t.kind) {
      case kNodeBlock:
        // A block of one statement runs as that statement.
        if (ch.size() == 1 && !top) return Stmt(ch[0]);
        for (const RToken& c : ch) n->kids.push_back(Stmt(c));
        n->exec = ExecBlock;
        break;
      case kNodeAssign:
        Assignment(n, t);
        break;
      case kNodeIf:
        n->a = Expr(ch[0]);
        n->b = Stmt(ch[1]);
        if (ch.size() > 2) n->c = Stmt(ch[2]);
        n->exec = ExecIf;
        break;
      case kNodeWhile:
      case kNodeWith:
      case kNodeRepeat:
        n->a = Expr(ch[0]);
        n->b = Stmt(ch[1]);
        n->exec = t.kind == kNodeWhile ? ExecWhile : t.kind == kNodeWith ? ExecWith : ExecRepeat;
        break;
      case kNodeDo:
        n->a = Stmt(ch[0]);
        n->b = Expr(ch[1]);
        n->exec = ExecDo;
        break;
      case kNodeFor:
        n->a = Stmt(ch[0]);
        n->b = Expr(ch[1]);
        n->c = Stmt(ch[2]);
        n->d = Stmt(ch[3]);
        n->exec = ExecFor;
        break;
      case kNodeSwitch:
        n->a = Expr(ch[0]);
        for (size_t i = 1; i < ch.size(); ++i) n->kids.push_back(Stmt(ch[i]));
        n->exec = ExecSwitch;
        break;
      case kNodeCase:
        n->a = Expr(ch[0]);
        n->exec = ExecCaseOutside;
        break;
      case kNodeDefault:
        n->exec = ExecDefaultOutside;
        break;
      case kNodeReturn:
        n->a = Expr(ch[0]);
        n->exec = ExecReturn;
        break;
      case kNodeExit:
        n->exec = ExecExit;
        break;
      case kNodeBreak:
        n->exec = ExecBreak;
        break;
      case kNodeContinue:
        n->exec = ExecContinue;
        break;
      case kNodeVar:
        n->exec = ExecNothing;
        break;
      default:
        break;  // the empty statement and expressions: "Statement expected."
    }
    return n;
  }

 private:
  XNode* New(const RToken& t) {
    XNode* n = &p_.nodes.emplace_back();
    n->kind = t.kind;
    n->pos = t.position;
    n->op = t.op;
    return n;
  }

  int Slot(int id) {
    auto& ids = p_.local_ids;
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) return static_cast<int>(it - ids.begin());
    ids.push_back(id);
    return static_cast<int>(ids.size()) - 1;
  }

  static bool OnSelfOrOther(int target) {
    return target == kTargetSelf || target == kTargetUnqualified || target == kTargetOther;
  }

  // Whether `id` is argument0..15 (slot: its number) or argument (slot -1).
  static bool ArgumentSlot(int id, int32_t& slot) {
    static const int array = FindBuiltinVariable("argument");
    static const int first = FindBuiltinVariable("argument0");
    if (array >= 0 && id == array) {
      slot = -1;
      return true;
    }
    if (first >= 0 && id >= first && id < first + kMaxArguments &&
        GetBuiltinVariable(id)->name == "argument" + std::to_string(id - first)) {
      slot = id - first;
      return true;
    }
    return false;
  }

  // A variable with a target known now; indices (b, c) are already built.
  // Operator nodes over pure numeric operands try the numeric path first.
  static void UseNum(XNode* n, XNum num) {
    if (!num || n->eval == EvalNotExpression) return;
    n->num = num;
    n->slow = n->eval;
    n->eval = EvalTryNum;
  }

  static bool IndicesAreNumeric(const XNode* n) {
    return n->b && n->b->num && (!n->c || n->c->num);
  }

  void Variable(XNode* n, int target, bool indexed) {
    const int id = n->op;
    n->target = target;
    const bool builtin = id < kBuiltinIdLimit;
    if (builtin) n->builtin = GetBuiltinVariable(id);
    if (target == kTargetLocal) n->slot = Slot(id);
    n->eval = EvalVariable;
    const bool on_self = target == kTargetSelf || target == kTargetUnqualified;
    if (builtin && OnSelfOrOther(target) && ArgumentSlot(id, n->slot)) {
      n->eval = n->slot < 0 ? EvalArgumentArray : EvalArgument;
      if (n->slot >= 0) n->num = NumArgument;
      return;
    }
    if (indexed && n->b) {
      const bool numeric = IndicesAreNumeric(n);
      if (target == kTargetLocal) {
        n->eval = EvalIndexedLocal;
        if (numeric) n->num = NumIndexedLocal;
      } else if (on_self && !builtin) {
        n->eval = EvalIndexedList<false>;
        if (numeric) n->num = NumIndexedList<false>;
      } else if (target == kTargetGlobal) {
        n->eval = EvalIndexedList<true>;
        if (numeric) n->num = NumIndexedList<true>;
      }
      return;
    }
    if (target == kTargetLocal) {
      n->eval = EvalLocal;
      n->num = NumLocal;
    } else if (on_self) {
      n->eval = builtin ? EvalInstanceBuiltin<false> : EvalInstanceUser<false>;
      n->num = builtin ? NumInstanceBuiltin<false> : NumInstanceUser<false>;
    } else if (target == kTargetOther) {
      n->eval = builtin ? EvalInstanceBuiltin<true> : EvalInstanceUser<true>;
      n->num = builtin ? NumInstanceBuiltin<true> : NumInstanceUser<true>;
    } else if (target == kTargetGlobal) {
      n->eval = EvalGlobal;
      n->num = NumGlobal;
    }
  }

  void Assignment(XNode* n, const RToken& t) {
    n->a = Expr(t.children[0]);
    n->b = Expr(t.children[1]);
    const XNode* var = n->a;
    AssignForm form = AssignForm::kAny;
    const XEval e = var->eval;
    if (e == EvalLocal)
      form = n->b->eval == EvalConst ? AssignForm::kLocalConst : AssignForm::kLocal;
    else if (e == EvalInstanceUser<false>)
      form = AssignForm::kSelf;
    else if (e == EvalGlobal)
      form = AssignForm::kGlobal;
    else if (e == EvalIndexedLocal)
      form = AssignForm::kLocalElement;
    else if (e == EvalIndexedList<false>)
      form = AssignForm::kSelfElement;
    else if (e == EvalIndexedList<true>)
      form = AssignForm::kGlobalElement;
    n->exec = AssignFor(t.op, form);
  }

  ExecProgram& p_;
};

// ---- Stack guard ---------------------------------------------------------------

int g_depth = 0;
uintptr_t g_stack_limit = 0;  // the stack may grow down to here

struct DepthGuard {
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
};

// Storage for the locals of one execution: on the stack when few.
class Locals {
 public:
  explicit Locals(size_t count) : count_(count) {
    slots_ = count <= kInline ? reinterpret_cast<LocalSlot*>(inline_) : heap_.allocate(count);
    for (size_t i = 0; i < count; ++i) new (&slots_[i]) LocalSlot();
  }
  ~Locals() {
    for (size_t i = 0; i < count_; ++i) slots_[i].~LocalSlot();
    if (count_ > kInline) heap_.deallocate(slots_, count_);
  }
  LocalSlot* get() { return slots_; }

 private:
  static constexpr size_t kInline = 6;
  size_t count_;
  LocalSlot* slots_;
  std::allocator<LocalSlot> heap_;
  alignas(LocalSlot) unsigned char inline_[kInline * sizeof(LocalSlot)];
};

}  // namespace

std::unique_ptr<ExecProgram> BuildExecProgram(const CCode& code, const RToken& root) {
  auto p = std::make_unique<ExecProgram>();
  Builder b(*p);
  p->is_program = code.kind() == kProgramCode;
  if (p->is_program) {
    p->empty_program = root.kind == kNodeEmptyProgram;
    if (!p->empty_program) p->root = b.Stmt(root, true);
  } else {
    p->root = b.Expr(root);
  }
  return p;
}

bool ExecuteCode(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  ClearCompileError();
  if (!code || !code->compiled()) {
    FormatCodeError(code, 1, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code->kind() == kConstantCode) {
    result = code->constant_value();
    return true;
  }
  if (!self || !other) {
    FormatCodeError(code, 1, "Internal Error: Executing code for nil instance.");
    return false;
  }
  const ExecProgram* p = code->exec();
  if (p->is_program) {
    if (p->empty_program) return true;
    if (p->root->kind != kNodeBlock) {
      FormatCodeError(code, 1, "This is not a program.");
      return false;
    }
  }
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (g_depth == 0) {
    const size_t budget = StackBudget();
    g_stack_limit = here > budget ? here - budget : 0;
  } else if (here < g_stack_limit) {
    FormatCodeError(code, 1, "Recursion too deep.");
    return false;
  }
  DepthGuard depth;
  Locals locals(p->local_ids.size());
  Frame f{self, other, code, p, &result, locals.get(), nullptr};
  if (p->is_program) return p->root->exec(p->root, f) != kCompletionError;
  return p->root->eval(p->root, f, result);
}

bool RunCode(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  ReportErrorInContext(RecordedMessage(), false);
  ClearCompileError();
  return false;
}

bool EvaluateCode(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  result.SetString("ERROR");
  return false;
}

}  // namespace lx
