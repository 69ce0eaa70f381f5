/*
 * Builds one textured four-vertex quad per draw call. Usable first checks that a device exists and
 * that the texture has a positive backing size. Place then turns corner offsets around an anchor
 * into four screen corners, rotated when the angle is not tiny. Emit pairs those corners with
 * texture coordinates and per-corner colours and sends them as a triangle fan at the device's
 * current depth. The public draw functions differ only in the offsets, texture rectangle and
 * colours they pass, and DrawTextureTiled repeats DrawTextureTransformed over a grid anchored by
 * FirstTile.
 */
#include "graphics/textured_quad.h"

#include <cmath>

#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/texture.h"

namespace lx {

namespace {

using platform::RVertex;

// Screen positions move half a pixel up and left so that texel centres
// fall on pixel centres.
constexpr double kHalf = 0.5;

// The corner order is also the fan order in Emit, whose u and v arrays follow it, so reordering
// here alone would mismatch texture and position.
struct Corners {
  double x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
};

// Offsets (dx, dy) from (x, y), turned by `angle` when it is not tiny.
Corners Place(double x, double y, double dx1, double dy1, double dx2, double dy2, double angle) {
  Corners c;
  // Corner 0 takes (dx1, dy1), corner 1 (dx2, dy1), corner 2 (dx2, dy2) and corner 3 (dx1, dy2).
  const double dx[4] = {dx1, dx2, dx2, dx1};
  const double dy[4] = {dy1, dy1, dy2, dy2};
  // An angle under 0.01 radians either way skips the trigonometry and places the corners
  // unrotated, so such small angles draw axis-aligned.
  if (std::fabs(angle) < 0.01) {
    for (int i = 0; i < 4; ++i) {
      c.x[i] = x + dx[i];
      c.y[i] = y + dy[i];
    }
    return c;
  }
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    // With screen y pointing down, this turns offsets counter-clockwise on screen: at angle pi/2
    // the offset (10, 0) lands at (x, y - 10), directly above the anchor.
    c.x[i] = x + dx[i] * ca + dy[i] * sa;
    c.y[i] = y - dx[i] * sa + dy[i] * ca;
  }
  return c;
}

void Emit(int32_t texture, const Corners& c, double u1, double v1, double u2, double v2,
          const uint32_t colours[4]) {
  // All four vertices share the depth held in the device state at the time of the call.
  const float z = static_cast<float>(DeviceState().depth);
  const double u[4] = {u1, u2, u2, u1};
  const double v[4] = {v1, v1, v2, v2};
  RVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i].x = static_cast<float>(c.x[i]);
    quad[i].y = static_cast<float>(c.y[i]);
    quad[i].z = z;
    quad[i].colour = colours[i];
    quad[i].u = static_cast<float>(u[i]);
    quad[i].v = static_cast<float>(v[i]);
  }
  // This is set on every quad, so whatever addressing an earlier draw left is replaced before
  // these vertices go out.
  SetTextureAddressing(false);
  // As a fan the four vertices form the triangles 0-1-2 and 0-2-3, which together cover the quad.
  EmitVertices(platform::PrimitiveKind::kTriangleFan, quad, 4, texture);
}

// The texture's image and the part of the texture it covers.
const RTexture* Usable(int32_t texture) {
  if (!HasDevice()) return nullptr;
  const RTexture* t = GetTexture(texture);
  // A backing size of zero or less is refused here because callers divide by texture_width and
  // texture_height.
  if (!t || t->texture_width <= 0 || t->texture_height <= 0) return nullptr;
  return t;
}

}  // namespace

void DrawTexturePlain(int32_t texture, double x, double y) {
  const RTexture* t = Usable(texture);
  if (!t) return;
  // A 32 by 16 image drawn at (100, 50) spans 99.5 to 131.5 across and 49.5 to 65.5 down. Its u
  // reaches width / texture_width, so an image of 32 stored in a backing of 64 uses u from 0 to
  // 0.5.
  const Corners c = Place(x, y, -kHalf, -kHalf, t->width - kHalf, t->height - kHalf, 0);
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  Emit(texture, c, 0, 0, double(t->width) / t->texture_width, double(t->height) / t->texture_height,
       white);
}

void DrawTextureTransformed(int32_t texture, double ox, double oy, double x, double y,
                            double xscale, double yscale, double angle, int32_t colour,
                            double alpha) {
  const RTexture* t = Usable(texture);
  if (!t) return;
  // The origin is scaled with the image so that it lands on (x, y). For example, width 32, xscale
  // 2 and ox 16 give dx from -32.5 to 31.5. A negative scale makes dx1 larger than dx2, which
  // mirrors the quad.
  const Corners c = Place(x, y, -xscale * ox - kHalf, -yscale * oy - kHalf,
                          t->width * xscale - xscale * ox - kHalf,
                          t->height * yscale - yscale * oy - kHalf, angle);
  // One device colour, combined with alpha, goes to all four corners.
  const uint32_t d = DeviceColour(colour, alpha);
  const uint32_t colours[4] = {d, d, d, d};
  Emit(texture, c, 0, 0, double(t->width) / t->texture_width,
       double(t->height) / t->texture_height, colours);
}

