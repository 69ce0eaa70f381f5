/*
 * Turns a path's control points into a polyline of computed points with cumulative distances, and
 * finds positions along it. Straight paths use the control points as they are. Smooth paths
 * replace each control point with a quadratic curve between the midpoints of its neighbouring
 * segments, split to the path's precision. Every public edit changes the points or settings and
 * then calls PathRecompute, which rebuilds computed and length from scratch, so PathPointAt always
 * works on the current control points.
 */
#include "world/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lx {

namespace {

// Distance is left at 0 here; PathRecompute fills it in once all points exist.
RComputedPoint Computed(double x, double y, double speed) { return {x, y, speed, 0}; }

RComputedPoint Middle(const RComputedPoint& a, const RComputedPoint& b) {
  return Computed((a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2);
}

double SquaredDistance(const RComputedPoint& a, const RComputedPoint& b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Emits the points of the quadratic curve from s via c to e, halving it
// `depth` times where the control point is far enough from the ends.
void Subdivide(std::vector<RComputedPoint>& out, const RComputedPoint& s, const RComputedPoint& c,
               const RComputedPoint& e, int depth) {
  // Emits only interior points, never s or e, in order along the curve; depth 0 emits nothing and
  // depth 1 emits just m. m is the curve's middle point, (s + 2c + e) / 4, and each half is again
  // a quadratic curve with control Middle(s, c) or Middle(c, e). A half is split further only
  // while its control point lies more than 4 units (squared distance 16) from the end it leaves.
  if (depth <= 0) return;
  RComputedPoint m = Computed((s.x + 2 * c.x + e.x) / 4, (s.y + 2 * c.y + e.y) / 4,
                              (s.speed + 2 * c.speed + e.speed) / 4);
  if (SquaredDistance(c, s) > 16) Subdivide(out, s, Middle(s, c), m, depth - 1);
  out.push_back(m);
  if (SquaredDistance(c, e) > 16) Subdivide(out, m, Middle(c, e), e, depth - 1);
}

RComputedPoint FromControl(const RPathPoint& p) { return Computed(p.x, p.y, p.speed); }

void ComputeSmooth(CPath& path) {
  const std::vector<RPathPoint>& pts = path.points;
  std::vector<RComputedPoint>& out = path.computed;
  int64_t count = static_cast<int64_t>(pts.size());
  // Precondition: out is empty, as PathRecompute clears it first.
  if (count == 0) return;
  if (!path.closed) out.push_back(FromControl(pts[0]));
  // Open paths get one curve for each n from 0 to count - 3; closed paths get one per control
  // point, wrapping indices with % count. One open point gives that point twice, and two open
  // points give just the two points.
  int64_t last = path.closed ? count - 1 : count - 3;
  for (int64_t n = 0; n <= last; ++n) {
    RComputedPoint p0 = FromControl(pts[n % count]);
    RComputedPoint p1 = FromControl(pts[(n + 1) % count]);
    RComputedPoint p2 = FromControl(pts[(n + 2) % count]);
    // Consecutive curves share their midpoint ends, so the line passes near, not through, the
    // interior control points.
    Subdivide(out, Middle(p0, p1), p1, Middle(p1, p2), path.precision);
  }
  if (path.closed) {
    // Precision 0 emits no curve points, so a closed smooth path can stay empty here; the guard
    // keeps front() off an empty vector.
    if (!out.empty()) out.push_back(out.front());
  } else {
    out.push_back(FromControl(pts.back()));
  }
}

// The middle of the control points' bounding box.
void Centre(const CPath& path, double& cx, double& cy) {
  cx = cy = 0;
  if (path.points.empty()) return;
  double l = path.points[0].x, r = l, t = path.points[0].y, b = t;
  for (const RPathPoint& p : path.points) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  cx = (l + r) / 2;
  cy = (t + b) / 2;
}

bool InRange(const CPath& path, int64_t index) {
  return index >= 0 && index < static_cast<int64_t>(path.points.size());
}

}  // namespace

void PathRecompute(CPath& path) {
  path.computed.clear();
  // Kind 1 is smooth; anything else is a straight polyline, closed by repeating the first point.
  if (path.kind == 1) {
    ComputeSmooth(path);
  } else {
    for (const RPathPoint& p : path.points) path.computed.push_back(FromControl(p));
    if (path.closed && !path.points.empty()) path.computed.push_back(path.computed.front());
  }
  double distance = 0;
  // Distances only grow, which the binary search in PathPointAt relies on. Straight points (0,0),
  // (3,4), (6,8) give distances 0, 5, 10 and length 10.
  for (size_t i = 0; i < path.computed.size(); ++i) {
    if (i > 0) distance += std::sqrt(SquaredDistance(path.computed[i], path.computed[i - 1]));
    path.computed[i].distance = distance;
  }
  path.length = distance;
}

RPathSample PathPointAt(const CPath& path, double t) {
  const std::vector<RComputedPoint>& pts = path.computed;
  auto sample = [](const RComputedPoint& p) { return RPathSample{p.x, p.y, p.speed}; };
  if (pts.empty()) return RPathSample{0, 0, 100};
  // A zero length also covers points that all coincide, keeping the division below away from 0.
  if (pts.size() == 1 || path.length == 0) return sample(pts[0]);
  // NaN lands on the start.
  if (!(t > 0)) return sample(pts.front());
  if (t >= 1) return sample(pts.back());
  double s = path.length * t;
  // The first segment whose end distance is above s; the last one if none is.
  auto end = std::upper_bound(pts.begin() + 1, pts.end(), s,
                              [](double v, const RComputedPoint& p) { return v < p.distance; });
  // The fallback covers length * t rounding up to the full length for t just under 1. For
  // distances 0, 5, 10 and s = 3, the bound stops at the point at 5, so i = 0.
  size_t i = end == pts.end() ? pts.size() - 2 : static_cast<size_t>(end - pts.begin()) - 1;
  const RComputedPoint& a = pts[i];
  const RComputedPoint& b = pts[i + 1];
  double segment = b.distance - a.distance;
  if (segment == 0) return sample(a);
  // Continuing the example, f = 3 / 5 = 0.6; x, y and speed are all interpolated by f.
  double f = (s - a.distance) / segment;
  return RPathSample{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                     a.speed + (b.speed - a.speed) * f};
}

void PathAddPoint(CPath& path, double x, double y, double speed) {
  path.points.push_back({x, y, speed});
  PathRecompute(path);
}

bool PathInsertPoint(CPath& path, int64_t index, double x, double y, double speed) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > static_cast<int64_t>(path.points.size())) return false;
  path.points.insert(path.points.begin() + index, RPathPoint{x, y, speed});
  PathRecompute(path);
  return true;
}

