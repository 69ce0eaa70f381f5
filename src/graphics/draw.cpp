/*
 * Draws 2D shapes for game code and keeps the drawing colour, alpha, circle precision and the
 * primitive being built in one state object, made on first use. Every shape turns its points into
 * vertices through V, which gives each the device's current depth as z, and hands them to
 * EmitVertices, which draws only when a renderer exists. Ellipses, circles and rounded rectangles
 * take their perimeter from a cosine and sine table that is rebuilt whenever the precision
 * changes. The primitive builder expects PrimitiveBegin, then PrimitiveVertex calls, then
 * PrimitiveEnd. The file ends with conversions between game colours and hue, saturation and value
 * on a 0 to 255 scale.
 */
#include "graphics/draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/texture.h"

namespace lx {

namespace {

using platform::PrimitiveKind;
using platform::RVertex;

// Shared by every function here. colour is the device colour and already carries the alpha.
// primitive_kind 0 marks no usable primitive, because PrimitiveEnd draws only kinds 1 to 6.
struct DrawStateData {
  uint32_t colour = 0xFF000000;
  double alpha = 1.0;
  int32_t precision = 24;
  // 65 entries, so the largest precision, 64, also has room for its closing entry at index 64.
  double cos[65] = {};
  double sin[65] = {};
  int32_t primitive_kind = 0;
  int32_t primitive_texture = -1;
  std::vector<RVertex> primitive;
};

// Fills indices 0 to precision inclusive, so the last entry lies at a full turn and repeats the
// first point, which closes each loop. With precision 24 the step is 15 degrees. Entries above the
// precision keep old values and are never read.
void BuildCircleTable(DrawStateData& s) {
  for (int32_t i = 0; i <= s.precision; ++i) {
    const double a = 2 * std::numbers::pi * i / s.precision;
    s.cos[i] = std::cos(a);
    s.sin[i] = std::sin(a);
  }
}

// Built on first use, so the table is filled before any shape reads it.
DrawStateData& State() {
  static DrawStateData state = [] {
    DrawStateData s;
    BuildCircleTable(s);
    return s;
  }();
  return state;
}

// Each vertex takes z from the device state when it is made, so a depth change affects only
// vertices built after it. Coordinates are narrowed to float.
RVertex V(double x, double y, uint32_t colour, double u = 0, double v = 0) {
  RVertex r;
  r.x = static_cast<float>(x);
  r.y = static_cast<float>(y);
  r.z = static_cast<float>(DeviceState().depth);
  r.colour = colour;
  r.u = static_cast<float>(u);
  r.v = static_cast<float>(v);
  return r;
}

// The perimeter points of the ellipse around (cx, cy).
void EllipsePoints(double cx, double cy, double rx, double ry, std::vector<RVertex>& out,
                   uint32_t colour) {
  // Appends precision + 1 points to out without clearing it, and the last point matches the first.
  const DrawStateData& s = State();
  for (int32_t i = 0; i <= s.precision; ++i) {
    out.push_back(V(cx + rx * s.cos[i], cy + ry * s.sin[i], colour));
  }
}

}  // namespace

void EmitVertices(PrimitiveKind kind, const RVertex* vertices, int count, int32_t texture) {
  platform::Renderer* r = DeviceRenderer();
  // With no renderer or no vertices nothing happens, and the current texture is left as it was.
  // Otherwise the texture is set before the draw so the vertices are drawn with it.
  if (!r || count <= 0) return;
  SetCurrentTexture(texture);
  r->Draw(kind, vertices, count);
}

// ---- State ----------------------------------------------------------------------

void SetDrawColour(int32_t game_colour) {
  // Uses the current alpha, so a colour set after SetDrawAlpha is still translucent.
  DrawStateData& s = State();
  s.colour = DeviceColour(game_colour, s.alpha);
}

void SetDrawAlpha(double alpha) {
  DrawStateData& s = State();
  // NaN becomes 0. WithAlpha then replaces only the alpha of the stored colour and keeps its red,
  // green and blue.
  s.alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  s.colour = WithAlpha(s.colour, s.alpha);
}

// Game colours keep red in the low byte, as MakeColourHsv packs them, so red and blue are swapped
// back and the alpha byte is masked off.
int32_t DrawColour() { return static_cast<int32_t>(SwapRedBlue(State().colour) & 0xFFFFFF); }
double DrawAlpha() { return State().alpha; }
uint32_t DrawDeviceColour() { return State().colour; }
uint32_t WithDrawAlpha(int32_t game_colour) { return DeviceColour(game_colour, State().alpha); }

void SetCirclePrecision(int32_t n) {
  DrawStateData& s = State();
  // Rounding down to a multiple of 4 makes DrawRoundRect's quarter arcs begin on table entries.
  // For example, 30 gives 28, 2 gives 4 and 100 gives 64.
  s.precision = std::clamp(n, 4, 64) / 4 * 4;
  BuildCircleTable(s);
}

int32_t CirclePrecision() { return State().precision; }

void ResetDrawState() {
  DrawStateData& s = State();
  // A fresh object has an all-zero table, so the table is rebuilt here. This also empties any
  // primitive being built.
  s = DrawStateData();
  BuildCircleTable(s);
}

void DrawClear(int32_t game_colour) {
  // Always opaque, unlike DrawClearAlpha.
  if (platform::Renderer* r = DeviceRenderer()) r->Clear(DeviceColour(game_colour, 1.0), true, false);
}

void DrawClearAlpha(int32_t game_colour, double alpha) {
  if (platform::Renderer* r = DeviceRenderer()) {
    r->Clear(DeviceColour(game_colour, alpha), true, false);
  }
}

// ---- Shapes -----------------------------------------------------------------------

void DrawPoint(double x, double y, uint32_t colour) {
  const RVertex v = V(x, y, colour);
  EmitVertices(PrimitiveKind::kPointList, &v, 1, -1);
}

void DrawLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  const RVertex v[2] = {V(x1, y1, c1), V(x2, y2, c2)};
  EmitVertices(PrimitiveKind::kLineList, v, 2, -1);
}

void DrawRectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                   uint32_t c3, uint32_t c4, bool outline) {
  // The first corner repeats as a fifth vertex so the outline strip closes. The fill uses only the
  // first four vertices as a fan, which makes two triangles.
  const RVertex v[5] = {V(x1, y1, c1), V(x2, y1, c2), V(x2, y2, c3), V(x1, y2, c4),
                        V(x1, y1, c1)};
  if (outline) {
    EmitVertices(PrimitiveKind::kLineStrip, v, 5, -1);
  } else {
    EmitVertices(PrimitiveKind::kTriangleFan, v, 4, -1);
  }
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                  uint32_t c2, uint32_t c3, bool outline) {
  // The first point repeats to close the outline, and the fill uses only three vertices.
  const RVertex v[4] = {V(x1, y1, c1), V(x2, y2, c2), V(x3, y3, c3), V(x1, y1, c1)};
  if (outline) {
    EmitVertices(PrimitiveKind::kLineStrip, v, 4, -1);
  } else {
    EmitVertices(PrimitiveKind::kTriangleList, v, 3, -1);
  }
}

void DrawEllipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge,
                 bool outline) {
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // fabs lets the corners of the box come in either order.
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  const int32_t n = State().precision;
  std::vector<RVertex> v;
  v.reserve(static_cast<size_t>(n) + 2);
  if (outline) {
    // From point n − 1 round through points 0 to n − 1.
    std::vector<RVertex> points;
    EllipsePoints(cx, cy, rx, ry, points, edge);
    // points holds n + 1 entries and the last equals the first. With n 24 the strip has 25
    // vertices.
    v.push_back(points[static_cast<size_t>(n) - 1]);
    v.insert(v.end(), points.begin(), points.begin() + n);
    EmitVertices(PrimitiveKind::kLineStrip, v.data(), static_cast<int>(v.size()), -1);
  } else {
    // The centre comes first as the hub of the fan, followed by n + 1 perimeter points, n + 2
    // vertices in all as reserved.
    v.push_back(V(cx, cy, centre));
    EllipsePoints(cx, cy, rx, ry, v, edge);
    EmitVertices(PrimitiveKind::kTriangleFan, v.data(), static_cast<int>(v.size()), -1);
  }
}

