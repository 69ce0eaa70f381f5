#include "world/input_state.h"

namespace lx {

namespace {
bool ValidKey(int32_t key) { return key >= 0 && key < RInputState::kKeyCount; }
}  // namespace

RInputState& InputState() {
  static RInputState state;
  return state;
}

void InputKeyDown(int32_t key) {
  if (!ValidKey(key)) return;
  RInputState& s = InputState();
  s.last_key = key;
  s.current_key = key;
  // Auto-repeat gives no new press.
  if (!s.key_down[key]) s.key_pressed[key] = true;
  s.key_down[key] = true;
}

void InputKeyUp(int32_t key) {
  if (!ValidKey(key)) return;
  RInputState& s = InputState();
  if (s.current_key == key) s.current_key = 0;
  s.key_down[key] = false;
  s.key_released[key] = true;
}

void ClearStepInput() {
  RInputState& s = InputState();
  s.key_pressed.fill(false);
  s.key_released.fill(false);
  s.button_pressed.fill(false);
  s.button_released.fill(false);
  s.wheel_up = false;
  s.wheel_down = false;
}

void ResetInput() { InputState() = RInputState(); }

}  // namespace lx
