/*
 * Draws the game's primitives with OpenGL 3.3 into an offscreen back buffer or a render-target
 * texture, then presents by scaling the back buffer onto a kept canvas and blitting that canvas to
 * the window. Drawing only appends vertices and indices to a batch. Each texture, state,
 * transform, viewport or target change flushes the batch first, because Flush draws with whatever
 * is in force at that moment. Flush picks a shader variant, built from one source for the current
 * states, and re-uploads its uniforms only when their version counter has moved on. Textures live
 * in a map keyed by their GL name, which is also the handle given to callers.
 */
#include "platform/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace lx::platform {

namespace {

// Vertex positions arrive as the game's card would take them: row vectors
// through world × view × projection, clip depth 0..1, y growing downwards,
// pixel centres on whole numbers. The vertex stage turns that into OpenGL's
// clip space for a target whose row 0 is the top row (so read-back and
// render-target textures come out top row first, as the game expects).
//
// One shader source stands in for the fixed-function states; each
// combination of the states it covers is compiled on first use, so that the
// software rasteriser never pays per pixel for a state that is off.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_world_view;
uniform mat4 u_projection;
uniform vec2 u_half_pixel;
#if LIGHTING
// Per light: position or direction in eye space (w 1 for a point light,
// 0 for a direction), colour (a: 1 when on), range and linear attenuation.
uniform vec4 u_light_place[8];
// Normals turn with the surfaces they stand for (the inverse transpose of
// the world and view transforms).
uniform mat3 u_normal;
uniform vec4 u_light_colour[8];
uniform vec2 u_light_range[8];
#endif
#if FLAT
flat out vec4 v_colour;
#else
out vec4 v_colour;
#endif
#if TEXTURED
out vec2 v_uv;
#endif
#if FOG
out float v_eye_depth;
#endif
void main() {
  vec4 eye = u_world_view * vec4(a_position, 1.0);
  vec4 clip = u_projection * eye;
  gl_Position = vec4(clip.x + u_half_pixel.x * clip.w,
                     -clip.y + u_half_pixel.y * clip.w,
                     2.0 * clip.z - clip.w, clip.w);
#if LIGHTING
  vec3 n = u_normal * a_normal;
  float n_length = length(n);
  n = n_length > 0.0 ? n / n_length : vec3(0.0);  // no normal: unlit
  vec3 lit = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (u_light_colour[i].a == 0.0) continue;
    vec3 l;
    float attenuation = 1.0;
    if (u_light_place[i].w == 0.0) {
      l = -u_light_place[i].xyz;
    } else {
      vec3 d = u_light_place[i].xyz - eye.xyz;
      float distance = length(d);
      if (distance > u_light_range[i].x) continue;
      l = d;
      attenuation = 1.0 / (1.0 + u_light_range[i].y * distance);
    }
    float len = length(l);
    if (len > 0.0) lit += u_light_colour[i].rgb * max(dot(n, l / len), 0.0) * attenuation;
  }
  v_colour = vec4(a_colour.rgb * clamp(lit, 0.0, 1.0), a_colour.a);
#else
  v_colour = a_colour;
#endif
#if TEXTURED
  v_uv = a_uv;
#endif
#if FOG
  v_eye_depth = eye.z;
#endif
}
)";

// Texturing either replaces the vertex colour or multiplies with it. Fog uses f = (end - depth) /
// (end - start): with a range of 10..30 and depth 20, f is 0.5, an even mix of fog and colour. A
// zero span gives a hard cut at the end distance.
constexpr const char* kFragmentShader = R"(
#if FLAT
flat in vec4 v_colour;
#else
in vec4 v_colour;
#endif
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#if FOG
in float v_eye_depth;
uniform vec3 u_fog_colour;
uniform vec2 u_fog_range;
#endif
out vec4 o_colour;
void main() {
  vec4 c = v_colour;
#if TEXTURED
#if MODULATE
  c *= texture(u_texture, v_uv);
#else
  c = texture(u_texture, v_uv);
#endif
#endif
#if ALPHA_TEST
  if (c.a <= 0.0) discard;
#endif
#if FOG
  float span = u_fog_range.y - u_fog_range.x;
  float f = span != 0.0 ? clamp((u_fog_range.y - v_eye_depth) / span, 0.0, 1.0)
                        : (v_eye_depth < u_fog_range.y ? 1.0 : 0.0);
  c.rgb = mix(u_fog_colour, c.rgb, f);
#endif
  o_colour = c;
}
)";

// The states a shader variant is compiled for.
enum VariantBit : unsigned {
  // Each bit doubles the number of variants, so six states give the 64 programs counted by
  // kVariantCount.
  kTextured = 1,
  kModulate = 2,
  kAlphaTest = 4,
  kFog = 8,
  kFlat = 16,
  kLighting = 32,
  kVariantCount = 64,
};

