// The game window and the desktop it sits on. The graphics layer keeps the
// game's rules for the window (remembered placement, scaling, the resize
// guard); this interface only carries them out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/renderer.h"

namespace lx::platform {

struct ScreenMode {
  int width = 0;
  int height = 0;
  int refresh = 0;  // Hz
  int depth = 0;    // bits per pixel
  bool operator==(const ScreenMode&) const = default;
};

enum class BorderStyle { kNone, kSingle, kSizeable };

// What the window reports between steps.
enum class WindowEventKind {
  kNone,
  kCloseRequested,
  kResized,
  kExposed,
  kFocusGained,
  kFocusLost,
  kKeyDown,     // code: virtual-key code (auto-repeat repeats it)
  kKeyUp,       // code: virtual-key code
  kText,        // text: characters typed, one byte each (Latin-1)
  kMouseMoved,  // x, y: the pointer in the client area
  kButtonDown,  // code: 1 left, 2 right, 3 middle
  kButtonUp,    // code: as above
  kWheel,       // code: 1 up, -1 down
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::kNone;
  int code = 0;
  int x = 0, y = 0;
  std::string text;
};

// A joystick or game controller as the game reads it.
struct JoystickReading {
  std::string name;
  int axes = 0;
  int buttons = 0;
  bool has_pov = false;
  // 0..65535 with the centre near 32767: x, y, z, rudder, fifth, sixth.
  std::array<unsigned, 6> axis{32767, 32767, 32767, 32767, 32767, 32767};
  // Bit b - 1 for button b (1..32).
  uint32_t buttons_down = 0;
  // Hundredths of a degree clockwise from forward; -1 centred.
  int pov = -1;
};

class Window {
 public:
  virtual ~Window() = default;

  // ---- The desktop -----------------------------------------------------------
  virtual ScreenMode DesktopMode() = 0;
  // Components of 0 or less are left as they are.
  virtual bool TestMode(const ScreenMode& mode) = 0;
  virtual bool ChangeMode(const ScreenMode& mode) = 0;
  // Back to the mode the desktop had at start.
  virtual void RestoreMode() = 0;
  virtual void DesktopMouse(int& x, int& y) = 0;
  virtual void SetDesktopMouse(int x, int y) = 0;

  // ---- The window ------------------------------------------------------------
  // Whether anyone can see the window at all (false when headless).
  virtual bool Shown() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void SetStyle(BorderStyle border, bool icons) = 0;
  // Client area on the desktop.
  virtual void SetClientBounds(int x, int y, int width, int height) = 0;
  virtual void ClientBounds(int& x, int& y, int& width, int& height) = 0;
  // Outer size minus client size.
  virtual void FrameExtra(int& width, int& height) = 0;
  // The user cannot make the client area smaller than this.
  virtual void SetMinimumClientSize(int width, int height) = 0;
  virtual void SetStayOnTop(bool on) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // A cursor shape number of the game's (0 default, -1 none, -2 arrow ...).
  virtual void SetCursor(int shape) = 0;
  virtual bool HasFocus() = 0;

  // False when nothing is waiting.
  virtual bool PollEvent(WindowEvent& event) = 0;

  // ---- Input devices ---------------------------------------------------------
  // Joystick slot 0 or 1 (devices fill the first free slot as they are
  // plugged in); false when the slot is empty.
  virtual bool ReadJoystick(int slot, JoystickReading& out) {
    (void)slot;
    (void)out;
    return false;
  }
  // Whether the key with this virtual-key code is held at this moment.
  virtual bool KeyHeld(int key) {
    (void)key;
    return false;
  }
  virtual bool NumLockOn() { return false; }
  // Blocks until the next vertical blank (at once where there is none).
  virtual void WaitVerticalBlank() = 0;

  // The window system's own number for the window (0 when it has none).
  virtual uint64_t NativeHandle() = 0;

  // The renderer of the window; null when no drawing could be had.
  virtual Renderer* GetRenderer() = 0;
};

struct WindowOptions {
  // No window is shown: drawing goes to an offscreen surface.
  bool headless = false;
};

// Opens the game window (hidden until shown). Null with `error` set when no
// window system at all can be had. A window without drawing (no OpenGL) is
// still returned; its renderer is null and `error` says why.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error);

// How windows are opened; tests put a window of their own here. Null puts
// the usual way back.
using WindowOpener =
    std::function<std::unique_ptr<Window>(const WindowOptions& options, std::string& error)>;
void SetWindowOpener(WindowOpener opener);

// True when a display server is named in the environment.
bool DisplayAvailable();

}  // namespace lx::platform
