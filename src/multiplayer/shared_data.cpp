/*
 * Keeps the shared values in a vector that grows on Set to the highest index written; Get answers
 * a default RValue for negative indices and indices never reached.
 */
#include "multiplayer/shared_data.h"

#include "multiplayer/message_codec.h"

namespace lx::mplay {

bool SharedData::Set(int64_t index, const RValue& value) {
  if (index < 0 || index > kMaxDataIndex) return false;
  size_t i = static_cast<size_t>(index);
  // Growth pads with default RValues, e.g. Set(5, v) on an empty array leaves 6 entries, with 0 to
  // 4 default.
  if (i >= values_.size()) values_.resize(i + 1);
  values_[i] = value;
  return true;
}

RValue SharedData::Get(int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= values_.size()) return RValue();
  return values_[static_cast<size_t>(index)];
}

}  // namespace lx::mplay
