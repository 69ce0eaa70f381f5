// The queue of received messages: order, senders, the read flags and what
// happens when it is full.
#include <gtest/gtest.h>

#include "multiplayer/message_queue.h"

namespace lx::mplay {
namespace {

ReceivedMessage From(uint32_t player, uint32_t id) { return {player, id, RValue(id * 1.0)}; }

TEST(MplayQueue, TakesTheOldestUnreadFromTheSender) {
  MessageQueue q;
  q.Push(From(2, 1));
  q.Push(From(3, 2));
  q.Push(From(2, 3));
  EXPECT_EQ(q.CountUnread(0), 3u);
  EXPECT_EQ(q.CountUnread(2), 2u);
  EXPECT_EQ(q.Take(3)->id, 2u);
  EXPECT_EQ(q.Take(0)->id, 1u);
  EXPECT_EQ(q.Take(0)->id, 3u);
  EXPECT_FALSE(q.Take(0));
  EXPECT_FALSE(q.Take(7));
  EXPECT_EQ(q.CountUnread(0), 0u);
}

TEST(MplayQueue, AFullQueueMakesRoomFromReadMessagesOnly) {
  MessageQueue q;
  for (uint32_t i = 0; i <= MessageQueue::kCapacity; ++i) q.Push(From(2, i));
  // The 4001st was dropped.
  EXPECT_EQ(q.CountUnread(0), 4000u);

  // Two read ones make room for two more, and the order is kept.
  EXPECT_EQ(q.Take(0)->id, 0u);
  EXPECT_EQ(q.Take(0)->id, 1u);
  EXPECT_TRUE(q.Push(From(3, 5000)));
  EXPECT_TRUE(q.Push(From(3, 5001)));
  EXPECT_FALSE(q.Push(From(3, 5002)));
  EXPECT_EQ(q.size(), 4000u);
  EXPECT_EQ(q.Take(0)->id, 2u);
  EXPECT_EQ(q.Take(3)->id, 5000u);
  EXPECT_EQ(q.Take(3)->id, 5001u);
  EXPECT_FALSE(q.Take(3));
}

TEST(MplayQueue, ClearMarksOneSendersMessagesReadAndDropsThem) {
  MessageQueue q;
  q.Push(From(2, 1));
  q.Push(From(3, 2));
  q.Push(From(2, 3));
  q.Clear(2);
  EXPECT_EQ(q.size(), 1u);
  EXPECT_EQ(q.Take(0)->id, 2u);
  q.Push(From(4, 9));
  q.Clear(0);
  EXPECT_EQ(q.size(), 0u);
}

}  // namespace
}  // namespace lx::mplay
