// The names of events as error messages and the debug form show them.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

// "Step Event", "Alarm Event for alarm 3", "Collision Event with object
// obj_wall", "Keyboard Event for <Left> Key", ... "<Unknown Event>" for a
// type outside 0..10.
std::string EventDisplayName(int32_t type, int32_t number);

// Names of key codes ("<Left>", "A-key", "Keypad 5", "F1"), "<unknown>"
// for codes without one.
std::string KeyName(int32_t key);
// Names of mouse event numbers, "<unknown>" for numbers without one.
std::string MouseEventName(int32_t number);
// Names of "other" event numbers, "<unknown>" for numbers without one.
std::string OtherEventName(int32_t number);

}  // namespace lx
