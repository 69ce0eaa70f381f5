// CTimeLine: action lists to run at chosen step counts.
#pragma once

#include <cstdint>
#include <vector>

#include "world/object.h"

namespace lx {

class CStream;

struct RMoment {
  int32_t step = 0;
  CEvent event;
};

class CTimeLine {
 public:
  static constexpr int32_t kVersion = 500;

  // In ascending step order.
  std::vector<RMoment> moments;

  // False for a wrong version or a failing event; truncation throws. Moments
  // stored out of order are sorted (stably) by step.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
