// File names as game code writes them, made into paths of this system.
// Games made on Windows separate folders with "\" and do not mind case, so
// "Data\Level1.TXT" must find "data/level1.txt" when that is what is there.
#pragma once

#include <string>
#include <string_view>

namespace lx {

// The name with "\" read as "/" and each part that is missing as written
// but present with other letter case (ASCII) replaced by the entry on disk;
// the first part found in neither form and the parts after it stay as
// written. When several entries match, the first in byte order is taken.
std::string GamePath(std::string_view name);

// True when the name contains "\" or "/".
bool HasFolderSeparator(std::string_view name);

// ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace lx
