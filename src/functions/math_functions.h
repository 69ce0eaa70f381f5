// Game functions on numbers: type tests, rounding, arithmetic and
// transcendental functions, min/max/mean/median/choose, random numbers and
// plane geometry.
#pragma once

namespace lx {

// Registers every function of this module once; later calls do nothing.
void RegisterMathFunctions();

// The direction from (x1, y1) to (x2, y2) in degrees, 0 <= d < 360,
// counter-clockwise with y pointing down.
double PointDirection(double x1, double y1, double x2, double y2);
// len along dir (degrees), snapped to a whole number within 0.0001.
double LengthDirX(double len, double dir);
double LengthDirY(double len, double dir);

}  // namespace lx
