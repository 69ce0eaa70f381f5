// Dynamic libraries: loading a library file, finding the functions it
// exports and unloading it again. Game code's external functions use this.
#pragma once

#include <string>

namespace lx::platform {

// A loaded library, as the operating system knows it; nullptr for none.
// Loading the same file again gives the same handle and must be matched by
// one more CloseLibrary before the library goes away.
using LibraryHandle = void*;
// The entry point of a function of a library, to be cast to its real type.
using LibraryFunction = void (*)();

// Loads the library file at `path`. The path is never searched for in the
// system's library folders (a name without a folder means the working
// folder). Every symbol the library needs is bound at once, so a library
// that cannot be completed fails here rather than in the middle of a call.
// nullptr when the file cannot be loaded.
LibraryHandle OpenLibrary(const std::string& path);

// The function the library itself exports under exactly this name; nullptr
// when it has none. What its own dependencies export does not count.
LibraryFunction FindLibraryFunction(LibraryHandle library, const std::string& name);

// Gives up one load of the library (nothing for nullptr).
void CloseLibrary(LibraryHandle library);

}  // namespace lx::platform
