// Lists of values for game code (ds_list_*), positions 0 to size - 1.
#pragma once

#include <cstdint>
#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

class CDS_List {
 public:
  void Add(const RValue& value) { values_.push_back(value); }
  // Inserts before `pos` (pos == size appends); false outside 0..size.
  bool Insert(int64_t pos, const RValue& value);
  // False outside 0..size - 1.
  bool Replace(int64_t pos, const RValue& value);
  bool Delete(int64_t pos);
  // Position of the first value equal to `value`, or -1.
  int64_t FindIndex(const RValue& value) const;
  // The value at `pos`, or nullptr outside the list.
  const RValue* FindValue(int64_t pos) const;
  void Sort(bool ascending);
  size_t size() const { return values_.size(); }
  void Clear() { values_.clear(); }
  const std::vector<RValue>& values() const { return values_; }

 private:
  bool Inside(int64_t pos) const { return pos >= 0 && pos < static_cast<int64_t>(values_.size()); }

  std::vector<RValue> values_;
};

DsTable<CDS_List>& Lists();
void RegisterListFunctions();

}  // namespace lx
