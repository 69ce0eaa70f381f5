// The desktop's clipboard for text. Where there is no desktop (headless
// runs) the clipboard lives in the program, so games behave the same.
#pragma once

#include <string>

namespace lx::platform {

bool ClipboardHasText();
std::string ClipboardText();
void SetClipboardText(const std::string& text);

}  // namespace lx::platform
