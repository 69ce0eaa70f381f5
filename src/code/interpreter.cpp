// The interpreter: runs the register instructions of a compiled code piece
// (bytecode.h) with one threaded dispatch loop.
//
// Registers come from a stack of value blocks that outlives the calls, so a
// call allocates nothing: free registers hold no strings, a frame marks its
// locals unwritten on entry and releases the strings it leaves on exit.
// Reals are read and written in place; strings are shared and moved out of
// temporaries rather than copied. A script called from game code runs in the
// caller's loop on a frame of its own, its arguments being the caller's
// argument registers.
#include "code/interpreter.h"

#include <alloca.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "code/bytecode.h"
#include "code/code.h"
#include "code/error.h"
#include "code/exec.h"
#include "code/operators.h"
#include "code/scripts.h"
#include "code/stack_budget.h"
#include "code/world_access.h"
#include "world/instance.h"

namespace lx {

namespace {

// ---- Register stack --------------------------------------------------------

class RegisterStack {
 public:
  // The stack position before a Take. Give restores chunk, top and limit together, so registers
  // must be given back in the reverse order they were taken.
  struct Mark {
    size_t chunk;
    RValue* top;
    RValue* limit;
  };

  // Saves the old position in mark, then hands out n contiguous registers. When the current chunk
  // has fewer than n left, the whole block goes to the next chunk, and the old chunk's tail stays
  // idle until Give returns to it.
  [[gnu::always_inline]] RValue* Take(size_t n, Mark& mark) {
    mark = {chunk_, top_, limit_};
    if (static_cast<size_t>(limit_ - top_) < n) NextChunk(n);
    RValue* r = top_;
    top_ += n;
    return r;
  }
  // Free registers may keep stale reals (every register is written before
  // it is read); strings and unwritten marks must go.
  [[gnu::always_inline]] void Give(RValue* regs, size_t n, const Mark& mark) {
    // One pass ORs the kinds of all registers: when the result is exactly kReal, all are reals and
    // nothing is rewritten. Otherwise a second pass turns each string or unset mark into the real
    // 0.
    int32_t kinds = 0;
    for (size_t i = 0; i < n; ++i) kinds |= regs[i].kind();
    if (kinds != kReal) {
      for (size_t i = 0; i < n; ++i) {
        if (!regs[i].is_real()) regs[i].SetReal(0);
      }
    }
    chunk_ = mark.chunk;
    top_ = mark.top;
    limit_ = mark.limit;
  }

 private:
  // Moves to the next chunk, made (or made larger) to hold n registers.
  [[gnu::noinline]] void NextChunk(size_t n) {
    ++chunk_;  // from "none" (all ones) to 0
    if (chunk_ == chunks_.size()) {
      chunks_.emplace_back();
      sizes_.push_back(0);
    }
    // A reused chunk that is too small is replaced, not grown; chunks above chunk_ are unused when
    // this runs. Example: n = 100 makes a chunk of 8192 registers, n = 10000 one of 10000.
    if (sizes_[chunk_] < n) {
      sizes_[chunk_] = std::max<size_t>(n, 8192);
      chunks_[chunk_] = std::make_unique<RValue[]>(sizes_[chunk_]);
    }
    top_ = chunks_[chunk_].get();
    limit_ = top_ + sizes_[chunk_];
  }

  std::vector<std::unique_ptr<RValue[]>> chunks_;
  std::vector<size_t> sizes_;
  size_t chunk_ = static_cast<size_t>(-1);
  RValue* top_ = nullptr;
  RValue* limit_ = nullptr;
};

// Shared by nested ExecuteCode calls and by the script frames run inside a loop; all of them take
// and give in stack order.
RegisterStack g_registers;
CVariableList* const g_globals = &GlobalVariables();

// The instance lists of the running with statements (reused, never freed).
std::deque<std::vector<CInstance*>> g_with_lists;
// The number of g_with_lists entries held by running with statements that visit a list. The deque
// keeps earlier lists in place when a new one is added.
size_t g_with_used = 0;

// Holds the self and other to restore when the with ends, plus the g_with_lists entry and the
// position of the instance being visited.
struct WithState {
  CInstance* self;
  CInstance* other;
  int list;  // -1: a single instance
  size_t pos;
};

// Elements of `var` locals used as arrays, by register.
using Rows = std::vector<std::vector<RValue>>;
// Stands in for a frame's local arrays before any exist, so reads never allocate.
const Rows kNoRows;

// One running code piece. The root frame lives on ExecuteCode's stack, and script frames come from
// g_frame_pool. The first local_ids.size() registers of regs are the var locals; a local's
// register is its position in local_ids.
struct Frame {
  const CCode* code = nullptr;
  const ExecProgram* p = nullptr;
  RValue* regs = nullptr;
  RValue* result = nullptr;
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  WithState* with = nullptr;
  // Made on the first write through LocalRows, with one Rows per local register. Element [0,0] of
  // a local is its register, never a row entry.
  std::unique_ptr<std::vector<Rows>> local_rows;
  // Locals reached through a computed target whose id has no register.
  std::unique_ptr<CVariableList> extra_locals;