void DrawCircle(double x, double y, double r, uint32_t centre, uint32_t edge, bool outline) {
  // A negative r gives the same circle, because DrawEllipse uses absolute sizes.
  DrawEllipse(x - r, y - r, x + r, y + r, centre, edge, outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge,
                   bool outline) {
  const DrawStateData& s = State();
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // Each corner is an arc at most 10 units across, and smaller for small boxes. ex and ey are the
  // offsets from the centre to each arc's centre. For a 100 by 40 box, ex is 45 and ey is 15, and
  // arcs of radius 5 reach exactly 50 and 20 from the centre.
  const double cw = std::min(10.0, std::fabs(x2 - x1)), ch = std::min(10.0, std::fabs(y2 - y1));
  const double ex = std::fabs(x2 - x1) / 2 - cw / 2, ey = std::fabs(y2 - y1) / 2 - ch / 2;
  const int32_t n = s.precision, q = n / 4;
  // Four quarter arcs, each with its own end points.
  std::vector<RVertex> perimeter;
  perimeter.reserve(static_cast<size_t>(n) + 5);
  // Quarter k covers table entries k·q to (k+1)·q. Its arc centre is offset with the same signs as
  // that quarter's cosine and sine, so each arc sits in the matching corner.
  const double sx[4] = {ex, -ex, -ex, ex};
  const double sy[4] = {ey, ey, -ey, -ey};
  for (int k = 0; k < 4; ++k) {
    // Each arc includes both of its end entries, so consecutive arcs are joined by straight edges.
    // The last arc runs to n, which equals 4·q. This gives 4·(q + 1) points, and the closing copy
    // brings the total to n + 5.
    for (int32_t i = k * q; i <= (k == 3 ? n : (k + 1) * q); ++i) {
      perimeter.push_back(
          V(cx + sx[k] + s.cos[i] * cw / 2, cy + sy[k] + s.sin[i] * ch / 2, edge));
    }
  }
  perimeter.push_back(perimeter.front());
  std::vector<RVertex> v;
  v.reserve(perimeter.size() + 1);
  // The fill fans out from the centre, while the outline starts from the first perimeter point.
  v.push_back(outline ? perimeter.front() : V(cx, cy, centre));
  v.insert(v.end(), perimeter.begin(), perimeter.end());
  EmitVertices(outline ? PrimitiveKind::kLineStrip : PrimitiveKind::kTriangleFan, v.data(),
               static_cast<int>(v.size()), -1);
}

void DrawArrow(double x1, double y1, double x2, double y2, double size) {
  const double length = std::hypot(x2 - x1, y2 - y1);
  // A zero or NaN length has no direction, so nothing is drawn.
  if (length == 0 || std::isnan(length)) return;
  size = std::min(size, length);
  const uint32_t c = DrawDeviceColour();
  DrawLine(x1, y1, x2, y2, c, c);
  // dx and dy point along the line with length size. The head's base sits size back from the tip
  // and extends size/3 to each side. From (0,0) to (100,0) with size 30, the head is (100,0),
  // (70,10), (70,−10).
  const double dx = (x2 - x1) * size / length, dy = (y2 - y1) * size / length;
  DrawTriangle(x2, y2, x2 - dx - dy / 3, y2 - dy + dx / 3, x2 - dx + dy / 3, y2 - dy - dx / 3, c,
               c, c, false);
}

void DrawButton(double x1, double y1, double x2, double y2, bool up) {
  const uint32_t white = WithDrawAlpha(0xFFFFFF), grey = WithDrawAlpha(0x808080);
  // The box is split along the diagonal from (x2, y1) to (x1, y2). The half containing (x1, y1) is
  // white when up and grey when down, and the other half is the reverse.
  const uint32_t first = up ? white : grey, second = up ? grey : white;
  DrawTriangle(x1, y1, x2, y1, x1, y2, first, first, first, false);
  DrawTriangle(x1, y2, x2, y1, x2, y2, second, second, second, false);
  const uint32_t c = DrawDeviceColour();
  // The face is inset by 2 units, leaving a 2-unit bevel of the two halves visible.
  DrawRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, c, c, c, c, false);
}

void DrawHealthbar(double x1, double y1, double x2, double y2, double amount, int32_t back,
                   int32_t min_colour, int32_t max_colour, int32_t direction, bool show_back,
                   bool show_border) {
  const uint32_t black = WithDrawAlpha(0);
  if (show_back) {
    const uint32_t b = WithDrawAlpha(back);
    DrawRectangle(x1, y1, x2, y2, b, b, b, b, false);
    // The border around the background is drawn only when the background is.
    if (show_border) DrawRectangle(x1, y1, x2, y2, black, black, black, black, true);
  }
  amount = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 100.0);
  double l = x1, t = y1, r = x2, b = y2;
  // Direction 1 fills from the right, 2 from the top and 3 from the bottom; any other value fills
  // from the left. With x1 0, x2 200 and amount 25, the default case sets r to 50.
  switch (direction) {
    case 1:
      l = x2 - (x2 - x1) * amount / 100;
      break;
    case 2:
      b = y1 + (y2 - y1) * amount / 100;
      break;
    case 3:
      t = y2 - (y2 - y1) * amount / 100;
      break;
    default:
      r = x1 + (x2 - x1) * amount / 100;
      break;
  }
  const int32_t mid = MergeColour(min_colour, max_colour, 0.5);
  // The colour runs from min through the midpoint mix to max. Amount 25 passes 0.5 between min and
  // mid, and amount 75 passes 0.5 between mid and max.
  const int32_t colour = amount <= 50 ? MergeColour(min_colour, mid, amount / 50)
                                      : MergeColour(mid, max_colour, (amount - 50) / 50);
  const uint32_t c = WithDrawAlpha(colour);
  DrawRectangle(l, t, r, b, c, c, c, c, false);
  // This border outlines only the filled part and is drawn even without the background.
  if (show_border) DrawRectangle(l, t, r, b, black, black, black, black, true);
}

