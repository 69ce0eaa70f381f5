// The game window on SDL2 with an OpenGL 3.3 core context. Headless runs use
// SDL's offscreen driver: the same drawing, no window anyone sees, and a
// desktop of fixed size so that runs are alike on every machine.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/window.h"

namespace lx::platform {

namespace {

constexpr ScreenMode kHeadlessDesktop{1920, 1080, 60, 32};
constexpr ScreenMode kHeadlessModes[] = {
    {640, 480, 60, 32},   {800, 600, 60, 32},   {1024, 768, 60, 32},  {1280, 720, 60, 32},
    {1280, 1024, 60, 32}, {1600, 1200, 60, 32}, {1920, 1080, 60, 32},
};

ScreenMode ModeOf(const SDL_DisplayMode& m) {
  // A 4-byte pixel (RGB888 included) is what games call 32 bits.
  return ScreenMode{m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60,
                    static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8};
}

// Components of 0 or less match anything; 16 and 32 bits are both drawn
// in 32 bits, so either depth fits a mode of either.
bool Matches(const ScreenMode& want, const ScreenMode& have) {
  if (want.width > 0 && want.width != have.width) return false;
  if (want.height > 0 && want.height != have.height) return false;
  if (want.refresh > 0 && want.refresh != have.refresh) return false;
  if (want.depth > 0) {
    const bool both_usual = (want.depth == 16 || want.depth == 32) &&
                            (have.depth == 16 || have.depth == 32);
    if (!both_usual && want.depth != have.depth) return false;
  }
  return true;
}

SDL_SystemCursor CursorOf(int shape) {
  switch (shape) {
    case -3:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case -4:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case -6:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case -7:
    case -15:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case -8:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case -9:
    case -14:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case -11:
    case -17:
      return SDL_SYSTEM_CURSOR_WAIT;
    case -13:
    case -18:
      return SDL_SYSTEM_CURSOR_NO;
    case -19:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case -21:
      return SDL_SYSTEM_CURSOR_HAND;
    case -22:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlWindow final : public Window, public GlSurface {
 public:
  explicit SdlWindow(bool headless) : headless_(headless) {}

  ~SdlWindow() override {
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    for (SDL_Cursor* c : cursors_) {
      if (c) SDL_FreeCursor(c);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(std::string& error) {
    if (headless_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow("", x_, y_, width_, height_, flags | SDL_WINDOW_OPENGL);
    if (window_) {
      context_ = SDL_GL_CreateContext(window_);
      if (context_) {
        renderer_ = CreateGlRenderer(*this, error);
      } else {
        error = SDL_GetError();
      }
    } else {
      // A window without drawing is still a window.
      error = SDL_GetError();
      window_ = SDL_CreateWindow("", x_, y_, width_, height_, flags);
      if (!window_) return false;
    }
    if (!renderer_ && error.empty()) error = "OpenGL could not be set up";
    SDL_DisplayMode m;
    if (!headless_ && SDL_GetDesktopDisplayMode(0, &m) == 0) start_mode_ = ModeOf(m);
    return true;
  }

  // ---- The desktop -----------------------------------------------------------

  ScreenMode DesktopMode() override {
    if (game_mode_) return *game_mode_;
    if (headless_) return kHeadlessDesktop;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) == 0) return ModeOf(m);
    return start_mode_;
  }

  bool TestMode(const ScreenMode& want) override { return FindMode(want).has_value(); }

  bool ChangeMode(const ScreenMode& want) override {
    auto found = FindMode(want);
    if (!found) return false;
    // The desktop keeps its mode; the game's mode is used in full screen.
    ScreenMode mode = *found;
    if (want.depth > 0) mode.depth = want.depth;
    game_mode_ = mode;
    if (full_screen_) ApplyFullScreen();
    return true;
  }

  void RestoreMode() override {
    if (!game_mode_) return;
    game_mode_.reset();
    if (full_screen_) ApplyFullScreen();
  }

  void DesktopMouse(int& x, int& y) override {
    if (headless_) {
      x = mouse_x_;
      y = mouse_y_;
      return;
    }
    SDL_GetGlobalMouseState(&x, &y);
  }

  void SetDesktopMouse(int x, int y) override {
    mouse_x_ = x;
    mouse_y_ = y;
    if (!headless_) SDL_WarpMouseGlobal(x, y);
  }

  // ---- The window ------------------------------------------------------------

  bool Shown() override { return !headless_ && visible_; }

  void SetVisible(bool visible) override {
    visible_ = visible;
    if (headless_) return;
    if (visible) {
      SDL_ShowWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }

  void SetFullScreen(bool on) override {
    full_screen_ = on;
    ApplyFullScreen();
  }

  void SetStyle(BorderStyle border, bool icons) override {
    (void)icons;  // the window manager decides which buttons a window has
    if (headless_) return;
    SDL_SetWindowBordered(window_, border == BorderStyle::kNone ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window_, border == BorderStyle::kSizeable ? SDL_TRUE : SDL_FALSE);
  }

  void SetClientBounds(int x, int y, int width, int height) override {
    x_ = x;
    y_ = y;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (headless_ || full_screen_) return;
    SDL_SetWindowSize(window_, width_, height_);
    SDL_SetWindowPosition(window_, x_, y_);
  }

  void ClientBounds(int& x, int& y, int& width, int& height) override {
    if (full_screen_ && !headless_) {
      SDL_GetWindowPosition(window_, &x, &y);
      SDL_GetWindowSize(window_, &width, &height);
      return;
    }
    // Window systems apply placements later; what was last set or reported
    // is the truth until the next move or resize arrives.
    x = x_;
    y = y_;
    width = width_;
    height = height_;
  }

  void FrameExtra(int& width, int& height) override {
    width = height = 0;
    if (headless_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      width = left + right;
      height = top + bottom;
    }
  }

  void SetMinimumClientSize(int width, int height) override {
    if (headless_) return;
    SDL_SetWindowMinimumSize(window_, std::max(width, 1), std::max(height, 1));
  }

  void SetStayOnTop(bool on) override {
    if (!headless_) SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
  }

  void SetCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_, caption.c_str());
  }

  void SetCursor(int shape) override {
    if (headless_) return;
    if (shape == -1) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    const SDL_SystemCursor id = CursorOf(shape);
    if (!cursors_[id]) cursors_[id] = SDL_CreateSystemCursor(id);
    if (cursors_[id]) SDL_SetCursor(cursors_[id]);
  }

  bool HasFocus() override {
    if (headless_) return true;
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  bool PollEvent(WindowEvent& event) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      event.kind = WindowEventKind::kNone;
      if (e.type == SDL_QUIT) {
        event.kind = WindowEventKind::kCloseRequested;
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            event.kind = WindowEventKind::kCloseRequested;
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (!full_screen_ && !headless_) {
              x_ = e.window.data1;
              y_ = e.window.data2;
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!full_screen_ && !headless_) {
              width_ = e.window.data1;
              height_ = e.window.data2;
            }
            event.kind = WindowEventKind::kResized;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            event.kind = WindowEventKind::kExposed;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = WindowEventKind::kFocusGained;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = WindowEventKind::kFocusLost;
            break;
          default:
            break;
        }
      }
      if (event.kind != WindowEventKind::kNone) return true;
    }
    return false;
  }

  void WaitVerticalBlank() override {
    if (headless_) return;
    // No portable wait for the blank exists; wait for the next refresh
    // period's start instead.
    const int refresh = std::max(DesktopMode().refresh, 1);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / static_cast<Uint64>(refresh);
    if (period == 0) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 next = (now / period + 1) * period;
    SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
  }

  uint64_t NativeHandle() override {
    if (headless_) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
    return static_cast<uint64_t>(SDL_GetWindowID(window_));
  }

  Renderer* GetRenderer() override { return renderer_.get(); }

  // ---- GlSurface -------------------------------------------------------------

  void DrawableSize(int& width, int& height) override {
    SDL_GL_GetDrawableSize(window_, &width, &height);
  }
  void WindowSize(int& width, int& height) override { SDL_GetWindowSize(window_, &width, &height); }
  void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
  void Swap() override { SDL_GL_SwapWindow(window_); }

 private:
  int DisplayIndex() {
    const int i = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    return i < 0 ? 0 : i;
  }

  std::vector<ScreenMode> Modes() {
    std::vector<ScreenMode> modes;
    if (headless_) {
      modes.assign(std::begin(kHeadlessModes), std::end(kHeadlessModes));
      return modes;
    }
    const int display = DisplayIndex();
    const int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(ModeOf(m));
    }
    return modes;
  }

