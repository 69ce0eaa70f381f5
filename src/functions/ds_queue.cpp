/*
 * Backs the ds_queue_* functions with CDS_Queue, a vector plus a head index. Enqueue appends,
 * Dequeue moves the head value out and advances head_, and size() counts the slots past the head.
 * Dequeued slots stay in the array until the compaction in Dequeue erases them.
 */
#include "functions/ds_queue.h"

#include "functions/handler.h"

namespace lx {

bool CDS_Queue::Dequeue(RValue& out) {
  if (size() == 0) return false;
  // The moved-from slot now lies below head_ and is no longer part of the queue.
  out = std::move(values_[head_]);
  ++head_;
  // With 30 slots, the 17th dequeue makes head_ 17, which is past both 16 and 15, so 17 slots are
  // erased and 13 remain at the front; dividing by 2.0 keeps odd sizes exact.
  if (head_ > 16 && head_ > values_.size() / 2.0) {
    values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  return true;
}

void CDS_Queue::Clear() {
  values_.clear();
  head_ = 0;
}

DsTable<CDS_Queue>& Queues() {
  static DsTable<CDS_Queue> table;
  return table;
}

namespace {

LX_FUNCTION(Create) { result.SetReal(Queues().Create()); }
LX_FUNCTION(Destroy) {
  if (!Queues().Destroy(RoundToInt64(args[0].real()))) ReportMissingDataStructure();
}
LX_FUNCTION(Clear) {
  if (CDS_Queue* q = Queues().Find(args[0])) q->Clear();
}
LX_FUNCTION(Size) {
  if (CDS_Queue* q = Queues().Find(args[0])) result.SetReal(static_cast<double>(q->size()));
}
LX_FUNCTION(Empty) {
  if (CDS_Queue* q = Queues().Find(args[0])) result.SetReal(q->size() == 0 ? 1 : 0);
}
LX_FUNCTION(Enqueue) {
  if (CDS_Queue* q = Queues().Find(args[0])) q->Enqueue(args[1]);
}
LX_FUNCTION(Dequeue) {
  // Dequeue writes straight into result, so dequeuing an empty queue leaves it unchanged.
  if (CDS_Queue* q = Queues().Find(args[0])) q->Dequeue(result);
}
LX_FUNCTION(Head) {
  if (CDS_Queue* q = Queues().Find(args[0])) {
    if (const RValue* v = q->Head()) result = *v;
  }
}
LX_FUNCTION(Tail) {
  if (CDS_Queue* q = Queues().Find(args[0])) {
    if (const RValue* v = q->Tail()) result = *v;
  }
}

}  // namespace

void RegisterQueueFunctions() {
  RegisterFunction("ds_queue_create", Create, 0);
  RegisterFunction("ds_queue_destroy", Destroy, 1);
  RegisterFunction("ds_queue_clear", Clear, 1);
  RegisterFunction("ds_queue_size", Size, 1);
  RegisterFunction("ds_queue_empty", Empty, 1);
  RegisterFunction("ds_queue_enqueue", Enqueue, 2);
  RegisterFunction("ds_queue_dequeue", Dequeue, 1);
  RegisterFunction("ds_queue_head", Head, 1);
  RegisterFunction("ds_queue_tail", Tail, 1);
}

}  // namespace lx