// Prefixes the body with the version line and one 0/1 define per bit. For example, key 9 (textured
// and fog) yields TEXTURED 1 and FOG 1, with all the others 0.
std::string VariantSource(unsigned key, const char* body) {
  std::string source = "#version 330 core\n";
  source += "#define TEXTURED " + std::to_string((key & kTextured) ? 1 : 0) + "\n";
  source += "#define MODULATE " + std::to_string((key & kModulate) ? 1 : 0) + "\n";
  source += "#define ALPHA_TEST " + std::to_string((key & kAlphaTest) ? 1 : 0) + "\n";
  source += "#define FOG " + std::to_string((key & kFog) ? 1 : 0) + "\n";
  source += "#define FLAT " + std::to_string((key & kFlat) ? 1 : 0) + "\n";
  source += "#define LIGHTING " + std::to_string((key & kLighting) ? 1 : 0) + "\n";
  return source + body;
}

// Maps the game's blend factor to GL's. The source flag is needed because some results differ by
// side.
GLenum GlBlend(int factor, bool source) {
  switch (factor) {
    case kBlendZero:
      return GL_ZERO;
    case kBlendOne:
      return GL_ONE;
    case kBlendSrcColour:
      return GL_SRC_COLOR;
    case kBlendInvSrcColour:
      return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
      return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
      return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColour:
      return GL_DST_COLOR;
    case kBlendInvDestColour:
      return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
      // Saturated alpha is a source factor only.
      return source ? GL_SRC_ALPHA_SATURATE : GL_ONE;
    // Unknown factors fall back to one for the source and zero for the destination, which amounts
    // to plain replacement.
    default:
      return source ? GL_ONE : GL_ZERO;
  }
}

// Splits an ARGB word into floats from 0 to 1. For example, 0x80FF0000 gives red 1, green 0, blue
// 0 and alpha 128/255 ≈ 0.502.
void ColourOf(uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Row-vector product a × b of two row-major matrices.
RMatrix Multiply(const RMatrix& a, const RMatrix& b) {
  // With row vectors, a × b applies a first, then b. This is why world × view takes a point from
  // model space to eye space.
  RMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  }
  return r;
}

