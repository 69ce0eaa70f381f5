/*
 * Binds the game's display, window, screen and texture functions to the platform window, the
 * GameWindow wrapper, the device state and the texture store. RegisterWindowFunctions adds each
 * function under its game name with its argument count. Numeric arguments are rounded to int32 and
 * flags count as true from 0.5 upward. Functions that need the platform window check it each time
 * and, when it is absent, do nothing or report the value they started with. Display mode changes
 * all go through ChangeMode, which resets the device only after a change succeeds.
 */
#include "graphics/window_functions.h"


#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/device.h"
#include "graphics/image_save.h"
#include "graphics/game_window.h"
#include "graphics/texture.h"
#include "platform/window.h"
#include "world/run_state.h"

namespace lx {

namespace {

// Arguments arrive as reals, and IntArg rounds them through RoundToInt32. FlagArg makes 0.4 false
// and 0.5 true.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
bool FlagArg(const RValue& v) { return v.real() >= 0.5; }

// This may be null; every caller checks it before use.
platform::Window* Window() { return GetGameWindow().window(); }

// ---- Display -----------------------------------------------------------------

platform::ScreenMode Desktop() {
  platform::Window* w = Window();
  // Without a platform window the four display getters report the fields of a default ScreenMode.
  return w ? w->DesktopMode() : platform::ScreenMode{};
}

// Values of 0 or less are left out; a change resets the device.
void ChangeMode(RValue& result, int32_t w, int32_t h, int32_t f, int32_t d) {
  platform::Window* window = Window();
  // Negative values are clamped to 0, so -5 asks for the same thing as 0.
  const platform::ScreenMode mode{std::max(w, 0), std::max(h, 0), std::max(f, 0), std::max(d, 0)};
  // A missing window counts as a failed change; the game gets 1 for success and 0 otherwise.
  const bool ok = window && window->ChangeMode(mode);
  result.SetReal(ok ? 1 : 0);
  // The device is reset only after a successful change, so a failed or windowless call leaves it
  // untouched.
  if (ok) ResetDevice();
}

LX_FUNCTION(DisplayGetWidth) { result.SetReal(Desktop().width); }
LX_FUNCTION(DisplayGetHeight) { result.SetReal(Desktop().height); }
LX_FUNCTION(DisplayGetColordepth) { result.SetReal(Desktop().depth); }
LX_FUNCTION(DisplayGetFrequency) { result.SetReal(Desktop().refresh); }
// Each setter fills only its own fields and passes 0 for the rest, which ChangeMode leaves out.
LX_FUNCTION(DisplaySetSize) { ChangeMode(result, IntArg(args[0]), IntArg(args[1]), 0, 0); }
LX_FUNCTION(DisplaySetColordepth) { ChangeMode(result, 0, 0, 0, IntArg(args[0])); }
LX_FUNCTION(DisplaySetFrequency) { ChangeMode(result, 0, 0, IntArg(args[0]), 0); }
LX_FUNCTION(DisplaySetAll) {
  ChangeMode(result, IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]));
}
// Arguments are clamped the same way as in ChangeMode, but this only asks the window; it neither
// changes the mode nor resets the device.
LX_FUNCTION(DisplayTestAll) {
  platform::Window* w = Window();
  const platform::ScreenMode mode{std::max(IntArg(args[0]), 0), std::max(IntArg(args[1]), 0),
                                  std::max(IntArg(args[2]), 0), std::max(IntArg(args[3]), 0)};
  result.SetReal(w && w->TestMode(mode) ? 1 : 0);
}
// Without a window nothing happens, and the device is not reset either.
LX_FUNCTION(DisplayReset) {
  if (platform::Window* w = Window()) {
    w->RestoreMode();
    ResetDevice();
  }
}
// The coordinates start at 0, so without a window the result is 0.
LX_FUNCTION(DisplayMouseGetX) {
  int x = 0, y = 0;
  // Each getter asks for both coordinates and keeps the one it needs.
  if (platform::Window* w = Window()) w->DesktopMouse(x, y);
  result.SetReal(x);
}
LX_FUNCTION(DisplayMouseGetY) {
  int x = 0, y = 0;
  if (platform::Window* w = Window()) w->DesktopMouse(x, y);
  result.SetReal(y);
}
LX_FUNCTION(DisplayMouseSet) {
  // Positions are desktop coordinates, each rounded to int32.
  if (platform::Window* w = Window()) w->SetDesktopMouse(IntArg(args[0]), IntArg(args[1]));
}

