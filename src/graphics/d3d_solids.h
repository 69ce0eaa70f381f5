// 3D drawing: the primitive builder with z, normals and texture coordinates,
// and the solids (block, cylinder, cone, ellipsoid, wall, floor) as fans and
// strips. The vertex orders are those games were made with: the faces of
// blocks and round solids turn clockwise towards the outside (culling keeps
// them), the floor's turn towards -z although its normal is +z.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/renderer.h"

namespace lx {

// ---- The 3D primitive builder ------------------------------------------------------

inline constexpr int kMax3DPrimitiveVertices = 1001;

// A primitive under construction: begin empties it, vertices beyond the
// 1001st are ignored, end draws kinds 1 to 6 (with the texture, -1 for none,
// addressed as the texture-repeat state says).
class C3DPrimitive {
 public:
  void Begin(int32_t kind, int32_t texture);
  void Vertex(double x, double y, double z, double nx, double ny, double nz, uint32_t colour,
              double u, double v);
  void End() const;
  const std::vector<platform::RVertex>& vertices() const { return vertices_; }

 private:
  int32_t kind_ = 0;
  int32_t texture_ = -1;
  std::vector<platform::RVertex> vertices_;
};

// The builder of game code.
C3DPrimitive& Script3DPrimitive();
void Reset3DPrimitive();

// ---- Solids -------------------------------------------------------------------------

struct RSolidPart {
  platform::PrimitiveKind kind = platform::PrimitiveKind::kTriangleFan;
  std::vector<platform::RVertex> vertices;
};
using RSolid = std::vector<RSolidPart>;

// Steps of round solids are clamped to 3..128.
inline constexpr int32_t kMinSolidSteps = 3;
inline constexpr int32_t kMaxSolidSteps = 128;

// Every vertex in `colour` (a device colour).
RSolid BlockSolid(double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                  double vrepeat, uint32_t colour);
RSolid CylinderSolid(double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat, bool closed, int32_t steps, uint32_t colour);
RSolid ConeSolid(double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                 double vrepeat, bool closed, int32_t steps, uint32_t colour);
RSolid EllipsoidSolid(double x1, double y1, double z1, double x2, double y2, double z2,
                      double hrepeat, double vrepeat, int32_t steps, uint32_t colour);
// Nothing when both points have the same x and y.
RSolid WallSolid(double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                 double vrepeat, uint32_t colour);
RSolid FloorSolid(double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                  double vrepeat, uint32_t colour);

// Draws the parts with the texture (-1 for none), its addressing set to
// repeat for the drawing and restored afterwards.
void DrawSolid(const RSolid& solid, int32_t texture);

}  // namespace lx
