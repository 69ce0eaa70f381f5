/*
 * Shows a MessageRequest as an SDL message box: line breaks are normalised, each Button becomes an
 * SDL button whose id is its enum value, and the pressed id is cast back to a Button. When there
 * are no buttons, the box cannot be shown, or it is closed without a choice, a HeadlessDialogs
 * answers instead.
 */
#include "platform/sdl/sdl_dialogs.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/headless/headless_dialogs.h"

namespace lx::platform {

namespace {

const char* ButtonText(Button b) {
  switch (b) {
    case Button::Ok:
      return "OK";
    case Button::Cancel:
      return "Cancel";
    case Button::Yes:
      return "Yes";
    case Button::No:
      return "No";
    case Button::Abort:
      return "Abort";
    case Button::Retry:
      return "Retry";
    case Button::Ignore:
      return "Ignore";
  }
  return "OK";
}

class DesktopDialogs final : public Dialogs {
 public:
  Button ShowMessage(const MessageRequest& request) override {
    std::string text;
    for (size_t i = 0; i < request.text.size(); ++i) {
      // Carriage-return line breaks become the desktop's.
      if (request.text[i] == '\r') {
        text += '\n';
        if (i + 1 < request.text.size() && request.text[i + 1] == '\n') ++i;
      } else {
        text += request.text[i];
      }
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (Button b : request.buttons) {
      SDL_MessageBoxButtonData d{};
      d.buttonid = static_cast<int>(b);
      d.text = ButtonText(b);
      // Return presses the default button, Escape a Cancel or No button.
      if (b == request.default_button) d.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (b == Button::Cancel || b == Button::No) d.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      buttons.push_back(d);
    }
    SDL_MessageBoxData data{};
    switch (request.icon) {
      case MessageIcon::Error:
        data.flags = SDL_MESSAGEBOX_ERROR;
        break;
      case MessageIcon::Warning:
      // Question has no SDL icon of its own and shows as a warning; None and Information show as
      // information.
      case MessageIcon::Question:
        data.flags = SDL_MESSAGEBOX_WARNING;
        break;
      default:
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    // The box is parented to the current GL window when there is one.
    data.window = SDL_GL_GetCurrentWindow();
    data.title = request.caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    // No desktop to ask (or the box was closed): answer as headless does.
    if (buttons.empty() || SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
      return fallback_.ShowMessage(request);
    }
    return static_cast<Button>(pressed);
  }

 private:
  HeadlessDialogs fallback_;
};

}  // namespace

std::unique_ptr<Dialogs> CreateDesktopDialogs() { return std::make_unique<DesktopDialogs>(); }

}  // namespace lx::platform
