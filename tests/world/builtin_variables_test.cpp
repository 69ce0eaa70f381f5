// The built-in variables as game code sees them: registration order and
// writability, the setters' conversions, array indices out of range, the
// side effects of setting, and the room, input and game-wide values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

#include "code/code_test_util.h"
#include "code/interpreter.h"
#include "platform/platform.h"
#include "world/builtin_instance_variables.h"
#include "world/game_state.h"
#include "world/input_state.h"
#include "world/room_change.h"
#include "world/room_runtime.h"
#include "world/run_state.h"
#include "world/world_fixture.h"

namespace lx::testing {
namespace {

using ::testing::HasSubstr;

// Every built-in variable in registration order; a leading '-' marks a
// read-only one.
constexpr const char* kRegistry =
    "x y xprevious yprevious xstart ystart hspeed vspeed direction speed friction gravity "
    "gravity_direction -object_index -id alarm solid visible persistent depth -bbox_left "
    "-bbox_right -bbox_top -bbox_bottom sprite_index image_index image_single -image_number "
    "-sprite_width -sprite_height -sprite_xoffset -sprite_yoffset image_xscale image_yscale "
    "image_angle image_alpha image_blend image_speed mask_index -path_index path_position "
    "path_positionprevious path_speed path_scale path_orientation path_endaction "
    "timeline_index timeline_position timeline_speed "
    "-argument_relative argument argument0 argument1 argument2 argument3 argument4 argument5 "
    "argument6 argument7 argument8 argument9 argument10 argument11 argument12 argument13 "
    "argument14 argument15 "
    "room -room_first -room_last transition_kind score lives health -game_id "
    "-working_directory -temp_directory -instance_count -instance_id -room_width -room_height "
    "room_caption room_speed room_persistent background_color background_showcolor "
    "background_visible background_foreground background_index background_x background_y "
    "-background_width -background_height background_htiled background_vtiled "
    "background_xscale background_yscale background_hspeed background_vspeed background_blend "
    "background_alpha view_enabled -view_current view_visible view_xview view_yview view_wview "
    "view_hview view_xport view_yport view_wport view_hport view_angle view_hborder "
    "view_vborder view_hspeed view_vspeed view_object -mouse_x -mouse_y mouse_button "
    "mouse_lastbutton keyboard_key keyboard_lastkey keyboard_lastchar keyboard_string "
    "cursor_sprite show_score show_lives show_health caption_score caption_lives "
    "caption_health -fps -current_time -current_year -current_month -current_day "
    "-current_weekday -current_hour -current_minute -current_second -event_type -event_number "
    "-event_object -event_action -secure_mode -program_directory error_occurred error_last";

// SetUp resets the run state, input and game values and drops all run rooms, so each test begins
// with no current room. It then adds sprite 0 and background 0, which the case tables read through
// sprite_index, mask_index and background_width.
class BuiltinVariablesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetRunState();
    ResetInput();
    ResetGameValues();
    ReplaceRunRooms({}, -1);
    // Sprite 0: 10 × 6, origin (3, 2), box over the whole image, 2 frames.
    auto sprite = std::make_unique<CSprite>();
    sprite->width = 10;
    sprite->height = 6;
    sprite->xorigin = 3;
    sprite->yorigin = 2;
    // The box covers the whole 10 × 6 image, so at (10, 20) with origin (3, 2) it spans x
    // 10-3..10+9-3 = 7..16 and y 20-2..20+5-2 = 18..23.
    sprite->bbox_right = 9;
    sprite->bbox_bottom = 5;
    // Two frames give image_number 2; an image_index of 3.5 lies past the last frame and is reset
    // when the sprite is set, while 1.5 is kept.
    sprite->frames.resize(2);
    GetGameData().sprites.Add("spr", std::move(sprite));
    auto back = std::make_unique<CBackground>();
    back->width = 32;
    back->height = 16;
    GetGameData().backgrounds.Add("bg", std::move(back));
  }
  // Resets the same shared state as SetUp, so no room or input survives into the next test.
  void TearDown() override {
    ReplaceRunRooms({}, -1);
    ResetRunState();
    ResetInput();
    ResetGameValues();
    WorldTest::TearDown();
  }

