// The moments of a time line: finding the moment for a position, adding and
// deleting moments while the list stays in ascending step order.
#pragma once

#include <cstdint>

#include "world/timeline.h"

namespace lx {

// The first moment whose step is at least `position`; the moment count when
// the position is beyond the last step.
int32_t TimeLineMomentIndex(const CTimeLine& timeline, double position);

// The moment with this step, inserted empty at its sorted place when missing.
RMoment& TimeLineAddMoment(CTimeLine& timeline, int32_t step);

// Removes the moment with this step with its actions; false when there is
// none.
bool TimeLineDeleteMoment(CTimeLine& timeline, int32_t step);

}  // namespace lx
