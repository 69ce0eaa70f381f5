// Dialogs without a screen: each message goes to standard error (its text,
// line breaks as line feeds, and a newline) and is answered with its default
// button.
#pragma once

#include "platform/platform.h"

namespace lx::platform {

class HeadlessDialogs : public Dialogs {
 public:
  Button ShowMessage(const MessageRequest& request) override;
};

}  // namespace lx::platform
