// The input state the step reads and clears: keys and buttons held, pressed
// and released, the last key and character, the typed string, the wheel.
// Window event handlers fill it between steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lx {

struct RInputState {
  static constexpr int kKeyCount = 256;
  std::array<bool, kKeyCount> key_down{};
  std::array<bool, kKeyCount> key_pressed{};
  std::array<bool, kKeyCount> key_released{};
  // The last key that went down (keyboard_lastkey).
  int32_t last_key = 0;
  // The key last pressed while it is held, else 0 (keyboard_key).
  int32_t current_key = 0;
  char last_char = 0;
  std::string typed;
  // Buttons 1 left, 2 right, 3 middle; index 0 unused.
  std::array<bool, 4> button_down{};
  std::array<bool, 4> button_pressed{};
  std::array<bool, 4> button_released{};
  int32_t last_button = 0;
  int32_t current_button = 0;
  bool wheel_up = false;
  bool wheel_down = false;
};

RInputState& InputState();

// Window events.
void InputKeyDown(int32_t key);
void InputKeyUp(int32_t key);

// The end of every step: pressed and released marks and the wheel.
void ClearStepInput();
// Room start, loading a game, the game information: everything.
void ResetInput();

}  // namespace lx