  std::optional<ScreenMode> FindMode(const ScreenMode& want) {
    for (const ScreenMode& m : Modes()) {
      if (Matches(want, m)) return m;
    }
    return std::nullopt;
  }

  void ApplyFullScreen() {
    if (headless_) return;
    if (!full_screen_) {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, width_, height_);
      SDL_SetWindowPosition(window_, x_, y_);
      return;
    }
    if (game_mode_) {
      SDL_DisplayMode want{};
      want.w = game_mode_->width;
      want.h = game_mode_->height;
      want.refresh_rate = game_mode_->refresh;
      SDL_DisplayMode closest;
      if (SDL_GetClosestDisplayMode(DisplayIndex(), &want, &closest)) {
        SDL_SetWindowDisplayMode(window_, &closest);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
        return;
      }
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  const bool headless_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  ScreenMode start_mode_{1024, 768, 60, 32};
  std::optional<ScreenMode> game_mode_;
  bool visible_ = false;
  bool full_screen_ = false;
  int x_ = 0, y_ = 0, width_ = 640, height_ = 480;
  int mouse_x_ = 0, mouse_y_ = 0;
};

}  // namespace

bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // A driver chosen by hand (offscreen included) is taken as it is.
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

namespace {
WindowOpener& Opener() {
  static WindowOpener opener;
  return opener;
}
}  // namespace

void SetWindowOpener(WindowOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error) {
  if (Opener()) return Opener()(options, error);
  auto window = std::make_unique<SdlWindow>(options.headless);
  if (!window->Open(error)) return nullptr;
  return window;
}

}  // namespace lx::platform