  // A script frame run inside the caller's loop: where to go back to and
  // what to give back.
  Frame* caller = nullptr;
  Instr* pc = nullptr;  // the caller's: its call instruction
  int script = -1;
  RValue* saved_args = nullptr;
  int saved_count = 0;
  RegisterStack::Mark mark{};
  // used is how many registers Give scans. with_base is g_with_used at entry; it is restored on
  // leave, so with lists still open at a return are released.
  size_t used = 0;
  size_t with_base = 0;
  std::vector<WithState> with_storage;
};

// Script frames run inside a caller's loop, reused (never freed). Past this
// many the calls nest through the interpreter again, where the stack guard
// stops runaway recursion.
constexpr size_t kMaxLoopFrames = 2048;
// Held through unique_ptr so that a frame keeps its address while the vector grows, and each
// callee's caller pointer stays valid.
std::vector<std::unique_ptr<Frame>> g_frame_pool;
size_t g_frames_used = 0;

// The program of a script that can run inside the caller's loop: compiled,
// a program with statements. Anything else takes the general entry.
[[gnu::always_inline]] inline const ExecProgram* PlainProgram(const CCode* code) {
  if (!code || !code->compiled() || code->kind() != kProgramCode) return nullptr;
  const ExecProgram* p = code->exec();
  return p->empty_program || p->not_a_program ? nullptr : p;
}

[[gnu::always_inline]] inline Frame& EnterScriptFrame(const CCode* code, const ExecProgram* p, int script, RValue& result,
                        const Frame& caller, RValue* args, int count) {
  // Pool frames are used in stack order: g_frames_used counts those in use, and a frame left by an
  // earlier call is reused.
  if (g_frames_used == g_frame_pool.size()) g_frame_pool.push_back(std::make_unique<Frame>());
  Frame& g = *g_frame_pool[g_frames_used++];
  // Done here as ExecuteCode does at its start, so the script records its own first error.
  ClearCompileError();
  g.code = code;
  g.p = p;
  g.result = &result;
  g.self = caller.self;
  g.other = caller.other;
  g.regs = g_registers.Take(static_cast<size_t>(p->registers), g.mark);
  // Locals start unset, so reading one before writing it reaches ReadFailed: the real 0 or the
  // unknown-variable error.
  for (size_t i = 0; i < p->local_ids.size(); ++i) g.regs[i].MarkUnset();
  g.used = static_cast<size_t>(p->used_registers);
  g.with_base = g_with_used;
  if (p->with_depth > 0) {
    g.with_storage.resize(static_cast<size_t>(p->with_depth));
    g.with = g.with_storage.data();
  } else {
    g.with = nullptr;
  }
  g.script = script;
  // Works like ArgumentsScope: the caller's slots are saved and the caller's argument registers
  // become the script's slots, until LeaveScriptFrame restores them.
  g.saved_args = g_arguments;
  g.saved_count = g_argument_count;
  g_arguments = args;
  g_argument_count = count;
  return g;
}

[[gnu::always_inline]] inline void LeaveScriptFrame(Frame& g) {
  // Releases the lists of with statements still open when the script returns.
  g_with_used = g.with_base;
  g_registers.Give(g.regs, g.used, g.mark);
  // Freed now, so the pooled frame starts its next call with no arrays and no extra locals.
  if (g.local_rows) g.local_rows.reset();
  if (g.extra_locals) g.extra_locals.reset();
  g_arguments = g.saved_args;
  g_argument_count = g.saved_count;
  --g_frames_used;
}

// ---- Helpers of the slow paths ------------------------------------------------

[[gnu::noinline]] bool Fail(Frame& f, int pos, std::string_view message) {
  FormatCodeError(f.code, pos, message);
  return false;
}

// A read found nothing: the real 0 when uninitialised variables read as 0,
// otherwise the error.
[[gnu::noinline]] bool ReadFailed(Frame& f, int pos, int id, bool indexed, RValue& out) {
  if (UninitialisedAreZero()) {
    out.SetReal(0);
    return true;
  }
  std::string m = "Unknown variable " + VariableIdName(id);
  // Example: reading a[3] when a is missing gives "Unknown variable a or array index out of
  // bounds".
  if (indexed) m += " or array index out of bounds";
  return Fail(f, pos, m);
}

// An array index: 0 to 31999, halves rounded to even.
[[gnu::noinline]] const char* IndexSlow(const RValue& v, int& out) {
  if (v.is_string()) return "Wrong type of array index";
  // Rounds half to even: 2.5 gives 2, 3.5 gives 4 and -0.4 gives 0. -0.6 gives -1, which is
  // negative, and 31999.5 gives 32000, which is too large.
  const int64_t i = NearestEvenInt64(v.real());
  if (i < 0) return "Negative array index";
  if (i >= kArrayDimension) return "Array index >= 32000";
  out = static_cast<int>(i);
  return nullptr;
}
// A real index in range, rounded halves to even: the processor's own
// rounding (the program never leaves round-to-nearest-even).
[[gnu::always_inline]] inline bool IndexInRange(double d, int& out) {
#if defined(__SSE2__)
  // The SSE conversion rounds half to even in the default mode. -0.5 becomes 0, and 31999.5, which
  // would become 32000, is kept out by the bound. NaN fails both tests and goes to IndexSlow.
  if (d >= -0.5 && d < kArrayDimension - 0.5) {
    out = _mm_cvtsd_si32(_mm_set_sd(d));
    return true;
  }
#else
  // Without SSE only whole numbers pass; fractions and everything else are rounded in IndexSlow.
  if (d >= 0 && d < kArrayDimension) {
    const int i = static_cast<int>(d);
    if (i == d) {
      out = i;
      return true;
    }
  }
#endif
  return false;
}

[[gnu::always_inline]] inline const char* Index(const RValue& v, int& out) {
  if (v.is_real() && IndexInRange(v.number(), out)) return nullptr;
  return IndexSlow(v, out);
}

// An index given as register + offset (the register known to hold a real
// when the offset is not 0; -1: no register).
[[gnu::always_inline]] inline const char* IndexAt(const RValue* R, int reg, int off, int& out) {
  // The offset is added before rounding: a register holding 2.6 with offset 1 gives 3.6, which is
  // index 4. With no register, the offset alone is the index.
  double d = off;
  if (reg >= 0) {
    const RValue& v = R[reg];
    if (!v.is_real()) return IndexSlow(v, out);  // (never with an offset)
    d += v.number();
  }
  if (IndexInRange(d, out)) return nullptr;
  return IndexSlow(RValue(d), out);
}

// Row and column of an element instruction (c, e: registers; f: offsets).
[[gnu::always_inline]] inline const char* RowColumn(const RValue* R, const Instr* pc, int& row,
                                                    int& col) {
  // One index (e == kNoIndex) addresses column col of row 0.
  if (pc->e == kNoIndex) {
    row = 0;
    return IndexAt(R, pc->c, Offset1(pc->f), col);
  }
  if (const char* err = IndexAt(R, pc->c, Offset1(pc->f), row)) return err;
  return IndexAt(R, pc->e, Offset2(pc->f), col);
}

// Row and column from index registers (i2 < 0: one index).
const char* RowColumnRegs(const RValue* R, int i1, int i2, int& row, int& col) {
  if (i2 < 0) {
    row = 0;
    return Index(R[i1], col);
  }
  if (const char* err = Index(R[i1], row)) return err;
  return Index(R[i2], col);
}

// The element (row, col >= 0) of an array, or nullptr (pointer compares:
// no division by the element size).
[[gnu::always_inline]] inline RValue* ElementIn(const Rows& rows, int row, int col) {
  auto r = rows.begin() + row;
  if (r >= rows.end()) return nullptr;
  auto e = r->begin() + col;
  return e < r->end() ? const_cast<RValue*>(&*e) : nullptr;
}

[[gnu::always_inline]] inline const RValue* ElementAt(const RValue& plain, const Rows& rows,
                                                      int row, int col) {
  // Element [0,0] is the variable's plain value itself; the rows hold only the other elements.
  if ((row | col) == 0) return &plain;
  return ElementIn(rows, row, col);
}

// Grows the array to hold the element (rows and columns as needed).
[[gnu::noinline]] RValue& GrowToElement(Rows& rows, int row, int col) {
  // Writing [2,5] into empty rows makes three rows; the third holds six default-constructed values
  // and the others stay empty.
  if (static_cast<size_t>(row) >= rows.size()) rows.resize(row + 1);
  std::vector<RValue>& r = rows[row];
  if (static_cast<size_t>(col) >= r.size()) r.resize(col + 1);
  return r[col];
}

[[gnu::always_inline]] inline RValue& MakeElementAt(RValue& plain, Rows& rows, int row, int col) {
  if ((row | col) == 0) return plain;
  if (RValue* e = ElementIn(rows, row, col)) return *e;
  return GrowToElement(rows, row, col);
}

[[gnu::noinline]] void MakeLocalRows(Frame& f) {
  f.local_rows = std::make_unique<std::vector<Rows>>(f.p->local_ids.size());
}
[[gnu::always_inline]] inline Rows& LocalRows(Frame& f, int reg) {
  if (!f.local_rows) MakeLocalRows(f);
  return (*f.local_rows)[reg];
}
[[gnu::always_inline]] inline const Rows& LocalRowsIfAny(const Frame& f, int reg) {
  return f.local_rows ? (*f.local_rows)[reg] : kNoRows;
}

// A linear search, used only for references whose local register was not fixed when compiled.
int LocalById(const Frame& f, int id) {
  const auto& ids = f.p->local_ids;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) return static_cast<int>(i);
  }
  return -1;
}

