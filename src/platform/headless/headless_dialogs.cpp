#include "platform/headless/headless_dialogs.h"

#include <cstdio>
#include <string>

namespace lx::platform {

Button HeadlessDialogs::ShowMessage(const MessageRequest& request) {
  // Messages break lines with carriage returns; a terminal wants line feeds.
  const std::string& text = request.text;
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  return request.default_button;
}

}  // namespace lx::platform
