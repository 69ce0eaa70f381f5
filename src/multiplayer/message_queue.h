// The received messages, oldest first, each read at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "code/value.h"

namespace lx::mplay {

struct ReceivedMessage {
  uint32_t player = 0;  // the sender
  uint32_t id = 0;
  RValue value;
};

class MessageQueue {
 public:
  static constexpr size_t kCapacity = 4000;

  // Adds a message. When the queue is full, the read messages are dropped
  // first; when it is full of unread ones, the new message is dropped
  // (false).
  bool Push(ReceivedMessage message);
  // The first unread message from `player` (0: from anyone), now read.
  std::optional<ReceivedMessage> Take(uint32_t player);
  size_t CountUnread(uint32_t player) const;
  // Marks every unread message from `player` (0: all) as read and drops
  // the read ones.
  void Clear(uint32_t player);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    ReceivedMessage message;
    bool read = false;
  };
  void Compact();
  void AdvanceReadPosition();

  std::vector<Entry> entries_;
  size_t read_pos_ = 0;  // no unread message comes before it
};

}  // namespace lx::mplay
