/*
 * Registers path_start and path_end, which start or end path motion for the calling instance and
 * do nothing without one.
 */
#include "functions/path_functions.h"

#include "functions/handler.h"
#include "functions/rounding.h"
#include "world/instance.h"
#include "world/path_motion.h"

namespace lx {

namespace {

// path_start(path, speed, endaction, absolute): scale 1, orientation 0.
LX_FUNCTION(PathStartFn) {
  if (!self) return;
  // Path and end action are rounded to integers; absolute is true from 0.5.
  StartPath(*self, RoundToInt32(args[0].real()), args[1].real(), RoundToInt32(args[2].real()),
            args[3].real() >= 0.5, 1, 0);
}

LX_FUNCTION(PathEndFn) {
  if (self) EndPath(*self);
}

}  // namespace

void RegisterPathFunctions() {
  RegisterFunction("path_start", PathStartFn, 4);
  RegisterFunction("path_end", PathEndFn, 0);
}

}  // namespace lx
