// The drawing device: its state (area, blend factors, filtering, fog, 3D
// switches), creation and reset, the view set-up, presenting frames (with
// the room transitions) and reading the frame back. Drawing functions check
// HasDevice() and draw nothing without one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/bitmap.h"
#include "graphics/matrix.h"
#include "platform/renderer.h"

namespace lx {

namespace platform {
class Window;
}

struct RDeviceState {
  int32_t area_width = 640;
  int32_t area_height = 480;
  bool synchronise = false;
  bool texture_repeat = false;
  bool hidden_surface = true;
  bool perspective = true;
  bool lighting = false;
  bool smooth_shading = true;
  bool fog_enabled = false;
  int32_t fog_colour = 0;  // game colour
  float fog_start = 0.0f;
  float fog_end = 1.0f;
  int32_t src_blend = platform::kBlendSrcAlpha;
  int32_t dst_blend = platform::kBlendInvSrcAlpha;
  bool culling = false;
  bool interpolation = true;
  bool texture_blending = true;
  bool mode_3d = false;
  double depth = 0.0;  // z of every 2D vertex
  platform::RLight lights[platform::kMaxLights];
};

RDeviceState& DeviceState();

// Messages of device creation.
inline constexpr const char* kMessageDepth =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this "
    "in your display properties and run again.";

// Creates the device on the window (the window's renderer). False, with the
// message shown, when the desktop's depth cannot be drawn on. A window
// without a renderer gives no device but no failure: the game runs without
// drawing.
bool CreateDevice(platform::Window* window, int32_t width, int32_t height, bool synchronise);
// After a display-mode change or a switch of 3D mode. False on failure.
bool ResetDevice();
void ReleaseDevice();
bool HasDevice();
// The renderer, null without a device.
platform::Renderer* DeviceRenderer();
// Run before every reset (drawing surfaces are lost then).
void AddDeviceResetHandler(std::function<void()> handler);

// The back-buffer part drawn into, clamped to the desktop.
void SetDeviceAreaSize(int32_t width, int32_t height);
void SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The room rectangle (x, y, w, h) turned by `angle` degrees onto the viewport.
void SetDeviceView(double x, double y, double w, double h, double angle);
void SetWorldTransform(const RMatrix& world);
const RMatrix& WorldTransform();
// The camera of game code: the view and, when given, the projection.
void SetViewTransform(const RMatrix& view);
void SetViewAndProjection(const RMatrix& view, const RMatrix& projection);
// Lights 0 to 7 (others are ignored).
void SetLight(int index, const platform::RLight& light);
void EnableLight(int index, bool on);

// Shows the frame, through a transition for kinds 1 to 13.
void PresentFrame(int32_t transition_kind);
// Shows the window, once, unless the game hid it (it appears with its
// first frame, sized for the room).
void RevealWindow();
// Shows the last frame again.
void RepaintFrame();
void WaitVerticalBlank();

// A rectangle of the frame, clamped to the area; nothing when empty.
std::optional<CBitmap32> ReadBack(int32_t x, int32_t y, int32_t w, int32_t h);
// The game colour of one pixel, 0 when it cannot be read.
int32_t ReadPixel(int32_t x, int32_t y);

// Render states; each also updates the device state.
void SetBlendMode(int32_t mode);
void SetBlendModeExt(int32_t source, int32_t destination);
void SetCulling(bool on);
void SetInterpolation(bool on);
void SetTextureBlending(bool on);
void SetTextureRepeat(bool on);
void SetHiddenSurfaceRemoval(bool on);
void SetLighting(bool on);
void SetSmoothShading(bool on);
void SetFog(bool on, int32_t colour, float start, float end);
// Texture addressing for the next drawing without changing the repeat
// state: textured quads always clamp, the primitive builder follows the
// state.
void SetTextureAddressing(bool wrap);
// Pushes every render state of the device state to the renderer.
void RestoreRenderStates();
// The renderer's states as the device state gives them.
platform::RenderStates CurrentRenderStates();

// The source and destination rectangles of transition step i (1 to 80) of
// a kind, as fractions (x1, y1, x2, y2) of the area and the placed region.
struct RTransitionStep {
  double sx1, sy1, sx2, sy2;
  double dx1, dy1, dx2, dy2;
};
std::optional<RTransitionStep> TransitionStep(int32_t kind, int32_t i);

// Back to the state at program start, without a device.
void ResetDeviceState();

}  // namespace lx
