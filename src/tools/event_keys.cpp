/*
 * Turns event ids (a type and a number) into readable keys and back again. EventKey takes the
 * type's word from kTypeWords and adds a suffix: a name from a lookup, "begin" or "end", or the
 * decimal number. ParseEventKey splits a key at its first underscore, accepts a plain number for
 * any type, and otherwise tries the same names. The key, mouse and other name tables are each
 * built on first use into maps that work in both directions.
 */
#include "tools/event_keys.h"

#include <array>
#include <map>
#include <vector>

#include "world/object.h"

namespace lx {

namespace {

// The word of each event type, by type number.
constexpr std::array<std::string_view, kEventTypeCount> kTypeWords = {
    "create", "destroy", "alarm", "step",  "collision", "keyboard",
    "mouse",  "other",   "draw",  "press", "release"};

struct NamedNumber {
  int32_t number;
  std::string name;
};

// Keys are listed with their numbers. The loops add digit0..digit9 at 48..57, numpad0..numpad9 at
// 96..105, a..z at 65..90, and f1..f12 at 112..123.
std::vector<NamedNumber> KeyNames() {
  std::vector<NamedNumber> names = {
      {0, "nokey"},      {1, "anykey"},    {8, "backspace"},  {9, "tab"},       {13, "enter"},
      {16, "shift"},     {17, "ctrl"},     {18, "alt"},       {27, "escape"},   {32, "space"},
      {33, "pageup"},    {34, "pagedown"}, {35, "end"},       {36, "home"},     {37, "left"},
      {38, "up"},        {39, "right"},    {40, "down"},      {45, "insert"},   {46, "delete"},
      {106, "multiply"}, {107, "add"},     {109, "subtract"}, {110, "decimal"}, {111, "divide"}};
  for (int i = 0; i <= 9; ++i) {
    names.push_back({48 + i, "digit" + std::to_string(i)});
    names.push_back({96 + i, "numpad" + std::to_string(i)});
  }
  for (int i = 0; i < 26; ++i)
    names.push_back({65 + i, std::string(1, static_cast<char>('a' + i))});
  for (int i = 1; i <= 12; ++i) names.push_back({111 + i, "f" + std::to_string(i)});
  return names;
}

std::vector<NamedNumber> MouseNames() {
  std::vector<NamedNumber> names = {
      {0, "left_button"},    {1, "right_button"},    {2, "middle_button"},  {3, "no_button"},
      {4, "left_pressed"},   {5, "right_pressed"},   {6, "middle_pressed"}, {7, "left_released"},
      {8, "right_released"}, {9, "middle_released"}, {10, "enter"},         {11, "leave"},
      {60, "wheel_up"},      {61, "wheel_down"}};
  // Joystick 1 gets directions 16..19 and buttons 21..28; joystick 2 gets directions 31..34 and
  // buttons 36..43.
  const char* directions[] = {"left", "right", "up", "down"};
  for (int j = 0; j < 2; ++j) {
    std::string stick = "joystick" + std::to_string(j + 1) + "_";
    int base = j == 0 ? 16 : 31;
    for (int d = 0; d < 4; ++d) names.push_back({base + d, stick + directions[d]});
    int buttons = j == 0 ? 21 : 36;
    for (int b = 0; b < 8; ++b) {
      names.push_back({buttons + b, stick + "button" + std::to_string(b + 1)});
    }
  }
  const char* buttons[] = {"left", "right", "middle"};
  const char* states[] = {"button", "pressed", "released"};
  for (int s = 0; s < 3; ++s) {
    for (int b = 0; b < 3; ++b) {
      // Each state takes a block of three numbers from 50: s=1 (pressed) with b=2 (middle) gives
      // 50+3+2=55, which is global_middle_pressed.
      names.push_back({50 + s * 3 + b, std::string("global_") + buttons[b] + "_" + states[s]});
    }
  }
  return names;
}

std::vector<NamedNumber> OtherNames() {
  std::vector<NamedNumber> names = {
      {0, "outside_room"}, {1, "intersect_boundary"}, {2, "game_start"},    {3, "game_end"},
      {4, "room_start"},   {5, "room_end"},           {6, "no_more_lives"}, {7, "animation_end"},
      {8, "end_of_path"},  {9, "no_more_health"}};
  // user0..user15 take the numbers 10..25.
  for (int i = 0; i < 16; ++i) names.push_back({10 + i, "user" + std::to_string(i)});
  return names;
}

struct NameTable {
  std::map<int32_t, std::string> by_number;
  // The std::less<> comparator lets by_name be searched with a string_view without building a
  // std::string first.
  std::map<std::string, int32_t, std::less<>> by_name;
  // A name or number listed twice keeps its last entry in each map.
  explicit NameTable(const std::vector<NamedNumber>& list) {
    for (const NamedNumber& n : list) {
      by_number[n.number] = n.name;
      by_name[n.name] = n.number;
    }
  }
};

const NameTable& Keys() {
  // Built on the first call only; a function-local static is initialized once, even when several
  // threads call at the same time.
  static const NameTable table(KeyNames());
  return table;
}
const NameTable& Mice() {
  static const NameTable table(MouseNames());
  return table;
}
const NameTable& Others() {
  static const NameTable table(OtherNames());
  return table;
}

// Keyboard, press and release share the key table; every other type gets null.
const NameTable* TableOf(int32_t type) {
  switch (type) {
    case kEventKeyboard:
    case kEventKeyPress:
    case kEventKeyRelease:
      return &Keys();
    case kEventMouse:
      return &Mice();
    case kEventOther:
      return &Others();
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<int32_t> ParseIndex(std::string_view text) {
  // Allows at most ten digits and no leading zero, though a lone "0" is allowed. Because v is
  // 64-bit, even "9999999999" cannot overflow before the INT32_MAX check.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::string EventKey(EventId id, const ObjectNameOf& object_name) {
  // Precondition: id.type must be a valid index into kTypeWords.
  std::string word(kTypeWords[id.type]);
  std::string number = std::to_string(id.number);
  switch (id.type) {
    case kEventCreate:
    case kEventDestroy:
    case kEventDraw:
      // For example, draw 0 gives "draw" and draw 64 gives "draw_64".
      return id.number == 0 ? word : word + "_" + number;
    case kEventStep:
      if (id.number == 0) return word;
      if (id.number == 1) return word + "_begin";
      if (id.number == 2) return word + "_end";
      return word + "_" + number;
    case kEventCollision:
      // When the callback gives no name, the collision key falls back to the index, such as
      // "collision_12".
      if (auto name = object_name(id.number)) return word + "_" + *name;
      return word + "_" + number;
    case kEventAlarm:
      return word + "_" + number;
    default: {
      const NameTable* table = TableOf(id.type);
      auto it = table->by_number.find(id.number);
      // A number with no name keeps its digits: keyboard 200 gives "keyboard_200".
      return word + "_" + (it != table->by_number.end() ? it->second : number);
    }
  }
}

std::optional<EventId> ParseEventKey(std::string_view key, const ObjectIndexOf& object_index,
                                     std::string& problem) {
  // Only the first underscore splits the key. "mouse_wheel_up" gives the word "mouse" and the arg
  // "wheel_up". A key with no underscore has no arg, while "step_" has an empty one.
  size_t cut = key.find('_');
  std::string_view word = key.substr(0, cut);
  std::optional<std::string_view> arg;
  if (cut != std::string_view::npos) arg = key.substr(cut + 1);

  int32_t type = -1;
  for (int32_t t = 0; t < kEventTypeCount; ++t) {
    // The words are distinct, so at most one of them matches.
    if (kTypeWords[t] == word) type = t;
  }
  if (type < 0) {
    problem = "\"" + std::string(key) +
              "\" is not an event (events are create, destroy, alarm_N, step, step_begin, "
              "step_end, collision_OBJECT, keyboard_KEY, press_KEY, release_KEY, mouse_NAME, "
              "other_NAME, draw)";
    return std::nullopt;
  }
  // Every later error gets the same quoted-key prefix. The lambda yields nullopt, so a caller can
  // return its result directly.
  auto bad = [&](const std::string& what) {
    problem = "\"" + std::string(key) + "\": " + what;
    return std::nullopt;
  };
  if (!arg) {
    // Only these four types may stand alone, and each then means number 0.
    if (type == kEventCreate || type == kEventDestroy || type == kEventDraw || type == kEventStep) {
      return EventId{type, 0};
    }
    return bad("needs a number or name after \"" + std::string(word) + "_\"");
  }
  // A number is tried before any name, for every type. So "step_1" and "step_begin" give the same
  // id, and "collision_5" means index 5 even if an object is named "5".
  if (std::optional<int32_t> n = ParseIndex(*arg)) return EventId{type, *n};
  if (type == kEventStep) {
    if (*arg == "begin") return EventId{type, 1};
    if (*arg == "end") return EventId{type, 2};
    return bad("a step event is step, step_begin, step_end or step_N");
  }
  if (type == kEventCollision) {
    int32_t index = object_index(*arg);
    // Any negative index from the callback counts as "no such object".
    if (index < 0) return bad("there is no object named \"" + std::string(*arg) + "\"");
    return EventId{type, index};
  }
  if (const NameTable* table = TableOf(type)) {
    auto it = table->by_name.find(*arg);
    if (it == table->by_name.end()) {
      // Name the kind of name expected and a few of them: the usual slip is
      // a capital letter (keyboard_A) or a name of another event kind.
      const char* expected =
          table == &Keys()
              ? "a key name (they are lower case: a to z, digit0 to digit9, left, space, "
                "enter, f1, ...)"
          : table == &Mice() ? "a mouse event name (such as left_button, left_pressed, wheel_up)"
                             : "an other event name (such as outside_room, room_start, user0)";
      return bad("\"" + std::string(*arg) + "\" is not " + expected + "; or give its number");
    }
    return EventId{type, it->second};
  }
  // Reached by create, destroy, draw and alarm keys whose arg is not a plain number, since these
  // types have no name table.
  return bad("needs a whole number after \"" + std::string(word) + "_\"");
}

}  // namespace lx
