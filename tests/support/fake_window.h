// A game window in memory: it records what it is told, answers with a
// desktop the test chooses, and hands out queued events.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace lx::testing {

// Every field is public so a test can set the desktop, the mode list, queued events and joysticks
// before the code under test runs, then read back what that code set.
class FakeWindow : public platform::Window {
 public:
  platform::ScreenMode desktop{1920, 1080, 60, 32};
  std::vector<platform::ScreenMode> modes{{640, 480, 60, 32}, {1024, 768, 60, 32}};
  // ChangeMode appends here before testing the mode, so rejected requests are recorded too.
  std::vector<platform::ScreenMode> changes;  // every mode asked for
  bool visible = false;
  bool full_screen = false;
  platform::BorderStyle border = platform::BorderStyle::kSingle;
  bool icons = true;
  int x = 0, y = 0, width = 640, height = 480;
  // FrameExtra returns these as the size the border adds around the client area.
  int frame_width = 8, frame_height = 30;
  int min_width = 1, min_height = 1;
  bool stay_on_top = false;
  std::string caption;
  int cursor = 0;
  int mouse_x = 0, mouse_y = 0;
  std::deque<platform::WindowEvent> events;
  // The joystick in each slot, when one is plugged in.
  std::array<std::optional<platform::JoystickReading>, 2> joysticks;
  bool num_lock = false;
  platform::Renderer* renderer = nullptr;

  platform::ScreenMode DesktopMode() override { return desktop; }
  // A width or height of zero or less matches any mode, and refresh and depth are never compared.
  // With the default list, {800, 0} fails and {1024, 0} succeeds.
  bool TestMode(const platform::ScreenMode& m) override {
    for (const auto& have : modes) {
      if ((m.width <= 0 || m.width == have.width) && (m.height <= 0 || m.height == have.height))
        return true;
    }
    return false;
  }
  bool ChangeMode(const platform::ScreenMode& m) override {
    changes.push_back(m);
    if (!TestMode(m)) return false;
    // Only positive fields overwrite the desktop, so {1024, 768, 0, 0} keeps the default 60 Hz
    // refresh and 32-bit depth.
    if (m.width > 0) desktop.width = m.width;
    if (m.height > 0) desktop.height = m.height;
    if (m.refresh > 0) desktop.refresh = m.refresh;
    if (m.depth > 0) desktop.depth = m.depth;
    return true;
  }
  void RestoreMode() override {}
  void DesktopMouse(int& mx, int& my) override {
    mx = mouse_x;
    my = mouse_y;
  }
  void SetDesktopMouse(int mx, int my) override {
    mouse_x = mx;
    mouse_y = my;
  }
  // Reports not shown whatever SetVisible was given; the visible field is not read back through
  // this call.
  bool Shown() override { return false; }
  void SetVisible(bool v) override { visible = v; }
  void SetFullScreen(bool on) override {
    full_screen = on;
    // Going full screen moves the client area to the origin and sizes it to the current desktop,
    // which ChangeMode may have changed. Turning it off leaves the bounds as they were.
    if (on) {
      x = y = 0;
      width = desktop.width;
      height = desktop.height;
    }
  }
  void SetStyle(platform::BorderStyle b, bool i) override {
    border = b;
    icons = i;
  }
  void SetClientBounds(int nx, int ny, int w, int h) override {
    x = nx;
    y = ny;
    width = w;
    height = h;
  }
  void ClientBounds(int& ox, int& oy, int& w, int& h) override {
    ox = x;
    oy = y;
    w = width;
    h = height;
  }
  void FrameExtra(int& w, int& h) override {
    w = frame_width;
    h = frame_height;
  }
  void SetMinimumClientSize(int w, int h) override {
    min_width = w;
    min_height = h;
  }
  void SetStayOnTop(bool on) override { stay_on_top = on; }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetCursor(int shape) override { cursor = shape; }
  bool HasFocus() override { return true; }
  // Events come out in the order the test pushed them, each one only once.
  bool PollEvent(platform::WindowEvent& e) override {
    if (events.empty()) return false;
    e = events.front();
    events.pop_front();
    return true;
  }
  bool ReadJoystick(int slot, platform::JoystickReading& out) override {
    // Slots outside 0..1 and empty slots report no joystick and leave out untouched.
    if (slot < 0 || slot > 1 || !joysticks[static_cast<size_t>(slot)]) return false;
    out = *joysticks[static_cast<size_t>(slot)];
    return true;
  }
  bool NumLockOn() override { return num_lock; }
  void WaitVerticalBlank() override {}
  uint64_t NativeHandle() override { return 0; }
  platform::Renderer* GetRenderer() override { return renderer; }
};

}  // namespace lx::testing
