/*
 * Keeps each instance's derived state consistent with what its setters change. A change of
 * position, sprite, mask, scale or angle recomputes the collision box with ComputeBoundingBox, and
 * SetBoundingBox stores a box and reports it through NoteBoundingBoxChange. Motion is held as two
 * linked pairs: setting direction or speed recomputes hspeed and vspeed, and setting either
 * component recomputes direction and speed. Snap strips rounding noise from both. The file also
 * keeps the global counter from which new instance ids are drawn.
 */
#include "world/instance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/game_data.h"
#include "functions/rounding.h"
#include "world/bounding_box.h"
#include "world/collision_broadphase.h"
#include "world/object.h"
#include "world/sprite.h"

namespace lx {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Values this close to a whole number are taken as that number, so that
// motion in the axis directions does not drift by rounding noise.
double Snap(double v) {
  double r = RoundHalfEven(v);
  // 2.99999 rounds to 3 and lies within 0.0001 of it, so 3 is returned; 2.9 is returned unchanged.
  return std::fabs(v - r) < 0.0001 ? r : v;
}

// Maps any angle into [0, 360): -90 gives -90 - (-1) * 360 = 270, and 450 gives 90.
double ReduceAngle(double a) { return a - std::floor(a / 360.0) * 360.0; }

// The first NextInstanceId after start returns 100001.
int32_t g_last_instance_id = 100000;

}  // namespace

int32_t LastInstanceId() { return g_last_instance_id; }
void SetLastInstanceId(int32_t id) { g_last_instance_id = id; }
int32_t NextInstanceId() { return ++g_last_instance_id; }

void CInstance::Create(int32_t instance_id, double x, double y, int32_t object) {
  *this = CInstance();
  id = instance_id;
  x_ = xstart = xprevious = x;
  y_ = ystart = yprevious = y;
  // Runs after the position is stored, so the box it refreshes is placed at the new x and y.
  SetObject(object);
}

void CInstance::SetObject(int32_t object) {
  object_index = object;
  if (const CObject* obj = this->object()) {
    SetSprite(obj->sprite);
    mask_index_ = obj->mask;
    depth = obj->depth;
    solid = obj->solid;
    visible = obj->visible;
    persistent = obj->persistent;
  }
  RefreshBoundingBox();
}

CObject* CInstance::object() const { return GetGameData().objects.Get(object_index); }

void CInstance::CopyFrom(const CInstance& other) {
  // Self-assignment is skipped, but the change is still noted because no setter ran to report the
  // copied box.
  if (&other != this) *this = other;
  NoteBoundingBoxChange(this);
}

void CInstance::SetPosition(double x, double y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  RefreshBoundingBox();
}

void CInstance::SetSprite(int32_t sprite) {
  sprite_index_ = sprite;
  // The floor is compared with the frame count. With 4 frames, 3.7 stays and 4.2 goes back to 0. A
  // missing sprite counts 0 frames, so any non-negative index goes back to 0.
  if (std::floor(image_index) >= ImageCount()) image_index = 0;
  RefreshBoundingBox();
}

void CInstance::SetMask(int32_t mask) {
  mask_index_ = mask;
  RefreshBoundingBox();
}

void CInstance::SetImageXscale(double scale) {
  if (scale == image_xscale_) return;
  image_xscale_ = scale;
  RefreshBoundingBox();
}

void CInstance::SetImageYscale(double scale) {
  if (scale == image_yscale_) return;
  image_yscale_ = scale;
  RefreshBoundingBox();
}

void CInstance::SetImageAngle(double angle) {
  if (angle == image_angle_) return;
  image_angle_ = angle;
  RefreshBoundingBox();
}

int32_t CInstance::ImageCount() const {
  const CSprite* sprite = GetGameData().sprites.Get(sprite_index_);
  return sprite ? sprite->frame_count() : 0;
}

void CInstance::RefreshBoundingBox() { ComputeBoundingBox(*this); }

void CInstance::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               bool precise) {
  bbox_left_ = left;
  bbox_top_ = top;
  bbox_right_ = right;
  bbox_bottom_ = bottom;
  precise_ = precise;
  NoteBoundingBoxChange(this);
}