// ---- The primitive builder ----------------------------------------------------------

void PrimitiveBegin(int32_t kind, int32_t texture) {
  DrawStateData& s = State();
  s.primitive_kind = kind;
  s.primitive_texture = texture;
  // Neither the kind nor the texture is checked until PrimitiveEnd.
  s.primitive.clear();
}

void PrimitiveVertex(double x, double y, uint32_t colour, double u, double v) {
  DrawStateData& s = State();
  // Once kMaxPrimitiveVertices is reached, further vertices are dropped without notice.
  if (s.primitive.size() >= kMaxPrimitiveVertices) return;
  s.primitive.push_back(V(x, y, colour, u, v));
}

void PrimitiveEnd() {
  DrawStateData& s = State();
  // Kinds outside 1 to 6, or a missing renderer, draw nothing. The game-code kind number is cast
  // directly to PrimitiveKind.
  if (s.primitive_kind < 1 || s.primitive_kind > 6 || !DeviceRenderer()) return;
  // Addressing follows the repeat state here, whereas textured quads always clamp.
  SetTextureAddressing(DeviceState().texture_repeat);
  EmitVertices(static_cast<PrimitiveKind>(s.primitive_kind), s.primitive.data(),
               static_cast<int>(s.primitive.size()), s.primitive_texture);
  // Leaves no texture set for later drawing. The vertex list is kept until the next
  // PrimitiveBegin.
  SetCurrentTexture(-1);
}

// ---- Colours of game code -----------------------------------------------------------

int32_t MakeColourHsv(double hue, double saturation, double value) {
  // Inputs are on a 0 to 255 scale. Hue 255 maps to 360 degrees, which is set to 0, the same as
  // hue 0.
  double h = hue * 360.0 / 255.0;
  if (h >= 360.0) h = 0;
  const double s = saturation / 255.0, v = value / 255.0;
  double r = v, g = v, b = v;
  if (s != 0) {
    // k is the 60-degree sector and f is the position within it. For hue 0 with saturation and
    // value 255, k is 0 and f is 0, so red is 1, green t is 0 and blue p is 0, giving the game
    // colour 255.
    const int k = static_cast<int>(std::trunc(h / 60));
    const double f = h / 60 - k;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (k) {
      case 0:
        r = v, g = t, b = p;
        break;
      case 1:
        r = q, g = v, b = p;
        break;
      case 2:
        r = p, g = v, b = t;
        break;
      case 3:
        r = p, g = q, b = v;
        break;
      case 4:
        r = t, g = p, b = v;
        break;
      default:
        r = v, g = p, b = q;
        break;
    }
  }
  // Each channel is rounded on a 0 to 255 scale and packed with red low, green times 256 and blue
  // times 65536.
  auto channel = [](double c) { return RoundToInt32(c * 255); };
  return channel(r) + channel(g) * 256 + channel(b) * 65536;
}

namespace {

struct Hsv {
  double h = 0, s = 0, v = 0;
};

Hsv ToHsv(int32_t colour) {
  // Red is in the low byte and blue in bits 16 to 23.
  const double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
               b = ((colour >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx == 0 ? 0 : d / mx;
  // A hue is calculated only when the saturation rounds to at least 1 in 255. Greys and near-greys
  // keep hue 0, which also avoids dividing by a tiny d.
  if (RoundHalfEven(out.s * 255) > 0) {
    // Red is tested first. Blue is used next when green is not the maximum, and green otherwise.
    // For the game colour 0xFF0000, which is blue alone, h is 240.
    if (r == mx) {
      out.h = (g - b) * 60 / d;
    } else if (g != mx) {
      out.h = (r - g) * 60 / d + 240;
    } else {
      out.h = (b - r) * 60 / d + 120;
    }
    if (out.h < 0) out.h += 360;
  }
  return out;
}

}  // namespace

// Degrees are scaled back to 0 to 255, so 240 degrees gives 170.
int32_t ColourHue(int32_t colour) { return RoundToInt32(ToHsv(colour).h * 255 / 360); }
int32_t ColourSaturation(int32_t colour) { return RoundToInt32(ToHsv(colour).s * 255); }
int32_t ColourValue(int32_t colour) { return RoundToInt32(ToHsv(colour).v * 255); }

}  // namespace lx