// ---- Window ------------------------------------------------------------------

GameWindow& Win() { return GetGameWindow(); }

LX_FUNCTION(WindowSetVisible) { Win().SetVisible(FlagArg(args[0])); }
// The boolean getters return 1 or 0 through SetReal.
LX_FUNCTION(WindowGetVisible) { result.SetReal(Win().visible()); }
LX_FUNCTION(WindowSetFullscreen) { Win().SetFullScreen(FlagArg(args[0])); }
LX_FUNCTION(WindowGetFullscreen) { result.SetReal(Win().full_screen()); }
LX_FUNCTION(WindowSetShowborder) { Win().SetShowBorder(FlagArg(args[0])); }
LX_FUNCTION(WindowGetShowborder) { result.SetReal(Win().show_border()); }
LX_FUNCTION(WindowSetShowicons) { Win().SetShowIcons(FlagArg(args[0])); }
LX_FUNCTION(WindowGetShowicons) { result.SetReal(Win().show_icons()); }
LX_FUNCTION(WindowSetStayontop) { Win().SetStayOnTop(FlagArg(args[0])); }
LX_FUNCTION(WindowGetStayontop) { result.SetReal(Win().stay_on_top()); }
LX_FUNCTION(WindowSetSizeable) { Win().SetSizeable(FlagArg(args[0])); }
LX_FUNCTION(WindowGetSizeable) { result.SetReal(Win().sizeable()); }
LX_FUNCTION(WindowSetCaption) { Win().SetCaption(args[0].str()); }
LX_FUNCTION(WindowGetCaption) { result.SetString(Win().caption()); }
// Only -1 turns show_cursor off; every other value turns it on.
LX_FUNCTION(WindowSetCursor) {
  const int32_t shape = IntArg(args[0]);
  Win().SetCursor(shape);
  // The splash screens follow this too.
  GetGameData().settings.show_cursor = shape != -1;
}
LX_FUNCTION(WindowGetCursor) { result.SetReal(Win().cursor()); }
LX_FUNCTION(WindowSetColor) { Win().SetColour(IntArg(args[0])); }
LX_FUNCTION(WindowGetColor) { result.SetReal(Win().colour()); }
LX_FUNCTION(WindowSetPosition) { Win().SetPosition(IntArg(args[0]), IntArg(args[1])); }
LX_FUNCTION(WindowSetSize) { Win().SetSize(IntArg(args[0]), IntArg(args[1])); }
LX_FUNCTION(WindowSetRectangle) {
  Win().SetRectangle(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]));
}
LX_FUNCTION(WindowCenter) { Win().Centre(); }
LX_FUNCTION(WindowDefault) { Win().Default(); }
LX_FUNCTION(WindowGetX) { result.SetReal(Win().x()); }
LX_FUNCTION(WindowGetY) { result.SetReal(Win().y()); }
LX_FUNCTION(WindowGetWidth) { result.SetReal(Win().width()); }
LX_FUNCTION(WindowGetHeight) { result.SetReal(Win().height()); }
LX_FUNCTION(WindowSetRegionSize) {
  // The third argument is passed through as a flag, rounded like the others.
  Win().SetRegionSize(IntArg(args[0]), IntArg(args[1]), FlagArg(args[2]));
}
LX_FUNCTION(WindowGetRegionWidth) { result.SetReal(Win().region_width()); }
LX_FUNCTION(WindowGetRegionHeight) { result.SetReal(Win().region_height()); }
// The scale is passed as a real, unlike the rounded sizes above.
LX_FUNCTION(WindowSetRegionScale) { Win().SetRegionScale(args[0].real(), FlagArg(args[1])); }
LX_FUNCTION(WindowGetRegionScale) { result.SetReal(Win().region_scale()); }

// The desktop mouse relative to the client origin, not scaled.
LX_FUNCTION(WindowMouseGetX) {
  // The result is the desktop position minus the window position: a desktop x of 500 with the
  // window at 120 gives 380. Without a platform window the desktop value stays 0, so the result is
  // minus the window's x.
  int x = 0, y = 0;
  if (platform::Window* w = Window()) w->DesktopMouse(x, y);
  result.SetReal(x - Win().x());
}
LX_FUNCTION(WindowMouseGetY) {
  int x = 0, y = 0;
  if (platform::Window* w = Window()) w->DesktopMouse(x, y);
  result.SetReal(y - Win().y());
}
LX_FUNCTION(WindowMouseSet) {
  if (platform::Window* w = Window()) {
    // This is the reverse of the getters: window-relative 30 with the window at x 120 sets the
    // desktop mouse to x 150.
    w->SetDesktopMouse(Win().x() + IntArg(args[0]), Win().y() + IntArg(args[1]));
  }
}

