/*
 * Keeps the per-step input state that the input phases and game functions read. DeliverInput feeds
 * the Input* functions. Keys pass through a key map, which is the identity until SetKeyMap changes
 * it, before setting held, pressed and released marks; buttons and the wheel set their marks
 * directly. ClearStepInput drops the pressed, released and wheel marks after a step but leaves
 * held keys and buttons in place.
 */
#include "world/input_state.h"

#include <numeric>

namespace lx {

namespace {

constexpr int32_t kEscape = 27;

bool ValidKey(int32_t key) { return key >= 0 && key < RInputState::kKeyCount; }
bool ValidButton(int32_t button) { return button >= 1 && button <= 3; }

std::array<int32_t, RInputState::kKeyCount>& Map() {
  // Each code maps to itself until changed.
  static std::array<int32_t, RInputState::kKeyCount> map = [] {
    std::array<int32_t, RInputState::kKeyCount> identity{};
    std::iota(identity.begin(), identity.end(), 0);
    return identity;
  }();
  return map;
}

}  // namespace

RInputState& InputState() {
  static RInputState state;
  return state;
}

void InputKeyDown(int32_t key) {
  if (!ValidKey(key)) return;
  const int32_t c = Map()[key];
  // A key mapped outside 0..255 is dropped entirely.
  if (!ValidKey(c)) return;
  RInputState& s = InputState();
  s.last_key = c;
  s.current_key = c;
  // Auto-repeat gives no new press.
  if (!s.key_down[c]) s.key_pressed[c] = true;
  s.key_down[c] = true;
}

void InputKeyUp(int32_t key) {
  if (!ValidKey(key)) return;
  const int32_t c = Map()[key];
  if (!ValidKey(c)) return;
  RInputState& s = InputState();
  // Releasing a key other than the current one leaves current_key alone.
  if (s.current_key == c) s.current_key = 0;
  s.key_down[c] = false;
  s.key_released[c] = true;
}

void InputKeyTyped(unsigned char ch) {
  RInputState& s = InputState();
  s.last_char = static_cast<char>(ch);
  // Cut to the last kTypedLimit characters before the new one is added.
  if (s.typed.size() > kTypedLimit) s.typed.erase(0, s.typed.size() - kTypedLimit);
  if (ch == 8) {
    if (!s.typed.empty()) s.typed.pop_back();
  } else if (ch > 31) {
    s.typed += static_cast<char>(ch);
  }
}

void InputButtonDown(int32_t button) {
  if (!ValidButton(button)) return;
  RInputState& s = InputState();
  s.last_button = button;
  s.current_button = button;
  s.button_down[button] = true;
  s.button_pressed[button] = true;
}

void InputButtonUp(int32_t button) {
  if (!ValidButton(button)) return;
  RInputState& s = InputState();
  // Cleared on any button's release, even while another button is still held.
  s.current_button = 0;
  s.button_down[button] = false;
  s.button_released[button] = true;
}

void InputWheel(bool up) {
  RInputState& s = InputState();
  (up ? s.wheel_up : s.wheel_down) = true;
}

void InputCloseRequested() {
  RInputState& s = InputState();
  // Marks Escape as held without a pressed mark, as if it were already down.
  s.key_down[kEscape] = true;
  s.last_key = kEscape;
  s.current_key = kEscape;
}

void SetKeyMap(int32_t key, int32_t to) {
  if (ValidKey(key)) Map()[key] = to;
}

// Codes outside the table map to themselves.
int32_t KeyMap(int32_t key) { return ValidKey(key) ? Map()[key] : key; }

void ResetKeyMap() { std::iota(Map().begin(), Map().end(), 0); }

void ClearStepInput() {
  RInputState& s = InputState();
  s.key_pressed.fill(false);
  s.key_released.fill(false);
  s.button_pressed.fill(false);
  s.button_released.fill(false);
  s.wheel_up = false;
  s.wheel_down = false;
}

// Leaves the key map as it is, since the map is kept apart from this state.
void ResetInput() { InputState() = RInputState(); }

}  // namespace lx
