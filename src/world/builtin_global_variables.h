// The built-in variables that are not fields of an instance: the room and
// its layers and views, score, lives and health, the game and run, input,
// captions, the clock and the current event. Registered after the script
// arguments; the error state follows them.
#pragma once

namespace lx {

// room .. secure_mode and program_directory, in their fixed order.
void RegisterGlobalVariables();

}  // namespace lx