  // Rooms 0 and 1 as resources, played in the order 1, 0; room 0 entered
  // as a plain run-time room (no events).
  CRunRoom& EnterRoomZero() {
    // The run-time copy is made before the room is added, because Add takes ownership and leaves
    // `start` empty.
    GameData& game = GetGameData();
    auto start = std::make_unique<CRoom>();
    start->caption = "Start";
    start->width = 800;
    start->height = 600;
    start->backgrounds[0].background = 0;
    // Layer 1 points at background 5, so background_width[1] and background_height[1] read 0.
    start->backgrounds[1].background = 5;  // no such background
    auto run = std::make_unique<CRunRoom>();
    run->CopyFrom(*start);
    game.rooms.Add("r0", std::move(start));
    game.rooms.Add("r1", std::make_unique<CRoom>());
    // Room 1 is played first and room 0 last, so room_first reads 1 and room_last reads 0.
    game.room_order = {1, 0};
    std::vector<std::unique_ptr<CRunRoom>> slots;
    slots.push_back(std::move(run));
    // Slot 1 holds a null pointer: room 1 has no run-time room.
    slots.emplace_back();
    // Makes slot 0 the current room; this returns it through CurrentRoom().
    ReplaceRunRooms(std::move(slots), 0);
    return *CurrentRoom();
  }

  // Runs a program; "" or the recorded error.
  std::string Run(const std::string& program, CInstance* self) {
    // A compile failure gets a "compile: " prefix, so the callers tell it apart from a run-time
    // error, whose text comes from RecordedMessage.
    Compiled c = CompileText(program);
    if (!c.ok) return "compile: " + c.error;
    RValue result;
    return ExecuteCode(self, self, c.code.get(), result) ? "" : RecordedMessage();
  }
  // The values of space-separated expressions, space-separated.
  std::string Eval(const std::string& expressions, CInstance* self) {
    std::istringstream in(expressions);
    std::string expression, out;
    // Each word is compiled on its own, so an expression must not contain spaces; "room_speed>0"
    // is written without them.
    while (in >> expression) {
      Compiled c = CompileText(expression, true);
      RValue v;
      // A failed expression shows up as a marker in the output, so one bad read does not stop the
      // reads after it.
      std::string text = !c.ok                                       ? "<compile error>"
                         : EvaluateCode(self, self, c.code.get(), v) ? ValueText(v)
                                                                     : "<error>";
      out += (out.empty() ? "" : " ") + text;
    }
    return out;
  }

  // Id 100001 and object 0 are what the last instance case reads back through id and object_index.
  CInstance self{100001, 0};
};

// The position of each word in kRegistry must be its id.
TEST_F(BuiltinVariablesTest, RegistryHoldsEveryVariableInItsOrderWithItsWritability) {
  std::istringstream in(kRegistry);
  std::string word;
  int id = 0;
  while (in >> word) {
    const bool read_only = word[0] == '-';
    const std::string name = read_only ? word.substr(1) : word;
    const BuiltinVariable* entry = GetBuiltinVariable(id);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name) << "id " << id;
    EXPECT_EQ(entry->writable, !read_only) << name;
    // Read-only variables have no setter at all, not just a cleared writable flag.
    EXPECT_EQ(entry->set != nullptr, !read_only) << name;
    EXPECT_NE(entry->get, nullptr) << name;
    ++id;
  }
  // Other tests may append probes of their own after these.
  EXPECT_GE(BuiltinVariableCount(), id);
  // The instance variables take ids 0 to kInstanceVariableCount-1 and end at timeline_speed;
  // argument_relative is the first id after them.
  EXPECT_EQ(FindBuiltinVariable("timeline_speed"), kInstanceVariableCount - 1);
  EXPECT_EQ(FindBuiltinVariable("argument_relative"), kInstanceVariableCount);
}

// Each case runs on a fresh bare instance; sprite 0 exists.
struct InstanceCase {
  const char* program;
  const char* reads;
  const char* expected;
};

