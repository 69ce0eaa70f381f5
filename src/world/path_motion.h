// Instances on paths: starting and ending a path, and the once-per-step
// advance along it with its speeds and end actions.
#pragma once

#include <cstdint>

namespace lx {

class CInstance;

// End actions.
enum : int32_t {
  kPathEndStop = 0,
  kPathEndRestart = 1,
  kPathEndContinue = 2,
  kPathEndReverse = 3,
};

// Puts the instance on path `path` (a negative index ends its path). A
// negative speed starts at the path's end. `absolute` places the path where
// it was designed; otherwise its start point lies at the instance. Orientation
// (degrees) and scale turn and size the path around its start point; a path
// that does not exist, has no length, or a negative scale ends the path.
void StartPath(CInstance& inst, int32_t path, double speed, int32_t end_action, bool absolute,
               double scale, double orientation);
void EndPath(CInstance& inst);

// Advances the instance along its path by one step and moves it there,
// leaving hspeed and vspeed at 0 and direction along the way travelled.
// True when the path's end was reached in this step (the caller performs
// "End Of Path" where that applies).
bool PathStep(CInstance& inst);

}  // namespace lx
