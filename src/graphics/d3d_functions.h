// The game functions of 3D drawing: the mode and render states, the camera,
// world transforms and their stack, lights, the primitive builder, solids
// and models.
#pragma once

namespace lx {

void RegisterD3dFunctions();

}  // namespace lx