// Traces: hspeed 0 and vspeed -3 give direction 90 and speed 3; direction 450 wraps to 90, giving
// hspeed 0 and vspeed -2. Halves round to even, so visible 0.5 is 0, blend 2.5 is 2 and
// path_endaction 3.5 is 4. An alarm index over 11 or a second index stores into alarm 0. Scaling
// sprite 0 by (2, 0.5) gives width 20, height 3, offsets 6 and 1. A mask alone leaves sprite_index
// -1 but still gives a box.
const InstanceCase kInstanceCases[] = {
    {"x = 3.5; y = -2.25; xstart = 1; ystart = 2; xprevious = 3; yprevious = 4",
     "x y xstart ystart xprevious yprevious", "3.5 -2.25 1 2 3 4"},
    // Motion: each pair recomputes the other.
    {"hspeed = 0; vspeed = -3", "direction speed", "90 3"},
    {"hspeed = 3; vspeed = 4", "speed", "5"},
    {"direction = 450; speed = 2", "direction hspeed vspeed", "90 0 -2"},
    {"direction = -90", "direction", "270"},
    {"friction = 0.25; gravity = 0.5; gravity_direction = 180; depth = -10.5",
     "friction gravity gravity_direction depth", "0.25 0.5 180 -10.5"},
    // Flags: rounded, true from 1.
    {"visible = 0.5; solid = 0.6; persistent = 1.5", "visible solid persistent", "0 1 1"},
    {"visible = 'yes'", "visible", "0"},
    // Integers: halves to even.
    {"image_blend = 2.5; path_endaction = 3.5; timeline_index = -1.5",
     "image_blend path_endaction timeline_index", "2 4 -2"},
    {"sprite_index = 2.5", "sprite_index", "2"},
    // The alarm array; other indices mean alarm 0.
    {"alarm[3] = 7.5; alarm[11] = 1", "alarm[3] alarm[11] alarm alarm[5]", "8 1 -1 -1"},
    {"alarm[12] = 9", "alarm[0] alarm[12] alarm[3]", "9 9 -1"},
    {"alarm[1, 2] = 5", "alarm alarm[2]", "5 -1"},
    // image_single.
    {"image_index = 1; image_single = 2", "image_index image_speed image_single", "2 0 2"},
    {"image_single = 2; image_single = -1", "image_index image_speed image_single", "2 1 -1"},
    {"image_single = 0", "image_speed image_single", "0 0"},
    {"image_index = 1.5", "image_single", "-1"},
    // Path positions are clamped; the rest is stored.
    {"path_position = 1.5; path_positionprevious = -2", "path_position path_positionprevious",
     "1 0"},
    {"path_speed = -3; path_scale = 2; path_orientation = 45",
     "path_speed path_scale path_orientation", "-3 2 45"},
    {"timeline_position = 2.5; timeline_speed = -1; image_alpha = 0.25; image_speed = 0.5",
     "timeline_position timeline_speed image_alpha image_speed", "2.5 -1 0.25 0.5"},
    // Sprite-derived values: 0 (no box) without a sprite.
    {"", "image_number sprite_width sprite_height sprite_xoffset sprite_yoffset bbox_left",
     "0 0 0 0 0 -100000"},
    {"sprite_index = 0; image_xscale = 2; image_yscale = 0.5",
     "image_number sprite_width sprite_height sprite_xoffset sprite_yoffset", "2 20 3 6 1"},
    {"sprite_index = 7", "image_number sprite_width", "0 0"},
    // The box follows position, scale and mask.
    {"sprite_index = 0; x = 10; y = 20", "bbox_left bbox_right bbox_top bbox_bottom", "7 16 18 23"},
    {"sprite_index = 0; image_xscale = 2", "bbox_left bbox_right", "-6 12"},
    {"mask_index = 0", "mask_index sprite_index bbox_left bbox_top", "0 -1 -3 -2"},
    // A new sprite resets an image past its last frame.
    {"image_index = 3.5; sprite_index = 0", "image_index", "0"},
    {"image_index = 1.5; sprite_index = 0", "image_index", "1.5"},
    {"", "id object_index path_index timeline_index", "100001 0 -1 -1"},
};

