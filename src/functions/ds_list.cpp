/*
 * Backs the game's ds_list_* functions with CDS_List, a vector of RValues addressed by zero-based
 * position, and keeps every list in one process-wide DsTable reached through Lists(). Each wrapper
 * resolves its first argument through DsTable::Find, which rounds the id and reports a missing
 * structure, then forwards to one CDS_List method. RegisterListFunctions binds the wrappers to
 * their game names and argument counts.
 */
#include "functions/ds_list.h"

#include "functions/handler.h"
#include "functions/value_compare.h"
#include "functions/value_sort.h"

namespace lx {

bool CDS_List::Insert(int64_t pos, const RValue& value) {
  // Unlike Replace and Delete, pos may equal the size, so inserting at 3 into a 3-element list
  // appends; a negative or larger position changes nothing.
  if (pos < 0 || pos > static_cast<int64_t>(values_.size())) return false;
  values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(pos), value);
  return true;
}

bool CDS_List::Replace(int64_t pos, const RValue& value) {
  if (!Inside(pos)) return false;
  values_[static_cast<size_t>(pos)] = value;
  return true;
}

bool CDS_List::Delete(int64_t pos) {
  if (!Inside(pos)) return false;
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

int64_t CDS_List::FindIndex(const RValue& value) const {
  for (size_t i = 0; i < values_.size(); ++i) {
    // A linear scan with the shared value comparison, so the first of several equal values is
    // reported.
    if (CompareValues(values_[i], value) == 0) return static_cast<int64_t>(i);
  }
  return -1;
}

const RValue* CDS_List::FindValue(int64_t pos) const {
  return Inside(pos) ? &values_[static_cast<size_t>(pos)] : nullptr;
}

void CDS_List::Sort(bool ascending) { SortValues(values_, ascending); }

DsTable<CDS_List>& Lists() {
  static DsTable<CDS_List> table;
  return table;
}

namespace {

// Positions arrive as reals and are rounded, so 2.6 addresses position 3.
int64_t Pos(const RValue& v) { return RoundToInt64(v.real()); }

LX_FUNCTION(Create) { result.SetReal(Lists().Create()); }
LX_FUNCTION(Destroy) {
  // Destroy goes through Get rather than Find, so the missing-structure report is made here.
  if (!Lists().Destroy(Pos(args[0]))) ReportMissingDataStructure();
}
LX_FUNCTION(Clear) {
  if (CDS_List* l = Lists().Find(args[0])) l->Clear();
}
LX_FUNCTION(Size) {
  if (CDS_List* l = Lists().Find(args[0])) result.SetReal(static_cast<double>(l->size()));
}
LX_FUNCTION(Empty) {
  if (CDS_List* l = Lists().Find(args[0])) result.SetReal(l->size() == 0 ? 1 : 0);
}
LX_FUNCTION(Add) {
  if (CDS_List* l = Lists().Find(args[0])) l->Add(args[1]);
}
LX_FUNCTION(Insert) {
  // The false result for an out-of-range position is dropped, so the game sees no error.
  if (CDS_List* l = Lists().Find(args[0])) l->Insert(Pos(args[1]), args[2]);
}
LX_FUNCTION(Replace) {
  if (CDS_List* l = Lists().Find(args[0])) l->Replace(Pos(args[1]), args[2]);
}
LX_FUNCTION(Delete) {
  if (CDS_List* l = Lists().Find(args[0])) l->Delete(Pos(args[1]));
}
LX_FUNCTION(FindIndex) {
  if (CDS_List* l = Lists().Find(args[0]))
    result.SetReal(static_cast<double>(l->FindIndex(args[1])));
}
LX_FUNCTION(FindValue) {
  if (CDS_List* l = Lists().Find(args[0])) {
    // Outside the list, result keeps whatever value it held on entry.
    if (const RValue* v = l->FindValue(Pos(args[1]))) result = *v;
  }
}
LX_FUNCTION(Sort) {
  // A second argument of 0.5 or more sorts ascending; 0 sorts descending.
  if (CDS_List* l = Lists().Find(args[0])) l->Sort(args[1].real() >= 0.5);
}

}  // namespace

void RegisterListFunctions() {
  RegisterFunction("ds_list_create", Create, 0);
  RegisterFunction("ds_list_destroy", Destroy, 1);
  RegisterFunction("ds_list_clear", Clear, 1);
  RegisterFunction("ds_list_size", Size, 1);
  RegisterFunction("ds_list_empty", Empty, 1);
  RegisterFunction("ds_list_add", Add, 2);
  RegisterFunction("ds_list_insert", Insert, 3);
  RegisterFunction("ds_list_replace", Replace, 3);
  RegisterFunction("ds_list_delete", Delete, 2);
  RegisterFunction("ds_list_find_index", FindIndex, 2);
  RegisterFunction("ds_list_find_value", FindValue, 2);
  RegisterFunction("ds_list_sort", Sort, 2);
}

}  // namespace lx
