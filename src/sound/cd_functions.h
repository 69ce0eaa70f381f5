// The CD functions of game code and MCI_command, which talk to the CD audio
// device in command strings.
#pragma once

namespace lx {

void RegisterCdFunctions();

}  // namespace lx
