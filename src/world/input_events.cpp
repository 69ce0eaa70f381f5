/*
 * Turns the input state of the current step into events. KeyboardEvents and JoystickEvents send
 * each event to every instance of the objects listed for its number. MouseEvents first records the
 * new room point in MousePositions and GameValues. It then sends button, pressed and released
 * events both to the instances under the point and to all, then enter and leave events by
 * comparing the point with the previous one, then the wheel events. Mouse walks stop once a room
 * change is pending.
 */
#include "world/input_events.h"

#include <cstdint>

#include "world/collision_shapes.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/game_state.h"
#include "world/input_devices.h"
#include "world/input_state.h"
#include "world/instance.h"
#include "world/instance_lists.h"
#include "world/object.h"
#include "world/room_change.h"

namespace lx {

namespace {

constexpr int32_t kNoKey = 0, kAnyKey = 1;
// Numbers 0 and 1 are "no key" and "any key", so real keys start at 8.
constexpr int32_t kFirstKey = 8;

// Mouse event numbers.
constexpr int32_t kNoButton = 3;
constexpr int32_t kGlobalPress = 12, kGlobalRelease = 13;
constexpr int32_t kMouseEnter = 10, kMouseLeave = 11;
constexpr int32_t kWheelUp = 60, kWheelDown = 61;
// Adding the button number 1..3 gives 50..52 for held, 53..55 for pressed and 56..58 for released,
// matching the global names.
constexpr int32_t kGlobalButton = 49, kGlobalPressed = 52, kGlobalReleased = 55;

// Joystick event numbers: directions left, right, up, down, then buttons.
constexpr int32_t kStickDirections[2] = {16, 31};
constexpr int32_t kStickButtons[2] = {21, 36};
// Axis positions between these two fire no direction; the band lies around the centre 32767.
constexpr uint32_t kLow = 20000, kHigh = 44000;

// One keyboard-type event for every key whose mark is set, then no key or
// any key.
template <typename Marked>
void KeyEvents(int32_t type, Marked marked) {
  bool any = false;
  for (int32_t k = kFirstKey; k < RInputState::kKeyCount; ++k) {
    if (!marked(k)) continue;
    any = true;
    PerformEventByObjectList(type, k);
  }
  // Sent once per type: "any key" when at least one key fired, "no key" otherwise.
  PerformEventByObjectList(type, any ? kAnyKey : kNoKey);
}

// The event for the instances of the listed objects that `on` accepts.
template <typename On>
void PerformFor(int32_t number, On on) {
  InstanceLists& lists = GetInstanceLists();
  // The list is fetched again on every pass, so its current length is used if game code rebuilds
  // the lists during an event.
  for (size_t k = 0; k < EventObjectList(kEventMouse, number).size(); ++k) {
    const int32_t object = EventObjectList(kEventMouse, number)[k];
    const int32_t count = lists.ObjectInstanceCount(object);
    for (int32_t p = 0; p < count; ++p) {
      // Checked before each instance, so no further mouse events run once the room is about to
      // change.
      if (RoomChangePending()) return;
      CInstance* inst = lists.ObjectInstanceAt(object, p);
      if (inst && !inst->deleted && on(*inst)) {
        PerformEvent(inst, inst, inst->object_index, kEventMouse, number);
      }
    }
  }
}

void PerformUnder(int32_t number, double x, double y) {
  PerformFor(number, [&](const CInstance& inst) { return CollidesWithPoint(inst, true, x, y); });
}

void PerformForAll(int32_t number) { PerformEventByObjectList(kEventMouse, number); }

}  // namespace

RMousePositions& MousePositions() {
  static RMousePositions positions;
  return positions;
}

void KeyboardEvents() {
  const RInputState& s = InputState();
  // Held or pressed, so a key pressed and released within one step still gets its keyboard event.
  KeyEvents(kEventKeyboard, [&](int32_t k) { return s.key_down[k] || s.key_pressed[k]; });
  KeyEvents(kEventKeyPress, [&](int32_t k) { return s.key_pressed[k]; });
  KeyEvents(kEventKeyRelease, [&](int32_t k) { return s.key_released[k]; });
}

void JoystickEvents() {
  for (int j = 0; j < 2; ++j) {
    // Read once: the events may change what game code sees, not this pass.
    const RJoystickState stick = InputDevices().joysticks[static_cast<size_t>(j)];
    if (!stick.present) continue;
    const int32_t d = kStickDirections[j];
    // Axis 0 is left/right and axis 1 is up/down, so a stick pushed diagonally fires two
    // directions.
    if (stick.axis[0] < kLow) PerformForAll(d);
    if (stick.axis[0] > kHigh) PerformForAll(d + 1);
    if (stick.axis[1] < kLow) PerformForAll(d + 2);
    if (stick.axis[1] > kHigh) PerformForAll(d + 3);
    for (int32_t b = 0; b < 8; ++b) {
      // Only buttons 1..8 have events: stick 1 uses numbers 21..28 and stick 2 uses 36..43.
      if (stick.buttons_down & (1u << b)) PerformForAll(kStickButtons[j] + b);
    }
  }
}

void MouseEvents(double room_x, double room_y) {
  RMousePositions& m = MousePositions();
  // The old current point becomes the previous one, which enter and leave compare against.
  m.previous_x = m.current_x;
  m.previous_y = m.current_y;
  m.current_x = room_x;
  m.current_y = room_y;
  GameValues().mouse_x = room_x;
  GameValues().mouse_y = room_y;
  const double x = room_x, y = room_y;
  const RInputState& s = InputState();

  bool any = false;
  for (int32_t b = 1; b <= 3; ++b) {
    if (!s.button_down[b] && !s.button_pressed[b]) continue;
    any = true;
    // Button b uses number b - 1: left is 0, right 1, middle 2.
    PerformUnder(b - 1, x, y);
    PerformForAll(kGlobalButton + b);
  }
  // The no-button event goes to instances under the mouse only when no button is held or pressed.
  if (!any) PerformUnder(kNoButton, x, y);
  for (int32_t b = 1; b <= 3; ++b) {
    if (!s.button_pressed[b]) continue;
    // Pressed events use numbers 4..6 here, and released events use 7..9 below.
    PerformUnder(b + 3, x, y);
    PerformForAll(kGlobalPress);
    PerformForAll(kGlobalPressed + b);
  }
  for (int32_t b = 1; b <= 3; ++b) {
    if (!s.button_released[b]) continue;
    PerformUnder(b + 6, x, y);
    PerformForAll(kGlobalRelease);
    PerformForAll(kGlobalReleased + b);
  }
  const double px = m.previous_x, py = m.previous_y;
  PerformFor(kMouseEnter, [&](const CInstance& inst) {
    // Enter needs the instance to cover the new point but not the old one; leave is the reverse.
    return CollidesWithPoint(inst, true, x, y) && !CollidesWithPoint(inst, true, px, py);
  });
  PerformFor(kMouseLeave, [&](const CInstance& inst) {
    return CollidesWithPoint(inst, true, px, py) && !CollidesWithPoint(inst, true, x, y);
  });
  // The wheel marks come from the input state, so each wheel event fires at most once per step.
  if (s.wheel_up) PerformForAll(kWheelUp);
  if (s.wheel_down) PerformForAll(kWheelDown);
}

}  // namespace lx
