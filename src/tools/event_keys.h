// Readable names of events for project files: "create", "step_begin",
// "alarm_3", "collision_obj_wall", "keyboard_left", "mouse_wheel_up",
// "other_room_start", and a number wherever no name fits ("keyboard_200").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lx {

struct EventId {
  int32_t type = 0;
  int32_t number = 0;
};

// The name of a collision event's object, or nothing when `index` names no
// object that can be written by name.
using ObjectNameOf = std::function<std::optional<std::string>(int32_t index)>;
// The index of the object with this name, or -1.
using ObjectIndexOf = std::function<int32_t(std::string_view name)>;

std::string EventKey(EventId id, const ObjectNameOf& object_name);

// Nothing, with `problem` set, for a key that names no event.
std::optional<EventId> ParseEventKey(std::string_view key, const ObjectIndexOf& object_index,
                                     std::string& problem);

// A whole number written without sign or leading zeros, up to 2147483647.
std::optional<int32_t> ParseIndex(std::string_view text);

}  // namespace lx