bool ReadLocal(Frame& f, int reg, int id, int index, RValue& out) {
  if (reg < 0) reg = LocalById(f, id);
  // A local with no register lives in extra_locals, which is made on the first write.
  if (reg < 0) return f.extra_locals && f.extra_locals->Get(id, index, out);
  const RValue& plain = f.regs[reg];
  // An unset local reads as missing, whatever index is asked.
  if (plain.is_unset()) return false;
  // The combined index splits back into row and column: 32005 gives row 1, column 5.
  const RValue* e = ElementAt(plain, LocalRowsIfAny(f, reg), index / kArrayDimension,
                              index % kArrayDimension);
  if (!e) return false;
  out = *e;
  return true;
}

void WriteLocal(Frame& f, int reg, int id, int index, const RValue& value) {
  if (reg < 0) reg = LocalById(f, id);
  if (reg < 0) {
    if (!f.extra_locals) f.extra_locals = std::make_unique<CVariableList>();
    f.extra_locals->Set(id, index, value);
    return;
  }
  RValue& plain = f.regs[reg];
  // Writing an element of an unset local first sets its plain value to 0, so after a[3] = 1,
  // reading a gives 0 instead of an error.
  if (plain.is_unset()) plain.SetReal(0);
  MakeElementAt(plain, LocalRows(f, reg), index / kArrayDimension, index % kArrayDimension) =
      value;
}

