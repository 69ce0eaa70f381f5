// The data structures of game code as a whole: registration of every ds_
// function and the release of all containers.
#pragma once

namespace lx {

// Registers ds_set_precision and the functions of every kind once; later
// calls do nothing.
void RegisterDataStructureFunctions();

// Frees every container of every kind (program end; tests) and restores the
// default comparison precision.
void FreeAllDataStructures();

}  // namespace lx
