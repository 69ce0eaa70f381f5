#include "platform/headless/headless_dialogs.h"

#include <cstdio>

namespace lx::platform {

Button HeadlessDialogs::ShowMessage(const MessageRequest& request) {
  std::fwrite(request.text.data(), 1, request.text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return request.default_button;
}

}  // namespace lx::platform
