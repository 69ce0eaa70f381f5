// Computed points of straight and smooth paths, the position lookup, and the
// edits that recompute a path.
#include <gtest/gtest.h>

#include <cmath>

#include "world/path_geometry.h"

namespace lx {
namespace {

CPath MakePath(std::vector<RPathPoint> points, int kind, bool closed, int precision = 4) {
  CPath p;
  p.points = std::move(points);
  p.kind = kind;
  p.closed = closed;
  p.precision = precision;
  PathRecompute(p);
  return p;
}

std::vector<std::pair<double, double>> XY(const CPath& p) {
  std::vector<std::pair<double, double>> out;
  for (const RComputedPoint& c : p.computed) out.emplace_back(c.x, c.y);
  return out;
}

using XYList = std::vector<std::pair<double, double>>;

TEST(PathGeometry, StraightOpenAndClosed) {
  CPath open = MakePath({{0, 0, 100}, {30, 0, 100}, {30, 40, 100}}, 0, false);
  EXPECT_EQ(XY(open), (XYList{{0, 0}, {30, 0}, {30, 40}}));
  EXPECT_DOUBLE_EQ(open.length, 70);
  EXPECT_DOUBLE_EQ(open.computed[1].distance, 30);

  // A closed path returns to its first point.
  CPath closed = MakePath({{0, 0, 100}, {30, 0, 100}, {30, 40, 100}}, 0, true);
  EXPECT_EQ(XY(closed), (XYList{{0, 0}, {30, 0}, {30, 40}, {0, 0}}));
  EXPECT_DOUBLE_EQ(closed.length, 120);

  CPath empty = MakePath({}, 0, true);
  EXPECT_TRUE(empty.computed.empty());
  EXPECT_EQ(empty.length, 0);
}

TEST(PathGeometry, SmoothWithoutPrecisionKeepsOnlyTheEnds) {
  CPath open = MakePath({{0, 0, 100}, {50, 50, 100}, {100, 0, 100}}, 1, false, 0);
  EXPECT_EQ(XY(open), (XYList{{0, 0}, {100, 0}}));
  CPath closed = MakePath({{0, 0, 100}, {50, 50, 100}, {100, 0, 100}}, 1, true, 0);
  EXPECT_TRUE(closed.computed.empty());
}

TEST(PathGeometry, SmoothSubdividesTowardsTheControlPoint) {
  // One segment, from S = (20, 20) via C = (40, 40) to E = (60, 20).
  CPath p = MakePath({{0, 0, 100}, {40, 40, 200}, {80, 0, 100}}, 1, false, 1);
  // Start, the curve middle of (S=(20,20), C=(40,40), E=(60,20)), end.
  ASSERT_EQ(p.computed.size(), 3u);
  EXPECT_DOUBLE_EQ(p.computed[1].x, 40);
  EXPECT_DOUBLE_EQ(p.computed[1].y, 30);
  // Speed is interpolated like a coordinate: (150 + 400 + 150) / 4.
  EXPECT_DOUBLE_EQ(p.computed[1].speed, 175);

  // Precision 2 adds a point on each side, since C is more than 4 pixels
  // from both S and E.
  PathSetPrecision(p, 2);
  ASSERT_EQ(p.computed.size(), 5u);
  // Left half: S=(20,20), C'=(30,30), E'=(40,30): middle (30, 27.5).
  EXPECT_DOUBLE_EQ(p.computed[1].x, 30);
  EXPECT_DOUBLE_EQ(p.computed[1].y, 27.5);

  // Close to the ends no further splitting happens: control point within 4.
  CPath tight = MakePath({{0, 0, 100}, {3, 3, 100}, {6, 0, 100}}, 1, false, 8);
  EXPECT_EQ(tight.computed.size(), 3u);

  // Closed: one segment per control point, then the first point again.
  CPath ring = MakePath({{0, 0, 100}, {40, 40, 100}, {80, 0, 100}}, 1, true, 1);
  ASSERT_EQ(ring.computed.size(), 4u);
  EXPECT_DOUBLE_EQ(ring.computed.back().x, ring.computed.front().x);
  EXPECT_DOUBLE_EQ(ring.computed.back().y, ring.computed.front().y);
}

TEST(PathGeometry, PointAtPosition) {
  CPath p = MakePath({{0, 0, 100}, {100, 0, 50}, {100, 100, 100}}, 0, false);
  struct Case {
    double t, x, y, speed;
  } cases[] = {
      {0, 0, 0, 100},      {-3, 0, 0, 100},    {0.25, 50, 0, 75},  {0.5, 100, 0, 50},
      {0.75, 100, 50, 75}, {1, 100, 100, 100}, {7, 100, 100, 100}, {std::nan(""), 0, 0, 100},
  };
  for (const Case& c : cases) {
    RPathSample s = PathPointAt(p, c.t);
    EXPECT_DOUBLE_EQ(s.x, c.x) << c.t;
    EXPECT_DOUBLE_EQ(s.y, c.y) << c.t;
    EXPECT_DOUBLE_EQ(s.speed, c.speed) << c.t;
  }

  // No points: the origin at normal speed; a single point or length 0: it.
  RPathSample none = PathPointAt(CPath(), 0.5);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.speed, 100);
  CPath one = MakePath({{7, 8, 30}}, 0, false);
  EXPECT_EQ(PathPointAt(one, 0.5).x, 7);
  EXPECT_EQ(PathPointAt(one, 0.5).speed, 30);

