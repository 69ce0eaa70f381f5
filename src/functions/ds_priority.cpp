/*
 * Backs the ds_priority_* functions with CDS_Priority, two parallel vectors in which values_[i]
 * pairs with priorities_[i], so both must grow and shrink together. Nothing is kept in order:
 * adding appends, finding the smallest or largest priority scans every pair, and removal moves the
 * last pair into the gap. A position is therefore valid only until the next removal, which is why
 * each wrapper looks up a pair and uses its position within the same call.
 */
#include "functions/ds_priority.h"

#include "functions/handler.h"
#include "functions/value_compare.h"

namespace lx {

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  values_.push_back(value);
  priorities_.push_back(priority);
}

// Matches on the value, not the priority, so when a value was added twice, the change, lookup and
// delete wrappers all act on its first occurrence.
long CDS_Priority::FindValue(const RValue& value) const {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (CompareValues(values_[i], value) == 0) return static_cast<long>(i);
  }
  return -1;
}

// Scans from the start and takes a pair only when it is strictly better, so
// the earliest pair wins a tie.
long CDS_Priority::FindBest(int sign) const {
  if (priorities_.empty()) return -1;
  size_t best = 0;
  for (size_t i = 1; i < priorities_.size(); ++i) {
    // sign flips the comparison: with -1 (FindMin) a pair wins when its priority compares below
    // the current best, so priorities 5, 2, 2 give position 1.
    if (CompareValues(priorities_[i], priorities_[best]) * sign > 0) best = i;
  }
  return static_cast<long>(best);
}

void CDS_Priority::RemoveAt(long pos) {
  size_t i = static_cast<size_t>(pos);
  // Removing the last pair, or the only pair, skips the move and only pops.
  if (i + 1 < values_.size()) {
    // Only the old last pair changes position: with pairs a, b, c, removing position 0 leaves c,
    // b.
    values_[i] = std::move(values_.back());
    priorities_[i] = std::move(priorities_.back());
  }
  values_.pop_back();
  priorities_.pop_back();
}

void CDS_Priority::Clear() {
  values_.clear();
  priorities_.clear();
}

DsTable<CDS_Priority>& Priorities() {
  static DsTable<CDS_Priority> table;
  return table;
}

namespace {

LX_FUNCTION(Create) { result.SetReal(Priorities().Create()); }
LX_FUNCTION(Destroy) {
  if (!Priorities().Destroy(RoundToInt64(args[0].real()))) ReportMissingDataStructure();
}
LX_FUNCTION(Clear) {
  if (CDS_Priority* q = Priorities().Find(args[0])) q->Clear();
}
LX_FUNCTION(Size) {
  if (CDS_Priority* q = Priorities().Find(args[0])) result.SetReal(static_cast<double>(q->size()));
}
LX_FUNCTION(Empty) {
  if (CDS_Priority* q = Priorities().Find(args[0])) result.SetReal(q->size() == 0 ? 1 : 0);
}
LX_FUNCTION(Add) {
  if (CDS_Priority* q = Priorities().Find(args[0])) q->Add(args[1], args[2]);
}
LX_FUNCTION(ChangePriority) {
  if (CDS_Priority* q = Priorities().Find(args[0])) {
    long i = q->FindValue(args[1]);
    if (i >= 0) q->SetPriority(i, args[2]);
  }
}
LX_FUNCTION(FindPriority) {
  if (CDS_Priority* q = Priorities().Find(args[0])) {
    long i = q->FindValue(args[1]);
    if (i >= 0) result = q->priority(i);
  }
}
LX_FUNCTION(DeleteValue) {
  if (CDS_Priority* q = Priorities().Find(args[0])) {
    long i = q->FindValue(args[1]);
    if (i >= 0) q->RemoveAt(i);
  }
}

// The value of the pair with the smallest (largest) priority; removed too
// when kRemove is set.
template <bool kMin, bool kRemove>
LX_FUNCTION(TakeBest) {
  if (CDS_Priority* q = Priorities().Find(args[0])) {
    long i = kMin ? q->FindMin() : q->FindMax();
    // An empty queue leaves result untouched.
    if (i < 0) return;
    result = q->value(i);
    if (kRemove) q->RemoveAt(i);
  }
}

}  // namespace

void RegisterPriorityFunctions() {
  RegisterFunction("ds_priority_create", Create, 0);
  RegisterFunction("ds_priority_destroy", Destroy, 1);
  RegisterFunction("ds_priority_clear", Clear, 1);
  RegisterFunction("ds_priority_size", Size, 1);
  RegisterFunction("ds_priority_empty", Empty, 1);
  RegisterFunction("ds_priority_add", Add, 3);
  RegisterFunction("ds_priority_change_priority", ChangePriority, 3);
  RegisterFunction("ds_priority_find_priority", FindPriority, 2);
  RegisterFunction("ds_priority_delete_value", DeleteValue, 2);
  RegisterFunction("ds_priority_delete_min", TakeBest<true, true>, 1);
  RegisterFunction("ds_priority_find_min", TakeBest<true, false>, 1);
  RegisterFunction("ds_priority_delete_max", TakeBest<false, true>, 1);
  RegisterFunction("ds_priority_find_max", TakeBest<false, false>, 1);
}

}  // namespace lx
