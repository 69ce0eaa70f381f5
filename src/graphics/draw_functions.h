// The game functions of drawing: colours and drawing state, shapes, the
// primitive builder, sprites and backgrounds, tiles, the room redrawn, and
// pixels and the mouse through the views.
#pragma once

namespace lx {

void RegisterDrawFunctions();

}  // namespace lx
