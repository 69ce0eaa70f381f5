// Priority queues for game code (ds_priority_*): value and priority pairs in
// no particular order. A removed pair's place is taken by the last pair.
#pragma once

#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

class CDS_Priority {
 public:
  void Add(const RValue& value, const RValue& priority);
  // Position of the first pair whose value equals `value`, or -1.
  long FindValue(const RValue& value) const;
  // Position of the first pair with the smallest / largest priority, or -1.
  long FindMin() const { return FindBest(-1); }
  long FindMax() const { return FindBest(1); }
  // Removes the pair at `pos`, moving the last pair into its place.
  void RemoveAt(long pos);
  const RValue& value(long pos) const { return values_[static_cast<size_t>(pos)]; }
  const RValue& priority(long pos) const { return priorities_[static_cast<size_t>(pos)]; }
  void SetPriority(long pos, const RValue& p) { priorities_[static_cast<size_t>(pos)] = p; }
  size_t size() const { return values_.size(); }
  void Clear();

 private:
  long FindBest(int sign) const;

  std::vector<RValue> values_;
  std::vector<RValue> priorities_;
};

DsTable<CDS_Priority>& Priorities();
void RegisterPriorityFunctions();

}  // namespace lx
