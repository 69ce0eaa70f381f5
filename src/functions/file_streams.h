// Opening files for game code's file functions: never a folder, never
// waiting on a pipe, and not inherited by programs the game starts.
#pragma once

#include <cstdio>
#include <string>

namespace lx {

// Opens `path` with the open(2) flags and wraps it in a stream of the given
// fopen mode. nullptr when it cannot be opened or names a folder.
std::FILE* OpenFileStream(const std::string& path, int flags, const char* mode);

// True when `path` names something that is not a folder.
bool IsExistingFile(const std::string& path);

}  // namespace lx
