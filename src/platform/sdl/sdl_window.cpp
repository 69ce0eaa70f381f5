// The game window on SDL2 with an OpenGL 3.3 core context. Headless runs use
// SDL's offscreen driver: the same drawing, no window anyone sees, and a
// desktop of fixed size so that runs are alike on every machine.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

namespace lx::platform {

namespace {

// In headless runs, DesktopMode returns this until ChangeMode sets a game mode. The list below is
// what TestMode and ChangeMode search in those runs, in this order, so a request of all zeros
// finds 640 by 480.
constexpr ScreenMode kHeadlessDesktop{1920, 1080, 60, 32};
constexpr ScreenMode kHeadlessModes[] = {
    {640, 480, 60, 32},   {800, 600, 60, 32},   {1024, 768, 60, 32},  {1280, 720, 60, 32},
    {1280, 1024, 60, 32}, {1600, 1200, 60, 32}, {1920, 1080, 60, 32},
};

// SDL reports a refresh of 0 when the rate is unknown; that becomes 60.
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
    // Only 16 and 32 stand for each other. For example, asking 16 against a 32-bit mode matches,
    // but asking 24 against 32 does not.
    const bool both_usual = (want.depth == 16 || want.depth == 32) &&
                            (have.depth == 16 || have.depth == 32);
    if (!both_usual && want.depth != have.depth) return false;
  }
  return true;
}

// Several game shapes share one SDL cursor, and any number not listed gets the arrow. SetCursor
// deals with -1 before calling this.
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

// One object is both the game's Window and the surface the GL renderer draws on, which is why Open
// hands *this to CreateGlRenderer. When headless_ is set, most methods return early or answer from
// stored fields, so headless runs leave the real desktop alone. Game events come out only through
// PollEvent, which empties pending_ before asking SDL for more.
class SdlWindow final : public Window, public GlSurface {
 public:
  explicit SdlWindow(bool headless) : headless_(headless) {}

