// Stacks of values for game code (ds_stack_*).
#pragma once

#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

class CDS_Stack {
 public:
  void Push(const RValue& value) { values_.push_back(value); }
  // Removes the top into `out`; false when empty.
  bool Pop(RValue& out);
  // The top, or nullptr when empty.
  const RValue* Top() const { return values_.empty() ? nullptr : &values_.back(); }
  size_t size() const { return values_.size(); }
  void Clear() { values_.clear(); }
  // Bottom first.
  const std::vector<RValue>& values() const { return values_; }

 private:
  std::vector<RValue> values_;
};

DsTable<CDS_Stack>& Stacks();
void RegisterStackFunctions();

}  // namespace lx
