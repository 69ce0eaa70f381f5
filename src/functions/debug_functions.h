// Functions that help game makers look inside their game.
#pragma once

namespace lx {

// show_debug_message.
void RegisterDebugFunctions();

}  // namespace lx
