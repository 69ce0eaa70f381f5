/*
 * Holds the single window and renderer the game draws through, together with the device state, the
 * world, view and projection matrices and the texture addressing in use, all in one function-local
 * Device. Setters change RDeviceState and then send either the full render-state set (ApplyStates,
 * built by CurrentRenderStates) or the three matrices (ApplyTransforms) to the renderer. Both do
 * nothing while there is no renderer, so state can be set before a device exists. CreateDevice
 * binds the window. ResetDevice and ReleaseDevice run the registered handlers before the renderer
 * is resized or dropped. PresentFrame shows frames, optionally after an 80-step transition, and
 * ReadBack copies pixels out.
 */
#include "graphics/device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/game_window.h"
#include "graphics/texture.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace lx {

namespace {

struct Device {
  platform::Window* window = nullptr;
  platform::Renderer* renderer = nullptr;
  RDeviceState state;
  RMatrix world;
  RMatrix view;
  RMatrix projection;
  // Set on the first reveal; RepaintFrame does nothing until then, and ResetDeviceState clears it.
  bool shown_once = false;
  bool wrap = false;  // the addressing in use
  // Run in registration order on every ResetDevice and on ReleaseDevice while a renderer exists.
  std::vector<std::function<void()>> reset_handlers;
};

Device& Dev() {
  static Device device;
  return device;
}

void ShowMessage(const char* text) {
  platform::MessageRequest request;
  request.text = text;
  request.caption = "Ludrix";
  platform::GetDialogs().ShowMessage(request);
}

void ApplyStates() {
  if (Device& d = Dev(); d.renderer) d.renderer->SetStates(CurrentRenderStates());
}

void ApplyTransforms() {
  if (Device& d = Dev(); d.renderer) d.renderer->SetTransforms(d.world, d.view, d.projection);
}

// Clears colour and depth of the whole area to opaque black, and then keeps that full rectangle as
// the device viewport.
void ClearToBlack() {
  Device& d = Dev();
  d.renderer->SetViewport({0, 0, d.state.area_width, d.state.area_height});
  d.renderer->Clear(0xFF000000, true, true);
  SetDeviceViewport(0, 0, d.state.area_width, d.state.area_height);
}

// The back buffer has the area's size (the area is cut to the desktop).
bool SizeBackBuffer() {
  Device& d = Dev();
  // Sizes of 0 or less become 1, so an empty area still gets a 1×1 buffer.
  return d.renderer->SetBackBufferSize(std::max(d.state.area_width, 1),
                                       std::max(d.state.area_height, 1));
}

platform::RRect PixelRect(double x1, double y1, double x2, double y2, int32_t w, int32_t h,
                          int32_t ox, int32_t oy) {
  // Each edge is rounded on its own and the size is taken from the rounded edges, e.g. fractions
  // 0.25..0.5 of width 100 give left 25, width 25, before the offset is added.
  const int32_t l = RoundToInt32(x1 * w), t = RoundToInt32(y1 * h);
  const int32_t r = RoundToInt32(x2 * w), b = RoundToInt32(y2 * h);
  return {ox + l, oy + t, r - l, b - t};
}

}  // namespace

void RevealWindow() {
  Device& d = Dev();
  // Only the first call can show the window; ResetDeviceState makes showing possible again.
  if (d.shown_once || !d.window) return;
  d.shown_once = true;
  // The window appears with its first frame, sized for the room.
  if (GetGameWindow().visible()) d.window->SetVisible(true);
}

RDeviceState& DeviceState() { return Dev().state; }

bool HasDevice() { return Dev().renderer != nullptr; }

platform::Renderer* DeviceRenderer() { return Dev().renderer; }

void AddDeviceResetHandler(std::function<void()> handler) {
  Dev().reset_handlers.push_back(std::move(handler));
}

void ResetDeviceState() {
  ReleaseDevice();
  Device& d = Dev();
  d.state = RDeviceState();
  d.world = d.view = d.projection = RMatrix();
  d.shown_once = false;
  d.wrap = false;
}

bool CreateDevice(platform::Window* window, int32_t width, int32_t height, bool synchronise) {
  Device& d = Dev();
  ReleaseDevice();
  // A null window is not an error: no device is made and the game runs undrawn.
  if (!window) return true;
  const platform::ScreenMode desktop = window->DesktopMode();
  d.state.area_width = std::min(width, desktop.width);
  d.state.area_height = std::min(height, desktop.height);
  d.state.synchronise = synchronise;
  // The area is already cut to the desktop when an unsupported depth is refused.
  if (desktop.depth != 16 && desktop.depth != 32) {
    ShowMessage(kMessageDepth);
    return false;
  }
  d.window = window;
  d.renderer = window->GetRenderer();
  if (!d.renderer) return true;  // the game runs without drawing
  // A failed buffer keeps the window but drops the renderer, so every later drawing call returns
  // early.
  if (!SizeBackBuffer()) {
    d.renderer = nullptr;
    std::fputs("The drawing surface could not be made; running without drawing.\n", stderr);
    return true;
  }
  // After sizing, the texture module gets the renderer, the states go out, no texture is bound,
  // the area is cleared, and a full-area view at angle 0 is set.
  SetTextureRenderer(d.renderer);
  RestoreRenderStates();
  d.renderer->SetTexture(0);
  ClearToBlack();
  SetDeviceView(0, 0, d.state.area_width, d.state.area_height, 0);
  return true;
}