// Each case gets a new instance, so a value one case sets cannot leak into the reads of the next.
TEST_F(BuiltinVariablesTest, InstanceVariablesConvertAndPassThroughTheInstanceSetters) {
  for (const InstanceCase& c : kInstanceCases) {
    CInstance inst(100001, 0);
    // An empty program also has to run without error.
    EXPECT_EQ(Run(c.program, &inst), "") << c.program;
    EXPECT_EQ(Eval(c.reads, &inst), c.expected) << c.program;
  }
}

TEST_F(BuiltinVariablesTest, ReadOnlyVariablesRefuseAssignmentAndKeepTheirValue) {
  CInstance inst(100001, 0);
  for (const char* name : {"id", "object_index", "bbox_left", "image_number", "sprite_width",
                           "path_index", "room_width", "instance_count", "fps", "mouse_x",
                           "current_time", "event_type", "secure_mode", "game_id"}) {
    // The value is read before the assignment, so the check works for read-only variables whose
    // value is not fixed.
    const std::string before = Eval(name, &inst);
    EXPECT_THAT(Run(std::string(name) + " = 5", &inst), HasSubstr("Cannot assign to the variable"))
        << name;
    EXPECT_EQ(Eval(name, &inst), before) << name;
  }
  // A compound assignment is refused in the same way, and the instance id stays unchanged.
  EXPECT_THAT(Run("id += 1", &inst), HasSubstr("Cannot assign to the variable"));
  EXPECT_EQ(inst.id, 100001);
}

TEST_F(BuiltinVariablesTest, InstanceVariablesOfAnotherInstanceGoThroughTheSameSetters) {
  CRunRoom& room = EnterRoomZero();
  const int32_t object = AddObject("obj");
  CInstance* a = room.AddInstance(object, 0, 0);
  CInstance* b = room.AddInstance(object, 0, 0);
  // Setting hspeed 3 and vspeed 4 through `t` has to give b a speed of 5, so the member access
  // goes through the motion setters.
  EXPECT_EQ(
      Run("t = " + std::to_string(b->id) + "; t.hspeed = 3; t.vspeed = 4; t.visible = 0.5", a), "");
  EXPECT_DOUBLE_EQ(b->speed(), 5);
  EXPECT_FALSE(b->visible);
  EXPECT_TRUE(a->visible);
  // Through an object: every instance, with the index rule.
  EXPECT_EQ(Run("t = " + std::to_string(object) + "; t.alarm[20] = 4", a), "");
  EXPECT_EQ(a->GetAlarm(0), 4);
  EXPECT_EQ(b->GetAlarm(0), 4);
}

// Each case runs in a fresh room 0 (800 × 600, "Start", layer 0 showing
// background 0 of 32 × 16, layer 1 a missing background).
struct GlobalCase {
  const char* program;
  const char* reads;
  const char* expected;
};

