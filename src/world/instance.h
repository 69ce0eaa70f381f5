// CInstance: one live copy of an object in the current room: position,
// motion, animation, collision box, alarms, path and time-line cursors, and
// its own variables.
//
// The fields that other fields depend on (position, sprite, mask, scales,
// angle, the four motion values, the box, the path positions) are private:
// change them through their setters so that the box and the motion stay
// consistent. Everything else is a plain public field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/variables.h"

namespace lx {

class CObject;
class CSprite;

class CInstance {
 public:
  static constexpr int kAlarmCount = 12;
  // Box of an instance without a collision sprite.
  static constexpr int32_t kNoBox = -100000;

  CInstance() = default;
  // A bare record: the defaults, with this id and object index, at (0, 0).
  // Nothing is looked up; Create() makes a full instance of an object.
  CInstance(int32_t instance_id, int32_t object) : id(instance_id), object_index(object) {}

  // Sets the object (its sprite, mask, depth and flags), the position, the
  // id and every other default, clears the variables and refreshes the box.
  void Create(int32_t instance_id, double x, double y, int32_t object);
  // Stores the object index; when the object exists, takes over its sprite,
  // mask, depth, solid, visible and persistent. Refreshes the box.
  void SetObject(int32_t object);
  // The object `object_index` names, or nullptr.
  CObject* object() const;

  // Every field of the other instance, id and object included, and a copy
  // of its variables.
  void CopyFrom(const CInstance& other);

  // ---- Position, sprite and collision shape --------------------------------
  double x() const { return x_; }
  double y() const { return y_; }
  // Refreshes the box only when x or y changes.
  void SetPosition(double x, double y);
  void SetX(double x) { SetPosition(x, y_); }
  void SetY(double y) { SetPosition(x_, y); }

  int32_t sprite_index() const { return sprite_index_; }
  // image_index goes back to 0 when its frame is past the new sprite's last.
  void SetSprite(int32_t sprite);
  int32_t mask_index() const { return mask_index_; }
  void SetMask(int32_t mask);
  double image_xscale() const { return image_xscale_; }
  double image_yscale() const { return image_yscale_; }
  double image_angle() const { return image_angle_; }
  void SetImageXscale(double scale);
  void SetImageYscale(double scale);
  void SetImageAngle(double angle);
  // Frame count of sprite_index's sprite, 0 when it does not exist.
  int32_t ImageCount() const;

  // The box in room pixels, inclusive; kNoBox on every side without a
  // collision sprite. `precise` copies the collision sprite's flag.
  int32_t bbox_left() const { return bbox_left_; }
  int32_t bbox_top() const { return bbox_top_; }
  int32_t bbox_right() const { return bbox_right_; }
  int32_t bbox_bottom() const { return bbox_bottom_; }
  bool precise() const { return precise_; }
  // Recomputes the box and the precise flag from the collision sprite.
  void RefreshBoundingBox();
  // Used by the box computation only.
  void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom, bool precise);

  // ---- Motion ----------------------------------------------------------------
  double direction() const { return direction_; }
  double speed() const { return speed_; }
  double hspeed() const { return hspeed_; }
  double vspeed() const { return vspeed_; }
  // Each does nothing when the value is unchanged. Direction and speed
  // recompute hspeed and vspeed; hspeed and vspeed recompute direction and
  // speed.
  void SetDirection(double direction);
  void SetSpeed(double speed);
  void SetHspeed(double hspeed);
  void SetVspeed(double vspeed);
  // Adds a vector of length `amount` in direction `dir` (degrees).
  void AddMotion(double amount, double dir);
  // Stores the four values as they are (restoring a saved instance, whose
  // values are already consistent).
  void SetMotionRaw(double direction, double speed, double hspeed, double vspeed);
  // The once-per-step friction and gravity.
  void ApplyFrictionAndGravity();
  // Advances image_index by image_speed; true when it wrapped past the last
  // frame, which earns the Animation End event (the caller performs it).
  bool AdvanceAnimation();

  // ---- Alarms -----------------------------------------------------------------
  // -1 (not set) for an index outside 0..11; setting such an index does
  // nothing.
  int32_t GetAlarm(int index) const;
  void SetAlarm(int index, int32_t value);

  // ---- Paths --------------------------------------------------------------------
  double path_position() const { return path_position_; }
  double path_positionprevious() const { return path_positionprevious_; }
  // Both clamp into [0, 1].
  void SetPathPosition(double position);
  void SetPathPositionPrevious(double position);

  // ---- Plain fields -------------------------------------------------------------
  int32_t id = 0;
  double image_index = 0;
  double image_speed = 1;
  double image_alpha = 1;
  int32_t image_blend = 0xFFFFFF;
  double depth = 0;
  double xstart = 0;
  double ystart = 0;
  double xprevious = 0;
  double yprevious = 0;
  double friction = 0;
  double gravity_direction = 270;
  double gravity = 0;
  bool visible = true;
  bool solid = false;
  bool persistent = false;
  int32_t object_index = 0;
  CVariableList variables;
  // Destroyed; stays in the room's list until the next purge.
  bool deleted = false;
  // Lives in the room's inactive list.
  bool deactivated = false;
  int32_t path_index = -1;
  double path_speed = 0;
  double path_scale = 1;
  double path_orientation = 0;
  int32_t path_endaction = 0;
  // Where the path's start was placed.
  double path_xstart = 0;
  double path_ystart = 0;
  int32_t timeline_index = -1;
  double timeline_position = 0;
  double timeline_speed = 1;
  // Per-instance code from the room editor.
  std::string creation_code;

 private:
  // direction and speed from hspeed and vspeed, and the reverse.
  void ComputeDirectionAndSpeed();
  void ComputeHspeedAndVspeed();

  int32_t sprite_index_ = -1;
  double image_xscale_ = 1;
  double image_yscale_ = 1;
  double image_angle_ = 0;
  int32_t mask_index_ = -1;
  bool precise_ = false;
  double x_ = 0;
  double y_ = 0;
  double direction_ = 0;
  double speed_ = 0;
  double hspeed_ = 0;
  double vspeed_ = 0;
  int32_t bbox_left_ = kNoBox;
  int32_t bbox_top_ = kNoBox;
  int32_t bbox_right_ = kNoBox;
  int32_t bbox_bottom_ = kNoBox;
  std::array<int32_t, kAlarmCount> alarm_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  double path_position_ = 0;
  double path_positionprevious_ = 0;
};

// The last instance id handed out; instances created at run time take the
// next one. Set from the rooms section and from saved games.
int32_t LastInstanceId();
void SetLastInstanceId(int32_t id);
// Advances the counter and returns the new id.
int32_t NextInstanceId();

}  // namespace lx
