/*
 * Keeps the raw device state and routes each input event through DeliverInput. That function
 * updates this state, forwards the event to the input-state functions, and hands window and script
 * events to the observe hook. Keys go through ApplyKey, which also tracks raw key state and Num
 * Lock. Joystick events store axis, button and hat values in the forms that AxisPosition and
 * PovValue produce. Synthesised keys wait in synthetic until DeliverSyntheticKeys delivers them
 * with the game source, so they reach the input state but not the observe hook.
 */
#include "world/input_devices.h"

#include <algorithm>
#include <cmath>

#include "world/input_state.h"

namespace lx {

namespace {

constexpr int32_t kNumLock = 144;

bool ValidKey(int32_t key) { return key >= 0 && key < RInputState::kKeyCount; }

RJoystickState* Stick(int32_t stick) {
  // Only sticks 1 and 2 exist; any other number gives null and the event is dropped.
  if (stick < 1 || stick > 2) return nullptr;
  return &InputDevices().joysticks[static_cast<size_t>(stick - 1)];
}

void ApplyKey(int32_t key, bool down) {
  RInputDevices& d = InputDevices();
  if (ValidKey(key)) {
    // Checked before raw_down is set, so only a fresh press toggles Num Lock; auto-repeat downs do
    // not.
    if (down && key == kNumLock && !d.raw_down[key]) d.num_lock = !d.num_lock;
    d.raw_down[static_cast<size_t>(key)] = down;
  }
  if (down) {
    // Called even for keys outside 0..255, since the input state checks its own range.
    InputKeyDown(key);
  } else {
    InputKeyUp(key);
  }
}

}  // namespace

uint32_t AxisPosition(double value) {
  // Maps -1 to 0, 0 to 32767 and 1 to 65534; values beyond that are clamped to 0..65535.
  const double p = std::round((value + 1) * 32767);
  if (!(p >= 0)) return 0;  // NaN too
  return static_cast<uint32_t>(std::min(p, 65535.0));
}

double AxisValue(uint32_t position) { return position / 32767.0 - 1; }

uint32_t PovValue(double degrees) {
  if (!(degrees >= 0)) return RJoystickState::kPovCentred;
  // Stored in hundredths: 90 degrees becomes 9000, and 655.35 or more becomes the centred value.
  const double hundredths = std::round(degrees * 100);
  return hundredths >= RJoystickState::kPovCentred ? RJoystickState::kPovCentred
                                                   : static_cast<uint32_t>(hundredths);
}

double PovDegrees(uint32_t pov) {
  const double degrees = pov / 100.0;
  // The centred value 65535 gives 655.35, so anything above 360 reads as centred (-1).
  return degrees > 360 ? -1 : degrees;
}

RInputDevices& InputDevices() {
  static RInputDevices devices;
  return devices;
}

void DeliverInput(const RInputEvent& event, InputSource source) {
  RInputDevices& d = InputDevices();
  switch (event.kind) {
    case InputEventKind::kKeyDown:
      ApplyKey(event.code, true);
      break;
    case InputEventKind::kKeyUp:
      ApplyKey(event.code, false);
      break;
    case InputEventKind::kText:
      // Each byte goes through unsigned char, so bytes above 127 stay positive.
      for (char c : event.text) InputKeyTyped(static_cast<unsigned char>(c));
      break;
    case InputEventKind::kMouseMove:
      d.mouse_x = event.x;
      d.mouse_y = event.y;
      if (source == InputSource::kScript && d.place_pointer) d.place_pointer(event.x, event.y);
      break;
    case InputEventKind::kButtonDown:
      InputButtonDown(event.code);
      break;
    case InputEventKind::kButtonUp:
      InputButtonUp(event.code);
      break;
    case InputEventKind::kWheel:
      // Any code above 0 counts as up; 0 and below count as down.
      InputWheel(event.code > 0);
      break;
    case InputEventKind::kJoystickAxis:
      if (RJoystickState* s = Stick(event.stick);
          s && event.code >= 0 && event.code < RJoystickState::kAxisCount) {
        s->axis[static_cast<size_t>(event.code)] = AxisPosition(event.value);
      }
      break;
    case InputEventKind::kJoystickButtonDown:
    case InputEventKind::kJoystickButtonUp:
      if (RJoystickState* s = Stick(event.stick); s && event.code >= 1 && event.code <= 32) {
        // Button b sets bit b - 1, so button 1 is bit 0 and button 32 is bit 31.
        const uint32_t bit = 1u << (event.code - 1);
        if (event.kind == InputEventKind::kJoystickButtonDown) {
          s->buttons_down |= bit;
        } else {
          s->buttons_down &= ~bit;
        }
      }
      break;
    case InputEventKind::kJoystickPov:
      if (RJoystickState* s = Stick(event.stick)) s->pov = PovValue(event.value);
      break;
  }
  // Events from the game source never reach the observe hook.
  if (source != InputSource::kGame && d.observe) d.observe(event);
}

void DeliverSyntheticKeys() {
  RInputDevices& d = InputDevices();
  std::vector<std::pair<int32_t, bool>> keys;
  // Swapped out first, so keys queued while these are being delivered wait for the next call.
  keys.swap(d.synthetic);
  for (const auto& [key, down] : keys) {
    RInputEvent e;
    e.kind = down ? InputEventKind::kKeyDown : InputEventKind::kKeyUp;
    e.code = key;
    DeliverInput(e, InputSource::kGame);
  }
}

const RJoystickState& JoystickById(double id) { return InputDevices().joysticks[id == 2 ? 1 : 0]; }

// Also drops all hooks.
void ResetInputDevices() { InputDevices() = RInputDevices(); }

}  // namespace lx