// Dispatches on the target. Self, other and unqualified read those instances, global reads the
// global list, noone finds nothing, and any other target goes to GetTargetVariable.
bool ReadVar(Frame& f, int target, int local, int id, int index, RValue& out) {
  switch (target) {
    case kTargetLocal:
      return ReadLocal(f, local, id, index, out);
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

bool WriteVar(Frame& f, int target, int local, int id, int index, const RValue& value) {
  switch (target) {
    case kTargetLocal:
      WriteLocal(f, local, id, index, value);
      return true;
    case kTargetUnqualified:
    case kTargetSelf:
      return SetInstanceVariable(f.self, id, index, value);
    case kTargetOther:
      return SetInstanceVariable(f.other, id, index, value);
    case kTargetGlobal:
      GlobalVariables().Set(id, index, value);
      return true;
    // A write to noone fails; SETV turns that failure into "Cannot assign to the variable".
    case kTargetNoone:
      return false;
    default:
      return SetTargetVariable(target, id, index, value);
  }
}

// Target and combined index of a general variable reference; errors at pos.
bool Address(Frame& f, const VarRef& r, int pos, int& target, int& index) {
  // A target held in a register replaces the fixed one, rounded half to even. The indices combine
  // into row * kArrayDimension + col, or 0 when there are none.
  target = r.fixed_target;
  if (r.target_reg >= 0) {
    const RValue& t = f.regs[r.target_reg];
    if (t.is_string()) return Fail(f, pos, "Wrong type of variable index");
    target = NearestEvenInt32(t.real());
  }
  index = 0;
  if (r.index1 < 0) return true;
  int row, col;
  if (const char* e = RowColumnRegs(f.regs, r.index1, r.index2, row, col)) return Fail(f, pos, e);
  index = row * kArrayDimension + col;
  return true;
}

// ---- Operators ------------------------------------------------------------------

// l op r into dst; false with `err` set on failure (dst unchanged). Reals
// take the inline path; everything else the operators of operators.h.
template <int Op>
[[gnu::noinline]] const char* BinarySlow(RValue& dst, const RValue& l, const RValue& r) {
  // When dst is the left operand, the operator works on it in place. Otherwise it works on a copy
  // of l that is moved into dst only on success, so a failure leaves dst unchanged even when dst
  // is also the right operand.
  if (&dst == &l) return BinaryOp<Op>(dst, r);
  RValue t = l;
  if (const char* e = BinaryOp<Op>(t, r)) return e;
  dst = std::move(t);
  return nullptr;
}

template <int Op>
[[gnu::always_inline]] inline const char* Binary(RValue& dst, const RValue& l, const RValue& r) {
  if (l.is_real() && r.is_real()) {
    double v;
    // A false answer from RealBinary is reported as division or modulo by 0, depending on the
    // operator.
    if (!RealBinary<Op>(l.number(), r.number(), v)) {
      return Op == kTokMod ? "Modulo by 0." : "Division by 0.";
    }
    dst.SetReal(v);
    return nullptr;
  }
  return BinarySlow<Op>(dst, l, r);
}

template <int Op>
[[gnu::always_inline]] inline const char* BinaryK(RValue& dst, const RValue& l, double k) {
  if (l.is_real()) {
    double v;
    if (!RealBinary<Op>(l.number(), k, v)) return Op == kTokMod ? "Modulo by 0." : "Division by 0.";
    dst.SetReal(v);
    return nullptr;
  }
  return BinarySlow<Op>(dst, l, RValue(k));
}

template <int Op>
[[gnu::always_inline]] inline const char* BinaryKR(RValue& dst, double k, const RValue& r) {
  if (r.is_real()) {
    double v;
    if (!RealBinary<Op>(k, r.number(), v)) return Op == kTokMod ? "Modulo by 0." : "Division by 0.";
    dst.SetReal(v);
    return nullptr;
  }
  RValue t(k);
  if (const char* e = BinaryOp<Op>(t, r)) return e;
  dst = std::move(t);
  return nullptr;
}

// A comparison: 1 or 0, or -1 with `err` set.
template <int Op>
[[gnu::noinline]] int CompareSlow(const RValue& l, const RValue& r, const char*& err) {
  RValue t = l;
  // The comparison leaves a real; any nonzero value counts as true.
  if ((err = BinaryOp<Op>(t, r))) return -1;
  return t.real() != 0;
}
template <int Op>
[[gnu::always_inline]] inline int Compare(const RValue& l, const RValue& r, const char*& err) {
  if (l.is_real() && r.is_real()) {
    double v;
    // RealBinary's answer is not checked on this path.
    RealBinary<Op>(l.number(), r.number(), v);
    return v != 0;
  }
  return CompareSlow<Op>(l, r, err);
}
template <int Op>
[[gnu::always_inline]] inline int CompareK(const RValue& l, double k, const char*& err) {
  if (l.is_real()) {
    double v;
    RealBinary<Op>(l.number(), k, v);
    return v != 0;
  }
  return CompareSlow<Op>(l, RValue(k), err);
}

// Compound assignment in place: cur op= v.
[[gnu::always_inline]] inline const char* Combine(int op, RValue& cur, const RValue& v) {
  // Real += and -= update cur directly; every other case goes to ApplyBinary, which also works on
  // cur.
  if (cur.is_real() && v.is_real()) {
    if (op == kTokPlus) {
      cur.SetReal(cur.number() + v.number());
      return nullptr;
    }
    if (op == kTokMinus) {
      cur.SetReal(cur.number() - v.number());
      return nullptr;
    }
  }
  return ApplyBinary(op, cur, v);
}

// A real never matches a string; reals match by value and strings by text.
bool SameValue(const RValue& a, const RValue& b) {
  if (a.kind() != b.kind()) return false;
  return a.is_real() ? a.real() == b.real() : a.text() == b.text();
}

// Releases strings left in argument registers after a call, so free registers hold no strings;
// when every argument is a real, nothing is written.
[[gnu::always_inline]] inline void ClearArguments(RValue* args, int count) {
  int32_t kinds = 0;
  for (int i = 0; i < count; ++i) kinds |= args[i].kind();
  if (kinds == kReal) return;
  for (int i = 0; i < count; ++i) {
    if (args[i].is_string()) args[i].SetReal(0);
  }
}


// ---- The dispatch loop --------------------------------------------------------------

bool Run(Frame& root) {
  Frame* f = &root;
  int nested = 0;  // script frames entered in this run
  // The table order must follow the opcode numbering: the plain opcodes, then RR, RK and KR for
  // each binary operator, then four jump forms for each comparison. The static_assert checks only
  // the count.
  static const void* const kLabels[] = {
#define LX_OP(NAME) &&L_##NAME,
      LX_OPCODES(LX_OP)
#undef LX_OP
#define LX_OP(NAME, TOK) &&L_##NAME##_RR, &&L_##NAME##_RK, &&L_##NAME##_KR,
          LX_BINARY_OPCODES(LX_OP)
#undef LX_OP
#define LX_OP(NAME, TOK) &&L_J##NAME##_RR_T, &&L_J##NAME##_RR_F, &&L_J##NAME##_RK_T, &&L_J##NAME##_RK_F,
              LX_COMPARE_OPCODES(LX_OP)
#undef LX_OP
  };
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == OP_COUNT);

  // Instructions are written while they run: script calls cache their lookup in p and e, and
  // COPYELS keeps its source hint in a.
  Instr* code = const_cast<Instr*>(f->p->code.data());
  Instr* pc = code;
  RValue* R = f->regs;
  const char* err = nullptr;
  // Shared with addel_missing and setel_slow, which read them after a goto.
  int row = 0, col = 0;  // of the element instructions
  CVariableList& globals = *g_globals;

#define DISPATCH() goto* kLabels[pc->op]
#define NEXT()  \
  do {          \
    ++pc;       \
    DISPATCH(); \
  } while (0)
#define JUMP(t)         \
  do {                  \
    pc = code + (t);    \
    DISPATCH();         \
  } while (0)
#define FAIL(m)   \
  do {            \
    err = (m);    \
    goto fail;    \
  } while (0)
#define FAIL2(m)  \
  do {            \
    err = (m);    \
    goto fail2;   \
  } while (0)
#define HINT (pc->d)

  DISPATCH();

L_MOVE:
  // A nonzero c marks the source as a temporary, so its string is moved instead of shared.
  if (pc->c)
    R[pc->a] = std::move(R[pc->b]);
  else
    R[pc->a] = R[pc->b];
  NEXT();
L_LOADK:
  R[pc->a].SetReal(pc->k);
  NEXT();
L_LOADC:
  R[pc->a] = f->p->constants[pc->b];
  NEXT();
L_CHECK: {
  RValue& v = R[pc->b];
  if (v.is_unset()) {
    // ReadFailed stores the real 0 in the local's register, so later reads of the same local pass
    // this check.
    if (!ReadFailed(*f, f->p->pos[pc - code], f->p->local_ids[pc->b], false, v)) goto unwind;
  }
  NEXT();
}
L_ARG: {
  const RValue& v = ArgumentAt(pc->b);
  if (v.is_real())
    R[pc->a].SetReal(v.number());
  else
    R[pc->a] = v;
  NEXT();
}
#define LX_GET(LIST)                                                             \
  if (const RVariable* v = (LIST).Find(pc->b, HINT)) {                           \
    R[pc->a] = v->value;                                                         \
    NEXT();                                                                      \
  }                                                                              \
  if (!ReadFailed(*f, f->p->pos[pc - code], pc->b, false, R[pc->a])) goto unwind; \
  NEXT();
L_GETSELF:
  LX_GET(f->self->variables)
L_GETOTHER:
  LX_GET(f->other->variables)
L_GETGLOBAL:
  LX_GET(globals)
#undef LX_GET
L_GETBSELF:
L_GETBOTHER: {
  const auto* b = static_cast<const BuiltinVariable*>(pc->p);
  // The opcode picks self or other; a missing getter, or one that answers false, counts as an
  // unknown variable.
  if (b && b->get && b->get(pc->op == OP_GETBSELF ? f->self : f->other, 0, R[pc->a])) NEXT();
  if (!ReadFailed(*f, f->p->pos[pc - code], pc->b, false, R[pc->a])) goto unwind;
  NEXT();
}
L_GETELL: {
  if ((err = RowColumn(R, pc, row, col))) goto fail;
  const RValue& plain = R[pc->b];
  const RValue* e =
      plain.is_unset() ? nullptr : ElementAt(plain, LocalRowsIfAny(*f, pc->b), row, col);
  if (e) {
    R[pc->a] = *e;
    NEXT();
  }
  // Only an element other than [0,0] adds "or array index out of bounds" to the message.
  if (!ReadFailed(*f, f->p->pos[pc - code], f->p->local_ids[pc->b], (row | col) != 0, R[pc->a]))
    goto unwind;
  NEXT();
}
L_GETELL1: {
  // The array's elements exist and the index is a whole number in range.
  const RValue& iv = R[pc->c];
  // A zero index, a string, missing rows or a column past the end of row 0 all retry through
  // GETELL, which also handles [0] and the errors.
  if (f->local_rows && iv.is_real() && IndexInRange(iv.number(), col) && col != 0) {
    const Rows& rows = (*f->local_rows)[pc->b];
    if (!rows.empty() && !R[pc->b].is_unset()) {
      auto e = rows[0].begin() + col;
      if (e < rows[0].end()) {
        R[pc->a] = *e;
        NEXT();
      }
    }
  }
  goto L_GETELL;
}
L_GETELS:
L_GETELG: {
  if ((err = RowColumn(R, pc, row, col))) goto fail;
  // The opcode picks self's list or the globals; a missing variable or element goes to ReadFailed.
  CVariableList& list = pc->op == OP_GETELS ? f->self->variables : globals;
  const RVariable* v = list.Find(pc->b, HINT);
  const RValue* e = v ? ElementAt(v->value, v->rows, row, col) : nullptr;
  if (e) {
    R[pc->a] = *e;
    NEXT();
  }
  if (!ReadFailed(*f, f->p->pos[pc - code], pc->b, (row | col) != 0, R[pc->a])) goto unwind;
  NEXT();
}
L_ADDELS: {
  // Computes R[a] = R[g] + element. Index errors are placed at pos2, and an error in the addition
  // at pos.
  if ((err = RowColumn(R, pc, row, col))) goto fail2;
  if (const RVariable* v = f->self->variables.Find(pc->b, HINT)) {
    if (const RValue* e = ElementAt(v->value, v->rows, row, col)) {
      if ((err = Binary<kTokPlus>(R[pc->a], R[pc->g], *e))) goto fail;
      NEXT();
    }
  }
  goto addel_missing;
}
L_ADDELL:
L_ADDELG: {
  if ((err = RowColumn(R, pc, row, col))) goto fail2;
  const RValue* e;
  if (pc->op == OP_ADDELL) {
    const RValue& plain = R[pc->b];
    e = plain.is_unset() ? nullptr : ElementAt(plain, LocalRowsIfAny(*f, pc->b), row, col);
  } else {
    const RVariable* v = globals.Find(pc->b, HINT);
    e = v ? ElementAt(v->value, v->rows, row, col) : nullptr;
  }
  if (e) {
    if ((err = Binary<kTokPlus>(R[pc->a], R[pc->g], *e))) goto fail;
    NEXT();
  }
  goto addel_missing;
}
addel_missing: {
  // The element does not exist: the real 0 by the setting, or the error.
  const int id = pc->op == OP_ADDELL ? f->p->local_ids[pc->b] : pc->b;
  RValue zero;
  // With the zero setting the sum becomes R[g] + 0; otherwise the unknown-variable error unwinds.
  if (!ReadFailed(*f, f->p->pos2[pc - code], id, (row | col) != 0, zero)) goto unwind;
  if ((err = Binary<kTokPlus>(R[pc->a], R[pc->g], zero))) goto fail;
  NEXT();
}
L_GETV: {
  const VarRef& r = *static_cast<const VarRef*>(pc->p);
  const int pos = f->p->pos[pc - code];
  int target, index;
  // Target and index errors stop here; after that, a missing variable reads as 0 or fails.
  if (!Address(*f, r, pos, target, index)) goto unwind;
  if (ReadVar(*f, target, r.local, r.id, index, R[pc->a])) NEXT();
  if (!ReadFailed(*f, pos, r.id, index != 0, R[pc->a])) goto unwind;
  NEXT();
}
L_TGTCHK:
  // This only checks: the error is raised here, and no register is written.
  if (R[pc->b].is_string()) FAIL("Wrong type of variable index");
  NEXT();
L_IDXCHK: {
  int i;
  // The rounded index is thrown away; only its validity is checked, so the error falls at this
  // instruction.
  if ((err = Index(R[pc->b], i))) goto fail;
  NEXT();
}
#define LX_SET(LIST)                               \
  {                                                \
    RVariable& v = (LIST).FindOrAdd(pc->b, HINT);  \
    if (pc->c)                                     \
      v.value = std::move(R[pc->a]);               \
    else                                           \
      v.value = R[pc->a];                          \
    NEXT();                                        \
  }
L_SETSELF:
  LX_SET(f->self->variables)
L_SETGLOBAL:
  LX_SET(globals)
#undef LX_SET
L_CSELF:
L_CGLOBAL: {
  CVariableList& list = pc->op == OP_CSELF ? f->self->variables : globals;
  // An existing variable is combined in place. A missing one reads as 0 or fails, and is added
  // only after the operator succeeds: x += 1 with x missing and the zero setting makes x equal 1.
  if (RVariable* v = list.Find(pc->b, HINT)) {
    if ((err = Combine(pc->c, v->value, R[pc->a]))) goto fail;
    NEXT();
  }
  RValue cur;
  if (!ReadFailed(*f, f->p->pos2[pc - code], pc->b, false, cur)) goto unwind;
  if ((err = ApplyBinary(pc->c, cur, R[pc->a]))) goto fail;
  list.FindOrAdd(pc->b, HINT).value = std::move(cur);
  NEXT();
}
L_SETBSELF: {
  const auto* b = static_cast<const BuiltinVariable*>(pc->p);
  // Read-only variables, and setters that refuse the value, give the assignment error.
  if (b && b->writable && b->set && b->set(f->self, 0, R[pc->a])) NEXT();
  FAIL("Cannot assign to the variable");
}
// The flags in g pick the source: the constant k, a move out of R[a], or a copy of it.
#define LX_STORE(E)                        \
  do {                                     \
    RValue& e_ = (E);                      \
    if (pc->g & kConstSource)              \
      e_.SetReal(pc->k);                   \
    else if (pc->g & kMoveSource)          \
      e_ = std::move(R[pc->a]);            \
    else                                   \
      e_ = R[pc->a];                       \
  } while (0)
L_SETELL: {
  if ((err = RowColumn(R, pc, row, col))) goto fail2;
  // Fast path for a plain assignment (the low 16 bits of g, the operator, are 0) to an existing
  // element other than [0,0] of an initialised local; everything else goes to setel_slow.
  if ((pc->g & 0xFFFF) == 0 && (row | col) != 0 && f->local_rows && !R[pc->b].is_unset()) {
    if (RValue* e = ElementIn((*f->local_rows)[pc->b], row, col)) {
      LX_STORE(*e);
      NEXT();
    }
  }
  goto setel_slow;
}
L_SETELL1: {
  const RValue& iv = R[pc->c];
  // Works as GETELL1 does, for one-index stores; a miss retries through SETELL.
  if (f->local_rows && iv.is_real() && IndexInRange(iv.number(), col) && col != 0) {
    Rows& rows = (*f->local_rows)[pc->b];
    if (!rows.empty() && !R[pc->b].is_unset()) {
      auto e = rows[0].begin() + col;
      if (e < rows[0].end()) {
        if (pc->g & kConstSource)
          e->SetReal(pc->k);
        else if (pc->g & kMoveSource)
          *e = std::move(R[pc->a]);
        else
          *e = R[pc->a];
        NEXT();
      }
    }
  }
  goto L_SETELL;
}
L_COPYELS: {
  // The target's indices first (errors at the target), then the source.
  if ((err = RowColumn(R, pc, row, col))) goto fail2;
  CVariableList& list = f->self->variables;
  // 0xFFFF in a means no hint. The hint that Find leaves is stored back when it fits, for the next
  // run.
  int32_t hint = pc->a == 0xFFFF ? -1 : pc->a;
  const RVariable* src = list.Find(pc->g, hint);
  if (hint >= 0 && hint < 0xFFFF) pc->a = static_cast<uint16_t>(hint);
  const RValue* e = src ? ElementAt(src->value, src->rows, row, col) : nullptr;
  RValue value;
  // Reads the source's element at the same row and column; a missing element gives 0 or the error.
  if (e) {
    value = *e;
  } else if (!ReadFailed(*f, f->p->pos[pc - code], pc->g, (row | col) != 0, value)) {
    goto unwind;
  }
  RVariable& dst = list.FindOrAdd(pc->b, HINT);
  MakeElementAt(dst.value, dst.rows, row, col) = std::move(value);
  NEXT();
}
L_SETELS:
L_SETELG: {
  if ((err = RowColumn(R, pc, row, col))) goto fail2;
  // Only plain assignments take the fast path; compound ones go to setel_slow.
  if ((pc->g & 0xFFFF) == 0) {
    CVariableList& list = pc->op == OP_SETELS ? f->self->variables : globals;
    if (RVariable* v = list.Find(pc->b, HINT)) {
      if ((row | col) == 0) {
        LX_STORE(v->value);
        NEXT();
      }
      if (RValue* e = ElementIn(v->rows, row, col)) {
        LX_STORE(*e);
        NEXT();
      }
    }
  }
  goto setel_slow;
}
#undef LX_STORE
setel_slow: {
  // op is the compound operator token, 0 for a plain assignment. A constant source is put in
  // konst, so both kinds of source are read the same way.
  const int op = pc->g & 0xFFFF;
  RValue konst;
  if (pc->g & kConstSource) konst.SetReal(pc->k);
  RValue& src = pc->g & kConstSource ? konst : R[pc->a];
  RValue* plain;
  Rows* rows;
  RVariable* var = nullptr;
  int id;
  if (pc->op == OP_SETELL || pc->op == OP_SETELL1) {
    plain = &R[pc->b];
    id = f->p->local_ids[pc->b];
    // An unset local becomes 0 for an assignment; for a compound one it counts as missing.
    if (plain->is_unset()) {
      if (op == 0) {
        plain->SetReal(0);
      } else {
        plain = nullptr;
      }
    }
    rows = &LocalRows(*f, pc->b);
  } else {
    CVariableList& list = pc->op == OP_SETELS ? f->self->variables : globals;
    id = pc->b;
    // A compound operation does not create the variable before its value is known, so a failed
    // read leaves no variable behind.
    var = op == 0 ? &list.FindOrAdd(id, HINT) : list.Find(id, HINT);
    plain = var ? &var->value : nullptr;
    rows = var ? &var->rows : nullptr;
  }
  if (op == 0) {
    RValue& e = MakeElementAt(*plain, *rows, row, col);
    if (pc->g & kMoveSource)
      e = std::move(src);
    else
      e = src;
    NEXT();
  }
  if (plain && ElementAt(*plain, *rows, row, col)) {
    // Combined in place, so that text appended to an unshared string grows
    // it without copying.
    if ((err = Combine(op, MakeElementAt(*plain, *rows, row, col), src))) goto fail;
    NEXT();
  }
  // Missing element: it reads as 0 or fails, is combined, and then the variable or element is
  // created and stored.
  RValue cur;
  if (!ReadFailed(*f, f->p->pos2[pc - code], id, (row | col) != 0, cur)) goto unwind;
  if ((err = ApplyBinary(op, cur, src))) goto fail;
  // Looked up again, because the variable may not have existed; an unset local becomes 0, as in
  // WriteLocal.
  if (pc->op == OP_SETELL || pc->op == OP_SETELL1) {
    plain = &R[pc->b];
    if (plain->is_unset()) plain->SetReal(0);
  } else {
    CVariableList& list = pc->op == OP_SETELS ? f->self->variables : globals;
    var = &list.FindOrAdd(id, HINT);
    plain = &var->value;
    rows = &var->rows;
  }
  MakeElementAt(*plain, *rows, row, col) = std::move(cur);
  NEXT();
}
L_SETV: {
  const VarRef& r = *static_cast<const VarRef*>(pc->p);
  int target, index;
  if (!Address(*f, r, f->p->pos2[pc - code], target, index)) goto unwind;
  const RValue& src = R[pc->a];
  bool ok;
  // c holds the compound operator; a missing current value reads as 0 or fails.
  if (pc->c) {
    RValue cur;
    if (!ReadVar(*f, target, r.local, r.id, index, cur) &&
        !ReadFailed(*f, f->p->pos2[pc - code], r.id, index != 0, cur))
      goto unwind;
    if ((err = ApplyBinary(pc->c, cur, src))) goto fail;
    ok = WriteVar(*f, target, r.local, r.id, index, cur);
  } else {
    ok = WriteVar(*f, target, r.local, r.id, index, src);
  }
  // Noone targets and refused writes end here.
  if (!ok) FAIL("Cannot assign to the variable");
  NEXT();
}
L_NOT:
L_NEG:
L_PLUS:
L_BNOT: {
  const RValue& v = R[pc->b];
  // Unary operators take only reals; the opcode picks not, negation, plus or bitwise not.
  if (!v.is_real()) FAIL("Wrong type of arguments to unary operator.");
  const double d = v.number();
  R[pc->a].SetReal(pc->op == OP_NOT   ? RealUnary<kTokNot>(d)
                   : pc->op == OP_NEG ? -d
                   : pc->op == OP_PLUS ? d
                                       : RealUnary<kTokBitNot>(d));
  NEXT();
}
L_JMP:
  JUMP(pc->b);
L_JFALSE_IF: {
  const RValue& v = R[pc->a];
  if (!v.is_real()) FAIL(static_cast<const char*>(pc->p));
  // The _IF form falls through only above 0.5, while the loop forms treat 0.5 itself as true, so
  // 0.5 is false for this jump and true for a loop.
  if (!(v.number() > 0.5)) JUMP(pc->b);
  NEXT();
}
L_JTRUE_LOOP: {
  const RValue& v = R[pc->a];
  if (!v.is_real()) FAIL(static_cast<const char*>(pc->p));
  if (v.number() >= 0.5) JUMP(pc->b);
  NEXT();
}
L_JFALSE_LOOP: {
  const RValue& v = R[pc->a];
  if (!v.is_real()) FAIL(static_cast<const char*>(pc->p));
  if (!(v.number() >= 0.5)) JUMP(pc->b);
  NEXT();
}
L_JSAME:
  if (SameValue(R[pc->a], R[pc->c])) JUMP(pc->b);
  NEXT();
L_REPINIT: {
  const RValue& c = R[pc->c];
  if (!c.is_real()) FAIL("Repeat count must be a number");
  // The count rounds half to even, so 2.5 runs the body twice; a count of 0 or less skips the
  // body.
  const int64_t n = NearestEvenInt64(c.number());
  if (n <= 0) JUMP(pc->b);
  R[pc->a].SetReal(static_cast<double>(n));
  NEXT();
}
L_FORLT: {
  RValue& v = R[pc->a];
  // The step is register e or, when e < 0, the constant g. The limit is register c (0 when c < 0)
  // plus k. For i < 10 with a constant step of 1, x rises by 1 each pass, and jumping back stops
  // once x reaches 10.
  const double x = v.number() + (pc->e >= 0 ? R[pc->e].number() : pc->g);
  v.SetReal(x);
  if (x < (pc->c >= 0 ? R[pc->c].number() : 0.0) + pc->k) JUMP(pc->b);
  NEXT();
}
L_FORLOOP: {
  RValue& v = R[pc->a];
  const double x = v.number() + (pc->e >= 0 ? R[pc->e].number() : pc->g);
  v.SetReal(x);
  const double lim = (pc->c >= 0 ? R[pc->c].number() : 0.0) + pc->k;
  bool go;
  // d holds the comparison; any other token means not equal.
  switch (pc->d) {
    case kTokLess:
      go = x < lim;
      break;
    case kTokLessEqual:
      go = x <= lim;
      break;
    case kTokGreater:
      go = x > lim;
      break;
    case kTokGreaterEqual:
      go = x >= lim;
      break;
    default:
      go = x != lim;
      break;
  }
  if (go) JUMP(pc->b);
  NEXT();
}
L_REPLOOP: {
  RValue& c = R[pc->a];
  const double n = c.number() - 1;
  c.SetReal(n);
  // The counter drops after each pass: a count of 3 jumps back at 2 and at 1 and falls through at
  // 0, for three passes in all.
  if (n > 0) JUMP(pc->b);
  NEXT();
}
L_WITHBEGIN: {
  const RValue& t = R[pc->c];
  if (!t.is_real()) FAIL("Object id expected");
  const int target = NearestEvenInt32(t.number());
  WithState& w = f->with[pc->a];
  CInstance* single = nullptr;
  // Self and unqualified visit self, and other visits other. An instance id visits that instance
  // if it exists. Negative targets other than all skip the body by jumping to pc->b.
  switch (target) {
    case kTargetLocal:
      FAIL("Cannot use local in with statement.");
    case kTargetGlobal:
      FAIL("Cannot use global in with statement.");
    case kTargetSelf:
    case kTargetUnqualified:
      single = f->self;
      break;
    case kTargetOther:
      single = f->other;
      break;
    default:
      if (target >= kFirstInstanceId) {
        single = World().FindInstance(target);
        if (!single) JUMP(pc->b);
      } else if (target < 0 && target != kTargetAll) {
        JUMP(pc->b);  // noone and other negative targets
      }
  }
  w.self = f->self;
  w.other = f->other;
  if (single) {
    w.list = -1;
    // Inside the body, other is the instance that ran the with.
    f->other = f->self;
    f->self = single;
    NEXT();
  }
  // The instances to visit are fixed now.
  if (g_with_used == g_with_lists.size()) g_with_lists.emplace_back();
  std::vector<CInstance*>& list = g_with_lists[g_with_used];
  list.clear();
  World().CollectInstances(target, list);
  // Instances made in the body are not visited; deleted ones are skipped as they are reached.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]->deleted) {
      w.list = static_cast<int>(g_with_used++);
      w.pos = i;
      f->other = f->self;
      f->self = list[i];
      NEXT();
    }
  }
  JUMP(pc->b);
}
L_WITHNEXT: {
  WithState& w = f->with[pc->a];
  if (w.list >= 0) {
    const std::vector<CInstance*>& list = g_with_lists[w.list];
    // Moves to the next instance that is not deleted and goes back to pc->b; at the end of the
    // list the list is released and self and other are restored.
    while (++w.pos < list.size()) {
      if (!list[w.pos]->deleted) {
        f->self = list[w.pos];
        JUMP(pc->b);
      }
    }
    --g_with_used;
  }
  f->self = w.self;
  f->other = w.other;
  NEXT();
}
L_WITHBREAK: {
  // Restores self and other; the list form also releases its list and jumps to pc->b.
  WithState& w = f->with[pc->a];
  f->self = w.self;
  f->other = w.other;
  if (w.list >= 0) {
    --g_with_used;
    JUMP(pc->b);
  }
  NEXT();
}
L_CALLB: {
  RValue& out = pc->a == kResultReg ? *f->result : R[pc->a];
  RValue* args = R + pc->b;
  // Handlers expect the real 0 as the result on entry; their arguments are the c registers
  // starting at b.
  out.SetReal(0);
  pc->fn(f->self, f->other, pc->c, out, args);
  ClearArguments(args, pc->c);
  NEXT();
}
L_CALLS: {
  RValue& out = pc->a == kResultReg ? *f->result : R[pc->a];
  RValue* args = R + pc->b;
  const int index = pc->d;
  out.SetReal(0);
  bool exists = true;
  const CCode* script;
  // The lookup is cached in the instruction while the scripts' generation is unchanged. A null
  // code (a script not compiled) is looked up again each time.
  if (pc->e == g_scripts_generation && pc->p) {  // looked up before
    script = static_cast<const CCode*>(pc->p);
  } else {
    script = ScriptToCall(index, exists);
    pc->p = script;
    pc->e = g_scripts_generation;
  }
  if (!exists) {
    // A script that no longer exists fails without a message of its own.
    if (CompileErrorFlag()) goto unwind;
    FAIL("Trying to execute non-existing script.");
  }
  // The usual case runs in this loop, without a call of the interpreter.
  if (const ExecProgram* sp = PlainProgram(script); sp && g_frames_used < kMaxLoopFrames) {
    Frame& g = EnterScriptFrame(script, sp, index, out, *f, args, pc->c);
    // The caller's pc stays on the call, so leave and unwind can find its argument registers.
    f->pc = pc;
    g.caller = f;
    f = &g;
    ++nested;
    code = const_cast<Instr*>(sp->code.data());
    pc = code;
    R = g.regs;
    DISPATCH();
  }
  // count is read back before the scope ends, because the script may have extended its arguments
  // into more registers, and those must be cleared too.
  int count = pc->c;
  bool ok;
  {
    ArgumentsScope scope(args, count);
    ok = ExecuteCode(f->self, f->other, script, out);
    count = g_argument_count;
  }
  ClearArguments(args, count);
  if (ok) NEXT();
  // A failing script yields the string ERROR, and its name is put before the recorded message.
  out.SetString("ERROR");
  SetRecordedMessage("In script " + ScriptName(index) + ":\r" + RecordedMessage());
  goto unwind;
}
L_RET:
  if (pc->c)
    *f->result = std::move(R[pc->a]);
  else
    *f->result = R[pc->a];
  goto leave;