// Traces: room_speed 60.5 rounds to 60 and 0.6 to 1. background_x[9] lands on layer 0, so both [0]
// and [9] read 5. background_blend 254.5 becomes 254. A new room has views of 640 × 480 with
// hborder 32, hspeed -1 and no followed object. lives starts at -1 and health at 100. Setting
// keyboard_lastchar to 'xyz' keeps only 'x'. mouse_button 0, mouse_lastbutton 4, keyboard_key 300
// and keyboard_lastkey -1 are each ignored, so the earlier value stays.
const GlobalCase kGlobalCases[] = {
    {"", "room room_first room_last room_width room_height room_caption room_speed",
     "0 1 0 800 600 'Start' 30"},
    {"room_caption = 'Hi'; room_speed = 60.5", "room_caption room_speed", "'Hi' 60"},
    {"room_speed = 0.6", "room_speed", "1"},
    {"room_persistent = 0.6; background_color = 255; background_showcolor = 0.5",
     "room_persistent background_color background_showcolor", "1 255 0"},
    // Layer arrays: an index outside 0..7 means layer 0.
    {"background_x[9] = 5", "background_x[0] background_x background_x[9]", "5 5 5"},
    {"background_visible[2] = 0.6; background_index[3] = 2.5; background_y[7] = -1.5",
     "background_visible[2] background_index[3] background_y[7] background_y[0]", "1 2 -1.5 0"},
    {"", "background_width[0] background_height[0] background_width[1] background_height[2]",
     "32 16 0 0"},
    {"background_foreground[4] = 1; background_htiled[1] = 0; background_vtiled[1] = 0.5",
     "background_foreground[4] background_htiled[1] background_vtiled[1] background_htiled[2]",
     "1 0 0 1"},
    {"background_xscale[1] = 2; background_yscale[1] = 0.5; background_hspeed[1] = 1.5; "
     "background_vspeed[1] = -1; background_blend[1] = 254.5; background_alpha[1] = 0.25",
     "background_xscale[1] background_yscale[1] background_hspeed[1] background_vspeed[1] "
     "background_blend[1] background_alpha[1]",
     "2 0.5 1.5 -1 254 0.25"},
    // View arrays.
    {"",
     "view_enabled view_current view_wview[0] view_hport[7] view_hborder[0] view_hspeed[0] "
     "view_object[0]",
     "0 0 640 480 32 -1 -1"},
    {"view_enabled = 1; view_visible[1] = 1; view_xview[1] = 10.5; view_angle[1] = 12.5; "
     "view_object[8] = 4",
     "view_enabled view_visible[1] view_xview[1] view_angle[1] view_object[0] view_object[8]",
     "1 1 10 12.5 4 4"},
    {"view_yview[2] = 1; view_wview[2] = 2; view_hview[2] = 3; view_xport[2] = 4; "
     "view_yport[2] = 5; view_wport[2] = 6; view_hport[2] = 7; view_vborder[2] = 8; "
     "view_hspeed[2] = 9; view_vspeed[2] = 10",
     "view_yview[2] view_wview[2] view_hview[2] view_xport[2] view_yport[2] view_wport[2] "
     "view_hport[2] view_vborder[2] view_hspeed[2] view_vspeed[2]",
     "1 2 3 4 5 6 7 8 9 10"},
    // Game-wide values.
    {"score = 10.5; cursor_sprite = 3; transition_kind = 2", "score cursor_sprite transition_kind",
     "10 3 2"},
    {"", "score lives health cursor_sprite", "0 -1 100 -1"},
    {"show_lives = 1; show_health = 0.6; caption_lives = 'L'",
     "show_score show_lives show_health caption_score caption_lives caption_health",
     "1 1 1 'Score: ' 'L' 'Health: '"},
    // Input: a last character of "" changes nothing; out-of-range keys and
    // buttons are ignored.
    {"", "keyboard_lastchar keyboard_string mouse_button mouse_x", "'' '' 0 0"},
    {"keyboard_lastchar = 'xyz'; keyboard_lastchar = ''", "keyboard_lastchar", "'x'"},
    {"mouse_button = 2; mouse_button = 0; mouse_lastbutton = 4; mouse_lastbutton = 3",
     "mouse_button mouse_lastbutton", "2 3"},
    {"keyboard_key = 65; keyboard_key = 300; keyboard_lastkey = -1; keyboard_string = 'abc'",
     "keyboard_key keyboard_lastkey keyboard_string", "65 0 'abc'"},
};