void DrawTextureGeneral(int32_t texture, double left, double top, double width, double height,
                        double x, double y, double xscale, double yscale, double angle,
                        int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
  const RTexture* t = Usable(texture);
  if (!t) return;
  // The part's top-left, not an origin, sits at (x, y), and rotation turns around that point. Its
  // texture rectangle is divided by the backing size: left 8 and width 16 in a backing of 64 give
  // u from 0.125 to 0.375.
  const Corners c = Place(x, y, -kHalf, -kHalf, width * xscale - kHalf, height * yscale - kHalf,
                          angle);
  const uint32_t colours[4] = {DeviceColour(c1, alpha), DeviceColour(c2, alpha),
                               DeviceColour(c3, alpha), DeviceColour(c4, alpha)};
  Emit(texture, c, left / t->texture_width, top / t->texture_height,
       (left + width) / t->texture_width, (top + height) / t->texture_height, colours);
}

void DrawTexturePart(int32_t texture, double left, double top, double width, double height,
                     double x, double y, double xscale, double yscale, double angle,
                     int32_t colour, double alpha) {
  // The single colour is repeated for all four corners.
  DrawTextureGeneral(texture, left, top, width, height, x, y, xscale, yscale, angle, colour,
                     colour, colour, colour, alpha);
}

int64_t FirstTile(double x, int64_t tile, double area_start) {
  // Remainders truncate toward zero, so c lies strictly between -tile and tile. For example, 70 %
  // 32 is 6 and -70 % 32 is -6.
  int64_t c = RoundToInt64(x) % tile;  // the remainder keeps x's sign
  // A positive remainder is shifted down by one tile: 6 becomes -26, so c always lies in (-tile,
  // 0].
  if (c > 0) c -= tile;
  // The loop only moves c forward, until c + tile reaches area_start. With x 0, tile 32 and
  // area_start 1000, the jump adds 30 tiles (960) and the loop one more, returning 992, whose tile
  // spans 992 to 1024. When area_start is already at or below c + tile, c is returned unchanged.
  if (static_cast<double>(c + tile) < area_start) {
    // Jump most of the way at once: areas can lie far from the origin.
    c += static_cast<int64_t>((area_start - static_cast<double>(c + tile)) / tile) * tile;
    while (static_cast<double>(c + tile) < area_start) c += tile;
  }
  return c;
}

void DrawTextureTiled(int32_t texture, bool horizontal, bool vertical, double ox, double oy,
                      double x, double y, double xscale, double yscale, double area_left,
                      double area_top, double area_width, double area_height, int32_t colour,
                      double alpha) {
  const RTexture* t = Usable(texture);
  if (!t) return;
  // Tile sizes are the scaled image rounded to whole pixels. A size below 1 in either direction,
  // including one from a negative scale, draws nothing.
  const int64_t tw = RoundToInt64(t->width * xscale), th = RoundToInt64(t->height * yscale);
  if (tw < 1 || th < 1) return;
  // A tiling that would take more tiles than any screen has pixels is cut.
  const int64_t x0 = horizontal ? FirstTile(x, tw, area_left) : RoundToInt64(x);
  const int64_t y0 = vertical ? FirstTile(y, th, area_top) : RoundToInt64(y);
  const double x_end = horizontal ? area_left + area_width : static_cast<double>(x0) + 1;
  const double y_end = vertical ? area_top + area_height : static_cast<double>(y0) + 1;
  // The cap is 1,048,576 tiles, counted across both loops; once it is reached, both loops stop.
  constexpr int64_t kMaxTiles = 1 << 20;
  int64_t drawn = 0;
  // A row or column is drawn whenever its start lies before the end, so the last tile may extend
  // past the area.
  for (int64_t r = y0; static_cast<double>(r) < y_end && drawn < kMaxTiles; r += th) {
    for (int64_t c = x0; static_cast<double>(c) < x_end && drawn < kMaxTiles; c += tw) {
      // Each tile goes through the full transformed draw with angle 0, so the origin offset
      // applies to every tile and the texture is looked up again each time.
      DrawTextureTransformed(texture, ox, oy, static_cast<double>(c), static_cast<double>(r),
                             xscale, yscale, 0, colour, alpha);
      ++drawn;
    }
  }
}

}  // namespace lx
