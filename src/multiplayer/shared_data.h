// This copy's array of shared values, indexed 0 to kMaxDataIndex; entries
// never set read as the real 0.
#pragma once

#include <cstdint>
#include <vector>

#include "code/value.h"

namespace lx::mplay {

class SharedData {
 public:
  // False (and nothing changes) for an index outside the range.
  bool Set(int64_t index, const RValue& value);
  RValue Get(int64_t index) const;

 private:
  std::vector<RValue> values_;
};

}  // namespace lx::mplay
