/*
 * Backs the ds_stack_* functions with CDS_Stack, a vector whose back is the top, kept in the
 * process-wide table returned by Stacks(). Each wrapper resolves the stack id through
 * DsTable::Find, which reports a missing stack, and then forwards one operation.
 */
#include "functions/ds_stack.h"

#include "functions/handler.h"

namespace lx {

bool CDS_Stack::Pop(RValue& out) {
  if (values_.empty()) return false;
  // The top is moved into out before pop_back, so the popped value is handed over rather than
  // copied.
  out = std::move(values_.back());
  values_.pop_back();
  return true;
}

DsTable<CDS_Stack>& Stacks() {
  static DsTable<CDS_Stack> table;
  return table;
}

namespace {

LX_FUNCTION(Create) { result.SetReal(Stacks().Create()); }
LX_FUNCTION(Destroy) {
  if (!Stacks().Destroy(RoundToInt64(args[0].real()))) ReportMissingDataStructure();
}
LX_FUNCTION(Clear) {
  if (CDS_Stack* s = Stacks().Find(args[0])) s->Clear();
}
LX_FUNCTION(Size) {
  if (CDS_Stack* s = Stacks().Find(args[0])) result.SetReal(static_cast<double>(s->size()));
}
LX_FUNCTION(Empty) {
  if (CDS_Stack* s = Stacks().Find(args[0])) result.SetReal(s->size() == 0 ? 1 : 0);
}
LX_FUNCTION(Push) {
  if (CDS_Stack* s = Stacks().Find(args[0])) s->Push(args[1]);
}
LX_FUNCTION(Pop) {
  // Pop writes straight into result, so popping an empty stack leaves result as it was.
  if (CDS_Stack* s = Stacks().Find(args[0])) s->Pop(result);
}
LX_FUNCTION(Top) {
  if (CDS_Stack* s = Stacks().Find(args[0])) {
    if (const RValue* v = s->Top()) result = *v;
  }
}

}  // namespace

void RegisterStackFunctions() {
  RegisterFunction("ds_stack_create", Create, 0);
  RegisterFunction("ds_stack_destroy", Destroy, 1);
  RegisterFunction("ds_stack_clear", Clear, 1);
  RegisterFunction("ds_stack_size", Size, 1);
  RegisterFunction("ds_stack_empty", Empty, 1);
  RegisterFunction("ds_stack_push", Push, 2);
  RegisterFunction("ds_stack_pop", Pop, 1);
  RegisterFunction("ds_stack_top", Top, 1);
}

}  // namespace lx
