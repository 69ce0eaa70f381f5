/*
 * Keeps a table of surfaces, each a render-target texture with its size, addressed by its index in
 * g_surfaces. A freed slot is marked rather than removed, so ids stay stable and the next created
 * surface reuses the lowest free slot. g_target records which surface the renderer draws into.
 * SetSurfaceTarget and ResetSurfaceTarget switch the renderer, viewport and view together. Reads
 * and copies clip their rectangles to the surfaces before the renderer is asked. The first
 * CreateSurface installs a device reset handler that frees every surface.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <vector>

#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/game_window.h"
#include "graphics/texture.h"

namespace lx {

namespace {

struct RSurface {
  int32_t texture = -1;
  int32_t width = 0;
  int32_t height = 0;
  // false marks a free slot that Find rejects and CreateSurface may reuse.
  bool exists = false;
};

std::vector<RSurface> g_surfaces;
// -1 means drawing goes to the screen.
int32_t g_target = -1;

RSurface* Find(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= g_surfaces.size()) return nullptr;
  RSurface& s = g_surfaces[static_cast<size_t>(id)];
  return s.exists ? &s : nullptr;
}

// 0 stands for no texture; the callers check it or pass it to the renderer.
platform::TextureHandle Handle(const RSurface& s) {
  const RTexture* t = GetTexture(s.texture);
  return t ? t->texture : 0;
}

// A device reset loses every render target.
bool InstallResetHandler() {
  AddDeviceResetHandler(FreeAllSurfaces);
  return true;
}

}  // namespace

int32_t CreateSurface(int32_t width, int32_t height) {
  // The static initialiser runs once, on the first call, so the reset handler is added a single
  // time. ResetSurfaces does not remove it.
  static const bool installed = InstallResetHandler();
  (void)installed;
  if (!HasDevice() || width < 1 || height < 1) return -1;
  const int32_t texture = CreateTexture(width, height, true);
  if (texture < 0) return -1;
  // The lowest free slot is reused. For example, with slots 0 and 2 in use and slot 1 freed, the
  // new id is 1.
  size_t slot = 0;
  while (slot < g_surfaces.size() && g_surfaces[slot].exists) ++slot;
  if (slot == g_surfaces.size()) g_surfaces.emplace_back();
  g_surfaces[slot] = RSurface{texture, width, height, true};
  return static_cast<int32_t>(slot);
}

bool SurfaceExists(int32_t id) { return Find(id) != nullptr; }

int32_t SurfaceWidth(int32_t id) {
  const RSurface* s = Find(id);
  return s ? s->width : -1;
}

int32_t SurfaceHeight(int32_t id) {
  const RSurface* s = Find(id);
  return s ? s->height : -1;
}

int32_t SurfaceTexture(int32_t id) {
  const RSurface* s = Find(id);
  return s ? s->texture : -1;
}

void FreeSurface(int32_t id) {
  RSurface* s = Find(id);
  if (!s) return;
  // The renderer is moved back to the screen before the texture goes, so it is never left
  // targeting a freed texture.
  if (g_target == id) ResetSurfaceTarget();
  FreeTexture(s->texture);
  *s = RSurface{};
}

void FreeAllSurfaces() {
  for (size_t i = 0; i < g_surfaces.size(); ++i) FreeSurface(static_cast<int32_t>(i));
}

void ResetSurfaces() {
  FreeAllSurfaces();
  // Clearing after freeing drops all slots, so ids start again from 0.
  g_surfaces.clear();
  g_target = -1;
}

bool SetSurfaceTarget(int32_t id) {
  platform::Renderer* r = DeviceRenderer();
  RSurface* s = Find(id);
  if (!r || !s) return false;
  // Setting the current target again changes nothing, not even the viewport.
  if (g_target == id) return true;
  const platform::TextureHandle handle = Handle(*s);
  if (!handle) return false;
  // Any other surface target is released first so only one is active.
  if (g_target >= 0) ResetSurfaceTarget();
  if (!r->SetRenderTarget(handle)) return false;
  g_target = id;
  SetDeviceViewport(0, 0, s->width, s->height);
  SetDeviceView(0, 0, s->width, s->height, 0);
  return true;
}

bool ResetSurfaceTarget() {
  platform::Renderer* r = DeviceRenderer();
  if (!r || g_target < 0) return false;
  if (!r->SetRenderTarget(0)) return false;
  g_target = -1;
  // The view stays the surface's until the next view set-up.
  const RDeviceState& d = DeviceState();
  // Only the viewport is restored to the whole device area.
  SetDeviceViewport(0, 0, d.area_width, d.area_height);
  return true;
}

int32_t CurrentSurfaceTarget() { return g_target; }

std::optional<CBitmap32> ReadSurface(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  platform::Renderer* r = DeviceRenderer();
  const RSurface* s = Find(id);
  if (!r || !s) return std::nullopt;
  // The corner is clamped before the size is trimmed, and a negative corner does not shrink w. For
  // example, on a 100x100 surface, x 90 with w 20 reads 10 columns, while x -5 with w 20 reads 20
  // columns from 0.
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = std::min(w, s->width - x);
  h = std::min(h, s->height - y);
  if (w <= 0 || h <= 0) return std::nullopt;
  CBitmap32 out(w, h);
  if (!r->ReadTexture(Handle(*s), {x, y, w, h}, out.pixels)) return std::nullopt;
  return out;
}

int32_t SurfacePixel(int32_t id, int32_t x, int32_t y) {
  const std::optional<CBitmap32> b = ReadSurface(id, x, y, 1, 1);
  if (!b) return 0;
  // Red and blue are swapped into game colour order and alpha is dropped.
  return static_cast<int32_t>(SwapRedBlue(b->pixels[0]) & 0xFFFFFF);
}

void CopySurfacePart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t xs,
                     int32_t ys, int32_t w, int32_t h) {
  platform::Renderer* r = DeviceRenderer();
  const RSurface* d = Find(destination);
  const RSurface* s = Find(source);
  if (!r || !d || !s) return;
  // 64-bit copies keep the sums and differences below from overflowing.
  int64_t X = x, Y = y, XS = xs, YS = ys, W = w, H = h;
  // A negative source corner moves the destination corner the same way.
  if (XS < 0) {
    X -= XS;
    W += XS;
    XS = 0;
  }
  if (YS < 0) {
    Y -= YS;
    H += YS;
    YS = 0;
  }
  // For example, with a 100x100 source, a 50x50 destination, xs -10, x 0 and w 100, X becomes 10,
  // W becomes 90 and XS becomes 0. The destination limit then cuts W to 40 columns.
  W = std::min<int64_t>(W, s->width - XS);
  H = std::min<int64_t>(H, s->height - YS);
  if (X < 0) {
    XS -= X;
    W += X;
    X = 0;
  }
  if (Y < 0) {
    YS -= Y;
    H += Y;
    Y = 0;
  }
  W = std::min<int64_t>(W, d->width - X);
  H = std::min<int64_t>(H, d->height - Y);
  if (W <= 0 || H <= 0) return;
  r->CopyTexture(Handle(*d), static_cast<int>(X), static_cast<int>(Y), Handle(*s),
                 {static_cast<int>(XS), static_cast<int>(YS), static_cast<int>(W),
                  static_cast<int>(H)});
}

}  // namespace lx
