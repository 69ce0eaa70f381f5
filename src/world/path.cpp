/*
 * Serializes a path as a version tag, kind, closed flag, precision, point count and each point's
 * x, y and speed, in the same order Write uses.
 */
#include "world/path.h"

#include <algorithm>

#include "data/stream.h"

namespace lx {

bool CPath::Read(CStream& s) {
  if (s.ReadInt() != kVersion) return false;
  kind = s.ReadInt();
  // Unknown kinds load as straight lines.
  if (kind != 0 && kind != 1) kind = 0;
  closed = s.ReadBool();
  precision = std::clamp(s.ReadInt(), 0, 8);
  int32_t count = s.ReadInt();
  // Computed points and length stay empty until the path geometry recomputes them.
  points.clear();
  computed.clear();
  length = 0;
  for (int32_t i = 0; i < count; ++i) {
    RPathPoint p;
    p.x = s.ReadReal();
    p.y = s.ReadReal();
    p.speed = s.ReadReal();
    points.push_back(p);
  }
  return true;
}

void CPath::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(kind);
  s.WriteBool(closed);
  s.WriteInt(precision);
  s.WriteInt(static_cast<int32_t>(points.size()));
  for (const RPathPoint& p : points) {
    s.WriteReal(p.x);
    s.WriteReal(p.y);
    s.WriteReal(p.speed);
  }
}

}  // namespace lx
