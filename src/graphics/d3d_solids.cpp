/*
 * Builds and draws 3D geometry in two ways: one shared primitive that game code fills vertex by
 * vertex and then draws, and whole solids generated as lists of triangle fans and strips that
 * DrawSolid draws later. Both paths turn their double inputs into the float RVertex layout through
 * V and hand the vertices to EmitVertices. After drawing, both set the current texture to -1.
 * Round solids clamp their step count first, so each ring has between 4 and 129 positions (steps 3
 * gives i = 0..3, steps 128 gives i = 0..128).
 */
#include "graphics/d3d_solids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/texture.h"

namespace lx {

namespace {

using platform::PrimitiveKind;
using platform::RVertex;

float F(double v) { return static_cast<float>(v); }

// Packs position, normal, colour and texture coordinate into one vertex, narrowing every double to
// float.
RVertex V(double x, double y, double z, double nx, double ny, double nz, uint32_t colour, double u,
          double v) {
  RVertex r;
  r.x = F(x);
  r.y = F(y);
  r.z = F(z);
  r.nx = F(nx);
  r.ny = F(ny);
  r.nz = F(nz);
  r.colour = colour;
  r.u = F(u);
  r.v = F(v);
  return r;
}

// Keeps the subdivision count in kMinSolidSteps..kMaxSolidSteps, e.g. 1 becomes 3 and 500 becomes
// 128, so the later divisions by steps never divide by zero.
int32_t ClampSteps(int32_t steps) { return std::clamp(steps, kMinSolidSteps, kMaxSolidSteps); }

// Angle of step i in radians around a full turn; i == steps gives 2π, so loops that run i up to
// steps inclusive close the ring at the first position but with the last texture u.
double StepAngle(int32_t i, int32_t steps) { return 2 * std::numbers::pi * i / steps; }

// One face of a block: four corners with the texture corners (0, 0),
// (0, v), (h, v), (h, 0) in that order, or the order given.
struct Corner {
  double x, y, z, u, v;
};

// Makes a fan of two triangles that share the first corner, all with one normal and colour; the
// corner order decides which way the face turns.
RSolidPart Face(const Corner (&c)[4], double nx, double ny, double nz, uint32_t colour) {
  RSolidPart part;
  part.kind = PrimitiveKind::kTriangleFan;
  for (const Corner& k : c) part.vertices.push_back(V(k.x, k.y, k.z, nx, ny, nz, colour, k.u, k.v));
  return part;
}

}  // namespace

// ---- The 3D primitive builder ------------------------------------------------------

void C3DPrimitive::Begin(int32_t kind, int32_t texture) {
  // Discards any vertices left from an unfinished primitive; kind and texture are checked only at
  // End.
  kind_ = kind;
  texture_ = texture;
  vertices_.clear();
}

void C3DPrimitive::Vertex(double x, double y, double z, double nx, double ny, double nz,
                          uint32_t colour, double u, double v) {
  // Vertices past the limit are dropped without error, so a primitive holds at most 1001 of them.
  if (vertices_.size() >= kMax3DPrimitiveVertices) return;
  vertices_.push_back(V(x, y, z, nx, ny, nz, colour, u, v));
}

void C3DPrimitive::End() const {
  // Kinds outside 1..6, or no renderer, draw nothing; the vertices are kept because End does not
  // clear them.
  if (kind_ < 1 || kind_ > 6 || !DeviceRenderer()) return;
  // This primitive's addressing follows the texture-repeat state, whereas DrawSolid always wraps.
  SetTextureAddressing(DeviceState().texture_repeat);
  EmitVertices(static_cast<PrimitiveKind>(kind_), vertices_.data(),
               static_cast<int>(vertices_.size()), texture_);
  SetCurrentTexture(-1);
}

// One builder for all game code, created on first use, so every Begin, Vertex and End call from
// anywhere works on this same object.
C3DPrimitive& Script3DPrimitive() {
  static C3DPrimitive primitive;
  return primitive;
}

// A default builder has kind 0, texture -1 and no vertices, so End draws nothing until Begin is
// called again.
void Reset3DPrimitive() { Script3DPrimitive() = C3DPrimitive(); }

// ---- Solids -------------------------------------------------------------------------

RSolid BlockSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                  double v, uint32_t colour) {
  // The two end faces come first: z1 with normal -z and z2 with normal +z, whose corners run in
  // opposite orders.
  RSolid s;
  s.push_back(Face({{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}},
                   0, 0, -1, colour));
  s.push_back(Face({{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}},
                   0, 0, 1, colour));
  // The sides run once round the block, so that the texture continues from
  // one side to the next.
  s.push_back(Face({{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}},
                   0, 1, 0, colour));
  // This side starts at the corner where the y2 side ended (x2, y2), and each side runs u from 0
  // to h along its length.
  s.push_back(Face({{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}},
                   1, 0, 0, colour));
  s.push_back(Face({{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}},
                   0, -1, 0, colour));
  s.push_back(Face({{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}},
                   -1, 0, 0, colour));
  return s;
}

