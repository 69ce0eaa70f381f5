// Queues of values for game code (ds_queue_*).
#pragma once

#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

// The elements from head to the end of the array are the queue. Dequeuing
// advances the head; once the head is past 16 and past half the array, the
// rest moves to the front.
class CDS_Queue {
 public:
  void Enqueue(const RValue& value) { values_.push_back(value); }
  // Removes the head into `out`; false when empty.
  bool Dequeue(RValue& out);
  const RValue* Head() const { return size() ? &values_[head_] : nullptr; }
  const RValue* Tail() const { return size() ? &values_.back() : nullptr; }
  size_t size() const { return values_.size() - head_; }
  void Clear();
  // Array position of the head (state for saving; 0 after compaction).
  size_t head_index() const { return head_; }
  // The whole array; the queue is values()[head_index()...].
  const std::vector<RValue>& values() const { return values_; }

 private:
  std::vector<RValue> values_;
  size_t head_ = 0;
};

DsTable<CDS_Queue>& Queues();
void RegisterQueueFunctions();

}  // namespace lx
