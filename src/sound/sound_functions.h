// The sound functions of game code: playing, stopping, volume, pan, effects
// and 3D placement of sounds, with the CD functions beside them.
#pragma once

namespace lx {

void RegisterSoundFunctions();

}  // namespace lx
