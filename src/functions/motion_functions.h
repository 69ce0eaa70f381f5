// The motion-planning functions (mp_...): linear and potential steps and
// paths, and the planning grids.
#pragma once

#include <cstdint>
#include <functional>

namespace lx {

void RegisterMotionFunctions();

// Draws one filled rectangle (corners inclusive, game colour) for
// mp_grid_draw; the drawing layer installs it. Without it nothing is drawn.
using GridRectangleDrawer =
    std::function<void(double x1, double y1, double x2, double y2, int32_t colour)>;
void SetGridRectangleDrawer(GridRectangleDrawer drawer);

}  // namespace lx
