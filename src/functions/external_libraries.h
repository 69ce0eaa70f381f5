// Finding the library file a game names. Games name libraries as they
// would a Windows DLL ("sound" or "Sound.dll"); here a library is looked up
// in the game's folder, then in the working folder, as "NAME.so", then
// "libNAME.so", then the name as written. A name with a folder part keeps
// it below those folders; an absolute path is tried only where it points.
// The system's own library folders are never searched: a game's library
// name must not pick up a system library of the same name by chance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dynamic_library.h"

namespace lx {

// The files tried for `name`, in order, with "\" read as "/" and letter
// case matched as the files on disk have it. An empty folder is skipped.
std::vector<std::string> LibraryCandidates(std::string_view name, const std::string& game_folder,
                                           const std::string& working_folder);

// Loads the first candidate that is a regular file and loads, searching
// the folder of the game file and the working folder; nullptr when none.
platform::LibraryHandle LoadGameLibrary(std::string_view name);

}  // namespace lx
