// Surfaces: drawing areas of game code, render-target textures that are
// drawn into instead of the screen and then drawn, read, saved or copied.
// Ids reuse the first free slot. A device reset frees them all.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/bitmap.h"

namespace lx {

// -1 when no render target can be made (or there is no device).
int32_t CreateSurface(int32_t width, int32_t height);
bool SurfaceExists(int32_t id);
// -1 for a surface that does not exist.
int32_t SurfaceWidth(int32_t id);
int32_t SurfaceHeight(int32_t id);
int32_t SurfaceTexture(int32_t id);
void FreeSurface(int32_t id);
void FreeAllSurfaces();

// Drawing goes into the surface (viewport and view its whole area); false
// without a device or for a surface that does not exist.
bool SetSurfaceTarget(int32_t id);
// Drawing goes to the screen again; false when no surface was the target.
bool ResetSurfaceTarget();
// The surface being drawn into, -1 for the screen.
int32_t CurrentSurfaceTarget();

// A rectangle, clamped to the surface; nothing when empty.
std::optional<CBitmap32> ReadSurface(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
// The game colour of a pixel, 0 when it cannot be read.
int32_t SurfacePixel(int32_t id, int32_t x, int32_t y);
// The source rectangle (xs, ys, w, h) to (x, y) of the destination, clipped
// on both; a plain pixel copy.
void CopySurfacePart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t xs,
                     int32_t ys, int32_t w, int32_t h);

// Back to no surfaces (program start, tests).
void ResetSurfaces();

}  // namespace lx