bool ResetDevice() {
  Device& d = Dev();
  if (!d.renderer) return false;
  // Handlers run while the old resources still exist; then render target 0 is selected before the
  // buffer is resized.
  for (auto& handler : d.reset_handlers) handler();
  d.renderer->SetRenderTarget(0);
  // If resizing fails, the states are not restored and the caller gets false.
  if (!SizeBackBuffer()) return false;
  ClearToBlack();
  RestoreRenderStates();
  return true;
}

void ReleaseDevice() {
  Device& d = Dev();
  if (d.renderer) {
    // What a reset loses goes first, while its textures can still be freed.
    for (auto& handler : d.reset_handlers) handler();
    SetTextureRenderer(nullptr);
  }
  // Window and renderer are both forgotten, even when no renderer existed.
  d.renderer = nullptr;
  d.window = nullptr;
}

void SetDeviceAreaSize(int32_t width, int32_t height) {
  Device& d = Dev();
  if (d.window) {
    const platform::ScreenMode m = d.window->DesktopMode();
    width = std::min(width, m.width);
    height = std::min(height, m.height);
  }
  // An unchanged size after clamping leaves the buffer, viewport and view as they are.
  if (width == d.state.area_width && height == d.state.area_height) return;
  d.state.area_width = width;
  d.state.area_height = height;
  if (d.renderer) SizeBackBuffer();
  SetDeviceViewport(0, 0, width, height);
  SetDeviceView(0, 0, width, height, 0);
}

void SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (Device& d = Dev(); d.renderer) d.renderer->SetViewport({x, y, width, height});
}

void SetDeviceView(double x, double y, double w, double h, double angle) {
  Device& d = Dev();
  if (!d.renderer) return;
  const double cx = x + w / 2, cy = y + h / 2;
  const double a = -angle * std::numbers::pi / 180.0;
  const RVector3 up{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0};
  const RVector3 at{static_cast<float>(cx), static_cast<float>(cy), 0};
  // Perspective needs both 3D mode and the perspective flag; otherwise the view is orthographic.
  if (d.state.mode_3d && d.state.perspective) {
    d.view = MatrixLookAtLH({at.x, at.y, static_cast<float>(-w)}, at, up);
    // Negative as in the orthographic view, or the room stands on its head.
    d.projection = MatrixPerspectiveLH(1.0f, static_cast<float>(-h / w), 1.0f, 32000.0f);
  } else {
    d.view = MatrixLookAtLH({at.x, at.y, -16000.0f}, at, up);
    // A negative height makes y grow downwards.
    d.projection =
        MatrixOrthoLH(static_cast<float>(w), static_cast<float>(-h), 1.0f, 32000.0f);
  }
  ApplyTransforms();
}

void SetWorldTransform(const RMatrix& world) {
  Dev().world = world;
  ApplyTransforms();
}

const RMatrix& WorldTransform() { return Dev().world; }

void SetViewTransform(const RMatrix& view) {
  Dev().view = view;
  ApplyTransforms();
}

void SetViewAndProjection(const RMatrix& view, const RMatrix& projection) {
  Dev().view = view;
  Dev().projection = projection;
  ApplyTransforms();
}

void SetLight(int index, const platform::RLight& light) {
  if (index < 0 || index >= platform::kMaxLights) return;
  // A light out of range is ignored; redefining a light keeps its enabled flag.
  const bool on = Dev().state.lights[index].enabled;
  Dev().state.lights[index] = light;
  Dev().state.lights[index].enabled = on;
  ApplyStates();
}

void EnableLight(int index, bool on) {
  if (index < 0 || index >= platform::kMaxLights) return;
  Dev().state.lights[index].enabled = on;
  ApplyStates();
}

// ---- Presenting --------------------------------------------------------------

