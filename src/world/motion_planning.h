// Motion planning: stepping an instance towards a goal in a straight line or
// with a local search around obstacles, computing whole paths the same way
// without moving the instance, and filling a planning grid from instances.
//
// An obstacle is judged by the placement tests: with the selector `all`
// (-3), a place is free when no solid instance is met (no instance at all
// with check-all); with any other selector, when no instance of it is met.
#pragma once

#include <cstdint>

namespace lx {

class CGrid;
class CInstance;
class CPath;

struct RPotentialSettings {
  double max_rotation = 30;
  double rotation_step = 10;
  double ahead = 3;
  bool rotate_on_spot = true;
};
// Each numeric setting is kept at 1 or more.
void SetPotentialSettings(double max_rotation, double rotation_step, double ahead,
                          bool rotate_on_spot);
const RPotentialSettings& PotentialSettings();

// What the planner avoids.
struct RObstacles {
  int64_t selector = -3;
  bool check_all = false;
};

// One step of at most `step` pixels straight towards the goal when the place
// is free. True when the goal is reached, or was within one step (even if
// that place was blocked).
bool LinearStep(CInstance& inst, double gx, double gy, double step, const RObstacles& avoid);
// One step towards the goal, turning by at most the maximum rotation to the
// nearest direction that is free for `ahead` steps; true when at the goal
// or within one step of it.
bool PotentialStep(CInstance& inst, double gx, double gy, double step, const RObstacles& avoid);

// The route such steps would take, stored into the path (straight, open);
// the instance ends where it started. True when the goal was reached. False
// at once for a step size not above 0 (and a factor below 1).
bool LinearPath(CInstance& inst, CPath& path, double gx, double gy, double step,
                const RObstacles& avoid);
bool PotentialPath(CInstance& inst, CPath& path, double gx, double gy, double step, double factor,
                   const RObstacles& avoid);

// Forbids the cells under the instances of the selector (self and other
// translated by the caller); with `precise`, only cells the shape touches.
void GridAddInstances(CGrid& grid, int64_t selector, bool precise);

// The difference of two directions in degrees (0..180).
double AngleDifference(double a, double b);

}  // namespace lx
