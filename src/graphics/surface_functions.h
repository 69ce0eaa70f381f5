// The game functions of surfaces.
#pragma once

namespace lx {

void RegisterSurfaceFunctions();

}  // namespace lx
