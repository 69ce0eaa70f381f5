// Events performed by game code, code given as text and variables by name,
// in games played in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/call_function.h"
#include "world/room_fixture.h"

namespace lx {
namespace {

using testing::CallFunction;
using testing::WorldLog;

// Keeps only the value and drops any reported error, for calls that are expected to succeed.
RValue Fn(std::string_view name, std::initializer_list<RValue> args = {}) {
  return testing::CallFunction(name, args).value;
}

class MiscFunctionsTest : public testing::RoomGameTest {};

TEST_F(MiscFunctionsTest, EventsPerformedByCode) {
  const int32_t room = AddRoom("r");
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child", parent);
  const int32_t other_obj = AddObject("obj_other");
  On(parent, kEventOther, 13, "world_log('parent user 3')");
  On(child, kEventOther, 13, "world_log('child user 3') event_inherited()");
  On(other_obj, kEventStep, 0, "world_log('other step')");
  const std::string perform_other =
      "event_perform_object(" + std::to_string(other_obj) + ", ev_step, ev_step_normal) ";
  // The child has no step event, so event_perform logs nothing. The expected log therefore holds
  // one user-3 pair, from before game_end, and two "other step" entries.
  On(child, kEventCreate, 0,
     "event_user(3) event_perform(ev_step, ev_step_normal) " + perform_other +
         "game_end() event_user(3) " + perform_other);
  Place(room, child);
  ASSERT_TRUE(Play(0));
  // gtest evaluates the streamed message only when the check fails, so front() is reached only
  // when errors is non-empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // With the room change pending only the explicit object event still runs.
  EXPECT_EQ(WorldLog(),
            "child user 3 parent user 3 other step other step");
}

TEST_F(MiscFunctionsTest, CodeGivenAsText) {
  EXPECT_EQ(Fn("execute_string", {"return 5"}).real(), 5);
  const auto bad = CallFunction("execute_string", {"x = ;"});
  // rfind with position 0 is a prefix test; only the text up to the carriage return is fixed.
  EXPECT_EQ(bad.error.rfind("COMPILATION ERROR in string to be executed\r", 0), 0u) << bad.error;
  const std::string path = (std::filesystem::temp_directory_path() / "lx_exec.txt").string();
  std::ofstream(path) << "a = 2\nreturn a * 21\n";
  EXPECT_EQ(Fn("execute_file", {path}).real(), 42);
  std::filesystem::remove(path);
  // The file was removed just above, so the same path now fails with this message.
  EXPECT_EQ(CallFunction("execute_file", {path}).error, "Trying to execute non-existing file.");
}

TEST_F(MiscFunctionsTest, GlobalVariablesByName) {
  Fn("variable_global_array2_set", {"grid", 1, 2, 7});
  // Setting grid as a two-index array gives the plain name no value of its own, so reading it
  // gives 0.
  EXPECT_EQ(Fn("variable_global_get", {"grid"}).real(), 0);
  EXPECT_EQ(Fn("variable_global_array2_get", {"grid", 1, 2}).real(), 7);
  EXPECT_EQ(Fn("variable_global_exists", {"never_set_anywhere"}).real(), 0);
  Fn("variable_global_set", {"named", "text"});
  EXPECT_EQ(Fn("variable_global_exists", {"named"}).real(), 1);
  EXPECT_EQ(Fn("variable_global_get", {"named"}).str(), "text");
  EXPECT_EQ(CallFunction("variable_global_array_set", {"grid", 32000, 1}).error,
            "Array index >= 32000");
  // A negative index reports the same message as one of 32000 or more.
  EXPECT_EQ(CallFunction("variable_global_array2_get", {"grid", -1, 0}).error,
            "Array index >= 32000");
  // Globals persist between tests, so grid and named are cleared here.
  GlobalVariables().Clear();
}

TEST_F(MiscFunctionsTest, LocalVariablesByNameInAGame) {
  const int32_t room = AddRoom("r");
  const int32_t obj = AddObject("obj");
  On(obj, kEventCreate, 0,
     "variable_local_set('speedy', 3) x = 5 "
     "world_log(speedy, variable_local_get('x'), variable_local_exists('speedy'), "
     "variable_local_exists('nothing'))");
  Place(room, obj);
  ASSERT_TRUE(Play(0));
  // speedy is 3, x is 5, and the two existence checks give 1 and 0.
  EXPECT_EQ(WorldLog(), "3 5 1 0");
}

TEST(ClipboardFunctions, HoldText) {
  Fn("clipboard_set_text", {"copied"});
  EXPECT_EQ(Fn("clipboard_has_text").real(), 1);
  EXPECT_EQ(Fn("clipboard_get_text").str(), "copied");
  // Empty text counts as no text on the clipboard.
  Fn("clipboard_set_text", {""});
  EXPECT_EQ(Fn("clipboard_has_text").real(), 0);
}

}  // namespace
}  // namespace lx
