// The game functions of the display, the window, the screen and textures.
#pragma once

namespace lx {

void RegisterWindowFunctions();

}  // namespace lx
