/*
 * Checks that EventDisplayName turns an event type and number into the exact text used in
 * messages. It covers types 0 to 10, the first and last numbers of each named range, numbers that
 * fall in gaps or past the end, and two out-of-range types. The test fills the shared game data
 * with one named object and one empty slot so that collision names can be looked up, then clears
 * it again.
 */
#include "world/event_names.h"

#include <gtest/gtest.h>

#include "data/game_data.h"
#include "world/object.h"

namespace lx {
namespace {

TEST(EventNamesTest, DisplayNamesAsMessagesShowThem) {
  GameData& game = GetGameData();
  // Clearing first makes the added objects take indices 0 and 1, which the collision cases {4, 0}
  // and {4, 1} depend on.
  game.Clear();
  game.objects.Add("obj_wall", std::make_unique<CObject>());
  // An entry with an empty name and no object at index 1 must read as <undefined>, just like index
  // 7, which lies past the table.
  game.objects.Add("", nullptr);
  // Each case pairs a type and number with the whole expected string, including the leading space
  // of " Step Event" for number 0.
  struct {
    int32_t type, number;
    const char* name;
  } cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 0, " Step Event"},
      {3, 1, "Begin Step Event"},
      {3, 2, "End Step Event"},
      {3, 3, "<unknown> Step Event"},
      {4, 0, "Collision Event with object obj_wall"},
      {4, 1, "Collision Event with object <undefined>"},
      {4, 7, "Collision Event with object <undefined>"},
      {5, 0, "Keyboard Event for <no key> Key"},
      {5, 1, "Keyboard Event for <any key> Key"},
      {5, 8, "Keyboard Event for <Backspace> Key"},
      {5, 13, "Keyboard Event for <Enter> Key"},
      {5, 33, "Keyboard Event for <Page Up> Key"},
      {5, 40, "Keyboard Event for <Down> Key"},
      {5, 46, "Keyboard Event for <Delete> Key"},
      {5, 48, "Keyboard Event for 0-key Key"},
      {5, 90, "Keyboard Event for Z-key Key"},
      {5, 96, "Keyboard Event for Keypad 0 Key"},
      {5, 105, "Keyboard Event for Keypad 9 Key"},
      {5, 106, "Keyboard Event for Keypad * Key"},
      {5, 108, "Keyboard Event for <unknown> Key"},
      {5, 111, "Keyboard Event for Keypad / Key"},
      {5, 112, "Keyboard Event for F1 Key"},
      {5, 123, "Keyboard Event for F12 Key"},
      {5, 58, "Keyboard Event for <unknown> Key"},
      {6, 0, "Mouse Event for Left Button"},
      {6, 11, "Mouse Event for Mouse Leave"},
      {6, 12, "Mouse Event for <unknown>"},
      {6, 16, "Mouse Event for Joystick 1 Left"},
      {6, 19, "Mouse Event for Joystick 1 Down"},
      {6, 20, "Mouse Event for <unknown>"},
      {6, 21, "Mouse Event for Joystick 1 Button 1"},
      {6, 28, "Mouse Event for Joystick 1 Button 8"},
      {6, 31, "Mouse Event for Joystick 2 Left"},
      {6, 35, "Mouse Event for <unknown>"},
      {6, 43, "Mouse Event for Joystick 2 Button 8"},
      {6, 50, "Mouse Event for Glob Left Button"},
      {6, 58, "Mouse Event for Glob Middle Released"},
      {6, 59, "Mouse Event for <unknown>"},
      {6, 60, "Mouse Event for Mouse Wheel Up"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {7, 0, "Other Event: Outside Room"},
      {7, 7, "Other Event: Animation End"},
      {7, 9, "Other Event: No More Health"},
      {7, 10, "Other Event: User Defined 0"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 26, "Other Event: <unknown>"},
      {8, 0, "Draw Event"},
      {9, 32, "Key Press Event for <Space> Key"},
      {10, 27, "Key Release Event for <Escape> Key"},
      {11, 0, "<Unknown Event>"},
      {-1, 0, "<Unknown Event>"},
  };
  for (const auto& c : cases) {
    // Streaming the type and number names the failing case, since every case runs on the same
    // line.
    EXPECT_EQ(EventDisplayName(c.type, c.number), c.name) << c.type << "," << c.number;
  }
  // Clearing again keeps these objects out of later tests that read the same game data.
  game.Clear();
}

}  // namespace
}  // namespace lx