L_END:
  goto leave;
L_FAIL:
  FAIL(static_cast<const char*>(pc->p));

  // ---- Operators and comparisons ----
#define LX_OP(NAME, TOK)                                                  \
  L_##NAME##_RR:                                                          \
  if ((err = Binary<TOK>(R[pc->a], R[pc->b], R[pc->c]))) goto fail;       \
  NEXT();                                                                 \
  L_##NAME##_RK:                                                          \
  if ((err = BinaryK<TOK>(R[pc->a], R[pc->b], pc->k))) goto fail;         \
  NEXT();                                                                 \
  L_##NAME##_KR:                                                          \
  if ((err = BinaryKR<TOK>(R[pc->a], pc->k, R[pc->c]))) goto fail;        \
  NEXT();
  LX_BINARY_OPCODES(LX_OP)
#undef LX_OP

#define LX_OP(NAME, TOK)                                   \
  L_J##NAME##_RR_T : {                                     \
    const int t = Compare<TOK>(R[pc->a], R[pc->c], err);   \
    if (t > 0) JUMP(pc->b);                                \
    if (t < 0) goto fail;                                  \
    NEXT();                                                \
  }                                                        \
  L_J##NAME##_RR_F : {                                     \
    const int t = Compare<TOK>(R[pc->a], R[pc->c], err);   \
    if (t == 0) JUMP(pc->b);                               \
    if (t < 0) goto fail;                                  \
    NEXT();                                                \
  }                                                        \
  L_J##NAME##_RK_T : {                                     \
    const int t = CompareK<TOK>(R[pc->a], pc->k, err);     \
    if (t > 0) JUMP(pc->b);                                \
    if (t < 0) goto fail;                                  \
    NEXT();                                                \
  }                                                        \
  L_J##NAME##_RK_F : {                                     \
    const int t = CompareK<TOK>(R[pc->a], pc->k, err);     \
    if (t == 0) JUMP(pc->b);                               \
    if (t < 0) goto fail;                                  \
    NEXT();                                                \
  }
  LX_COMPARE_OPCODES(LX_OP)