std::optional<RTransitionStep> TransitionStep(int32_t kind, int32_t i) {
  // a grows from 1/80 to 1 and b = 1 - a, e.g. i 20 gives a 0.25 and b 0.75; the default is the
  // whole frame.
  const double a = i / 80.0, b = (80 - i) / 80.0;
  RTransitionStep s{0, 0, 1, 1, 0, 0, 1, 1};
  auto same = [&s] {
    s.dx1 = s.sx1;
    s.dy1 = s.sy1;
    s.dx2 = s.sx2;
    s.dy2 = s.sy2;
  };
  // Strips for i up to 39, then a sweep; along x (kinds 10, 11).
  auto strips = [&](bool from_left, double& lo, double& hi) {
    if (from_left) {
      // For i ≤ 39 this is a strip 1/80 wide at (2i-1)/80, e.g. i 10 gives 19/80..20/80; from i 40
      // the range is 0..(2i-80)/80, empty at 40 and whole at 80.
      lo = i <= 39 ? (2 * i - 1) / 80.0 : 0.0;
      hi = i <= 39 ? 2 * i / 80.0 : (2 * i - 80) / 80.0;
    } else {
      // The mirror image from the right: i 1 gives 79/80..1, and from i 40 the range is
      // (160-2i)/80..1, reaching 0..1 at i 80.
      lo = i <= 39 ? (81 - 2 * i) / 80.0 : (160 - 2 * i) / 80.0;
      hi = i <= 39 ? (82 - 2 * i) / 80.0 : 1.0;
    }
  };
  switch (kind) {
    case 1:
      s.sx2 = a;
      same();
      break;
    case 2:
      s.sx1 = b;
      same();
      break;
    case 3:
      s.sy2 = a;
      same();
      break;
    case 4:
      s.sy1 = b;
      same();
      break;
    case 5: {
      const double c = 0.5 - i / 160.0, e = 0.5 + i / 160.0;
      s = {c, c, e, e, c, c, e, e};
      break;
    }
    case 6:
      s = {b, 0, 1, 1, 0, 0, a, 1};
      break;
    case 7:
      s = {0, 0, a, 1, b, 0, 1, 1};
      break;
    case 8:
      s = {0, b, 1, 1, 0, 0, 1, a};
      break;
    case 9:
      s = {0, 0, 1, a, 0, b, 1, 1};
      break;
    case 10:
    case 11:
      strips(kind == 10, s.sx1, s.sx2);
      same();
      break;
    case 12:
    case 13:
      strips(kind == 12, s.sy1, s.sy2);
      same();
      break;
    default:
      // Kinds outside 1..13 give no step; PresentFrame asks only for 1..13, so its dereference
      // always finds a value.
      return std::nullopt;
  }
  return s;
}

void PresentFrame(int32_t transition_kind) {
  Device& d = Dev();
  if (!d.renderer) return;
  RevealWindow();
  const GameWindow& gw = GetGameWindow();
  const RPlacement p = gw.Placement();
  platform::RPresent present;
  present.source = {0, 0, d.state.area_width, d.state.area_height};
  present.dest = {p.x, p.y, p.width, p.height};
  present.window_colour = DeviceColour(gw.colour(), 1.0);
  present.smooth = d.state.interpolation;
  present.vsync = d.state.synchronise;
  // Transitions run only when the window is already shown and the kind is 1..13; any other kind
  // goes straight to the full present.
  if (transition_kind >= 1 && transition_kind <= 13 && d.window->Shown()) {
    // Each step adds a part of the new frame to what the window shows.
    for (int32_t i = 1; i <= 80; ++i) {
      const RTransitionStep s = *TransitionStep(transition_kind, i);
      platform::RPresent step = present;
      step.full = false;
      // Partial presents skip vsync and are paced by the wait for the vertical blank before each
      // step.
      step.vsync = false;
      step.source = PixelRect(s.sx1, s.sy1, s.sx2, s.sy2, d.state.area_width, d.state.area_height,
                              0, 0);
      step.dest = PixelRect(s.dx1, s.dy1, s.dx2, s.dy2, p.width, p.height, p.x, p.y);
      d.window->WaitVerticalBlank();
      d.renderer->Present(step);
    }
  }
  // The full frame is presented last with the caller's vsync setting, with or without a
  // transition.
  d.renderer->Present(present);
}

void RepaintFrame() {
  Device& d = Dev();
  if (!d.renderer || !d.shown_once) return;
  const GameWindow& gw = GetGameWindow();
  const RPlacement p = gw.Placement();
  platform::RPresent present;
  present.source = {0, 0, d.state.area_width, d.state.area_height};
  present.dest = {p.x, p.y, p.width, p.height};
  present.window_colour = DeviceColour(gw.colour(), 1.0);
  present.smooth = d.state.interpolation;
  d.renderer->Present(present);
}

void WaitVerticalBlank() {
  if (Device& d = Dev(); d.window) d.window->WaitVerticalBlank();
}

// ---- Reading back ------------------------------------------------------------