namespace {

// The side of a cylinder or a cone: a strip from the top (the rim at z2, or
// the apex) down to the rim at z1 for every step.
RSolid RoundSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                  double v, bool closed, int32_t steps, uint32_t colour, bool cone) {
  steps = ClampSteps(steps);
  // The radii use fabs, so the corners may come in either order, e.g. x1 10 and x2 2 give cx 6 and
  // rx 4.
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  auto rim = [&](int32_t i, double z, double nx, double ny, double nz, double u, double tv) {
    const double a = StepAngle(i, steps);
    return V(cx + rx * std::cos(a), cy + ry * std::sin(a), z, nx, ny, nz, colour, u, tv);
  };
  RSolid s;
  // Only a cylinder gets a top cap; a cone's top is its apex, so for a cone closed adds only the
  // bottom.
  if (closed && !cone) {
    RSolidPart top{PrimitiveKind::kTriangleFan, {V(cx, cy, z2, 0, 0, 1, colour, 0, v)}};
    for (int32_t i = 0; i <= steps; ++i) top.vertices.push_back(rim(i, z2, 0, 0, 1, 0, v));
    s.push_back(std::move(top));
  }
  RSolidPart side{PrimitiveKind::kTriangleStrip, {}};
  for (int32_t i = 0; i <= steps; ++i) {
    // u grows linearly with the step, e.g. steps 4 and h 2 give u 0, 0.5, 1, 1.5, 2.
    const double a = StepAngle(i, steps), u = h * i / steps;
    if (cone) {
      // Every pair starts with the apex, so every other triangle of the strip has zero area and
      // the others meet at the apex.
      side.vertices.push_back(V(cx, cy, z2, 0, 0, 1, colour, u, v));
    } else {
      // Side normals come from the angle alone and are not scaled by rx or ry.
      side.vertices.push_back(rim(i, z2, std::cos(a), std::sin(a), 0, u, v));
    }
    // The rim at z1 has v 0 and the upper edge has v, so the texture spans the height v times.
    side.vertices.push_back(rim(i, z1, std::cos(a), std::sin(a), 0, u, 0));
  }
  s.push_back(std::move(side));
  if (closed) {
    RSolidPart bottom{PrimitiveKind::kTriangleFan, {V(cx, cy, z1, 0, 0, -1, colour, 0, 0)}};
    // The bottom rim runs from steps down to 0, the reverse of the top cap, so the bottom fan
    // turns the other way.
    for (int32_t i = steps; i >= 0; --i) bottom.vertices.push_back(rim(i, z1, 0, 0, -1, 0, 0));
    s.push_back(std::move(bottom));
  }
  return s;
}

}  // namespace

RSolid CylinderSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                     double v, bool closed, int32_t steps, uint32_t colour) {
  return RoundSolid(x1, y1, z1, x2, y2, z2, h, v, closed, steps, colour, false);
}

RSolid ConeSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                 double v, bool closed, int32_t steps, uint32_t colour) {
  return RoundSolid(x1, y1, z1, x2, y2, z2, h, v, closed, steps, colour, true);
}

RSolid EllipsoidSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                      double v, int32_t steps, uint32_t colour) {
  steps = ClampSteps(steps);
  // Bands are half the steps, rounded up; e.g. steps 5 gives 3 bands, each π/3 of latitude from
  // the +z pole to the -z pole.
  const int32_t bands = (steps + 1) / 2;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2,
               rz = std::fabs(z2 - z1) / 2;
  // The direction on the unit sphere at (theta, a) is the vertex normal, and when scaled by the
  // radii it is the offset from the centre.
  auto point = [&](double theta, int32_t i, double tv) {
    const double a = StepAngle(i, steps);
    const double nx = std::sin(theta) * std::cos(a), ny = std::sin(theta) * std::sin(a),
                 nz = std::cos(theta);
    return V(cx + rx * nx, cy + ry * ny, cz + rz * nz, nx, ny, nz, colour, h * i / steps, tv);
  };
  RSolid s;
  for (int32_t q = 0; q < bands; ++q) {
    const double t1 = std::numbers::pi * q / bands, t2 = std::numbers::pi * (q + 1) / bands;
    RSolidPart band{PrimitiveKind::kTriangleStrip, {}};
    for (int32_t i = 0; i <= steps; ++i) {
      // Each strip alternates the upper (t1) and lower (t2) latitude; v runs from 0 at the +z pole
      // to v at the -z pole.
      band.vertices.push_back(point(t1, i, v * q / bands));
      band.vertices.push_back(point(t2, i, v * (q + 1) / bands));
    }
    s.push_back(std::move(band));
  }
  return s;
}

RSolid WallSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                 double v, uint32_t colour) {
  // Identical x and y would make length zero and the normal a division by zero.
  if (x1 == x2 && y1 == y2) return {};
  const double length = std::hypot(x2 - x1, y2 - y1);
  // The segment direction turned by -90° gives the horizontal normal, e.g. from (0,0) to (1,0) the
  // normal is (0,-1).
  const double nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
  return {Face({{x1, y1, z1, 0, 0}, {x2, y2, z1, h, 0}, {x2, y2, z2, h, v}, {x1, y1, z2, 0, v}}, nx,
               ny, 0, colour)};
}

RSolid FloorSolid(double x1, double y1, double z1, double x2, double y2, double z2, double h,
                  double v, uint32_t colour) {
  // The corners at x1 lie at z1 and those at x2 lie at z2, so z slopes along x; the normal stays
  // +z whatever the slope.
  return {Face({{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z2, h, v}, {x2, y1, z2, h, 0}}, 0,
               0, 1, colour)};
}

void DrawSolid(const RSolid& solid, int32_t texture) {
  if (!DeviceRenderer()) return;
  // Solids always draw with wrapping so that h and v above 1 repeat the texture; the stored
  // setting is put back afterwards.
  SetTextureAddressing(true);
  for (const RSolidPart& part : solid) {
    EmitVertices(part.kind, part.vertices.data(), static_cast<int>(part.vertices.size()), texture);
  }
  SetCurrentTexture(-1);
  SetTextureAddressing(DeviceState().texture_repeat);
}

}  // namespace lx
