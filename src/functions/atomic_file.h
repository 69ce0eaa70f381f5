// Replacing a whole file at once: the new contents go to a temporary file
// beside it, which then takes the file's place in one rename, so a crash
// leaves either the old file or the new one, never a truncated one.
#pragma once

#include <string>
#include <string_view>

namespace lx {

// Replaces (or creates) the file at `path` with `contents`. A symbolic link
// stays and its target is replaced. An existing file keeps its permissions;
// one that this process may not write stays as it is (false).
bool ReplaceFileContents(const std::string& path, std::string_view contents);

// Copies the file at `from` over (or to) `to` the same way; the copy gets
// the permissions of `from`. False when `from` is no readable file.
bool ReplaceFileWithCopy(const std::string& from, const std::string& to);

}  // namespace lx
