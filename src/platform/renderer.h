// The renderer: the few drawing operations the graphics layer needs of the
// graphics card. It keeps the fixed-function meaning of its states (blend
// factors, texture modulation, filtering, fog, depth) and the card's
// conventions for coordinates: pixel centres at whole screen coordinates,
// row 0 at the top, clip depth from 0 to 1.
//
// Drawing appends to a batch that is sent to the card only when the texture
// or a state changes, before pixels are read and at present, so a run of
// same-state drawing costs one draw call.
#pragma once

#include <cstdint>
#include <vector>

namespace lx::platform {

// Position, normal, colour (ARGB, alpha in the top byte) and one texture
// coordinate pair.
struct RVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  uint32_t colour = 0xFFFFFFFF;
  float u = 0, v = 0;
};
static_assert(sizeof(RVertex) == 36);

// The card's primitive kinds, numbered as game code numbers them.
enum class PrimitiveKind : int {
  kPointList = 1,
  kLineList = 2,
  kLineStrip = 3,
  kTriangleList = 4,
  kTriangleStrip = 5,
  kTriangleFan = 6,
};

// Blend factors, numbered as game code numbers them.
enum BlendFactor : int {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColour = 3,
  kBlendInvSrcColour = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColour = 9,
  kBlendInvDestColour = 10,
  kBlendSrcAlphaSat = 11,
};

// A light of the fixed-function lighting, in world coordinates: a direction
// the light travels along, or a point with a range (attenuation 1 + 4 ÷
// range × distance). Colour channels in [0, 1].
struct RLight {
  bool enabled = false;
  bool point = false;
  float x = 0, y = 0, z = 0;
  float range = 0;
  float r = 0, g = 0, b = 0;
  bool operator==(const RLight&) const = default;
};
inline constexpr int kMaxLights = 8;

struct RenderStates {
  int src_blend = kBlendSrcAlpha;
  int dst_blend = kBlendInvSrcAlpha;
  bool cull = false;               // counter-clockwise faces culled
  bool interpolation = true;       // linear filtering, else nearest
  bool texture_blending = true;    // texture × vertex colour, else texture alone
  bool texture_repeat = false;     // wrap, else clamp
  bool depth_test = false;         // depth test and write, alpha test > 0
  // Vertex colours are lit by the enabled lights (per vertex).
  bool lighting = false;
  RLight lights[kMaxLights];
  bool smooth_shading = true;
  bool fog = false;
  uint32_t fog_colour = 0;  // ARGB
  float fog_start = 0.0f;
  float fog_end = 1.0f;
  bool operator==(const RenderStates&) const = default;
};

// A 4×4 matrix as the card's utility library lays it out: row-major, used
// with row vectors (v × M).
struct RMatrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool operator==(const RMatrix&) const = default;
};

struct RRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RRect&) const = default;
};

// One picture on the window: the `source` part of the back buffer scaled
// into the `dest` part of the window's client area (both in pixels of their
// own; `dest` in window points). A full present first fills the window with
// `window_colour`; a partial one (a transition step) leaves what the window
// showed before.
struct RPresent {
  RRect source;
  RRect dest;
  uint32_t window_colour = 0;  // ARGB
  bool full = true;
  bool smooth = true;  // linear scaling, else nearest
  bool vsync = false;
};

using TextureHandle = uint32_t;  // 0: none

class Renderer {
 public:
  virtual ~Renderer() = default;

  // A texture of at least width × height (the actual size through tw, th),
  // filled with `pixels` (width × height ARGB words, top row first) when
  // given. 0 on failure. Render targets can be drawn into.
  virtual TextureHandle CreateTexture(int width, int height, bool render_target,
                                      const uint32_t* pixels, int* tw, int* th) = 0;
  // Loads pixels (ARGB, top row first, `pitch` words a row) into the
  // rectangle at (x, y).
  virtual bool UploadTexture(TextureHandle texture, int x, int y, int width, int height,
                             const uint32_t* pixels, int pitch) = 0;
  virtual void DeleteTexture(TextureHandle texture) = 0;
  // Copies a rectangle of one render-target texture into another at (x, y),
  // pixel for pixel (the caller clips).
  virtual bool CopyTexture(TextureHandle destination, int x, int y, TextureHandle source,
                           const RRect& rect) = 0;
  // Reads a rectangle of a render-target texture.
  virtual bool ReadTexture(TextureHandle texture, const RRect& rect,
                           std::vector<uint32_t>& out) = 0;

  // The back buffer: width × height, with a depth buffer. Its contents stay
  // after present until drawn over.
  virtual bool SetBackBufferSize(int width, int height) = 0;
  // Drawing goes into this texture (a render target, without a depth
  // buffer), or the back buffer for 0.
  virtual bool SetRenderTarget(TextureHandle texture) = 0;

  virtual void SetTexture(TextureHandle texture) = 0;
  virtual void SetStates(const RenderStates& states) = 0;
  virtual void SetTransforms(const RMatrix& world, const RMatrix& view,
                             const RMatrix& projection) = 0;
  // Drawing is clipped to the viewport; depth range 0 to 1.
  virtual void SetViewport(const RRect& viewport) = 0;

  virtual void Draw(PrimitiveKind kind, const RVertex* vertices, int count) = 0;
  // The whole viewport of the current target.
  virtual void Clear(uint32_t argb, bool colour, bool depth) = 0;
  // Pixels of the back buffer, ARGB, top row first (rectangle clamped by the
  // caller), whatever the target.
  virtual bool ReadPixels(const RRect& rect, std::vector<uint32_t>& out) = 0;

  // Shows a part of the back buffer in the window.
  virtual void Present(const RPresent& present) = 0;
  // Sends the batch to the card (done by every operation that needs it).
  virtual void Flush() = 0;
  // Draw calls sent since the last call (for tests and benchmarks).
  virtual int64_t TakeDrawCallCount() = 0;
};

}  // namespace lx::platform
