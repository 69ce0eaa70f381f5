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

// The typed string keeps this many characters before one is added.
inline constexpr size_t kTypedLimit = 1024;

// Window events. Key codes go through the key map first; codes that map
// outside 0..255 are dropped.
void InputKeyDown(int32_t key);
void InputKeyUp(int32_t key);
// A character typed: backspace (8) takes the last character off the typed
// string, characters below 32 are not added.
void InputKeyTyped(unsigned char ch);
// Buttons 1 left, 2 right, 3 middle; others are dropped.
void InputButtonDown(int32_t button);
void InputButtonUp(int32_t button);
void InputWheel(bool up);
// The window's close button: Escape goes down and becomes the last and
// current key, so the Escape setting decides whether the game ends.
void InputCloseRequested();

// The key map (identity at start). Setting an index outside 0..255 does
// nothing; reading one gives the index back.
void SetKeyMap(int32_t key, int32_t to);
int32_t KeyMap(int32_t key);
void ResetKeyMap();

// The end of every step: pressed and released marks and the wheel.
void ClearStepInput();
// Room start, loading a game, the game information: everything but the key
// map.
void ResetInput();

}  // namespace lx