#undef LX_OP

fail:
  Fail(*f, f->p->pos[pc - code], err);
  goto unwind;
fail2:
  Fail(*f, f->p->pos2[pc - code], err);
  goto unwind;

  // The end of a script called in this run: back to its caller.
leave:
  // The end of the root frame ends Run.
  if (nested == 0) return true;
  {
    Frame* callee = f;
    // Read before LeaveScriptFrame restores the caller's count, because the script may have
    // written more argument registers than it was given.
    const int count = g_argument_count;
    LeaveScriptFrame(*callee);
    --nested;
    f = callee->caller;
    code = const_cast<Instr*>(f->p->code.data());
    pc = f->pc;
    R = f->regs;
    // The call instruction's b is the first argument register.
    ClearArguments(R + pc->b, count);
    NEXT();
  }

  // A failure: every script called in this run fails in turn, innermost
  // first, each naming itself before the message.
unwind:
  // Example: script a calls b, and b fails with message m. b's frame is left first, giving "In
  // script b:\rm", then a's, giving "In script a:\rIn script b:\rm"; each script's result becomes
  // ERROR.
  while (nested > 0) {
    Frame* callee = f;
    const int count = g_argument_count;
    LeaveScriptFrame(*callee);
    --nested;
    f = callee->caller;
    ClearArguments(f->regs + f->pc->b, count);
    callee->result->SetString("ERROR");
    SetRecordedMessage("In script " + ScriptName(callee->script) + ":\r" + RecordedMessage());
  }
  return false;

