/*
 * Turns an event type and number into readable text. EventDisplayName picks a phrase for each
 * type. For the alarm, step, collision, keyboard, mouse, other, key press and key release types it
 * fills in the number in one of these ways: as a plain number, through StepName, as an object name
 * from the game data, or through KeyName, MouseEventName or OtherEventName. Each helper falls back
 * to "<unknown>" for numbers it has no name for, so every input gives some string.
 */
#include "world/event_names.h"

#include "data/game_data.h"

namespace lx {

namespace {

// One fallback text shared by all the name helpers, so they agree.
const char* const kUnknown = "<unknown>";

// Number 0 names nothing, so EventDisplayName(3, 0) gives " Step Event" with a leading space,
// while 1 gives "Begin Step Event".
std::string StepName(int32_t number) {
  switch (number) {
    case 0:
      return "";
    case 1:
      return "Begin";
    case 2:
      return "End";
    default:
      return kUnknown;
  }
}

}  // namespace

std::string KeyName(int32_t key) {
  switch (key) {
    case 0:
      return "<no key>";
    case 1:
      return "<any key>";
    case 8:
      return "<Backspace>";
    case 9:
      return "<Tab>";
    case 13:
      return "<Enter>";
    case 16:
      return "<Shift>";
    case 17:
      return "<Ctrl>";
    case 18:
      return "<Alt>";
    case 27:
      return "<Escape>";
    case 32:
      return "<Space>";
    case 33:
      return "<Page Up>";
    case 34:
      return "<Page Down>";
    case 35:
      return "<End>";
    case 36:
      return "<Home>";
    case 37:
      return "<Left>";
    case 38:
      return "<Up>";
    case 39:
      return "<Right>";
    case 40:
      return "<Down>";
    case 45:
      return "<Insert>";
    case 46:
      return "<Delete>";
    case 106:
      return "Keypad *";
    case 107:
      return "Keypad +";
    case 109:
      return "Keypad -";
    case 110:
      return "Keypad .";
    case 111:
      return "Keypad /";
    default:
      break;
  }
  // Digit and capital letter codes equal their ASCII characters, so the code itself is printed: 65
  // gives "A-key" and 48 gives "0-key".
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
    return std::string(1, static_cast<char>(key)) + "-key";
  }
  // Keypad digits run 96..105, so 101 gives "Keypad 5".
  if (key >= 96 && key <= 105) return "Keypad " + std::to_string(key - 96);
  // Function keys run 112..123, so 112 gives "F1" and 123 gives "F12".
  if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
  return kUnknown;
}

std::string MouseEventName(int32_t number) {
  static const char* const kFirst[] = {"Left Button",     "Right Button",  "Middle Button",
                                       "No Button",       "Left Pressed",  "Right Pressed",
                                       "Middle Pressed",  "Left Released", "Right Released",
                                       "Middle Released", "Mouse Enter",   "Mouse Leave"};
  static const char* const kDirections[] = {"Left", "Right", "Up", "Down"};
  static const char* const kGlobal[] = {
      "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
      "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
      "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  // The first twelve numbers index kFirst directly.
  if (number >= 0 && number <= 11) return kFirst[number];
  // Each joystick has four directions, then eight buttons one number later.
  for (int stick = 1; stick <= 2; ++stick) {
    // Stick 1's numbers start at 16 and stick 2's at 31. Number base + 4 is skipped, so for stick
    // 1 number 21 is "Joystick 1 Button 1" and 28 is "Joystick 1 Button 8".
    const int32_t base = stick == 1 ? 16 : 31;
    const std::string prefix = "Joystick " + std::to_string(stick) + " ";
    if (number >= base && number < base + 4) return prefix + kDirections[number - base];
    if (number >= base + 5 && number < base + 13) {
      return prefix + "Button " + std::to_string(number - base - 4);
    }
  }
  // Numbers 50..58 index kGlobal from its start, so 53 gives "Glob Left Pressed".
  if (number >= 50 && number <= 58) return kGlobal[number - 50];
  if (number == 60) return "Mouse Wheel Up";
  if (number == 61) return "Mouse Wheel Down";
  return kUnknown;
}

std::string OtherEventName(int32_t number) {
  static const char* const kNames[] = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
      "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
  if (number >= 0 && number <= 9) return kNames[number];
  // The sixteen user events take numbers 10..25, so 12 gives "User Defined 2".
  if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
  return kUnknown;
}

std::string EventDisplayName(int32_t type, int32_t number) {
  switch (type) {
    case 0:
      return "Create Event";
    case 1:
      return "Destroy Event";
    case 2:
      return "Alarm Event for alarm " + std::to_string(number);
    case 3:
      return StepName(number) + " Step Event";
    case 4:
      // The name comes from the object list in the game data; what it returns for an index without
      // an object is decided by that list.
      return "Collision Event with object " + GetGameData().objects.Name(number);
    case 5:
      return "Keyboard Event for " + KeyName(number) + " Key";
    case 6:
      return "Mouse Event for " + MouseEventName(number);
    case 7:
      return "Other Event: " + OtherEventName(number);
    case 8:
      return "Draw Event";
    case 9:
      return "Key Press Event for " + KeyName(number) + " Key";
    case 10:
      return "Key Release Event for " + KeyName(number) + " Key";
    default:
      return "<Unknown Event>";
  }
}

}  // namespace lx