std::optional<CBitmap32> ReadBack(int32_t x, int32_t y, int32_t w, int32_t h) {
  Device& d = Dev();
  if (!d.renderer) return std::nullopt;
  // A negative origin shrinks the rectangle, e.g. x -3 and w 10 give x 0 and w 7; the right and
  // bottom edges are then clipped to the area.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min(w, d.state.area_width - x);
  h = std::min(h, d.state.area_height - y);
  if (w <= 0 || h <= 0) return std::nullopt;
  CBitmap32 out(w, h);
  if (!d.renderer->ReadPixels({x, y, w, h}, out.pixels)) return std::nullopt;
  // The frame has no alpha channel: what was read is opaque.
  for (uint32_t& p : out.pixels) p |= 0xFF000000;
  return out;
}

int32_t ReadPixel(int32_t x, int32_t y) {
  const std::optional<CBitmap32> b = ReadBack(x, y, 1, 1);
  if (!b) return 0;
  // The pixel goes through SwapRedBlue and loses its alpha; a pixel outside the area or one that
  // cannot be read gives 0.
  return static_cast<int32_t>(SwapRedBlue(b->pixels[0]) & 0xFFFFFF);
}

// ---- Render states -----------------------------------------------------------

platform::RenderStates CurrentRenderStates() {
  const RDeviceState& s = Dev().state;
  platform::RenderStates r;
  r.src_blend = s.src_blend;
  r.dst_blend = s.dst_blend;
  r.cull = s.culling;
  r.interpolation = s.interpolation;
  r.texture_blending = s.texture_blending;
  // Sends the addressing in use rather than the stored setting, so temporary SetTextureAddressing
  // changes reach the renderer.
  r.texture_repeat = Dev().wrap;
  // The depth test needs both 3D mode and hidden-surface removal.
  r.depth_test = s.mode_3d && s.hidden_surface;
  r.lighting = s.lighting;
  for (int i = 0; i < platform::kMaxLights; ++i) r.lights[i] = s.lights[i];
  r.smooth_shading = s.smooth_shading;
  r.fog = s.fog_enabled;
  r.fog_colour = DeviceColour(s.fog_colour, 1.0);
  r.fog_start = s.fog_start;
  r.fog_end = s.fog_end;
  return r;
}

void RestoreRenderStates() {
  // Undoes any temporary addressing change by copying the stored setting.
  Dev().wrap = Dev().state.texture_repeat;
  ApplyStates();
}

void SetBlendMode(int32_t mode) {
  RDeviceState& s = Dev().state;
  // Unknown modes, 0 among them, fall back to ordinary alpha blending.
  switch (mode) {
    case 1:  // add
      s.src_blend = platform::kBlendSrcAlpha;
      s.dst_blend = platform::kBlendOne;
      break;
    case 2:  // max
      s.src_blend = platform::kBlendSrcAlpha;
      s.dst_blend = platform::kBlendInvSrcColour;
      break;
    case 3:  // subtract
      s.src_blend = platform::kBlendZero;
      s.dst_blend = platform::kBlendInvSrcColour;
      break;
    default:
      s.src_blend = platform::kBlendSrcAlpha;
      s.dst_blend = platform::kBlendInvSrcAlpha;
      break;
  }
  ApplyStates();
}

void SetBlendModeExt(int32_t source, int32_t destination) {
  RDeviceState& s = Dev().state;
  s.src_blend = source;
  s.dst_blend = destination;
  ApplyStates();
}

void SetCulling(bool on) {
  Dev().state.culling = on;
  ApplyStates();
}

void SetInterpolation(bool on) {
  Dev().state.interpolation = on;
  ApplyStates();
}

void SetTextureBlending(bool on) {
  Dev().state.texture_blending = on;
  ApplyStates();
}

void SetTextureRepeat(bool on) {
  Dev().state.texture_repeat = on;
  // Changes both the stored setting and the addressing in use.
  Dev().wrap = on;
  ApplyStates();
}

void SetTextureAddressing(bool wrap) {
  Device& d = Dev();
  // Skips the upload when nothing changes; primitive drawing and DrawSolid call this around every
  // draw.
  if (d.wrap == wrap) return;
  d.wrap = wrap;
  ApplyStates();
}

void SetHiddenSurfaceRemoval(bool on) {
  Dev().state.hidden_surface = on;
  ApplyStates();
}

void SetLighting(bool on) {
  Dev().state.lighting = on;
  ApplyStates();
}

void SetSmoothShading(bool on) {
  Dev().state.smooth_shading = on;
  ApplyStates();
}

void SetFog(bool on, int32_t colour, float start, float end) {
  RDeviceState& s = Dev().state;
  s.fog_enabled = on;
  s.fog_colour = colour;
  s.fog_start = start;
  s.fog_end = end;
  ApplyStates();
}

}  // namespace lx
