/*
 * Binary searches over a time line's moments, which must be in ascending step order. Adding and
 * deleting keep that order. Adding never makes a second moment for a step that is already present.
 */
#include "world/timeline_moments.h"

#include <algorithm>

namespace lx {

int32_t TimeLineMomentIndex(const CTimeLine& timeline, double position) {
  // NaN compares false everywhere and so lands on the first moment.
  auto it =
      std::lower_bound(timeline.moments.begin(), timeline.moments.end(), position,
                       [](const RMoment& m, double p) { return static_cast<double>(m.step) < p; });
  // With steps 0, 10 and 20: position 5 gives 1, position 10 gives 1, and position 25 gives 3.
  return static_cast<int32_t>(it - timeline.moments.begin());
}

RMoment& TimeLineAddMoment(CTimeLine& timeline, int32_t step) {
  auto it = std::lower_bound(timeline.moments.begin(), timeline.moments.end(), step,
                             [](const RMoment& m, int32_t s) { return m.step < s; });
  // An existing moment is returned rather than duplicated. The returned reference is valid only
  // until the vector next changes.
  if (it != timeline.moments.end() && it->step == step) return *it;
  RMoment moment;
  moment.step = step;
  return *timeline.moments.insert(it, std::move(moment));
}

bool TimeLineDeleteMoment(CTimeLine& timeline, int32_t step) {
  auto it = std::lower_bound(timeline.moments.begin(), timeline.moments.end(), step,
                             [](const RMoment& m, int32_t s) { return m.step < s; });
  if (it == timeline.moments.end() || it->step != step) return false;
  timeline.moments.erase(it);
  return true;
}

}  // namespace lx
