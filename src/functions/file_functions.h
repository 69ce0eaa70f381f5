// Game code's files, folders, INI files, registry and program starts.
#pragma once

namespace lx {

// Registers the whole family.
void RegisterFileFunctions();

// Closes every file and the INI file, ends the file search and selects the
// current user's registry root again: the state at program start.
void ResetFileFunctions();

}  // namespace lx
