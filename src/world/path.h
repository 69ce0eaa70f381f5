// CPath: a designed track of control points. The computed points and the
// length are filled by the path geometry after loading and after changes.
#pragma once

#include <cstdint>
#include <vector>

namespace lx {

class CStream;

struct RPathPoint {
  double x = 0;
  double y = 0;
  // Percent of the path speed (100 = normal).
  double speed = 100;
  friend bool operator==(const RPathPoint&, const RPathPoint&) = default;
};

struct RComputedPoint {
  double x = 0;
  double y = 0;
  double speed = 100;
  double distance = 0;  // from the start
};

class CPath {
 public:
  static constexpr int32_t kVersion = 530;

  std::vector<RPathPoint> points;
  // 0 straight lines, 1 smooth curve; other values are stored as 0.
  int32_t kind = 0;
  bool closed = true;
  // Subdivision depth of smooth paths, 0..8.
  int32_t precision = 4;
  std::vector<RComputedPoint> computed;
  double length = 0;

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
