// Whether an instance's collision shape touches another instance, a point,
// a rectangle, an ellipse or a line. Every test first rejects on the integer
// bounding boxes; the pixel tests then visit only the boxes' intersection.
//
// `precise` false (or an instance whose precise flag is off) makes the box
// alone decide. Deleted instances touch nothing.
#pragma once

namespace lx {

class CInstance;

bool CollidesWithInstance(const CInstance& a, const CInstance& b, bool precise);
bool CollidesWithPoint(const CInstance& inst, bool precise, double x, double y);
// The rectangle between two corners (in any order), edges included.
bool CollidesWithRectangle(const CInstance& inst, bool precise, double x1, double y1, double x2,
                           double y2);
// The ellipse inscribed in the rectangle between two corners.
bool CollidesWithEllipse(const CInstance& inst, bool precise, double x1, double y1, double x2,
                         double y2);
// The segment between two points.
bool CollidesWithLine(const CInstance& inst, bool precise, double x1, double y1, double x2,
                      double y2);

// Whether room pixel (px, py) is set in the instance's shape (ignoring the
// box and the precise flag): inside the frame's image and set in its mask,
// when the collision sprite has masks.
bool ShapePixelSet(const CInstance& inst, double px, double py);

}  // namespace lx
