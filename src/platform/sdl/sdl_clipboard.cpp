/*
 * Uses the desktop clipboard through SDL when video runs on a real driver, and otherwise a
 * process-local string, so copy and paste still work in offscreen, dummy or uninitialised runs.
 */
#include <SDL.h>

#include <cstring>

#include "platform/clipboard.h"

namespace lx::platform {

namespace {

std::string& LocalClipboard() {
  static std::string text;
  return text;
}

// Only a real window system has a clipboard to share.
bool DesktopClipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

bool ClipboardHasText() {
  if (DesktopClipboard()) return SDL_HasClipboardText() == SDL_TRUE;
  return !LocalClipboard().empty();
}

std::string ClipboardText() {
  if (!DesktopClipboard()) return LocalClipboard();
  char* text = SDL_GetClipboardText();
  // A null result becomes an empty string; the SDL buffer is copied before it is freed.
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SetClipboardText(const std::string& text) {
  if (DesktopClipboard()) {
    SDL_SetClipboardText(text.c_str());
  } else {
    LocalClipboard() = text;
  }
}

}  // namespace lx::platform
