// The devices behind the input state: every key, character, mouse and
// joystick event passes through DeliverInput, whichever its source (the
// window, an input script, or game code synthesising keys), so that a
// recording sees what the game saw. Also kept here: the mouse position in
// the window, the two joysticks, the keys as the platform knows them
// (before the key map) and Num Lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lx {

enum class InputEventKind {
  kKeyDown,             // code: virtual key
  kKeyUp,               // code: virtual key
  kText,                // text: characters typed, one byte each
  kMouseMove,           // x, y: point in the window's client area
  kButtonDown,          // code: 1 left, 2 right, 3 middle
  kButtonUp,            // code: as above
  kWheel,               // code: 1 up, -1 down
  kJoystickAxis,        // stick 1 or 2; code: axis 0..5 (x y z r u v); value -1..1
  kJoystickButtonDown,  // stick; code: button 1..32
  kJoystickButtonUp,    // stick; code: button 1..32
  kJoystickPov,         // stick; value: degrees, -1 centred
};

enum class InputSource {
  kWindow,  // the player
  kScript,  // an input script
  kGame,    // keys that game code synthesises; never recorded
};

struct RInputEvent {
  InputEventKind kind = InputEventKind::kKeyDown;
  int32_t code = 0;
  int32_t stick = 1;
  int32_t x = 0, y = 0;
  double value = 0;
  std::string text;
  bool operator==(const RInputEvent&) const = default;
};

// One joystick as the game functions and the joystick phase read it.
struct RJoystickState {
  static constexpr int kAxisCount = 6;
  static constexpr uint32_t kCentre = 32767;
  static constexpr uint32_t kPovCentred = 65535;
  bool present = false;
  std::string name;
  int32_t axes = 0;
  int32_t buttons = 0;
  bool has_pov = false;
  // 0..65535, centre near 32767: x, y, z, rudder, fifth, sixth.
  std::array<uint32_t, kAxisCount> axis{kCentre, kCentre, kCentre, kCentre, kCentre, kCentre};
  // Bit b - 1 for button b.
  uint32_t buttons_down = 0;
  // Hundredths of a degree clockwise from forward; kPovCentred when centred.
  uint32_t pov = kPovCentred;
};

// An axis value -1..1 as a position 0..65535 (rounded, kept within), and
// back.
uint32_t AxisPosition(double value);
double AxisValue(uint32_t position);
// Degrees (negative: centred) as a hat value, and back (-1 when centred).
uint32_t PovValue(double degrees);
double PovDegrees(uint32_t pov);

struct RInputDevices {
  // The mouse in the window's client area.
  int32_t mouse_x = 0;
  int32_t mouse_y = 0;
  std::array<RJoystickState, 2> joysticks;
  // Keys held as the platform knows them, before the key map.
  std::array<bool, 256> raw_down{};
  bool num_lock = false;
  // Key events that game code synthesised, delivered with the next window
  // messages (virtual key, down).
  std::vector<std::pair<int32_t, bool>> synthetic;
  // An input script drives the mouse and the joysticks; the window's are
  // not read.
  bool scripted = false;

  // Told every event from the window or a script (recording).
  std::function<void(const RInputEvent&)> observe;
  // Asked to put the pointer where a script moved the mouse.
  std::function<void(int32_t x, int32_t y)> place_pointer;
  // The platform's key state at this moment (keyboard_check_direct).
  std::function<bool(int32_t key)> key_held_now;
  // While game code waits for a key or a click: brings the input a script
  // holds for later at once; false when it has none.
  std::function<bool()> bring_input;
  // Whether a player can give input at all (a window someone sees).
  std::function<bool()> player_present;
};

RInputDevices& InputDevices();

// Carries one event into the input state and the devices.
void DeliverInput(const RInputEvent& event, InputSource source);
// Delivers the synthesised keys (part of processing window messages).
void DeliverSyntheticKeys();
// The joystick that an id names: 2 exactly the second, any other the first.
const RJoystickState& JoystickById(double id);

// Back to the start: no joysticks, no keys, mouse at 0, no hooks.
void ResetInputDevices();

}  // namespace lx
