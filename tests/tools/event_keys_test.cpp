/*
 * Tests event keys, the names that stand for an event in project files. Every event type, paired
 * with a spread of numbers, must give a key that parses back to the same type and number. Chosen
 * events must get readable names, and bad keys must fail with a message saying why. ObjectName and
 * ObjectIndex give a two-object lookup, one name holding dots, so collision keys can be tested
 * without game data.
 */
#include "tools/event_keys.h"

#include <gtest/gtest.h>

#include "world/object.h"

namespace lx {
namespace {

// Indexes other than 0 and 1 have no name, so a collision with object 5 becomes collision_5.
std::optional<std::string> ObjectName(int32_t index) {
  if (index == 0) return "obj_wall";
  if (index == 1) return "obj.with.dots";
  return std::nullopt;
}

int32_t ObjectIndex(std::string_view name) {
  if (name == "obj_wall") return 0;
  if (name == "obj.with.dots") return 1;
  return -1;
}

TEST(EventKeys, EveryEventHasAKeyThatReadsBack) {
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    // Mixes numbers that have names for some types with numbers past any name, such as 100000,
    // which must still read back as a plain number.
    for (int32_t number : {0, 1, 2, 3, 9, 12, 37, 48, 65, 90, 100, 123, 128, 255, 256, 100000}) {
      std::string key = EventKey({type, number}, ObjectName);
      std::string problem;
      auto id = ParseEventKey(key, ObjectIndex, problem);
      ASSERT_TRUE(id) << key << ": " << problem;
      EXPECT_EQ(id->type, type) << key;
      EXPECT_EQ(id->number, number) << key;
    }
  }
}

TEST(EventKeys, ReadableNames) {
  const std::pair<EventId, const char*> cases[] = {
      {{kEventCreate, 0}, "create"},
      {{kEventStep, 1}, "step_begin"},
      {{kEventStep, 2}, "step_end"},
      {{kEventAlarm, 11}, "alarm_11"},
      {{kEventCollision, 0}, "collision_obj_wall"},
      {{kEventCollision, 1}, "collision_obj.with.dots"},
      {{kEventCollision, 5}, "collision_5"},
      {{kEventKeyboard, 37}, "keyboard_left"},
      {{kEventKeyboard, 49}, "keyboard_digit1"},
      {{kEventKeyPress, 65}, "press_a"},
      {{kEventKeyRelease, 123}, "release_f12"},
      {{kEventKeyboard, 200}, "keyboard_200"},
      {{kEventMouse, 10}, "mouse_enter"},
      {{kEventMouse, 28}, "mouse_joystick1_button8"},
      {{kEventMouse, 55}, "mouse_global_middle_pressed"},
      {{kEventMouse, 61}, "mouse_wheel_down"},
      {{kEventMouse, 12}, "mouse_12"},
      {{kEventOther, 4}, "other_room_start"},
      {{kEventOther, 25}, "other_user15"},
      {{kEventDraw, 0}, "draw"},
  };
  for (const auto& [id, key] : cases) {
    EXPECT_EQ(EventKey(id, ObjectName), key);
  }
}

TEST(EventKeys, BadKeysSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"creat", "is not an event"},
      {"alarm", "needs a number"},
      {"alarm_x", "needs a whole number"},
      {"step_middle", "step_begin"},
      {"collision_obj_ghost", "no object named \"obj_ghost\""},
      {"keyboard_leftt", "not a key name (they are lower case"},
      {"keyboard_A", "not a key name (they are lower case"},
      {"keyboard_007", "not a key name"},
      {"mouse_left", "not a mouse event name"},
      {"other_99999999999", "not an other event name"},
  };
  // Each bad key must be refused, and the reason must contain the expected phrase.
  for (const auto& [key, message] : cases) {
    std::string problem;
    EXPECT_FALSE(ParseEventKey(key, ObjectIndex, problem)) << key;
    EXPECT_NE(problem.find(message), std::string::npos) << key << ": " << problem;
  }
}

}  // namespace
}  // namespace lx
