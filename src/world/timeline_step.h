// Running time lines: the once-per-step advance of every instance's time
// line with the moments it passes, and compiling the moments' actions.
#pragma once

namespace lx {

class CInstance;

// Advances one instance's time line by its speed and runs, in order, every
// moment whose step the position passed (from at most the step to above it).
void TimeLineStepInstance(CInstance& inst);

// The time-line phase of a step: every instance of the room's list, as
// counted now, that is not marked deleted.
void TimeLineStep();

// Compile stage: every moment of every time line, in order, with the
// current-event record naming the time line and the moment's step. False at
// the first failure (already reported).
bool CompileTimeLineActions();

}  // namespace lx