  // At a repeated point the later copy's speed applies.
  CPath repeat = MakePath({{0, 0, 100}, {10, 0, 20}, {10, 0, 90}, {20, 0, 100}}, 0, false);
  EXPECT_DOUBLE_EQ(PathPointAt(repeat, 0.5).x, 10);
  EXPECT_DOUBLE_EQ(PathPointAt(repeat, 0.5).speed, 90);
}

TEST(PathGeometry, PointEditsRecomputeAndIgnoreBadIndices) {
  CPath p = MakePath({}, 0, false);
  PathAddPoint(p, 0, 0, 100);
  PathAddPoint(p, 10, 0, 100);
  EXPECT_DOUBLE_EQ(p.length, 10);
  EXPECT_TRUE(PathInsertPoint(p, 1, 5, 5, 100));
  EXPECT_TRUE(PathInsertPoint(p, 3, 10, 10, 100));  // at the end
  EXPECT_FALSE(PathInsertPoint(p, 5, 0, 0, 100));
  EXPECT_FALSE(PathInsertPoint(p, -1, 0, 0, 100));
  ASSERT_EQ(p.points.size(), 4u);
  EXPECT_EQ(p.points[1], (RPathPoint{5, 5, 100}));
  EXPECT_TRUE(PathChangePoint(p, 0, 1, 1, 50));
  EXPECT_FALSE(PathChangePoint(p, 4, 0, 0, 0));
  EXPECT_TRUE(PathDeletePoint(p, 1));
  EXPECT_FALSE(PathDeletePoint(p, 3));
  EXPECT_EQ(p.points.size(), 3u);
  EXPECT_EQ(p.computed.size(), 3u);
  EXPECT_DOUBLE_EQ(p.computed.front().speed, 50);

  PathSetClosed(p, true);
  EXPECT_EQ(p.computed.size(), 4u);
  PathSetKind(p, 7);
  EXPECT_EQ(p.kind, 0);
  PathSetPrecision(p, 12);
  EXPECT_EQ(p.precision, 8);
  PathSetPrecision(p, -2);
  EXPECT_EQ(p.precision, 0);
  PathClearPoints(p);
  EXPECT_TRUE(p.computed.empty());
  EXPECT_EQ(p.length, 0);
}

TEST(PathGeometry, TransformsWorkAroundTheCentre) {
  // Box of the points: 0..20 by 0..10, centre (10, 5).
  auto base = [] { return MakePath({{0, 0, 100}, {20, 10, 50}}, 0, false); };
  CPath p = base();
  PathMirror(p);
  EXPECT_EQ(p.points[0], (RPathPoint{20, 0, 100}));
  p = base();
  PathFlip(p);
  EXPECT_EQ(p.points[0], (RPathPoint{0, 10, 100}));
  p = base();
  PathScale(p, 2, 0.5);
  EXPECT_EQ(p.points[0], (RPathPoint{-10, 2.5, 100}));
  p = base();
  PathShift(p, 3, -4);
  EXPECT_EQ(p.points[1], (RPathPoint{23, 6, 50}));
  p = base();
  PathReverse(p);
  EXPECT_EQ(p.points[0], (RPathPoint{20, 10, 50}));
  p = base();
  // 90 degrees counter-clockwise on screen: (-10, -5) from the centre becomes
  // (cos·dx + sin·dy, cos·dy − sin·dx) = (-5, 10).
  PathRotate(p, 90);
  EXPECT_NEAR(p.points[0].x, 5, 1e-9);
  EXPECT_NEAR(p.points[0].y, 15, 1e-9);
  EXPECT_NEAR(p.length, std::sqrt(500.0), 1e-9);

  // Appending a path to itself doubles its points; copying takes the settings.
  p = base();
  PathAppend(p, p);
  EXPECT_EQ(p.points.size(), 4u);
  CPath q;
  PathCopy(q, MakePath({{1, 2, 3}}, 1, true, 2));
  EXPECT_EQ(q.kind, 1);
  EXPECT_EQ(q.precision, 2);
  EXPECT_EQ(q.points.size(), 1u);
}

}  // namespace
}  // namespace lx
