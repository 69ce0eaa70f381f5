// Message boxes of the desktop through SDL, for games played in a window.
// Where no message box can be shown, the message goes to standard error as
// in a headless run.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace lx::platform {

std::unique_ptr<Dialogs> CreateDesktopDialogs();

}  // namespace lx::platform