// ---- Screen ------------------------------------------------------------------

LX_FUNCTION(SetSynchronization) { DeviceState().synchronise = FlagArg(args[0]); }
LX_FUNCTION(SetAutomaticDraw) { RunState().automatic_drawing = FlagArg(args[0]); }
LX_FUNCTION(ScreenRefresh) { PresentFrame(0); }
LX_FUNCTION(ScreenWaitVsync) { WaitVerticalBlank(); }

// Write errors are not reported: the game goes on without the file.
void SaveScreen(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  // An empty name is reported through ReportErrorInContext, and nothing is read back.
  if (name.empty()) {
    ReportErrorInContext("Trying to save screen to empty image file name.", false);
    return;
  }
  // An empty result from ReadBack ends the call with no file and no error.
  const std::optional<CBitmap32> image = ReadBack(x, y, w, h);
  if (!image) return;
  SaveImageFile(name, *image);
}

LX_FUNCTION(ScreenSave) {
  const RDeviceState& d = DeviceState();
  // The whole screen here is the device area, read from (0, 0).
  SaveScreen(args[0].str(), 0, 0, d.area_width, d.area_height);
}
LX_FUNCTION(ScreenSavePart) {
  // The five arguments are the file name, then x, y, width and height, each rounded.
  SaveScreen(args[0].str(), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), IntArg(args[4]));
}

// ---- Textures ----------------------------------------------------------------

LX_FUNCTION(SpriteGetTexture) {
  // A missing sprite is reported and gives -1. The second argument, the sub-image, goes to
  // TextureId without being checked here.
  const CSprite* s = GetGameData().sprites.Get(IntArg(args[0]));
  if (!s) {
    ReportErrorInContext("Trying to get texture from non-existing sprite.", false);
    result.SetReal(-1);
    return;
  }
  result.SetReal(s->TextureId(IntArg(args[1])));
}
LX_FUNCTION(BackgroundGetTexture) {
  // A missing background is handled the same way as a missing sprite and also gives -1.
  const CBackground* b = GetGameData().backgrounds.Get(IntArg(args[0]));
  if (!b) {
    ReportErrorInContext("Trying to get texture from non-existing background.", false);
    result.SetReal(-1);
    return;
  }
  result.SetReal(b->texture_id);
}
// TextureExists returns a value that SetReal turns into a number, 1 or 0 for a boolean.
LX_FUNCTION(TextureExistsFn) { result.SetReal(TextureExists(IntArg(args[0]))); }
LX_FUNCTION(TextureSetInterpolation) { SetInterpolation(FlagArg(args[0])); }
LX_FUNCTION(TextureSetBlending) { SetTextureBlending(FlagArg(args[0])); }
LX_FUNCTION(TextureSetRepeat) { SetTextureRepeat(FlagArg(args[0])); }
// The game's texture width and height are the values of TextureWidthRatio and TextureHeightRatio,
// not pixel sizes.
LX_FUNCTION(TextureGetWidth) { result.SetReal(TextureWidthRatio(IntArg(args[0]))); }
LX_FUNCTION(TextureGetHeight) { result.SetReal(TextureHeightRatio(IntArg(args[0]))); }
LX_FUNCTION(TexturePreload) { PreloadTexture(IntArg(args[0])); }
LX_FUNCTION(TextureSetPriority) { SetTexturePriority(IntArg(args[0]), IntArg(args[1])); }

}  // namespace

