/*
 * Tests the stack and queue functions and how ids are given out. Each kind has its own table, and
 * a create fills its lowest free slot. Popping or peeking at an empty container gives 0 without an
 * error. The queue tests look inside the queue object through Queues().Get(0). Each dequeue
 * advances head_index() over values(), and once the head index passes both 16 and half the array,
 * the remaining values move to the front.
 */
#include "functions/ds_fixture.h"
#include "functions/ds_queue.h"
#include "functions/ds_stack.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

using DsStackQueue = DataStructureTest;

TEST_F(DsStackQueue, StackPushesPopsAndPeeksAtTheTop) {
  double s = Call("ds_stack_create").real();
  // In a fresh fixture the first stack gets id 0.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(Call("ds_stack_empty", {s}).real(), 1);
  Call("ds_stack_push", {s, 1});
  Call("ds_stack_push", {s, "two"});
  EXPECT_EQ(Call("ds_stack_size", {s}).real(), 2);
  EXPECT_EQ(Call("ds_stack_empty", {s}).real(), 0);
  EXPECT_EQ(Describe(Call("ds_stack_top", {s})), "\"two\"");
  EXPECT_EQ(Describe(Call("ds_stack_pop", {s})), "\"two\"");
  EXPECT_EQ(Describe(Call("ds_stack_pop", {s})), "1");
  // Empty: nothing, and no error.
  testing::CallResult r = CallFunction("ds_stack_pop", {s});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  // Top of an empty stack is 0 as well.
  EXPECT_EQ(Describe(Call("ds_stack_top", {s})), "0");
  Call("ds_stack_push", {s, 5});
  Call("ds_stack_clear", {s});
  EXPECT_EQ(Call("ds_stack_size", {s}).real(), 0);
}

TEST_F(DsStackQueue, IdsReuseTheFirstFreeSlotPerKind) {
  EXPECT_EQ(Call("ds_stack_create").real(), 0);
  EXPECT_EQ(Call("ds_stack_create").real(), 1);
  EXPECT_EQ(Call("ds_stack_create").real(), 2);
  EXPECT_EQ(Call("ds_queue_create").real(), 0);  // kinds count on their own
  Call("ds_stack_destroy", {1});
  Call("ds_stack_destroy", {0});
  // Slots 1 and 0 were freed in that order, yet the lowest is filled first: 0, then 1, then 3,
  // since 2 is still live.
  EXPECT_EQ(Call("ds_stack_create").real(), 0);
  EXPECT_EQ(Call("ds_stack_create").real(), 1);
  EXPECT_EQ(Call("ds_stack_create").real(), 3);
  // A destroyed id is gone; a queue id does not name a stack.
  Call("ds_stack_destroy", {2});
  EXPECT_THAT(CallFunction("ds_stack_size", {2}).error, ::testing::EndsWith(kMissing));
  // Destroying an id twice fails the second time.
  EXPECT_THAT(CallFunction("ds_stack_destroy", {2}).error, ::testing::EndsWith(kMissing));
  EXPECT_THAT(CallFunction("ds_stack_size", {4}).error, ::testing::EndsWith(kMissing));
}

TEST_F(DsStackQueue, QueueKeepsOrderAndMovesTheRestForwardAfterManyDequeues) {
  double q = Call("ds_queue_create").real();
  for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {q, i});
  const CDS_Queue* queue = Queues().Get(0);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(Call("ds_queue_head", {q}).real(), i);
    EXPECT_EQ(Call("ds_queue_dequeue", {q}).real(), i);
    EXPECT_EQ(Call("ds_queue_size", {q}).real(), 19 - i);
    // The head index grows until it passes 16 and half the array.
    EXPECT_EQ(queue->head_index(), i < 16 ? static_cast<size_t>(i + 1) : 0u);
  }
  // The 17th dequeue would put the head index at 17, which is past 16 and past 10, half of 20. So
  // the 3 remaining values moved to the front.
  EXPECT_EQ(queue->values().size(), 3u);
  EXPECT_EQ(Call("ds_queue_tail", {q}).real(), 19);
  EXPECT_EQ(Call("ds_queue_dequeue", {q}).real(), 17);
  // After the move, enqueue still appends at the tail.
  Call("ds_queue_enqueue", {q, "last"});
  EXPECT_EQ(Describe(Call("ds_queue_tail", {q})), "\"last\"");
  EXPECT_EQ(Call("ds_queue_size", {q}).real(), 3);
  Call("ds_queue_clear", {q});
  EXPECT_EQ(Call("ds_queue_empty", {q}).real(), 1);
  // Dequeueing from an empty queue gives 0 and no error.
  testing::CallResult r = CallFunction("ds_queue_dequeue", {q});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Describe(Call("ds_queue_head", {q})), "0");
  EXPECT_EQ(Describe(Call("ds_queue_tail", {q})), "0");
}

TEST_F(DsStackQueue, LargeQueueCompactsWhenTheHeadPassesHalf) {
  double q = Call("ds_queue_create").real();
  for (int i = 0; i < 100; ++i) Call("ds_queue_enqueue", {q, i});
  const CDS_Queue* queue = Queues().Get(0);
  for (int i = 0; i < 50; ++i) Call("ds_queue_dequeue", {q});
  EXPECT_EQ(queue->head_index(), 50u);  // 50 is not past half of 100
  EXPECT_EQ(Call("ds_queue_dequeue", {q}).real(), 50);
  // 51 passes both 16 and 50, so the remaining values move to the front and the head index resets.
  EXPECT_EQ(queue->head_index(), 0u);
  EXPECT_EQ(Call("ds_queue_head", {q}).real(), 51);
}

}  // namespace
}  // namespace lx
