/*
 * Carries out the 3D calls of game code by turning degrees, doubles and game colours into the
 * device's matrices, lights and state fields. The world-transform stack is a function-local vector
 * kept here, while the current world, view and projection matrices live with the device, so a push
 * saves the device's world matrix and a pop writes it back through SetWorldTransform. A mode
 * change edits the shared RDeviceState and then resets the device. Reset3DState clears the stack,
 * the world transform, the script primitive and the models together.
 */
#include "graphics/d3d_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/d3d_model.h"
#include "graphics/d3d_solids.h"
#include "graphics/device.h"
#include "platform/platform.h"

namespace lx {

namespace {

// Saved world transforms, created on first use; TransformStackPush caps the stack at
// kMaxTransformStack entries.
std::vector<RMatrix>& Stack() {
  static std::vector<RMatrix> stack;
  return stack;
}

float F(double v) { return static_cast<float>(v); }

// Degrees to radians as float, e.g. 90 gives about 1.5708.
float Radians(double degrees) { return F(degrees * std::numbers::pi / 180.0); }

void ShowMessage(const char* text) {
  platform::MessageRequest request;
  request.text = text;
  request.caption = "Ludrix";
  platform::GetDialogs().ShowMessage(request);
}

// The view set-up of room drawing with the projection chosen by the caller.
void SetView(double x, double y, double w, double h, double angle, bool perspective) {
  // Looks at the centre of the area, and angle turns the up vector, e.g. angle 90 gives a = -π/2
  // and up (-1, 0, 0).
  const double cx = x + w / 2, cy = y + h / 2;
  const double a = -angle * std::numbers::pi / 180.0;
  const RVector3 up{F(std::sin(a)), F(std::cos(a)), 0};
  const RVector3 at{F(cx), F(cy), 0};
  // A negative height makes y grow downwards.
  if (perspective) {
    SetViewAndProjection(MatrixLookAtLH({at.x, at.y, F(-w)}, at, up),
                         MatrixPerspectiveLH(1.0f, F(-h / w), 1.0f, 32000.0f));
  } else {
    // The camera stands at z -16000, so the plane z = 0 lies halfway to the far plane at 32000.
    SetViewAndProjection(MatrixLookAtLH({at.x, at.y, -16000.0f}, at, up),
                         MatrixOrthoLH(F(w), F(-h), 1.0f, 32000.0f));
  }
}

platform::RLight LightColour(int32_t colour) {
  platform::RLight light;
  // Game colours hold red in the lowest byte, then green, then blue; each is scaled to 0..1, e.g.
  // 0x0000FF gives r 1, g 0, b 0.
  light.r = static_cast<float>(colour & 0xFF) / 255.0f;
  light.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  light.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  return light;
}

}  // namespace

// ---- Mode and depth ------------------------------------------------------------------

void Set3DMode(bool on) {
  RDeviceState& s = DeviceState();
  // When the mode already matches, nothing happens, not even a reset.
  if (s.mode_3d == on) return;
  s.mode_3d = on;
  s.perspective = on;
  s.hidden_surface = on;
  // Leaving 3D mode zeroes the depth, in line with Set3DDepth, which keeps the depth at 0 outside
  // 3D mode.
  if (!s.mode_3d) s.depth = 0;
  // Without a device there is nothing to reset (the game runs undrawn).
  if (!HasDevice()) return;
  // On failure the mode goes off and a second reset is tried whose result is not checked;
  // perspective and hidden_surface keep the values just set.
  if (!ResetDevice()) {
    ShowMessage(kMessage3DModeFailed);
    s.mode_3d = false;
    s.depth = 0;
    ResetDevice();
  }
}

bool In3DMode() { return DeviceState().mode_3d; }

void Set3DPerspective(bool on) { DeviceState().perspective = on; }

void Set3DDepth(double depth) {
  RDeviceState& s = DeviceState();
  // std::clamp would pass NaN through unchanged, so NaN is mapped to 0 here.
  if (!s.mode_3d || std::isnan(depth)) {
    s.depth = 0;
    return;
  }
  s.depth = std::clamp(depth, -16000.0, 16000.0);
}

// ---- Camera --------------------------------------------------------------------------

void SetProjection(const RVector3& from, const RVector3& to, const RVector3& up) {
  SetViewTransform(MatrixLookAtLH(from, to, up));
}

void SetProjectionExt(const RVector3& from, const RVector3& to, const RVector3& up, double angle,
                      double aspect, double z_near, double z_far) {
  SetViewAndProjection(MatrixLookAtLH(from, to, up),
                       MatrixPerspectiveFovLH(Radians(angle), F(aspect), F(z_near), F(z_far)));
}

void SetProjectionOrtho(double x, double y, double w, double h, double angle) {
  SetView(x, y, w, h, angle, false);
}

void SetProjectionPerspective(double x, double y, double w, double h, double angle) {
  SetView(x, y, w, h, angle, true);
}

// ---- World transforms -----------------------------------------------------------------

RMatrix RotationXDegrees(double angle) { return MatrixRotationX(-Radians(angle)); }
RMatrix RotationYDegrees(double angle) { return MatrixRotationY(-Radians(angle)); }
RMatrix RotationZDegrees(double angle) { return MatrixRotationZ(-Radians(angle)); }
RMatrix RotationAxisDegrees(double x, double y, double z, double angle) {
  return MatrixRotationAxis({F(x), F(y), F(z)}, -Radians(angle));
}

void TransformSet(const RMatrix& m) { SetWorldTransform(m); }

void TransformAdd(const RMatrix& m) { SetWorldTransform(MatrixMultiply(WorldTransform(), m)); }

void TransformStackClear() { Stack().clear(); }

bool TransformStackEmpty() { return Stack().empty(); }

bool TransformStackPush() {
  // When the stack is full the push is refused and nothing is saved.
  if (Stack().size() >= kMaxTransformStack) return false;
  Stack().push_back(WorldTransform());
  return true;
}

bool TransformStackPop() {
  if (Stack().empty()) return false;
  // The saved matrix is applied before pop_back, because SetWorldTransform takes it by reference.
  SetWorldTransform(Stack().back());
  Stack().pop_back();
  return true;
}

bool TransformStackTop() {
  if (Stack().empty()) return false;
  SetWorldTransform(Stack().back());
  return true;
}

bool TransformStackDiscard() {
  if (Stack().empty()) return false;
  Stack().pop_back();
  return true;
}

// ---- Lights ---------------------------------------------------------------------------

void DefineDirectionLight(int32_t index, double dx, double dy, double dz, int32_t colour) {
  // SetLight keeps the light's enabled flag, so redefining a light does not switch it on or off.
  platform::RLight light = LightColour(colour);
  light.x = F(dx);
  light.y = F(dy);
  light.z = F(dz);
  SetLight(index, light);
}

void DefinePointLight(int32_t index, double x, double y, double z, double range, int32_t colour) {
  platform::RLight light = LightColour(colour);
  light.point = true;
  light.x = F(x);
  light.y = F(y);
  light.z = F(z);
  light.range = F(range);
  SetLight(index, light);
}

void EnableLight3D(int32_t index, bool on) { EnableLight(index, on); }

void Reset3DState() {
  // The stack is cleared before the world is reset to identity, so no saved transform outlives the
  // reset.
  Stack().clear();
  SetWorldTransform(MatrixIdentity());
  Reset3DPrimitive();
  ClearModels();
}

}  // namespace lx
