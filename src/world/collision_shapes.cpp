#include "world/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "functions/rounding.h"
#include "world/bounding_box.h"
#include "world/instance.h"
#include "world/sprite.h"

namespace lx {

namespace {

struct Box {
  int64_t left, top, right, bottom;
};

Box BoxOf(const CInstance& i) {
  return {i.bbox_left(), i.bbox_top(), i.bbox_right(), i.bbox_bottom()};
}

bool Overlap(const Box& a, const Box& b) {
  return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

Box Intersection(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The rectangle between two corners, rounded.
Box RoundedRect(double x1, double y1, double x2, double y2) {
  return {RoundToInt64(std::min(x1, x2)), RoundToInt64(std::min(y1, y2)),
          RoundToInt64(std::max(x1, x2)), RoundToInt64(std::max(y1, y2))};
}

// The instance's shape in room pixels: which pixels its current frame sets.
class ShapeView {
 public:
  // False without a collision sprite or without frames.
  bool Init(const CInstance& inst) {
    sprite_ = CollisionSprite(inst);
    if (!sprite_ || sprite_->frame_count() == 0) return false;
    const int32_t count = sprite_->frame_count();
    mask_ = nullptr;
    if (sprite_->mask_built) {
      double f = std::floor(inst.image_index);
      double frame = std::isfinite(f) ? std::fmod(f, count) : 0;
      if (frame < 0) frame += count;
      size_t index = static_cast<size_t>(frame);
      if (index < sprite_->masks.size()) mask_ = &sprite_->masks[index];
    }
    has_masks_ = sprite_->mask_built;
    rx_ = RoundToInt64(inst.x());
    ry_ = RoundToInt64(inst.y());
    sx_ = inst.image_xscale();
    sy_ = inst.image_yscale();
    rotated_ = inst.image_angle() != 0;
    const double theta = -inst.image_angle() * std::numbers::pi / 180.0;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    simple_ = sx_ == 1 && sy_ == 1 && !rotated_;
    return true;
  }

  bool has_masks() const { return has_masks_; }

  bool At(int64_t px, int64_t py) const {
    if (!simple_) return AtReal(static_cast<double>(px), static_cast<double>(py));
    return Image(sprite_->xorigin + (px - rx_), sprite_->yorigin + (py - ry_));
  }

  bool AtReal(double px, double py) const {
    const double dx = px - static_cast<double>(rx_);
    const double dy = py - static_cast<double>(ry_);
    double u, v;
    if (rotated_) {
      u = (dx * cos_ + dy * sin_) / sx_;
      v = (dy * cos_ - dx * sin_) / sy_;
    } else {
      u = dx / sx_;
      v = dy / sy_;
    }
    // Compared as reals first: a zero scale gives infinities or NaN.
    const double col = std::floor(u + sprite_->xorigin);
    const double row = std::floor(v + sprite_->yorigin);
    if (!(col >= 0 && col < sprite_->width && row >= 0 && row < sprite_->height)) return false;
    return Image(static_cast<int64_t>(col), static_cast<int64_t>(row));
  }

 private:
  bool Image(int64_t col, int64_t row) const {
    if (col < 0 || row < 0 || col >= sprite_->width || row >= sprite_->height) return false;
    if (!has_masks_) return true;
    return mask_ && mask_->At(static_cast<int32_t>(col), static_cast<int32_t>(row));
  }

  const CSprite* sprite_ = nullptr;
  const CMask* mask_ = nullptr;
  bool has_masks_ = false;
  int64_t rx_ = 0, ry_ = 0;
  double sx_ = 1, sy_ = 1, cos_ = 1, sin_ = 0;
  bool rotated_ = false;
  bool simple_ = true;
};

// Any pixel of `area` set in the shape (and accepted by `extra`), visiting
// column by column from the left, each column from the top.
template <typename Extra>
bool AnyPixel(const ShapeView& shape, const Box& area, Extra extra) {
  for (int64_t px = area.left; px <= area.right; ++px) {
    for (int64_t py = area.top; py <= area.bottom; ++py) {
      if (extra(px, py) && shape.At(px, py)) return true;
    }
  }
  return false;
}

// The part of the rectangle tests after the box check.
bool RectangleAfterBox(const CInstance& inst, bool precise, const Box& rect) {
  if (!precise || !inst.precise()) return true;
  ShapeView shape;
  if (!shape.Init(inst)) return false;
  if (!shape.has_masks()) return true;
  return AnyPixel(shape, Intersection(rect, BoxOf(inst)), [](int64_t, int64_t) { return true; });
}

}  // namespace

bool ShapePixelSet(const CInstance& inst, double px, double py) {
  ShapeView shape;
  return shape.Init(inst) && shape.AtReal(px, py);
}

bool CollidesWithInstance(const CInstance& a, const CInstance& b, bool precise) {
  const Box ba = BoxOf(a), bb = BoxOf(b);
  if (!Overlap(ba, bb) || &a == &b || a.deleted || b.deleted) return false;
  // Without a collision sprite the box is parked far outside the room,
  // where every other such box is parked too: they must not meet there.
  if (!CollisionSprite(a) || !CollisionSprite(b)) return false;
  if (!precise || (!a.precise() && !b.precise())) return true;
  ShapeView sa, sb;
  if (!sa.Init(a) || !sb.Init(b)) return false;
  return AnyPixel(sa, Intersection(ba, bb), [&](int64_t px, int64_t py) { return sb.At(px, py); });
}

bool CollidesWithPoint(const CInstance& inst, bool precise, double x, double y) {
  const int64_t px = RoundToInt64(x), py = RoundToInt64(y);
  const Box box = BoxOf(inst);
  if (px < box.left || px > box.right || py < box.top || py > box.bottom || inst.deleted) {
    return false;
  }
  if (!precise || !inst.precise()) return true;
  ShapeView shape;
  if (!shape.Init(inst)) return false;
  if (!shape.has_masks()) return true;
  return shape.At(px, py);
}

bool CollidesWithRectangle(const CInstance& inst, bool precise, double x1, double y1, double x2,
                           double y2) {
  const Box rect = RoundedRect(x1, y1, x2, y2);
  if (!Overlap(rect, BoxOf(inst)) || inst.deleted) return false;
  return RectangleAfterBox(inst, precise, rect);
}

bool CollidesWithEllipse(const CInstance& inst, bool precise, double x1, double y1, double x2,
                         double y2) {
  const Box rect = RoundedRect(x1, y1, x2, y2);
  if (rect.top == rect.bottom || rect.left == rect.right) {
    return CollidesWithRectangle(inst, precise, x1, y1, x2, y2);
  }
  const Box box = BoxOf(inst);
  if (!Overlap(rect, box) || inst.deleted) return false;
  // As reals: the corners of a huge ellipse lie at the ends of the integer range.
  const double l = static_cast<double>(rect.left), r = static_cast<double>(rect.right);
  const double t = static_cast<double>(rect.top), b = static_cast<double>(rect.bottom);
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  const double rx = (r - l) / 2, ry = (b - t) / 2;
  auto inside = [&](double px, double py) {
    const double u = (px - cx) / rx, v = (py - cy) / ry;
    return u * u + v * v <= 1;
  };
  // The centre's column or row crosses the box, or a corner of the box lies
  // in the ellipse.
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const bool coarse = (mx >= box.left && mx <= box.right) || (my >= box.top && my <= box.bottom) ||
                      inside(box.left, box.top) || inside(box.right, box.top) ||
                      inside(box.left, box.bottom) || inside(box.right, box.bottom);
  if (!coarse) return false;
  if (!precise || !inst.precise()) return true;
  ShapeView shape;
  if (!shape.Init(inst)) return false;
  if (!shape.has_masks()) return true;
  return AnyPixel(shape, Intersection(rect, box), [&](int64_t px, int64_t py) {
    return inside(static_cast<double>(px), static_cast<double>(py));
  });
}

bool CollidesWithLine(const CInstance& inst, bool precise, double x1, double y1, double x2,
                      double y2) {
  const Box box = BoxOf(inst);
  if (!Overlap(RoundedRect(x1, y1, x2, y2), box) || inst.deleted) return false;
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Clip to the box's columns. A vertical segment has nothing to clip by; its
  // rounded column already lies in the box.
  if (x2 != x1) {
    const double slope = (y2 - y1) / (x2 - x1);
    if (box.left > x1) {
      y1 += (box.left - x1) * slope;
      x1 = static_cast<double>(box.left);
    }
    if (x2 > box.right) {
      y2 -= (x2 - box.right) * slope;
      x2 = static_cast<double>(box.right);
    }
  }
  if ((y1 < box.top && y2 < box.top) || (y1 > box.bottom && y2 > box.bottom)) return false;
  if (!precise || !inst.precise()) return true;
  ShapeView shape;
  if (!shape.Init(inst)) return false;
  if (!shape.has_masks()) return true;

  const double ax = RoundHalfEven(x1), ay = RoundHalfEven(y1);
  const double bx = RoundHalfEven(x2), by = RoundHalfEven(y2);
  if (ax == bx || ay == by) return CollidesWithRectangle(inst, precise, ax, ay, bx, by);
  const double dx = bx - ax, dy = by - ay;
  // The walk stays within the box; the ends are compared as reals so that
  // far-away coordinates never overflow an integer.
  if (std::fabs(dy) > std::fabs(dx)) {
    const double lo = std::max<double>(box.top, std::min(ay, by));
    const double hi = std::min<double>(box.bottom, std::max(ay, by));
    if (!(lo <= hi)) return false;
    for (int64_t row = static_cast<int64_t>(lo); row <= static_cast<int64_t>(hi); ++row) {
      const double px = ax + (static_cast<double>(row) - ay) * dx / dy;
      if (shape.AtReal(px, static_cast<double>(row))) return true;
    }
  } else {
    const double lo = std::max<double>(box.left, ax);
    const double hi = std::min<double>(box.right, bx);
    if (!(lo <= hi)) return false;
    for (int64_t col = static_cast<int64_t>(lo); col <= static_cast<int64_t>(hi); ++col) {
      const double py = ay + (static_cast<double>(col) - ax) * dy / dx;
      if (shape.AtReal(static_cast<double>(col), py)) return true;
    }
  }
  return false;
}

}  // namespace lx
