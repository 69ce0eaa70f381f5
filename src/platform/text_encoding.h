// Game strings hold one byte per character (Latin-1); the desktop and text
// files speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lx::platform {

// Characters above 255 become '?'; a byte that starts no valid UTF-8
// sequence stands for itself.
std::string Utf8ToLatin1(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);

}  // namespace lx::platform
