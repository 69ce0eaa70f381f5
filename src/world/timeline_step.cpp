/*
 * Advances the time line of each instance that is not deleted and performs the moments passed
 * over. It also compiles the actions of every time line's moments. Stepping relies on
 * TimeLineMomentIndex over sorted moments. Compiling runs each moment inside a CurrentEventScope
 * for that time line and step, and stops with false at the first failure.
 */
#include "world/timeline_step.h"

#include "data/game_data.h"
#include "world/current_event.h"
#include "world/dispatch.h"
#include "world/instance.h"
#include "world/instance_lists.h"
#include "world/object_actions.h"
#include "world/timeline_moments.h"

namespace lx {

void TimeLineStepInstance(CInstance& inst) {
  const int32_t index = inst.timeline_index;
  const CTimeLine* line = GetGameData().timelines.Get(index);
  if (!line) return;
  const int32_t first = TimeLineMomentIndex(*line, inst.timeline_position);
  inst.timeline_position += inst.timeline_speed;
  // Moments with a step in [old position, new position) run. At position 10 with speed 1 and steps
  // 10 and 11, only step 10 runs now. A zero or negative speed runs nothing.
  const int32_t end = TimeLineMomentIndex(*line, inst.timeline_position);
  // The moments are looked up again for each one, since a moment may change
  // the time line.
  for (int32_t m = first; m < end; ++m) PerformTimeLineMoment(&inst, &inst, index, m);
}

void TimeLineStep() {
  InstanceLists& lists = GetInstanceLists();
  const int32_t count = lists.InstanceCount();
  // The starting count limits the pass to instances present then, and the live count ends the loop
  // early if the list shrinks.
  for (int32_t k = 0; k < count && k < lists.InstanceCount(); ++k) {
    CInstance* inst = lists.InstanceAt(k);
    if (inst && !inst->deleted) TimeLineStepInstance(*inst);
  }
}

bool CompileTimeLineActions() {
  auto& timelines = GetGameData().timelines;
  for (int32_t t = 0; t < timelines.Count(); ++t) {
    CTimeLine* line = timelines.Get(t);
    if (!line) continue;
    for (RMoment& moment : line->moments) {
      CurrentEventScope scope(t, kTimeLineEventType, moment.step);
      if (!CompileEventActions(moment.event)) return false;
    }
  }
  return true;
}

}  // namespace lx