void CInstance::SetDirection(double direction) {
  if (direction == direction_) return;
  // The equality test uses the unreduced value, so 450 against a stored 90 still recomputes and
  // stores 90.
  direction_ = ReduceAngle(direction);
  ComputeHspeedAndVspeed();
}

void CInstance::SetSpeed(double speed) {
  if (speed == speed_) return;
  speed_ = speed;
  ComputeHspeedAndVspeed();
}

void CInstance::SetHspeed(double hspeed) {
  if (hspeed == hspeed_) return;
  hspeed_ = hspeed;
  ComputeDirectionAndSpeed();
}

void CInstance::SetVspeed(double vspeed) {
  if (vspeed == vspeed_) return;
  vspeed_ = vspeed;
  ComputeDirectionAndSpeed();
}

void CInstance::AddMotion(double amount, double dir) {
  hspeed_ += std::cos(dir * kDegrees) * amount;
  // The room's y grows downward, so the vertical part is subtracted: direction 90 with amount 2
  // lowers vspeed by 2, which is upward.
  vspeed_ -= std::sin(dir * kDegrees) * amount;
  ComputeDirectionAndSpeed();
}

// No Snap and no recomputation happen here.
void CInstance::SetMotionRaw(double direction, double speed, double hspeed, double vspeed) {
  direction_ = direction;
  speed_ = speed;
  hspeed_ = hspeed;
  vspeed_ = vspeed;
}

void CInstance::ComputeDirectionAndSpeed() {
  const double h = hspeed_;
  const double v = vspeed_;
  double dir;
  if (h == 0) {
    // With no horizontal part, moving down (v > 0) is 270, up is 90, and standing still is 0.
    dir = v > 0 ? 270 : (v < 0 ? 90 : 0);
  } else {
    // The room's y axis points down, so the angle is mirrored.
    double a = std::atan2(v, h) / kDegrees;
    // h = 1, v = -1 (up-right) gives atan2 = -45, so dir = 45. h = 1, v = 1 gives a = 45, so dir =
    // 315.
    dir = a > 0 ? 360 - a : -a;
  }
  direction_ = ReduceAngle(Snap(dir));
  // Speed is taken as a length here, so it is never negative after this call.
  speed_ = Snap(std::sqrt(h * h + v * v));
}

void CInstance::ComputeHspeedAndVspeed() {
  // Direction 90 at speed 3 gives a cosine term near 1.8e-16, which Snap turns into 0, and vspeed
  // -3.
  hspeed_ = Snap(std::cos(direction_ * kDegrees) * speed_);
  vspeed_ = Snap(-std::sin(direction_ * kDegrees) * speed_);
}

void CInstance::ApplyFrictionAndGravity() {
  if (friction != 0) {
    const double s = speed_;
    // Friction moves the speed toward zero. If it would cross zero the speed stops at 0: speed 0.3
    // with friction 0.5 gives -0.2, so 0. A speed of 0 is left alone.
    const double slowed = s > 0 ? s - friction : s + friction;
    if ((s > 0 && slowed < 0) || (s < 0 && slowed > 0)) {
      SetSpeed(0);
    } else if (s != 0) {
      SetSpeed(slowed);
    }
  }
  // Gravity is added after friction as a motion vector. With the default direction 270, it adds to
  // vspeed.
  if (gravity != 0) AddMotion(gravity, gravity_direction);
}

bool CInstance::AdvanceAnimation() {
  image_index += image_speed;
  const int32_t count = ImageCount();
  // With 4 frames, index 3.5 at speed 1 becomes 4.5; its floor 4 is not below 4, so it wraps to
  // 0.5 and returns true.
  if (std::floor(image_index) < count) return false;
  image_index -= count;
  return true;
}

int32_t CInstance::GetAlarm(int index) const {
  // -1 is the "not set" value that the alarm array also starts with.
  return index >= 0 && index < kAlarmCount ? alarm_[index] : -1;
}

void CInstance::SetAlarm(int index, int32_t value) {
  if (index >= 0 && index < kAlarmCount) alarm_[index] = value;
}

void CInstance::SetPathPosition(double position) {
  path_position_ = std::clamp(position, 0.0, 1.0);
}

void CInstance::SetPathPositionPrevious(double position) {
  path_positionprevious_ = std::clamp(position, 0.0, 1.0);
}

}  // namespace lx