// Each name is registered with its handler and the number of arguments the handler reads from
// args.
void RegisterWindowFunctions() {
  RegisterFunction("display_get_width", DisplayGetWidth, 0);
  RegisterFunction("display_get_height", DisplayGetHeight, 0);
  RegisterFunction("display_get_colordepth", DisplayGetColordepth, 0);
  RegisterFunction("display_get_frequency", DisplayGetFrequency, 0);
  RegisterFunction("display_set_size", DisplaySetSize, 2);
  RegisterFunction("display_set_colordepth", DisplaySetColordepth, 1);
  RegisterFunction("display_set_frequency", DisplaySetFrequency, 1);
  RegisterFunction("display_set_all", DisplaySetAll, 4);
  RegisterFunction("display_test_all", DisplayTestAll, 4);
  RegisterFunction("display_reset", DisplayReset, 0);
  RegisterFunction("display_mouse_get_x", DisplayMouseGetX, 0);
  RegisterFunction("display_mouse_get_y", DisplayMouseGetY, 0);
  RegisterFunction("display_mouse_set", DisplayMouseSet, 2);

  // The window functions read and write GameWindow's state rather than the platform window.
  RegisterFunction("window_set_visible", WindowSetVisible, 1);
  RegisterFunction("window_get_visible", WindowGetVisible, 0);
  RegisterFunction("window_set_fullscreen", WindowSetFullscreen, 1);
  RegisterFunction("window_get_fullscreen", WindowGetFullscreen, 0);
  RegisterFunction("window_set_showborder", WindowSetShowborder, 1);
  RegisterFunction("window_get_showborder", WindowGetShowborder, 0);
  RegisterFunction("window_set_showicons", WindowSetShowicons, 1);
  RegisterFunction("window_get_showicons", WindowGetShowicons, 0);
  RegisterFunction("window_set_stayontop", WindowSetStayontop, 1);
  RegisterFunction("window_get_stayontop", WindowGetStayontop, 0);
  RegisterFunction("window_set_sizeable", WindowSetSizeable, 1);
  RegisterFunction("window_get_sizeable", WindowGetSizeable, 0);
  RegisterFunction("window_set_caption", WindowSetCaption, 1);
  RegisterFunction("window_get_caption", WindowGetCaption, 0);
  RegisterFunction("window_set_cursor", WindowSetCursor, 1);
  RegisterFunction("window_get_cursor", WindowGetCursor, 0);
  RegisterFunction("window_set_color", WindowSetColor, 1);
  RegisterFunction("window_get_color", WindowGetColor, 0);
  RegisterFunction("window_set_position", WindowSetPosition, 2);
  RegisterFunction("window_set_size", WindowSetSize, 2);
  RegisterFunction("window_set_rectangle", WindowSetRectangle, 4);
  RegisterFunction("window_center", WindowCenter, 0);
  RegisterFunction("window_default", WindowDefault, 0);
  RegisterFunction("window_get_x", WindowGetX, 0);
  RegisterFunction("window_get_y", WindowGetY, 0);
  RegisterFunction("window_get_width", WindowGetWidth, 0);
  RegisterFunction("window_get_height", WindowGetHeight, 0);
  RegisterFunction("window_set_region_size", WindowSetRegionSize, 3);
  RegisterFunction("window_get_region_width", WindowGetRegionWidth, 0);
  RegisterFunction("window_get_region_height", WindowGetRegionHeight, 0);
  RegisterFunction("window_set_region_scale", WindowSetRegionScale, 2);
  RegisterFunction("window_get_region_scale", WindowGetRegionScale, 0);

  RegisterFunction("window_mouse_get_x", WindowMouseGetX, 0);
  RegisterFunction("window_mouse_get_y", WindowMouseGetY, 0);
  RegisterFunction("window_mouse_set", WindowMouseSet, 2);

  // These four set flags in the device and run state or act on the current frame, and none of them
  // return a value.
  RegisterFunction("set_synchronization", SetSynchronization, 1);
  RegisterFunction("set_automatic_draw", SetAutomaticDraw, 1);
  RegisterFunction("screen_refresh", ScreenRefresh, 0);
  RegisterFunction("screen_wait_vsync", ScreenWaitVsync, 0);
  RegisterFunction("screen_save", ScreenSave, 1);
  RegisterFunction("screen_save_part", ScreenSavePart, 5);

  // Unlike the other texture functions, sprite_get_texture takes two arguments: the sprite and its
  // sub-image.
  RegisterFunction("sprite_get_texture", SpriteGetTexture, 2);
  RegisterFunction("background_get_texture", BackgroundGetTexture, 1);
  RegisterFunction("texture_exists", TextureExistsFn, 1);
  RegisterFunction("texture_set_interpolation", TextureSetInterpolation, 1);
  RegisterFunction("texture_set_blending", TextureSetBlending, 1);
  RegisterFunction("texture_set_repeat", TextureSetRepeat, 1);
  RegisterFunction("texture_get_width", TextureGetWidth, 1);
  RegisterFunction("texture_get_height", TextureGetHeight, 1);
  RegisterFunction("texture_preload", TexturePreload, 1);
  RegisterFunction("texture_set_priority", TextureSetPriority, 2);
}

}  // namespace lx
