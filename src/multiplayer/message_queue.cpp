/*
 * Keeps messages in arrival order, each with a read flag; reading marks an entry rather than
 * removing it. read_pos_ skips the leading run of read entries so that Take and CountUnread start
 * there. Read entries are erased only by Compact, which Push calls when the queue is full and
 * Clear calls every time; Compact then resets read_pos_ to 0.
 */
#include "multiplayer/message_queue.h"

#include <algorithm>

namespace lx::mplay {

namespace {
// Player 0 matches every sender.
bool From(const ReceivedMessage& m, uint32_t player) { return player == 0 || m.player == player; }
}  // namespace

bool MessageQueue::Push(ReceivedMessage message) {
  // Read entries are kept until the queue is full, so compaction happens at most once per Push.
  if (entries_.size() >= kCapacity) Compact();
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back({std::move(message), false});
  return true;
}

std::optional<ReceivedMessage> MessageQueue::Take(uint32_t player) {
  for (size_t i = read_pos_; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.read && From(e.message, player)) {
      e.read = true;
      ReceivedMessage m = e.message;
      // The read position moves only past a leading run of read entries, so taking a later message
      // leaves it where it is.
      AdvanceReadPosition();
      return m;
    }
  }
  return std::nullopt;
}

size_t MessageQueue::CountUnread(uint32_t player) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin() + static_cast<std::ptrdiff_t>(read_pos_), entries_.end(),
                    [player](const Entry& e) { return !e.read && From(e.message, player); }));
}

void MessageQueue::Clear(uint32_t player) {
  for (size_t i = read_pos_; i < entries_.size(); ++i) {
    if (From(entries_[i].message, player)) entries_[i].read = true;
  }
  Compact();
}

void MessageQueue::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return e.read; });
  read_pos_ = 0;
}

void MessageQueue::AdvanceReadPosition() {
  while (read_pos_ < entries_.size() && entries_[read_pos_].read) ++read_pos_;
}

}  // namespace lx::mplay