bool PathChangePoint(CPath& path, int64_t index, double x, double y, double speed) {
  if (!InRange(path, index)) return false;
  path.points[index] = {x, y, speed};
  PathRecompute(path);
  return true;
}

bool PathDeletePoint(CPath& path, int64_t index) {
  if (!InRange(path, index)) return false;
  path.points.erase(path.points.begin() + index);
  PathRecompute(path);
  return true;
}

void PathClearPoints(CPath& path) {
  path.points.clear();
  PathRecompute(path);
}

void PathSetKind(CPath& path, int64_t kind) {
  path.kind = kind == 1 ? 1 : 0;
  PathRecompute(path);
}

void PathSetClosed(CPath& path, bool closed) {
  path.closed = closed;
  PathRecompute(path);
}

void PathSetPrecision(CPath& path, int64_t precision) {
  // Clamped before narrowing, so huge values cannot wrap in the cast; the limit also bounds
  // Subdivide's recursion depth.
  path.precision = static_cast<int32_t>(std::clamp<int64_t>(precision, 0, 8));
  PathRecompute(path);
}

void PathReverse(CPath& path) {
  // For a straight open path, PathPointAt(t) afterwards gives what PathPointAt(1 - t) gave before.
  std::reverse(path.points.begin(), path.points.end());
  PathRecompute(path);
}

void PathMirror(CPath& path) {
  double cx, cy;
  Centre(path, cx, cy);
  for (RPathPoint& p : path.points) p.x = 2 * cx - p.x;
  PathRecompute(path);
}

void PathFlip(CPath& path) {
  double cx, cy;
  Centre(path, cx, cy);
  for (RPathPoint& p : path.points) p.y = 2 * cy - p.y;
  PathRecompute(path);
}

void PathRotate(CPath& path, double angle) {
  double cx, cy;
  Centre(path, cx, cy);
  // Degrees to radians. At 90 degrees an offset (1, 0) from the centre becomes (0, -1).
  double a = angle * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  for (RPathPoint& p : path.points) {
    double dx = p.x - cx, dy = p.y - cy;
    p.x = cx + c * dx + s * dy;
    p.y = cy + c * dy - s * dx;
  }
  PathRecompute(path);
}

void PathScale(CPath& path, double xscale, double yscale) {
  double cx, cy;
  Centre(path, cx, cy);
  for (RPathPoint& p : path.points) {
    p.x = cx + (p.x - cx) * xscale;
    p.y = cy + (p.y - cy) * yscale;
  }
  PathRecompute(path);
}

void PathShift(CPath& path, double dx, double dy) {
  for (RPathPoint& p : path.points) {
    p.x += dx;
    p.y += dy;
  }
  PathRecompute(path);
}

void PathAppend(CPath& path, const CPath& other) {
  // Copied first because inserting a vector's own elements into itself would read from storage
  // that the insert may reallocate.
  std::vector<RPathPoint> extra = other.points;  // other may be path itself
  path.points.insert(path.points.end(), extra.begin(), extra.end());
  PathRecompute(path);
}

void PathCopy(CPath& path, const CPath& other) {
  // Computed points are not copied; PathRecompute rebuilds them from the copied settings.
  if (&path == &other) return;
  path.points = other.points;
  path.kind = other.kind;
  path.closed = other.closed;
  path.precision = other.precision;
  PathRecompute(path);
}

}  // namespace lx
