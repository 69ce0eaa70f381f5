// The 3D state of game code: the 3D mode switch, the drawing depth, the
// camera (view and projection), world transforms with their stack, and the
// lights. The render-state switches themselves live with the device.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

namespace lx {

// ---- Mode and depth ------------------------------------------------------------------

inline constexpr const char* kMessage3DModeFailed = "Failed to use 3D mode.";

// Switches 3D mode; when it changes, perspective and hidden-surface removal
// follow it and the device is reset (a depth buffer comes or goes). A
// failed reset shows the message and switches 3D mode off again.
void Set3DMode(bool on);
bool In3DMode();
// Used from the next view set-up on.
void Set3DPerspective(bool on);
// In 3D mode the depth, clamped to -16000..16000, of every 2D vertex;
// outside 3D mode the depth stays 0.
void Set3DDepth(double depth);

// ---- Camera --------------------------------------------------------------------------

// Look-at view; the projection stays.
void SetProjection(const RVector3& from, const RVector3& to, const RVector3& up);
// Look-at view and a perspective with vertical field of view `angle` degrees.
void SetProjectionExt(const RVector3& from, const RVector3& to, const RVector3& up, double angle,
                      double aspect, double z_near, double z_far);
// The view set-up of room drawing, orthographic or in perspective whatever
// the perspective flag says.
void SetProjectionOrtho(double x, double y, double w, double h, double angle);
void SetProjectionPerspective(double x, double y, double w, double h, double angle);

// ---- World transforms -----------------------------------------------------------------

// Rotations take degrees; a positive angle turns counter-clockwise on
// screen (the matrices turn by -angle).
RMatrix RotationXDegrees(double angle);
RMatrix RotationYDegrees(double angle);
RMatrix RotationZDegrees(double angle);
RMatrix RotationAxisDegrees(double x, double y, double z, double angle);
// The world transform becomes `m`, or `m` after the present one.
void TransformSet(const RMatrix& m);
void TransformAdd(const RMatrix& m);

inline constexpr int kMaxTransformStack = 1001;
void TransformStackClear();
bool TransformStackEmpty();
// False when the stack is full.
bool TransformStackPush();
// Restores the top and removes it; false when empty.
bool TransformStackPop();
// Restores the top and keeps it; false when empty.
bool TransformStackTop();
// Removes the top without restoring it; false when empty.
bool TransformStackDiscard();

// ---- Lights ---------------------------------------------------------------------------

// Light `index` (0 to 7; others are ignored) in a game colour.
void DefineDirectionLight(int32_t index, double dx, double dy, double dz, int32_t colour);
// Constant attenuation 1, linear 4 ÷ range (0 when range ≤ 0).
void DefinePointLight(int32_t index, double x, double y, double z, double range, int32_t colour);
void EnableLight3D(int32_t index, bool on);

// Back to the state at program start (tests).
void Reset3DState();

}  // namespace lx