#undef DISPATCH
#undef NEXT
#undef JUMP
#undef FAIL
#undef FAIL2
#undef HINT
}

// ---- Stack guard ---------------------------------------------------------------

int g_depth = 0;
// Set by the outermost ExecuteCode as its own frame address minus StackBudget(). A deeper call
// whose frame lies below it fails with "Recursion too deep.", the stack growing downwards.
uintptr_t g_stack_limit = 0;  // the stack may grow down to here

struct DepthGuard {
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
};

// Takes a frame's registers and gives them back, whatever happens.
struct FrameRegisters {
  // The constructor takes the registers and marks the locals unset; the destructor restores
  // g_with_used and gives the registers back, however the call returns.
  FrameRegisters(size_t n, size_t used, size_t locals) : count(used), with_base(g_with_used) {
    regs = g_registers.Take(n, mark);
    for (size_t i = 0; i < locals; ++i) regs[i].MarkUnset();
  }
  ~FrameRegisters() {
    g_with_used = with_base;
    g_registers.Give(regs, count, mark);
  }
  RValue* regs;
  size_t count;
  size_t with_base;
  RegisterStack::Mark mark;
};

}  // namespace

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
    // An empty program succeeds and leaves result untouched.
    if (p->empty_program) return true;
    if (p->not_a_program) {
      FormatCodeError(code, 1, "This is not a program.");
      return false;
    }
  }
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (g_depth == 0) {
    const size_t budget = StackBudget();
    // A budget larger than the address leaves no limit (0).
    g_stack_limit = here > budget ? here - budget : 0;
  } else if (here < g_stack_limit) {
    FormatCodeError(code, 1, "Recursion too deep.");
    return false;
  }
  DepthGuard depth;
  FrameRegisters regs(static_cast<size_t>(p->registers), static_cast<size_t>(p->used_registers),
                      p->local_ids.size());
  // The with states live on this call's stack for the length of the call.
  WithState* with =
      p->with_depth > 0 ? static_cast<WithState*>(alloca(sizeof(WithState) * p->with_depth))
                        : nullptr;
  Frame f;
  f.code = code;
  f.p = p;
  f.regs = regs.regs;
  f.result = &result;
  f.self = self;
  f.other = other;
  f.with = with;
  return Run(f);
}

bool RunCode(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  // The error is reported non-fatally with the event context, then the flag is cleared so the next
  // run can record its own error.
  ReportErrorInContext(RecordedMessage(), false);
  ClearCompileError();
  return false;
}

bool EvaluateCode(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  // Failure yields the string ERROR with no report; the message stays recorded.
  result.SetString("ERROR");
  return false;
}

}  // namespace lx