  // Teardown runs in reverse of Open: sticks go before their subsystem, the renderer before the GL
  // context, the context and cursors before the window, and the video subsystem last.
  ~SdlWindow() override {
    for (Stick& stick : sticks_) CloseStick(stick);
    if (joysticks_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!headless_) SDL_StopTextInput();
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    for (SDL_Cursor* c : cursors_) {
      if (c) SDL_FreeCursor(c);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Returns false only when video cannot start or no window can be made at all. A window without
  // OpenGL, or without a renderer, still returns true, with error saying why, and GetRenderer then
  // gives null.
  bool Open(std::string& error) {
    // The driver hint has to be set before the video subsystem starts, or SDL will not pick the
    // offscreen driver.
    if (headless_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    // These attributes apply to contexts made after they are set, so they come before the window
    // and context are created. A depth size of 0 asks for no depth buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // The window starts hidden, and SetVisible shows it. OpenWindow calls Open right after
    // construction, so the place and size are the field defaults: 640 by 480 at 0,0.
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
    // Covers a null renderer that left error empty, so a window without drawing always comes with
    // a message.
    if (!renderer_ && error.empty()) error = "OpenGL could not be set up";
    SDL_DisplayMode m;
    // Kept as the answer DesktopMode gives if a later desktop query fails.
    if (!headless_ && SDL_GetDesktopDisplayMode(0, &m) == 0) start_mode_ = ModeOf(m);
    if (!headless_) {
      SDL_StartTextInput();
      // Joysticks are read whether or not the window has the focus. A
      // headless run has no player, so it opens none.
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      // Records whether the controller subsystem started; FillSticks does nothing without it. No
      // stick is opened here. Sticks open when TranslateInput sees a device-added event.
      joysticks_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return true;
  }

  // ---- The desktop -----------------------------------------------------------

  ScreenMode DesktopMode() override {
    // Once ChangeMode has set a game mode, that mode is reported as the desktop's, although the
    // real desktop is never switched. RestoreMode clears it.
    if (game_mode_) return *game_mode_;
    if (headless_) return kHeadlessDesktop;
    SDL_DisplayMode m;
    // Asks about the display the window is on, and falls back to the mode recorded at Open.
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) == 0) return ModeOf(m);
    return start_mode_;
  }

  bool TestMode(const ScreenMode& want) override { return FindMode(want).has_value(); }

  // Stores the first listed mode that matches. The real display changes only in full screen,
  // through ApplyFullScreen, either now or when full screen starts later.
  bool ChangeMode(const ScreenMode& want) override {
    auto found = FindMode(want);
    if (!found) return false;
    // The desktop keeps its mode; the game's mode is used in full screen.
    ScreenMode mode = *found;
    // Matches lets 16 and 32 stand for each other, so the depth asked for is kept. For example,
    // asking 800 by 600 at 16 finds an 800 by 600 mode at 32 and stores 16.
    if (want.depth > 0) mode.depth = want.depth;
    game_mode_ = mode;
    if (full_screen_) ApplyFullScreen();
    return true;
  }

  // With no game mode this does nothing. Otherwise a full-screen window goes back to covering the
  // desktop at its own mode.
  void RestoreMode() override {
    if (!game_mode_) return;
    game_mode_.reset();
    if (full_screen_) ApplyFullScreen();
  }

  // Headless runs have no pointer, so they read back whatever SetDesktopMouse stored last,
  // starting at 0,0.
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

  // visible_ is kept even in headless runs, although Shown always answers false there.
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
    // kNone removes the border, and only kSizeable lets the user resize. Any other style gets a
    // fixed border.
    SDL_SetWindowBordered(window_, border == BorderStyle::kNone ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window_, border == BorderStyle::kSizeable ? SDL_TRUE : SDL_FALSE);
  }

  // Sizes below 1 are raised to 1. The bounds are stored even in full screen, so that
  // ApplyFullScreen can put the window back when full screen ends; they are applied only then.
  void SetClientBounds(int x, int y, int width, int height) override {
    x_ = x;
    y_ = y;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (headless_ || full_screen_) return;
    SDL_SetWindowSize(window_, width_, height_);
    SDL_SetWindowPosition(window_, x_, y_);
  }

  // In full screen the window's real place and size are read, because the stored bounds describe
  // the windowed state.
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

  // Gives the total border width and height around the client area. It gives 0,0 when headless or
  // when SDL cannot report the borders.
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

  // Any shape other than -1 shows the cursor again. Each SDL system cursor is made once, on first
  // use, and stays in cursors_ until the destructor frees it. If making a cursor fails, the
  // current cursor stays.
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
    // A headless window always counts as focused.
    if (headless_) return true;
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  // Returns one game event per call, and false once both the queue and SDL's own queue are empty.
  // One SDL event can become several game events, so input goes into pending_, and the queue is
  // emptied before SDL is polled again to keep them in order. SDL events that give nothing, such
  // as a move or an unknown kind, are skipped by the loop.
  bool PollEvent(WindowEvent& event) override {
    SDL_Event e;
    for (;;) {
      if (!pending_.empty()) {
        event = std::move(pending_.front());
        pending_.pop_front();
        return true;
      }
      if (!SDL_PollEvent(&e)) return false;
      // Reset each round so that no field from a skipped event is carried into the next one.
      event = WindowEvent();
      if (TranslateInput(e)) continue;
      if (e.type == SDL_QUIT) {
        event.kind = WindowEventKind::kCloseRequested;
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            event.kind = WindowEventKind::kCloseRequested;
            break;
          // A move only updates the stored place and makes no game event, so the loop goes on.
          case SDL_WINDOWEVENT_MOVED:
            if (!full_screen_ && !headless_) {
              x_ = e.window.data1;
              y_ = e.window.data2;
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // In full screen the stored windowed size is left alone, but kResized is still
            // reported.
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
  }

  // Slots are 0 and 1. An out-of-range or empty slot gives false and leaves out untouched. A
  // device SDL has a mapping for is read with ReadController's fixed layout; any other is read
  // with its own axis and button counts.
  bool ReadJoystick(int slot, JoystickReading& out) override {
    if (slot < 0 || slot >= static_cast<int>(sticks_.size())) return false;
    Stick& stick = sticks_[static_cast<size_t>(slot)];
    if (!stick.joystick) return false;
    out = JoystickReading();
    if (stick.controller) {
      ReadController(stick.controller, out);
    } else {
      ReadPlainJoystick(stick.joystick, out);
    }
    return true;
  }

  bool KeyHeld(int key) override {
    if (headless_) return false;
    // Pumps events so the keyboard state is current, then turns each held scancode into a code as
    // TranslateKey does. A key matches by its own code or by its shared modifier code, so asking
    // for 17 is true while either control key is down. Unlike TranslateKey, this uses the Num Lock
    // state of now, not the state at the press.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const bool num_lock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int sc = 0; sc < count; ++sc) {
      if (!state[sc]) continue;
      const int vk =
          VirtualKeyOf(sc, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), num_lock);
      if (vk != 0 && (vk == key || GenericModifierOf(vk) == key)) return true;
    }
    return false;
  }

  bool NumLockOn() override { return !headless_ && (SDL_GetModState() & KMOD_NUM) != 0; }

  void WaitVerticalBlank() override {
    if (headless_) return;
    // No portable wait for the blank exists; wait for the next refresh
    // period's start instead.
    const int refresh = std::max(DesktopMode().refresh, 1);
    // Sleeps until the next multiple of the period on the performance counter. For example, a
    // refresh of 60 and a frequency of 1,000,000 give a period of 16666. At count 50000 the next
    // start is 66664, so the wait is 16664 ticks, which integer division turns into 16 ms.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / static_cast<Uint64>(refresh);
    // A frequency below the refresh rate gives a period of 0, which would make the division below
    // divide by zero.
    if (period == 0) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 next = (now / period + 1) * period;
    SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
  }

  // Gives 0 when headless or when SDL cannot say. Gives the X11 window id when built with X11
  // support and running on it, and SDL's own window id otherwise.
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
  // SDL gives a negative index on failure. Display 0 is used then, and also before the window
  // exists.
  int DisplayIndex() {
    const int i = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    return i < 0 ? 0 : i;
  }

  // A headless run lists the fixed table. Otherwise this lists every mode SDL reports for the
  // window's display, skipping any that SDL fails to describe.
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

  // The first match in list order wins, so for components left at 0 the result depends on the
  // order in which the modes are listed.
  std::optional<ScreenMode> FindMode(const ScreenMode& want) {
    for (const ScreenMode& m : Modes()) {
      if (Matches(want, m)) return m;
    }
    return std::nullopt;
  }

  // Leaving full screen reapplies the stored windowed bounds, which were held back while in full
  // screen. In full screen, a game mode asks SDL for the closest real mode and switches the
  // display to it. With no game mode, or no close mode, the window covers the desktop at the
  // desktop's own mode.
  void ApplyFullScreen() {
    if (headless_) return;
    if (!full_screen_) {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, width_, height_);
      SDL_SetWindowPosition(window_, x_, y_);
      return;
    }
    if (game_mode_) {
      // Only width, height and refresh are asked for; the stored depth is not passed.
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

  // ---- Input -------------------------------------------------------------------

  struct Stick {
    // Non-null marks the slot as in use. For a controller, this is the controller's own joystick.
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // when SDL knows its mapping
    // SDL's instance id, which device-removed events are matched against; it is -1 in an empty
    // slot.
    SDL_JoystickID id = -1;
  };

  void Push(WindowEventKind kind, int code) {
    WindowEvent e;
    e.kind = kind;
    e.code = code;
    pending_.push_back(std::move(e));
  }

  // Turns keyboard, text, mouse and joystick events into pending window
  // events; false for events of other kinds.
  bool TranslateInput(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(e.key, e.type == SDL_KEYDOWN);
        return true;
      // The text arrives as UTF-8 and is passed on after Utf8ToLatin1. If nothing is left after
      // that, no event is sent.
      case SDL_TEXTINPUT: {
        WindowEvent t;
        t.kind = WindowEventKind::kText;
        t.text = Utf8ToLatin1(e.text.text);
        if (!t.text.empty()) pending_.push_back(std::move(t));
        return true;
      }
      case SDL_MOUSEMOTION: {
        WindowEvent m;
        m.kind = WindowEventKind::kMouseMoved;
        m.x = e.motion.x;
        m.y = e.motion.y;
        pending_.push_back(std::move(m));
        return true;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = 0;
        if (e.button.button == SDL_BUTTON_LEFT) button = 1;
        if (e.button.button == SDL_BUTTON_RIGHT) button = 2;
        if (e.button.button == SDL_BUTTON_MIDDLE) button = 3;
        // Buttons other than left, right and middle are swallowed without any event.
        if (button == 0) return true;
        // A move to the click's place goes first, so the game sees where the button changed.
        WindowEvent m;
        m.kind = WindowEventKind::kMouseMoved;
        m.x = e.button.x;
        m.y = e.button.y;
        pending_.push_back(std::move(m));
        Push(e.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::kButtonDown
                                           : WindowEventKind::kButtonUp,
             button);
        return true;
      }
      case SDL_MOUSEWHEEL: {
        int y = e.wheel.y;
        // A flipped wheel reports reversed values, so they are negated back. Any nonzero amount
        // becomes one step of 1 or -1; for example, y = 3 gives 1.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0) Push(WindowEventKind::kWheel, y > 0 ? 1 : -1);
        return true;
      }
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        // The removed device's slot is freed first. FillSticks then opens any device not yet in a
        // slot, so a waiting device can take the freed slot.
        if (e.type == SDL_JOYDEVICEREMOVED) {
          for (Stick& stick : sticks_) {
            if (stick.joystick && stick.id == e.jdevice.which) CloseStick(stick);
          }
        }
        FillSticks();
        return true;
      default:
        return false;
    }
  }

  void TranslateKey(const SDL_KeyboardEvent& k, bool down) {
    const int sc = k.keysym.scancode;
    // A scancode outside SDL's range would index past key_codes_.
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    int vk = 0;
    if (down) {
      vk = VirtualKeyOf(sc, k.keysym.sym, (k.keysym.mod & KMOD_NUM) != 0);
      // The key goes up with the code it went down with, whatever Num Lock
      // does meanwhile.
      if (vk != 0) key_codes_[static_cast<size_t>(sc)] = vk;
    } else {
      // A release with no recorded press finds 0, so nothing is sent.
      vk = key_codes_[static_cast<size_t>(sc)];
      key_codes_[static_cast<size_t>(sc)] = 0;
    }
    if (vk == 0) return;
    const WindowEventKind kind = down ? WindowEventKind::kKeyDown : WindowEventKind::kKeyUp;
    // A modifier is its side's code and the common code; the common code
    // comes last, so that it is the last key, and goes up with both sides.
    const int generic = GenericModifierOf(vk);
    Push(kind, vk);
    if (generic != 0) {
      const int left = generic == 16 ? 160 : generic == 17 ? 162 : 164;
      // The released key's entry was already cleared, so only the other side counts. With both
      // shifts held, releasing 160 sends only 160 up; releasing 161 after that sends 161 and 16
      // up.
      const bool side_held = std::any_of(key_codes_.begin(), key_codes_.end(), [&](int code) {
        return code == left || code == left + 1;
      });
      if (down || !side_held) Push(kind, generic);
    }
    if (!down) return;
    // What the key types besides text: control characters.
    int ch = ControlCharacterOf(vk);
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0, alt = (k.keysym.mod & KMOD_ALT) != 0;
    // Ctrl with a letter types that letter's control character, so Ctrl+C gives 3. With Alt also
    // held, it types nothing.
    if (ch == 0 && ctrl && !alt && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
    if (ch != 0) {
      WindowEvent t;
      t.kind = WindowEventKind::kText;
      t.text.assign(1, static_cast<char>(ch));
      pending_.push_back(std::move(t));
    }
  }

  // A controller owns its joystick, so only the controller is closed in that case. The slot is
  // then reset to empty.
  static void CloseStick(Stick& stick) {
    if (stick.controller) {
      SDL_GameControllerClose(stick.controller);
    } else if (stick.joystick) {
      SDL_JoystickClose(stick.joystick);
    }
    stick = Stick();
  }

  // Opens devices that are plugged in and not open yet into free slots.
  void FillSticks() {
    if (!joysticks_) return;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      if (id < 0) continue;
      bool open = false;
      Stick* free_slot = nullptr;
      for (Stick& stick : sticks_) {
        if (stick.joystick && stick.id == id) open = true;
        if (!stick.joystick && !free_slot) free_slot = &stick;
      }
      // Devices already open are skipped. While both slots are taken, further devices wait until a
      // slot frees.
      if (open || !free_slot) continue;
      Stick stick;
      // A device SDL has a mapping for is opened as a controller. If that fails, it is opened as a
      // plain joystick.
      if (SDL_IsGameController(i)) {
        stick.controller = SDL_GameControllerOpen(i);
        if (stick.controller) stick.joystick = SDL_GameControllerGetJoystick(stick.controller);
      }
      if (!stick.joystick) stick.joystick = SDL_JoystickOpen(i);
      if (!stick.joystick) continue;
      stick.id = SDL_JoystickInstanceID(stick.joystick);
      *free_slot = stick;
    }
  }

  // SDL's axes run from -32768 to 32767.
  static unsigned AxisOf(Sint16 value) { return static_cast<unsigned>(value + 32768); }

  // Opposite directions cancel, and centred gives -1. Otherwise the table, indexed by y+1 and x+1,
  // runs clockwise: 0 for up, 9000 right, 18000 down, 27000 left, with the diagonals between. For
  // example, up and right give kPov[2][2], 4500.
  static int PovOf(bool up, bool right, bool down, bool left) {
    const int x = (right ? 1 : 0) - (left ? 1 : 0), y = (up ? 1 : 0) - (down ? 1 : 0);
    if (x == 0 && y == 0) return -1;
    static constexpr int kPov[3][3] = {// [y + 1][x + 1]
                                       {22500, 18000, 13500},
                                       {27000, -1, 9000},
                                       {31500, 0, 4500}};
    return kPov[y + 1][x + 1];
  }

  // A controller laid out as the usual pad: x and y the left stick, z both
  // triggers (the left one up, the right one down), rudder and fifth the
  // right stick's y and x; A, B, X, Y, shoulders, back, start and the stick
  // buttons are buttons 1 to 10; the pad's cross is the point of view.
  static void ReadController(SDL_GameController* c, JoystickReading& out) {
    const char* name = SDL_GameControllerName(c);
    out.name = name ? name : "";
    out.axes = 5;
    out.buttons = 10;
    out.has_pov = true;
    out.axis[0] = AxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    out.axis[1] = AxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    // Triggers read 0 to 32767. The left trigger adds and the right subtracts around 32768, so
    // left full with right released gives 65535, and both full give 32768. The clamp keeps the
    // result in 0 to 65535.
    const int z = 32768 + SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) -
                  SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    out.axis[2] = static_cast<unsigned>(std::clamp(z, 0, 65535));
    out.axis[3] = AxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    out.axis[4] = AxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    static constexpr SDL_GameControllerButton kButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                            SDL_CONTROLLER_BUTTON_B,
                                                            SDL_CONTROLLER_BUTTON_X,
                                                            SDL_CONTROLLER_BUTTON_Y,
                                                            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_BACK,
                                                            SDL_CONTROLLER_BUTTON_START,
                                                            SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    // Bit b of buttons_down is button b+1 in the listed order, so B sets bit 1.
    for (size_t b = 0; b < std::size(kButtons); ++b) {
      if (SDL_GameControllerGetButton(c, kButtons[b])) out.buttons_down |= 1u << b;
    }
    out.pov = PovOf(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  }

  // Reports at most 6 axes and 32 buttons and ignores the rest. Only the first hat is used as the
  // point of view.
  static void ReadPlainJoystick(SDL_Joystick* j, JoystickReading& out) {
    const char* name = SDL_JoystickName(j);
    out.name = name ? name : "";
    out.axes = std::clamp(SDL_JoystickNumAxes(j), 0, 6);
    out.buttons = std::clamp(SDL_JoystickNumButtons(j), 0, 32);
    out.has_pov = SDL_JoystickNumHats(j) > 0;
    for (int a = 0; a < out.axes; ++a) {
      out.axis[static_cast<size_t>(a)] = AxisOf(SDL_JoystickGetAxis(j, a));
    }
    for (int b = 0; b < out.buttons; ++b) {
      // The cap of 32 buttons keeps 1u << b within an unsigned shift.
      if (SDL_JoystickGetButton(j, b)) out.buttons_down |= 1u << b;
    }
    if (out.has_pov) {
      const Uint8 hat = SDL_JoystickGetHat(j, 0);
      out.pov =
          PovOf(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT);
    }
  }

  const bool headless_;
  // Game events that TranslateInput has made and PollEvent has not yet returned.
  std::deque<WindowEvent> pending_;
  // The code each held key went down with, by scancode.
  std::array<int, SDL_NUM_SCANCODES> key_codes_{};
  bool joysticks_ = false;
  // Two slots, indexed by ReadJoystick's slot number.
  std::array<Stick, 2> sticks_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  // Made on demand by SetCursor, indexed by SDL system cursor id.
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  // DesktopMode's answer when SDL cannot report the desktop. Open replaces it with the real
  // desktop mode when it can.
  ScreenMode start_mode_{1024, 768, 60, 32};
  // Set by ChangeMode and cleared by RestoreMode. While it is set, DesktopMode reports it and full
  // screen switches the display to it.
  std::optional<ScreenMode> game_mode_;
  bool visible_ = false;
  bool full_screen_ = false;
  // The windowed place and size, kept by SetClientBounds and by move and resize events. In full
  // screen they hold the windowed values for the way back.
  int x_ = 0, y_ = 0, width_ = 640, height_ = 480;
  // The pointer position, read back only in headless runs.
  int mouse_x_ = 0, mouse_y_ = 0;
};

}  // namespace

// True when a display variable or SDL_VIDEODRIVER is set to a nonempty value; no display is
// contacted.
bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // A driver chosen by hand (offscreen included) is taken as it is.
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

namespace {
// A function-local static, so it exists on first use whatever the order of static initialisation.
WindowOpener& Opener() {
  static WindowOpener opener;
  return opener;
}
}  // namespace

void SetWindowOpener(WindowOpener opener) { Opener() = std::move(opener); }

// A set opener makes every window. Otherwise an SDL window is opened, and null comes back with
// error set when Open fails.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error) {
  if (Opener()) return Opener()(options, error);
  auto window = std::make_unique<SdlWindow>(options.headless);
  if (!window->Open(error)) return nullptr;
  return window;
}

}  // namespace lx::platform
