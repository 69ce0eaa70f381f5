/*
 * Starts and stops the graphics side of the game. PrepareGraphics opens a platform window,
 * headless when there is no display, and may switch the screen mode. It then binds the shared
 * GameWindow, applies the game settings to it, creates the drawing device and every resource
 * texture, and installs hooks into the main loop, room and input code. ShutdownGraphics undoes
 * this in reverse: hooks, device, window binding, screen mode and the window object.
 * ProcessWindowEvents drains the platform's event queue each time the loop processes messages, and
 * offers each event to the input router first.
 */
#include "graphics/graphics_start.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "graphics/device.h"
#include "graphics/font_list.h"
#include "graphics/game_window.h"
#include "graphics/input_router.h"
#include "graphics/room_draw.h"
#include "graphics/texture.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "world/input_state.h"
#include "world/main_loop.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace {

std::unique_ptr<platform::Window> g_window;
// Starts true, so the game counts as active before any focus event arrives.
bool g_focused = true;
// Guards against installing twice, which would save the wrapping lambda as the previous handler
// and chain it to itself.
bool g_hooks_installed = false;
// What the main loop ran for window messages before the window came.
std::function<void()> g_previous_messages;

bool AskToSwitchColourMode() {
  platform::MessageRequest request;
  request.text = kMessageColourMode;
  request.caption = "Ludrix";
  request.buttons = {platform::Button::Yes, platform::Button::No};
  request.default_button = platform::Button::Yes;
  request.icon = platform::MessageIcon::Question;
  return platform::GetDialogs().ShowMessage(request) == platform::Button::Yes;
}

// Negative mode values are passed to ChangeMode as 0.
int Component(int value) { return value > 0 ? value : 0; }

void InstallHooks() {
  if (g_hooks_installed) return;
  g_hooks_installed = true;
  StepHooks& hooks = GetStepHooks();
  hooks.draw_room = DrawRoom;
  hooks.present_frame = [] { PresentFrame(RunState().transition_kind); };
  // The loop's earlier handler is kept, so window events run first and then whatever ran before;
  // RemoveHooks puts it back.
  g_previous_messages = hooks.process_messages;
  hooks.process_messages = [] {
    ProcessWindowEvents();
    if (g_previous_messages) g_previous_messages();
  };
  hooks.window_active = [] { return g_focused; };
  hooks.toggle_full_screen = [] {
    GameWindow& w = GetGameWindow();
    w.SetFullScreen(!w.full_screen());
  };
  RoomHooks& room = GetRoomHooks();
  room.size_game_area = SizeGameAreaForRoom;
  room.draw_and_present = [] {
    DrawRoom();
    PresentFrame(RunState().transition_kind);
  };
  room.show_window = RevealWindow;
  // An arrow is cursor shape 0; otherwise the shape is -1.
  room.set_cursor = [](bool arrow) { GetGameWindow().SetCursor(arrow ? 0 : -1); };
  InstallInputHooks();
}

void RemoveHooks() {
  if (!g_hooks_installed) return;
  g_hooks_installed = false;
  StepHooks& hooks = GetStepHooks();
  hooks.draw_room = nullptr;
  hooks.present_frame = nullptr;
  hooks.process_messages = std::move(g_previous_messages);
  g_previous_messages = nullptr;
  hooks.window_active = nullptr;
  hooks.toggle_full_screen = nullptr;
  RoomHooks& room = GetRoomHooks();
  room.size_game_area = nullptr;
  room.draw_and_present = nullptr;
  room.show_window = nullptr;
  room.set_cursor = nullptr;
  RemoveInputHooks();
}

}  // namespace

RWantedMode WantedModeFromSettings(const GameSettings& s) {
  RWantedMode mode;
  // Without set_resolution, the default-constructed mode is returned untouched.
  if (!s.set_resolution) return mode;
  mode.change = true;
  // Depth codes other than 1 and 2 leave the depth at its default. Resolution 3 gives 800 by 600
  // and frequency 2 gives 70, while out-of-range codes leave those fields unset.
  switch (s.colour_depth) {
    case 1:
      mode.depth = 16;
      break;
    case 2:
      mode.depth = 32;
      break;
  }
  static constexpr int kSizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                      {1024, 768}, {1280, 1024}, {1600, 1200}};
  if (s.resolution >= 1 && s.resolution <= 6) {
    mode.width = kSizes[s.resolution - 1][0];
    mode.height = kSizes[s.resolution - 1][1];
  }
  static constexpr int kRates[] = {60, 70, 85, 100, 120};
  if (s.frequency >= 1 && s.frequency <= 5) mode.refresh = kRates[s.frequency - 1];
  return mode;
}