TEST_F(BuiltinVariablesTest, GlobalVariablesReadAndWriteTheRoomAndTheGame) {
  for (const GlobalCase& c : kGlobalCases) {
    // The rooms in game data must be cleared too, since EnterRoomZero adds r0 and r1 again;
    // otherwise they would get new indices and room_first would change.
    ReplaceRunRooms({}, -1);
    GetGameData().rooms.Clear();
    ResetRunState();
    ResetInput();
    ResetGameValues();
    EnterRoomZero();
    EXPECT_EQ(Run(c.program, &self), "") << c.program;
    EXPECT_EQ(Eval(c.reads, &self), c.expected) << c.program;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Each value must land in the room, game-value or input record that other code reads, not only
// come back through the variable.
TEST_F(BuiltinVariablesTest, SettingsReachTheStateOtherPartsRead) {
  CRunRoom& room = EnterRoomZero();
  EXPECT_EQ(Run("room_speed = 45; background_x[9] = 5; view_object[1] = 3; show_score = 0; "
                "keyboard_lastchar = 'q'; mouse_button = 3",
                &self),
            "");
  EXPECT_EQ(room.speed, 45);
  // Layer index 9 is out of range and so writes layer 0.
  EXPECT_EQ(room.backgrounds[0].x, 5);
  EXPECT_EQ(room.views[1].follow, 3);
  EXPECT_FALSE(GameValues().show_score);
  // Assigning show_score also records that it was set explicitly.
  EXPECT_TRUE(GameValues().show_score_set);
  EXPECT_EQ(InputState().last_char, 'q');
  EXPECT_EQ(InputState().current_button, 3);
}

TEST_F(BuiltinVariablesTest, InstanceIdListsTheRoomAndGivesNooneOutsideIt) {
  CRunRoom& room = EnterRoomZero();
  const int32_t object = AddObject("obj");
  const int32_t first = room.AddInstance(object, 0, 0)->id;
  const int32_t second = room.AddInstance(object, 0, 0)->id;
  // Both the index equal to instance_count and a far index read -4.
  EXPECT_EQ(Eval("instance_count instance_id[0] instance_id[1] instance_id[instance_count] "
                 "instance_id[31999]",
                 &self),
            "2 " + std::to_string(first) + " " + std::to_string(second) + " -4 -4");
}

TEST_F(BuiltinVariablesTest, WithoutARoomTheRoomVariablesStillRead) {
  // With no current room, room and room_first read -1, the room holds no instances, and room_speed
  // still reads a positive value.
  EXPECT_EQ(Eval("room instance_count instance_id[0] room_first", &self), "-1 0 -4 -1");
  EXPECT_EQ(Eval("room_speed>0", &self), "1");
}

TEST_F(BuiltinVariablesTest, RoomSpeedOfZeroIsRefusedWithTwoMessages) {
  EnterRoomZero();
  // 0.5 is refused as well, because it rounds to 0 (half to even), while the 0.6 case above
  // becomes 1.
  for (const char* program : {"room_speed = 0", "room_speed = 0.5", "room_speed = -3"}) {
    errors.clear();
    Compiled c = CompileText(program);
    ASSERT_TRUE(c.ok);
    RValue result;
    // Runs through RunCode rather than the Run helper, so every recorded error can be counted.
    EXPECT_FALSE(RunCode(&self, &self, c.code.get(), result)) << program;
    ASSERT_EQ(errors.size(), 2u) << program;
    // The setter's own message comes first, then the general assignment failure.
    EXPECT_EQ(errors[0], "Trying to set the room speed to a value <= 0.");
    EXPECT_THAT(errors[1], HasSubstr("Cannot assign to the variable"));
    // The refused value leaves the room at its default speed of 30.
    EXPECT_EQ(CurrentRoom()->speed, 30) << program;
  }
  EXPECT_EQ(fatal_errors, 0);
}

TEST_F(BuiltinVariablesTest, SettingRoomAsksForTheRoomChange) {
  EnterRoomZero();
  RunState().transition_kind = 3;
  EXPECT_EQ(Run("room = 1", &self), "");
  // The assignment only records room 1 as pending.
  EXPECT_EQ(PendingRoomCode(), 1);
  EXPECT_EQ(CurrentRoomIndex(), 0);  // the change waits for the end of the step
  // The transition kind set before the assignment is kept, not reset.
  EXPECT_EQ(RunState().transition_kind, 3);
  // Clears the pending change so the next assignment is checked on its own.
  ClearPendingRoomCode();
  EXPECT_TRUE(errors.empty());

  // A room that does not exist is a fatal error of its own; the
  // assignment itself does not fail a second time.
  EXPECT_EQ(Run("room = 7", &self), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("Unexisting room number: 7"));
  EXPECT_EQ(fatal_errors, 1);
}

TEST_F(BuiltinVariablesTest, RunningOutOfLivesOrHealthPerformsItsEventOnce) {
  const int32_t object = AddObject("obj");
  // The two events log "lives" and "health", so WorldLog shows each time they run and for how many
  // instances.
  AddEvent(object, 7, 6, Actions(Log("lives")));
  AddEvent(object, 7, 9, Actions(Log("health")));
  // Prepare runs before the instances are placed.
  Prepare();
  CRunRoom& room = EnterRoomZero();
  room.AddInstance(object, 0, 0);
  room.AddInstance(object, 0, 0);

  // From the start (-1) there is nothing to run out of.
  EXPECT_EQ(Run("lives = 0", &self), "");
  EXPECT_EQ(WorldLog(), "");
  // Going from 3 down to 0.4 counts as running out.
  EXPECT_EQ(Run("lives = 3; lives = 0.4", &self), "");
  EXPECT_EQ(WorldLog(), "lives lives");  // once for each instance
  // Going further below zero from an already spent value does not run the event again.
  EXPECT_EQ(Run("lives = -1", &self), "");
  EXPECT_EQ(WorldLog(), "lives lives");
  EXPECT_EQ(Eval("lives", &self), "-1");

  WorldLog().clear();
  // 0.5 is still above zero, so nothing runs; health keeps fractions, as the -5 read back shows.
  EXPECT_EQ(Run("health = 0.5", &self), "");
  EXPECT_EQ(WorldLog(), "");
  EXPECT_EQ(Run("health = -0.25", &self), "");
  EXPECT_EQ(WorldLog(), "health health");
  EXPECT_EQ(Run("health = -5", &self), "");
  EXPECT_EQ(WorldLog(), "health health");
  EXPECT_EQ(Eval("health", &self), "-5");
}

// The scope takes the object, then the event type, then the event number, as the first read shows:
// (3, 7, 10) reads back as type 7, number 10, object 3.
TEST_F(BuiltinVariablesTest, CurrentEventIsReadFromTheRecord) {
  {
    CurrentEventScope scope(3, 7, 10);
    CurrentEvent().action_index = 2;
    EXPECT_EQ(Eval("event_type event_number event_object event_action", &self), "7 10 3 2");
    // A nested scope replaces the record, and its action index starts again at 0.
    CurrentEventScope moment(5, kTimeLineEventType, 40);
    EXPECT_EQ(Eval("event_type event_number event_object event_action", &self), "100000 40 5 0");
  }
  // Once the scopes are gone, no event is current and event_object reads -1.
  EXPECT_EQ(Eval("event_object", &self), "-1");
}

TEST_F(BuiltinVariablesTest, RunAndGameValues) {
  GetGameData().game_id = 1234;
  // The temp directory and secure mode are put back below, so later tests see the defaults.
  SetTempDirectory("/tmp/lx_ttt_5");
  SetSecureMode(true);
  EXPECT_EQ(Eval("game_id temp_directory secure_mode", &self), "1234 '/tmp/lx_ttt_5' 1");
  SetSecureMode(false);
  SetTempDirectory("");
  // With the temp directory cleared, working_directory reads the process's current path.
  EXPECT_EQ(Eval("working_directory", &self), "'" + std::filesystem::current_path().string() + "'");
  GameValues().mouse_x = 12.5;
  GameValues().view_current = 3;
  RunState().fps = 29;
  // mouse_y was never set and reads 0.
  EXPECT_EQ(Eval("mouse_x mouse_y view_current fps", &self), "12.5 0 3 29");
}

class FixedClock : public platform::Clock {
 public:
  int64_t Microseconds() override { return 123456789; }
  void Sleep(int64_t) override {}
  double WallSeconds() override { return 1615734566.75; }  // Sun 2021-03-14 15:09:26 UTC
};

// TZ is pinned to UTC so the local date and time fields match the clock's wall time. The previous
// TZ and clock are saved and put back before the comparison.
TEST_F(BuiltinVariablesTest, ClockAndDateComeFromThePlatformClock) {
  const char* old_tz = std::getenv("TZ");
  const std::string saved_tz = old_tz ? old_tz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  std::unique_ptr<platform::Clock> saved = std::move(platform::Get().clock);
  platform::Get().clock = std::make_unique<FixedClock>();
  const std::string seen = Eval(
      "current_time current_year current_month current_day current_weekday current_hour "
      "current_minute current_second",
      &self);
  // The clock and TZ are restored before the comparison, so other tests do not inherit them.
  platform::Get().clock = std::move(saved);
  if (old_tz) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // current_time is 123456789 µs / 1000 = 123456 ms, and that Sunday reads as weekday 1.
  EXPECT_EQ(seen, "123456 2021 3 14 1 15 9 26");
}

}  // namespace
}  // namespace lx::testing
