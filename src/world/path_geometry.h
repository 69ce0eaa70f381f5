// The geometry of paths: the computed points of straight and smooth paths,
// the position lookup along a path, and the edits of a path's control
// points. Every edit recomputes the path, so the computed points and the
// length are always those of the current control points.
#pragma once

#include <cstdint>

#include "world/path.h"

namespace lx {

struct RPathSample {
  double x = 0;
  double y = 0;
  double speed = 100;
};

// Builds the computed points for the path's kind, then the distances and the
// length. Call after loading a path.
void PathRecompute(CPath& path);

// The point at position t (0 the start, 1 the end; clamped).
RPathSample PathPointAt(const CPath& path, double t);

// Edits. An index out of range changes nothing and gives false.
void PathAddPoint(CPath& path, double x, double y, double speed);
bool PathInsertPoint(CPath& path, int64_t index, double x, double y, double speed);  // 0..count
bool PathChangePoint(CPath& path, int64_t index, double x, double y, double speed);
bool PathDeletePoint(CPath& path, int64_t index);
void PathClearPoints(CPath& path);
// 1 smooth; any other value straight.
void PathSetKind(CPath& path, int64_t kind);
void PathSetClosed(CPath& path, bool closed);
// Clamped into 0..8.
void PathSetPrecision(CPath& path, int64_t precision);

// Whole-path transformations; mirror, flip, rotate and scale work around the
// middle of the control points' bounding box.
void PathReverse(CPath& path);
void PathMirror(CPath& path);
void PathFlip(CPath& path);
// Degrees, counter-clockwise on screen.
void PathRotate(CPath& path, double angle);
void PathScale(CPath& path, double xscale, double yscale);
void PathShift(CPath& path, double dx, double dy);
// Appends the control points of `other` (which may be `path` itself).
void PathAppend(CPath& path, const CPath& other);
// Takes over the control points and settings of `other`.
void PathCopy(CPath& path, const CPath& other);

}  // namespace lx