// Returns the shader name, or 0 with the log prefixed into error. The log is cut at 1023
// characters.
GLuint CompileShader(GLenum kind, const std::string& text, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Bookkeeping for one texture; the map key and the texture field hold the same GL name.
struct GlTexture {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  bool render_target = false;
  // Only render targets ever get one, from EnsureFramebuffer.
  GLuint fbo = 0;  // made when first drawn into or copied
  // Kept by CreateTexture and UploadTexture; NeedsBlending relies on it to skip blending.
  bool opaque = false;  // every texel has full alpha
};

// The pitch is counted in pixels, not bytes, matching GL_UNPACK_ROW_LENGTH. Any texel whose alpha
// byte is not 0xFF makes the result false.
bool AllOpaque(const uint32_t* pixels, int width, int height, int pitch) {
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

class GlRenderer final : public Renderer {
 public:
  explicit GlRenderer(GlSurface& surface) : surface_(surface) {}

  // Objects that were never created still hold 0, and GL ignores a delete of name 0.
  ~GlRenderer() override {
    for (auto& [handle, t] : textures_) FreeTexture(t);
    glDeleteFramebuffers(1, &back_fbo_);
    glDeleteTextures(1, &back_colour_);
    glDeleteRenderbuffers(1, &back_depth_);
    glDeleteFramebuffers(1, &canvas_fbo_);
    glDeleteTextures(1, &canvas_colour_);
    glDeleteSamplers(4, samplers_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    for (Variant& v : variants_) {
      if (v.program) glDeleteProgram(v.program);
    }
  }

  // Must run with the context current. It sets up the one vertex layout, the samplers and fixed GL
  // state that later calls assume and do not set again.
  bool Init(std::string& error) {
    // The plainest variant proves the shader builds on this card.
    if (!BuildVariant(0, error)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // The offsets follow RVertex: three position floats at 0, three normal floats at 12, the
    // colour word at 24 and two UV floats at 28.
    const GLsizei stride = sizeof(RVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    // ARGB words are B, G, R, A bytes in memory.
    glEnableVertexAttribArray(2);
    // GL_BGRA as the size makes GL reorder the bytes, so the shader receives red, green, blue,
    // alpha.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));

    // The sampler index is built from two bits: bit 0 picks linear filtering and bit 1 picks
    // repeat. ApplyStates uses the same layout to choose one.
    glGenSamplers(4, samplers_);
    for (int i = 0; i < 4; ++i) {
      const GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
      const GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This must match gl_blend_ and batch_blend_, which both start true, so Flush knows when it
    // has to toggle blending.
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    // Flat shading takes the first vertex's colour, as the game's card does.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // The default states and identity transforms are pushed once, so the first draw has valid GL
    // state and uniforms.
    ApplyStates();
    ApplyTransforms();
    return glGetError() == GL_NO_ERROR;
  }

  // ---- Textures ----------------------------------------------------------------

  TextureHandle CreateTexture(int width, int height, bool render_target, const uint32_t* pixels,
                              int* tw, int* th) override {
    // Sizes outside 1..max_texture_ get handle 0 without touching GL.
    if (width < 1 || height < 1 || width > max_texture_ || height > max_texture_) return 0;
    // Binding a texture to create it would disturb the pending batch's state, so that batch is
    // drawn first.
    Flush();
    GlTexture t;
    t.width = width;
    t.height = height;
    t.render_target = render_target;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Cards used to be out of memory here; the caller then gets 0.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Pixels may be null, leaving the contents undefined. Rows are tightly packed, width pixels
    // each.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &t.texture);
      RebindTexture();
      return 0;
    }
    RebindTexture();
    // The reported size is always the requested one; no rounding is applied.
    if (tw) *tw = width;
    if (th) *th = height;
    // Render targets start not opaque, since drawing can put any alpha into them.
    t.opaque = pixels && !render_target && AllOpaque(pixels, width, height, width);
    textures_[t.texture] = t;
    return t.texture;
  }

  bool UploadTexture(TextureHandle handle, int x, int y, int width, int height,
                     const uint32_t* pixels, int pitch) override {
    GlTexture* t = Find(handle);
    if (!t || x < 0 || y < 0 || width < 1 || height < 1 || x + width > t->width ||
        y + height > t->height) {
      return false;
    }
    Flush();
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // A full upload sets the flag outright. A partial one can only clear it: one translucent texel
    // makes an opaque texture non-opaque, and only a later full opaque upload restores the flag.
    const bool whole = x == 0 && y == 0 && width == t->width && height == t->height;
    const bool opaque = AllOpaque(pixels, width, height, pitch);
    t->opaque = whole ? opaque : t->opaque && opaque;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    RebindTexture();
    return true;
  }

  void DeleteTexture(TextureHandle handle) override {
    auto it = textures_.find(handle);
    if (it == textures_.end()) return;
    Flush();
    // Deleting the current target falls back to the back buffer. Deleting the bound texture leaves
    // drawing untextured.
    if (target_ == handle) SetRenderTarget(0);
    if (texture_ == handle) texture_ = 0;
    FreeTexture(it->second);
    textures_.erase(it);
    RebindTexture();
  }

  // Only render-target textures can be read, since reading needs their framebuffer. Rows come back
  // top first.
  bool ReadTexture(TextureHandle handle, const RRect& rect, std::vector<uint32_t>& out) override {
    GlTexture* t = Find(handle);
    if (!t || !EnsureFramebuffer(*t)) return false;
    if (rect.x < 0 || rect.y < 0 || rect.w < 1 || rect.h < 1 || rect.x + rect.w > t->width ||
        rect.y + rect.h > t->height) {
      return false;
    }
    Flush();
    return ReadFramebuffer(t->fbo, rect, out);
  }

  // ---- Targets -----------------------------------------------------------------

  bool SetBackBufferSize(int width, int height) override {
    if (width < 1 || height < 1) return false;
    // Same size keeps the contents; any other size reallocates storage and loses the old image.
    if (back_fbo_ && width == back_width_ && height == back_height_) return true;
    Flush();
    if (!back_fbo_) {
      glGenFramebuffers(1, &back_fbo_);
      glGenTextures(1, &back_colour_);
      glGenRenderbuffers(1, &back_depth_);
    }
    // The back buffer has no alpha channel: destination alpha reads as 1.
    glBindTexture(GL_TEXTURE_2D, back_colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, back_depth_);
    // The depth and stencil storage takes the new size together with the colour.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, back_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back_colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              back_depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    back_width_ = width;
    back_height_ = height;
    RebindTexture();
    BindTarget();
    // The clear only happens when the back buffer is the current target, because that is what the
    // framebuffer binding points at.
    if (ok && target_ == 0) {
      // A new back buffer starts black.
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 1);
      glClearDepth(1.0);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      ApplyStates();
    }
    return ok;
  }

  // Only textures created as render targets can be chosen. Handle 0 means the back buffer.
  bool SetRenderTarget(TextureHandle handle) override {
    if (handle == target_) return true;
    if (handle != 0) {
      GlTexture* t = Find(handle);
      if (!t || !t->render_target || !EnsureFramebuffer(*t)) return false;
    }
    Flush();
    target_ = handle;
    BindTarget();
    return true;
  }

  // ---- State -------------------------------------------------------------------

  void SetTexture(TextureHandle handle) override {
    // An unknown handle is treated as 0, so drawing goes on untextured.
    if (handle != 0 && !Find(handle)) handle = 0;
    if (handle == texture_) return;
    Flush();
    texture_ = handle;
    RebindTexture();
  }

  void SetStates(const RenderStates& states) override {
    // Setting the same states again costs nothing and does not break the batch.
    if (states == states_) return;
    Flush();
    states_ = states;
    ApplyStates();
  }

  void SetTransforms(const RMatrix& world, const RMatrix& view,
                     const RMatrix& projection) override {
    if (world == world_ && view == view_ && projection == projection_) return;
    Flush();
    world_ = world;
    view_ = view;
    projection_ = projection;
    ApplyTransforms();
  }

  void SetViewport(const RRect& viewport) override {
    if (viewport == viewport_) return;
    Flush();
    viewport_ = viewport;
    ApplyViewport();
  }

  // ---- Drawing -----------------------------------------------------------------

  void Draw(PrimitiveKind kind, const RVertex* v, int n) override {
    if (n <= 0 || !v) return;
    GLenum mode;
    switch (kind) {
      case PrimitiveKind::kPointList:
        mode = GL_POINTS;
        break;
      case PrimitiveKind::kLineList:
      case PrimitiveKind::kLineStrip:
        mode = GL_LINES;
        break;
      case PrimitiveKind::kTriangleList:
      case PrimitiveKind::kTriangleStrip:
      case PrimitiveKind::kTriangleFan:
        mode = GL_TRIANGLES;
        break;
      default:
        return;
    }
    // Opaque drawing needs no blending, and the software rasteriser then
    // never reads the target: a large part of its cost for sprites.
    const bool blend = NeedsBlending(v, n);
    // The limit is checked before appending, so a batch can exceed kBatchLimit by one call's
    // vertices.
    if (mode != batch_mode_ || blend != batch_blend_ || batch_.size() > kBatchLimit) Flush();
    batch_mode_ = mode;
    batch_blend_ = blend;
    // Strips and fans become lists of indices so that consecutive shapes
    // share a batch; each vertex is sent once.
    const uint32_t base = static_cast<uint32_t>(batch_.size());
    auto add = [this, base](int i) { indices_.push_back(base + static_cast<uint32_t>(i)); };
    switch (kind) {
      case PrimitiveKind::kPointList:
        for (int i = 0; i < n; ++i) add(i);
        break;
      case PrimitiveKind::kLineList:
        // A trailing half line is dropped: with n = 5, only indices 0 to 3 are used.
        for (int i = 0; i < n - n % 2; ++i) add(i);
        break;
      case PrimitiveKind::kLineStrip:
        for (int i = 0; i + 1 < n; ++i) {
          add(i);
          add(i + 1);
        }
        break;
      case PrimitiveKind::kTriangleList:
        for (int i = 0; i < n - n % 3; ++i) add(i);
        break;
      case PrimitiveKind::kTriangleStrip:
        for (int i = 0; i + 2 < n; ++i) {
          // Every other triangle swaps two corners to keep its winding.
          const bool odd = i & 1;
          // With n = 5, this gives triangles (0,1,2), (2,1,3) and (2,3,4).
          add(odd ? i + 1 : i);
          add(odd ? i : i + 1);
          add(i + 2);
        }
        break;
      case PrimitiveKind::kTriangleFan:
        // With n = 4, this gives (0,1,2) and (0,2,3), all sharing vertex 0.
        for (int i = 1; i + 1 < n; ++i) {
          add(0);
          add(i);
          add(i + 1);
        }
        break;
    }
    // All n vertices are copied, including any that the index rules above left unused.
    batch_.insert(batch_.end(), v, v + n);
  }

  void Clear(uint32_t argb, bool colour, bool depth) override {
    if (!colour && !depth) return;
    Flush();
    float c[4];
    ColourOf(argb, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(1.0);
    // glClear obeys the depth mask, so writing must be on for the clear; afterwards the mask goes
    // back to what the states say.
    glDepthMask(GL_TRUE);
    // A clear of the whole target is far cheaper without the scissor.
    int tw = back_width_, th = back_height_;
    if (target_ != 0) {
      if (const GlTexture* t = Find(target_)) {
        tw = t->width;
        th = t->height;
      }
    }
    // The viewport covers the target when it reaches every edge. Otherwise the scissor, which
    // follows the viewport, limits the clear to it.
    const bool whole = viewport_.x <= 0 && viewport_.y <= 0 && viewport_.x + viewport_.w >= tw &&
                       viewport_.y + viewport_.h >= th;
    if (whole) glDisable(GL_SCISSOR_TEST);
    glClear((colour ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    if (whole) glEnable(GL_SCISSOR_TEST);
    glDepthMask(states_.depth_test ? GL_TRUE : GL_FALSE);
  }

  bool ReadPixels(const RRect& rect, std::vector<uint32_t>& out) override {
    // Reads the back buffer only. Its rows are stored top first, so rect.y counts from the top.
    if (rect.w < 1 || rect.h < 1 || rect.x < 0 || rect.y < 0 || !back_fbo_) return false;
    Flush();
    return ReadFramebuffer(back_fbo_, rect, out);
  }

  // Both textures must be render targets, since the blit reads and writes through their
  // framebuffers. The copied rectangle keeps its size.
  bool CopyTexture(TextureHandle destination, int x, int y, TextureHandle source, const RRect& r) override {
    GlTexture* d = Find(destination);
    GlTexture* s = Find(source);
    if (!d || !s || !EnsureFramebuffer(*d) || !EnsureFramebuffer(*s) || r.w < 1 || r.h < 1) {
      return false;
    }
    Flush();
    // A plain pixel copy: no blending, no filtering.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->fbo);
    glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, x, y, x + r.w, y + r.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    // The blit changed the framebuffer bindings; this restores the current target and viewport.
    BindTarget();
    return true;
  }

  void Present(const RPresent& p) override {
    Flush();
    if (!surface_.Shown() || !back_fbo_) return;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    surface_.DrawableSize(dw, dh);
    surface_.WindowSize(ww, wh);
    if (dw < 1 || dh < 1 || ww < 1 || wh < 1) return;
    // The canvas holds what the window shows, so that a transition step can
    // add to it as the card's copying present did.
    const bool fresh = EnsureCanvas(dw, dh);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, canvas_fbo_);
    // A full present, or a canvas just made for a new drawable size, starts from the window
    // colour. Otherwise the previous contents stay under the new image.
    if (p.full || fresh) {
      float c[4];
      ColourOf(p.window_colour, c);
      glClearColor(c[0], c[1], c[2], 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Maps window coordinates to drawable pixels. With an 800-wide window and a 1600-wide
    // drawable, sx is 2 and dest.x 10 becomes pixel 20.
    const double sx = static_cast<double>(dw) / ww;
    const double sy = static_cast<double>(dh) / wh;
    const int x0 = static_cast<int>(p.dest.x * sx + 0.5);
    const int x1 = static_cast<int>((p.dest.x + p.dest.w) * sx + 0.5);
    const int top = static_cast<int>(p.dest.y * sy + 0.5);
    const int bottom = static_cast<int>((p.dest.y + p.dest.h) * sy + 0.5);
    if (p.source.w > 0 && p.source.h > 0 && x1 > x0 && bottom > top) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
      // Back-buffer rows are stored top first, the window's bottom first.
      glBlitFramebuffer(p.source.x, p.source.y, p.source.x + p.source.w, p.source.y + p.source.h,
                        x0, dh - top, x1, dh - bottom, GL_COLOR_BUFFER_BIT,
                        p.smooth ? GL_LINEAR : GL_NEAREST);
    }
    // The whole canvas goes to the default framebuffer, whose contents are not relied on after a
    // swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const int interval = p.vsync ? 1 : 0;
    // swap_interval_ starts at -1, so the first present always sets it; after that, only changes
    // call the surface.
    if (interval != swap_interval_) {
      surface_.SetSwapInterval(interval);
      swap_interval_ = interval;
    }
    surface_.Swap();
    glEnable(GL_SCISSOR_TEST);
    BindTarget();
  }

  // Draws everything batched in one call with the current state. Without indices, it only drops
  // the vertices.
  void Flush() override {
    if (indices_.empty()) {
      batch_.clear();
      return;
    }
    UseVariant();
    if (batch_blend_ != gl_blend_) {
      if (batch_blend_) {
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_BLEND);
      }
      gl_blend_ = batch_blend_;
    }
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(batch_.size() * sizeof(RVertex));
    const GLsizeiptr index_bytes = static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t));
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // New storage each time, so the card need not wait for its last draw.
    vbo_capacity_ = std::max<GLsizeiptr>({bytes, vbo_capacity_, 1 << 20});
    glBufferData(GL_ARRAY_BUFFER, vbo_capacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch_.data());
    // The index buffer follows the same rule with a 256 KiB floor. It is bound to the vertex array
    // set up in Init.
    ibo_capacity_ = std::max<GLsizeiptr>({index_bytes, ibo_capacity_, 1 << 18});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibo_capacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, index_bytes, indices_.data());
    glDrawElements(batch_mode_, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    ++draw_calls_;
    batch_.clear();
    indices_.clear();
  }

  // The pending batch is drawn first, so its call is counted in this period.
  int64_t TakeDrawCallCount() override {
    Flush();
    const int64_t n = draw_calls_;
    draw_calls_ = 0;
    return n;
  }

  // CreateGlRenderer sets this from GL_MAX_TEXTURE_SIZE before Init. The default stays in force
  // only when GL reports no positive size.
  void set_max_texture(int size) { max_texture_ = size; }

 private:
  static constexpr size_t kBatchLimit = 1 << 18;

  GlTexture* Find(TextureHandle handle) {
    auto it = textures_.find(handle);
    return it == textures_.end() ? nullptr : &it->second;
  }

  static void FreeTexture(GlTexture& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.texture);
  }

  // Creates the framebuffer on first need and returns false for textures that are not render
  // targets. The binding is restored afterwards, because creating it had bound the new
  // framebuffer.
  bool EnsureFramebuffer(GlTexture& t) {
    if (t.fbo) return true;
    if (!t.render_target) return false;
    // Drawing into a texture has no depth buffer: the depth test passes.
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    BindTarget();
    return ok;
  }

  // Returns true when storage was just made or resized, which tells Present to clear it first.
  bool EnsureCanvas(int width, int height) {
    if (canvas_fbo_ && width == canvas_width_ && height == canvas_height_) return false;
    if (!canvas_fbo_) {
      glGenFramebuffers(1, &canvas_fbo_);
      glGenTextures(1, &canvas_colour_);
    }
    glBindTexture(GL_TEXTURE_2D, canvas_colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, canvas_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas_colour_,
                           0);
    canvas_width_ = width;
    canvas_height_ = height;
    RebindTexture();
    return true;
  }

  // Pending GL errors are cleared first, so the check after reading reflects only this read. On
  // failure, out is left empty.
  bool ReadFramebuffer(GLuint fbo, const RRect& r, std::vector<uint32_t>& out) {
    out.assign(static_cast<size_t>(r.w) * r.h, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(r.x, r.y, r.w, r.h, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    BindTarget();
    if (!ok) out.clear();
    return ok;
  }

  // Binds the current target's framebuffer and sets the viewport to it. A target with no
  // framebuffer binds 0.
  void BindTarget() {
    GLuint fbo = back_fbo_;
    if (target_ != 0) {
      if (GlTexture* t = Find(target_)) fbo = t->fbo;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    ApplyViewport();
  }

  void RebindTexture() {
    glBindTexture(GL_TEXTURE_2D, texture_);
  }

  void ApplyViewport() {
    const RRect& v = viewport_;
    // Rows are stored top first, so the game's y is the framebuffer's y.
    glViewport(v.x, v.y, std::max(v.w, 0), std::max(v.h, 0));
    glScissor(v.x, v.y, std::max(v.w, 0), std::max(v.h, 0));
    // Clip space spans 2 units over v.w pixels, so 1/v.w is half a pixel. With a width of 640, the
    // shift is 1/640. This moves whole-number pixel centres onto GL's half-pixel centres.
    half_pixel_[0] = v.w > 0 ? 1.0f / static_cast<float>(v.w) : 0.0f;
    half_pixel_[1] = v.h > 0 ? 1.0f / static_cast<float>(v.h) : 0.0f;
    // Each change bumps the version, so every variant sees its uniforms are stale and reloads them
    // on its next use.
    ++uniform_version_;
  }

  void ApplyStates() {
    const RenderStates& s = states_;
    // Blending is enabled or disabled per batch in Flush; only the factors are set here.
    glBlendFunc(GlBlend(s.src_blend, true), GlBlend(s.dst_blend, false));
    if (s.cull) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    // The depth test passes on equal depth (LEQUAL), so a second pass over the same geometry still
    // draws.
    if (s.depth_test) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_TRUE);
    } else {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    }
    glBindSampler(0, samplers_[(s.interpolation ? 1 : 0) | (s.texture_repeat ? 2 : 0)]);
    ++uniform_version_;
  }

  void ApplyTransforms() {
    // Row-major arrays read as column-major matrices are the transposes the
    // shader's column vectors need.
    world_view_ = Multiply(world_, view_);
    // Recomputed with every transform change, since lighting reads it through u_normal.
    NormalMatrix(world_view_, normal_);
    ++uniform_version_;
  }

  // The inverse of the upper 3×3 of a row-major matrix, row-major: with
  // column vectors in the shader it is the inverse transpose of the row
  // vectors' matrix. A flat matrix keeps itself (transposed to match).
  static void NormalMatrix(const RMatrix& matrix, float out[9]) {
    const float* m = matrix.m;
    auto a = [m](int r, int c) { return m[r * 4 + c]; };
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // A near-zero determinant cannot be inverted, so the upper 3×3 is copied transposed instead of
    // dividing by det.
    if (std::fabs(det) < 1e-20f) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r * 3 + c] = a(c, r);
      }
      return;
    }
    const float inv = 1.0f / det;
    out[0] = c00 * inv;
    out[1] = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * inv;
    out[2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * inv;
    out[3] = c01 * inv;
    out[4] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * inv;
    out[5] = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * inv;
    out[6] = c02 * inv;
    out[7] = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * inv;
    out[8] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * inv;
  }

  // Blending changes nothing when it replaces the target (one, zero) or
  // when normal blending meets full alpha everywhere.
  bool NeedsBlending(const RVertex* v, int n) {
    const int src = states_.src_blend, dst = states_.dst_blend;
    // One and zero replace the target outright, so blending can be skipped.
    if (src == kBlendOne && dst == kBlendZero) return false;
    // Every other blend pair, apart from the usual source-alpha pair, is always blended.
    if (src != kBlendSrcAlpha || dst != kBlendInvSrcAlpha) return true;
    if (texture_ != 0) {
      const GlTexture* t = Find(texture_);
      if (!t || !t->opaque) return true;
      // A texture alone (no modulation) keeps its own alpha.
      if (!states_.texture_blending) return false;
    }
    // The vertex alphas still count, whether texturing multiplies with them or there is no
    // texture. One vertex below 0xFF alpha forces blending.
    for (int i = 0; i < n; ++i) {
      if ((v[i].colour >> 24) != 0xFF) return true;
    }
    return false;
  }

  // One compiled program plus its uniform locations. A location of -1 means the variant compiled
  // that uniform out, and GL ignores uploads to -1.
  struct Variant {
    GLuint program = 0;
    GLint world_view = -1, projection = -1, half_pixel = -1, fog_colour = -1, fog_range = -1;
    GLint light_place = -1, light_colour = -1, light_range = -1, normal = -1;
    // Starts at 0 while the version starts at 1, so the first use always uploads.
    uint64_t uploaded = 0;  // the uniform version it holds
  };

  bool BuildVariant(unsigned key, std::string& error) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, VariantSource(key, kVertexShader), error);
    if (!vs) return false;
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, VariantSource(key, kFragmentShader), error);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    // The program is stored in its slot before linking. On failure, it is reset to 0 so a later
    // use tries again.
    Variant& v = variants_[key];
    v.program = glCreateProgram();
    glAttachShader(v.program, vs);
    glAttachShader(v.program, fs);
    glLinkProgram(v.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(v.program, GL_LINK_STATUS, &ok);
    if (!ok) {
      error = "the drawing shader does not link";
      glDeleteProgram(v.program);
      v.program = 0;
      return false;
    }
    v.world_view = glGetUniformLocation(v.program, "u_world_view");
    v.projection = glGetUniformLocation(v.program, "u_projection");
    v.half_pixel = glGetUniformLocation(v.program, "u_half_pixel");
    v.fog_colour = glGetUniformLocation(v.program, "u_fog_colour");
    v.fog_range = glGetUniformLocation(v.program, "u_fog_range");
    v.light_place = glGetUniformLocation(v.program, "u_light_place");
    v.light_colour = glGetUniformLocation(v.program, "u_light_colour");
    v.light_range = glGetUniformLocation(v.program, "u_light_range");
    v.normal = glGetUniformLocation(v.program, "u_normal");
    // Leaves this program current and records it, so UseVariant need not bind it again. The
    // texture sampler reads unit 0, the unit that Init makes active.
    glUseProgram(v.program);
    glUniform1i(glGetUniformLocation(v.program, "u_texture"), 0);
    current_program_ = v.program;
    return true;
  }

  // The variant for the states and texture in force, made current with
  // the uniforms as they stand.
  void UseVariant() {
    const RenderStates& s = states_;
    unsigned key = 0;
    // Texturing is part of the key only when a texture is bound; modulation applies only then.
    if (texture_ != 0) key |= kTextured | (s.texture_blending ? unsigned{kModulate} : 0u);
    // Alpha testing is tied to the depth test: with depth on, fragments of zero alpha are
    // discarded. They therefore write no depth either.
    if (s.depth_test) key |= kAlphaTest;
    if (s.fog) key |= kFog;
    if (!s.smooth_shading) key |= kFlat;
    if (s.lighting) key |= kLighting;
    Variant& v = variants_[key];
    if (!v.program) {
      std::string error;
      if (!BuildVariant(key, error)) return;
    }
    if (current_program_ != v.program) {
      glUseProgram(v.program);
      current_program_ = v.program;
    }
    // A variant skips its uploads when it already holds the latest version.
    if (v.uploaded == uniform_version_) return;
    v.uploaded = uniform_version_;
    glUniformMatrix4fv(v.world_view, 1, GL_FALSE, world_view_.m);
    glUniformMatrix4fv(v.projection, 1, GL_FALSE, projection_.m);
    glUniform2f(v.half_pixel, half_pixel_[0], half_pixel_[1]);
    if (v.fog_colour >= 0) {
      float c[4];
      ColourOf(s.fog_colour, c);
      glUniform3f(v.fog_colour, c[0], c[1], c[2]);
      glUniform2f(v.fog_range, s.fog_start, s.fog_end);
    }
    if (v.light_place >= 0) UploadLights(v);
    // Rows given, so the shader's matrix is the one computed.
    if (v.normal >= 0) glUniformMatrix3fv(v.normal, 1, GL_TRUE, normal_);
  }

  // Lights are given in world space; the shader lights in eye space, as the
  // fixed-function pipeline does, so they go through the view matrix.
  void UploadLights(const Variant& v) {
    // Disabled lights keep zero colour alpha, which the shader reads as off.
    float place[kMaxLights * 4] = {}, colour[kMaxLights * 4] = {}, range[kMaxLights * 2] = {};
    const float* m = view_.m;
    for (int i = 0; i < kMaxLights; ++i) {
      const RLight& l = states_.lights[i];
      if (!l.enabled) continue;
      const float w = l.point ? 1.0f : 0.0f;
      for (int c = 0; c < 3; ++c) {
        // A point is moved by the view's rotation and its translation row (m[12..14]). A direction
        // has w = 0 and only turns.
        place[i * 4 + c] = l.x * m[0 * 4 + c] + l.y * m[1 * 4 + c] + l.z * m[2 * 4 + c] + w * m[12 + c];
      }
      place[i * 4 + 3] = w;
      colour[i * 4 + 0] = l.r;
      colour[i * 4 + 1] = l.g;
      colour[i * 4 + 2] = l.b;
      colour[i * 4 + 3] = 1.0f;
      // Directional lights get zero range and attenuation, and the shader ignores both for them.
      range[i * 2 + 0] = l.point ? l.range : 0.0f;
      // Linear attenuation of 4/range means light at the full range is cut to 1/(1 + 4) = 0.2 of
      // its strength; at half the range it is 1/3.
      range[i * 2 + 1] = l.point && l.range > 0 ? 4.0f / l.range : 0.0f;
    }
    glUniform4fv(v.light_place, kMaxLights, place);
    glUniform4fv(v.light_colour, kMaxLights, colour);
    glUniform2fv(v.light_range, kMaxLights, range);
  }

  GlSurface& surface_;
  // Indexed by the variant key; programs are built the first time each key is used.
  Variant variants_[kVariantCount];
  GLuint current_program_ = 0;
  // Raised by every Apply call. Each variant compares its uploaded field against it.
  uint64_t uniform_version_ = 1;
  RMatrix world_view_;
  float normal_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float half_pixel_[2] = {0, 0};
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLuint ibo_ = 0;
  GLsizeiptr vbo_capacity_ = 0;
  GLsizeiptr ibo_capacity_ = 0;
  GLuint samplers_[4] = {};

  GLuint back_fbo_ = 0, back_colour_ = 0, back_depth_ = 0;
  int back_width_ = 0, back_height_ = 0;
  GLuint canvas_fbo_ = 0, canvas_colour_ = 0;
  int canvas_width_ = 0, canvas_height_ = 0;
  // -1 is never a valid interval, so the first Present always sets one.
  int swap_interval_ = -1;
  // The fallback size limit, used when the GL query gives no positive size.
  int max_texture_ = 16384;

  std::unordered_map<TextureHandle, GlTexture> textures_;
  TextureHandle texture_ = 0;
  TextureHandle target_ = 0;
  RenderStates states_;
  RMatrix world_, view_, projection_;
  RRect viewport_;

  std::vector<RVertex> batch_;
  std::vector<uint32_t> indices_;
  GLenum batch_mode_ = GL_TRIANGLES;
  // Starts true to match GL_BLEND as Init enables it. gl_blend_ tracks the real GL setting.
  bool batch_blend_ = true;
  bool gl_blend_ = true;
  int64_t draw_calls_ = 0;
};

}  // namespace

// The GL context must already be current. On failure, error says why and no renderer is returned.
std::unique_ptr<Renderer> CreateGlRenderer(GlSurface& surface, std::string& error) {
  // epoxy reports the version times ten, so 33 stands for OpenGL 3.3.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available";
    return nullptr;
  }
  auto renderer = std::make_unique<GlRenderer>(surface);
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (max_size > 0) renderer->set_max_texture(max_size);
  if (!renderer->Init(error)) {
    // Init may fail only on a final glGetError without setting a message, so a generic one is
    // supplied.
    if (error.empty()) error = "OpenGL could not be set up";
    return nullptr;
  }
  return renderer;
}

}  // namespace lx::platform