bool PrepareGraphics(const GameSettings& settings, RWantedMode mode, bool headless) {
  // With no display the game still starts, headless.
  if (!headless && !platform::DisplayAvailable()) {
    std::fprintf(stderr, "%s\n", kMessageNoDisplay);
    headless = true;
  }
  std::string error;
  g_window = platform::OpenWindow(platform::WindowOptions{headless}, error);
  // A missing window or renderer is reported but not fatal; with no window, GameWindow is bound to
  // null and keeps only its state.
  if (!g_window) {
    std::fprintf(stderr, "No window can be opened (%s); running without drawing.\n",
                 error.c_str());
  } else if (!g_window->GetRenderer()) {
    std::fprintf(stderr, "OpenGL 3.3 is not available (%s); running without drawing.\n",
                 error.c_str());
  }

  if (g_window) {
    const int depth = g_window->DesktopMode().depth;
    // Only when no depth was asked for and the desktop is neither 16 nor 32 bits is the user
    // asked. Declining ends start-up with false; accepting requests 16 bits.
    if (mode.depth <= 0 && depth != 16 && depth != 32) {
      if (!AskToSwitchColourMode()) return false;
      mode.depth = 16;
      mode.change = true;
    }
    if (mode.change) {
      g_window->ChangeMode({Component(mode.width), Component(mode.height),
                            Component(mode.refresh), Component(mode.depth)});
    }
  }

  GameWindow& window = GetGameWindow();
  window.Bind(g_window.get());
  window.SetRepaintHandler(RepaintFrame);
  // A placeholder 8 by 8 region. The scaling setting is a percentage, so 200 gives scale 2.0 and 0
  // selects stretching.
  window.SetRegionSize(8, 8, true);
  window.SetRegionScale(settings.scaling / 100.0, true);
  window.SetSizeable(settings.allow_resize);
  window.SetStayOnTop(settings.always_on_top);
  window.SetColour(settings.colour_outside_room);
  window.SetShowBorder(!settings.no_border);
  window.SetShowIcons(!settings.no_caption_buttons);
  // Full screen is applied last, after border, icons and sizing, so Remember records the windowed
  // bounds before the switch.
  window.SetFullScreen(settings.full_screen);

  // A failure here returns false before any texture is made or any hook installed, with the window
  // still bound.
  if (!CreateDevice(g_window.get(), 640, 480, settings.wait_vsync)) return false;
  SetInterpolation(settings.interpolate);
  CreateResourceTextures();
  InstallHooks();
  return true;
}

void CreateResourceTextures() {
  GameData& game = GetGameData();
  for (int32_t i = 0; i < game.backgrounds.Count(); ++i) {
    CBackground* b = game.backgrounds.Get(i);
    if (!b) continue;
    // Any earlier texture is freed first, so calling again replaces textures instead of adding to
    // them. A background without an image gets -1.
    FreeTexture(b->texture_id);
    b->texture_id = b->image ? TextureFromBitmap(*b->image) : -1;
  }
  for (int32_t i = 0; i < game.sprites.Count(); ++i) {
    CSprite* s = game.sprites.Get(i);
    if (!s) continue;
    // The id list is resized to one entry per frame, with new entries set to -1, so freeing an
    // entry that never had a texture passes -1.
    s->texture_ids.resize(s->frames.size(), -1);
    for (size_t f = 0; f < s->frames.size(); ++f) {
      FreeTexture(s->texture_ids[f]);
      s->texture_ids[f] = TextureFromBitmap(s->frames[f]);
    }
  }
  CreateFontTextures();
}

void ShutdownGraphics() {
  // Hooks go first, so the loop no longer draws or presents through a device that is about to be
  // released.
  RemoveHooks();
  ReleaseDevice();
  GetGameWindow().Bind(nullptr);
  // The screen mode is restored while the window object still exists.
  if (g_window) g_window->RestoreMode();
  g_window.reset();
}

void ProcessWindowEvents() {
  platform::WindowEvent event;
  while (g_window && g_window->PollEvent(event)) {
    // Events the input router takes are not seen by the window handling below.
    if (RouteInputEvent(event)) continue;
    switch (event.kind) {
      case platform::WindowEventKind::kCloseRequested:
        // Closing is Escape: the Escape setting decides whether it ends the
        // game.
        InputCloseRequested();
        break;
      case platform::WindowEventKind::kResized:
        GetGameWindow().OnResized();
        break;
      case platform::WindowEventKind::kExposed:
        GetGameWindow().OnExposed();
        break;
      case platform::WindowEventKind::kFocusGained:
        g_focused = true;
        break;
      case platform::WindowEventKind::kFocusLost:
        g_focused = false;
        break;
      default:
        break;
    }
  }
  // Runs once after the queue is empty, even when no event arrived or there is no window.
  FinishInputMessages();
}

}  // namespace lx
