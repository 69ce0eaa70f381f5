// Games played headless with scripted input: the keyboard, mouse and
// joystick events of a step in their order, the input variables the game
// reads, the mouse through a view, function keys, and a recorded session
// played again.
#include "games/game_project.h"
#include "graphics/bitmap.h"
#include "graphics/png_file.h"

namespace lx::test {
namespace {

// Each logged line starts with the step number the game counts.
std::string Say(const std::string& text) {
  return "show_debug_message(string(global.n) + \" " + text + "\");";
}

// Writes a square PNG sprite whose side is size pixels and every pixel the same colour; the
// encoded bytes go through a std::string so that File can write them unchanged.
void WriteBox(GameProject& game, const std::string& name, int size) {
  const std::vector<uint8_t> png = EncodePng(CBitmap32(size, size, 0xFF00FF00));
  game.File("sprites/" + name + ".png", std::string(png.begin(), png.end()));
}

// A 32 by 32 box at (100, 100) that reports every input event it has.
void WriteInputGame(GameProject& game) {
  // One sprite, one object and one room, so each event line in the output comes from the single
  // obj_pad instance.
  game.File("game.json", R"({"resources": {"sprites": ["spr_box"], "objects": ["obj_pad"],
    "rooms": ["room0"]}})");
  // With the pad at (100, 100) and a 32-pixel box, the expected output treats mouse position (110,
  // 110) as on the box and (10, 10) as off it, which decides whether the instance-bound mouse
  // events fire.
  WriteBox(game, "spr_box", 32);
  game.File("objects/obj_pad.json", R"({"sprite": "spr_box"})");
  game.File("rooms/room0.json", R"({"instances": [{"object": "obj_pad", "x": 100, "y": 100}]})");
  // global.n is 0 after create and the begin step adds 1 before any input event runs, so events of
  // the first step print 1, of the second 2, and so on.
  game.Event("obj_pad", "create", "global.n = 0;");
  game.Event("obj_pad", "step_begin", "global.n += 1;");
  // Pairs of event file name and logged text; the order of this list has no effect, since the
  // runner decides the order, e.g. joystick events come before "leave" in step 3.
  const std::vector<std::pair<std::string, std::string>> events = {
      {"keyboard_left", "keyboard left"},
      {"keyboard_anykey", "keyboard any"},
      {"keyboard_nokey", "keyboard none"},
      {"press_left", "press left"},
      {"press_anykey", "press any"},
      {"release_left", "release left"},
      {"release_anykey", "release any"},
      {"mouse_joystick1_left", "joystick1 left"},
      {"mouse_joystick1_button1", "joystick1 button1"},
      {"mouse_joystick2_up", "joystick2 up"},
      {"mouse_left_button", "left button"},
      {"mouse_global_left_button", "global left button"},
      {"mouse_no_button", "no button"},
      {"mouse_left_pressed", "left pressed"},
      {"mouse_right_pressed", "right pressed"},
      {"mouse_12", "global press"},
      {"mouse_global_left_pressed", "global left pressed"},
      {"mouse_global_right_pressed", "global right pressed"},
      {"mouse_left_released", "left released"},
      {"mouse_13", "global release"},
      {"mouse_global_left_released", "global left released"},
      {"mouse_enter", "enter"},
      {"mouse_leave", "leave"},
      {"mouse_wheel_up", "wheel up"},
      {"mouse_wheel_down", "wheel down"},
  };
  // Every event becomes its own one-action file objects/obj_pad/EVENT.lxs.
  for (const auto& [event, text] : events) game.Event("obj_pad", event, Say(text));
  // The step event comes after all input events of a step, so it shows the input variables as that
  // step's input left them.
  game.Event("obj_pad", "step",
             "show_debug_message(string(global.n) + \" step key \" + string(keyboard_key)"
             " + \" last \" + string(keyboard_lastkey) + \" char '\" + keyboard_lastchar"
             " + \"' string '\" + keyboard_string + \"' mouse \" + string(mouse_x) + \",\""
             " + string(mouse_y) + \" button \" + string(mouse_button) + \" lastbutton \""
             " + string(mouse_lastbutton) + \" joy \" + string(joystick_exists(1))"
             " + string(joystick_exists(2)) + \" x1 \" + string(joystick_xpos(1))"
             " + \" b1 \" + string(joystick_check_button(1, 1)) + \" dir2 \""
             " + string(joystick_direction(2)) + \" pov2 \" + string(joystick_pov(2)));");
  // Printed with global.n, so the last step that began shows here: "4 game end", because Escape
  // ends the game before step 5's begin step raises n.
  game.Event("obj_pad", "other_game_end", Say("game end"));
}

// Each line is STEP KIND ARGS and lines starting with '#' are skipped; in "Ab\bc" the \b acts as a
// backspace, so keyboard_string becomes 'Ac' and keyboard_lastchar 'c'.
constexpr const char* kScript = R"(# every kind of input event
1 key press 37
1 mouse 110 110
1 button press left
2 key release 37
2 button release left
2 text Ab\bc
3 mouse 10 10
3 wheel up
3 joystick 1 axis x -1
3 joystick 1 button 1 press
3 joystick 2 axis y -0.9
3 joystick 2 pov 90
4 button press right
4 wheel down
4 joystick 1 axis x 0
4 joystick 1 button 1 release
# Escape ends the game at step 5, before its begin step
5 key press 27
)";

TEST(InputGame, EventsOfEveryKindInTheirOrderAndTheVariables) {
  GameProject game("input_events");
  WriteInputGame(game);
  game.File("input.txt", kScript);
  // The run is allowed 10 steps, but Escape at step 5 ends it, so the output stops at step 4.
  RunResult r = game.Play(10, {"--input", game.folder() / "project/input.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // "joy 11" is joystick_exists(1) and joystick_exists(2) concatenated; both joysticks count as
  // present from the first step, before the script moves them.
  const std::vector<std::string> expected = {
      // Keyboard, then key press, then key release; the mouse: buttons under
      // the mouse and global, presses, releases, enter and leave, the wheel.
      "1 keyboard left", "1 keyboard any", "1 press left", "1 press any", "1 left button",
      "1 global left button", "1 left pressed", "1 global press", "1 global left pressed",
      "1 enter",
      "1 step key 37 last 37 char '' string '' mouse 110,110 button 1 lastbutton 1 joy 11 x1 0 "
      "b1 0 dir2 101 pov2 -1",
      "2 keyboard none", "2 release left", "2 release any", "2 no button", "2 left released",
      "2 global release", "2 global left released",
      "2 step key 0 last 37 char 'c' string 'Ac' mouse 110,110 button 0 lastbutton 1 joy 11 "
      "x1 0 b1 0 dir2 101 pov2 -1",
      // Joysticks come before the mouse; off the box there is no button
      // event under the mouse, but the box is left.
      "3 keyboard none", "3 joystick1 left", "3 joystick1 button1", "3 joystick2 up", "3 leave",
      "3 wheel up",
      "3 step key 0 last 37 char 'c' string 'Ac' mouse 10,10 button 0 lastbutton 1 joy 11 "
      "x1 -1 b1 1 dir2 104 pov2 90",
      // The right button away from the box: only its global events.
      "4 keyboard none", "4 joystick2 up", "4 global press", "4 global right pressed",
      "4 wheel down",
      "4 step key 0 last 37 char 'c' string 'Ac' mouse 10,10 button 2 lastbutton 2 joy 11 "
      "x1 0 b1 0 dir2 104 pov2 90",
      "4 game end"};
  EXPECT_EQ(Lines(r.out), expected);
}

TEST(InputGame, RecordedSessionReplaysIdentically) {
  GameProject game("input_replay");
  WriteInputGame(game);
  // Chance decides too: the seed of the recording makes it repeat.
  game.Event("obj_pad", "step_end",
             "show_debug_message(string(global.n) + \" chance \" + string(random(1000)));");
  game.File("input.txt", kScript);
  const std::string input = game.folder() / "project/input.txt";
  const std::string recording = game.folder() / "recording.txt";
  // --record writes the input the game received, and the seed the run used, to the recording file.
  RunResult first = game.Play(10, {"--input", input, "--record", recording});
  ASSERT_EQ(first.exit_code, 0) << first.err;

  const std::string text = ReadText(recording);
  const size_t seed_at = text.find("# seed ");
  ASSERT_NE(seed_at, std::string::npos) << text;
  // Takes the text after "# seed " (7 characters) up to the end of that line, so the replay can
  // draw the same random numbers.
  const std::string seed = text.substr(seed_at + 7, text.find('\n', seed_at) - seed_at - 7);
  // The recording holds the events as the game got them, each before its
  // step.
  EXPECT_NE(text.find("\n1 key press 37\n1 mouse 110 110\n1 button press left\n"),
            std::string::npos)
      << text;
  // The backslash is doubled in C++ only, so the recording keeps the script's escaped form "Ab\bc"
  // rather than the resulting text.
  EXPECT_NE(text.find("\n2 text Ab\\bc\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n3 joystick 2 axis y -0.9\n3 joystick 2 pov 90\n"), std::string::npos)
      << text;

  // The recording itself is now the input script; with the recorded seed, the whole output, random
  // draws included, must match the first run.
  RunResult replay = game.Play(10, {"--input", recording, "--seed", seed});
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_EQ(replay.out, first.out);
  // Makes sure the compared output actually reached step 4's input, so two equally short runs
  // cannot pass.
  EXPECT_NE(first.out.find("4 global right pressed"), std::string::npos);

  // Another seed draws other numbers: the replay's sameness is no accident.
  RunResult other = game.Play(10, {"--input", recording, "--seed", "12345"});
  // With the same input but another seed, only the random(1000) lines can differ, which shows the
  // seed is what made the replay equal.
  EXPECT_NE(other.out, first.out);
}

// The port is twice the view's size, so room = view corner + window / 2: window (20, 10) gives
// (100 + 10, 50 + 5) = (110, 55), and window (640, 2) gives (420, 51).
TEST(InputGame, MouseThroughAViewAgreesWithTheWindowFunctions) {
  GameProject game("input_view");
  game.File("game.json", R"({"resources": {"sprites": ["spr_dot"], "objects": ["obj_dot"],
    "rooms": ["room0"]}})");
  // A 4-pixel dot at (108, 53) covers (110, 55) but not (100, 50) or (420, 51), so "enter" fires
  // at step 2 only.
  WriteBox(game, "spr_dot", 4);
  game.File("objects/obj_dot.json", R"({"sprite": "spr_dot"})");
  // The view shows (100, 50) to (420, 290) twice as large.
  game.File("rooms/room0.json", R"({"views_enabled": true,
    "views": [{"visible": true, "view_x": 100, "view_y": 50, "view_width": 320,
               "view_height": 240, "port_width": 640, "port_height": 480}],
    "instances": [{"object": "obj_dot", "x": 108, "y": 53}]})");
  game.Event("obj_dot", "create", "n = 0;");
  game.Event("obj_dot", "step_begin", "n += 1;");
  game.Event("obj_dot", "mouse_enter", "show_debug_message(string(n) + \" enter\");");
  game.Event("obj_dot", "step",
             "show_debug_message(string(n) + \" mouse \" + string(mouse_x) + \",\" +"
             " string(mouse_y) + \" window \" + string(window_mouse_get_x()) + \",\" +"
             " string(window_mouse_get_y()));");
  // Step 1 has no mouse input, so the window position is 0,0 and mouse_x, mouse_y give the view's
  // corner (100, 50).
  game.File("input.txt", "2 mouse 20 10\n3 mouse 640 2\n");
  RunResult r = game.Play(3, {"--input", game.folder() / "project/input.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {"1 mouse 100,50 window 0,0", "2 enter",
                                             "2 mouse 110,55 window 20,10",
                                             "3 mouse 420,51 window 640,2"};
  EXPECT_EQ(Lines(r.out), expected);
}

// With esc_ends_game off, Escape reaches press_escape at step 2, which runs before press_anykey;
// key 65 pressed by the game then comes back at step 3 mapped to 66.
TEST(InputGame, FunctionKeysAndKeysTheGameSynthesises) {
  GameProject game("input_keys");
  game.File("game.json", R"({"resources": {"objects": ["obj"], "rooms": ["room0"]},
    "settings": {"esc_ends_game": false}})");
  game.File("rooms/room0.json", R"({"instances": [{"object": "obj"}]})");
  game.Event("obj", "create", "n = 0;");
  game.Event("obj", "step_begin", "n += 1;");
  // Escape is an ordinary key with its setting off; a key the game presses
  // arrives with the next window messages, through the key map.
  game.Event("obj", "press_escape",
             "show_debug_message(string(n) + \" escape\"); keyboard_set_map(65, 66);"
             " keyboard_key_press(65);");
  game.Event("obj", "press_anykey",
             "show_debug_message(string(n) + \" pressed \" + string(keyboard_lastkey));");
  // At step 4, io_handle handles the synthetic release at once, so keyboard_check_released(66) is
  // 1 in the same step.
  game.Event("obj", "step",
             "if (n == 4) { keyboard_key_release(65); io_handle();"
             " show_debug_message(\"4 released \" + string(keyboard_check_released(66))); }");
  // Releasing Escape at step 3 prints nothing, because the object has no release events.
  game.File("input.txt", "2 key press 27\n3 key release 27\n");
  RunResult r = game.Play(4, {"--input", game.folder() / "project/input.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {"2 escape", "2 pressed 27", "3 pressed 66",
                                             "4 released 1"};
  EXPECT_EQ(Lines(r.out), expected);
}

TEST(InputGame, MalformedScriptStopsTheRunBeforeTheGame) {
  GameProject game("input_bad");
  game.File("game.json", R"({"resources": {"objects": ["obj"], "rooms": ["room0"]}})");
  game.File("rooms/room0.json", R"({"instances": [{"object": "obj"}]})");
  game.Event("obj", "create", "show_debug_message(\"started\");");
  const std::string input = game.folder() / "bad.txt";
  WriteText(input, "1 key press 37\n\n2 mouse 5\n");
  RunResult r = game.Play(3, {"--input", input});
  EXPECT_EQ(r.exit_code, 1);
  // The script is read in full before the game starts, so not even the create event prints.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, input + ":3: expected \"STEP mouse X Y\"\n");

  r = game.Play(3, {"--input", game.folder() / "missing.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("missing.txt: the input file cannot be read"), std::string::npos) << r.err;

  // A recording path in a folder that does not exist is also refused with exit status 1.
  r = game.Play(3, {"--record", game.folder() / "no/such/folder/rec.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the input recording cannot be written"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lx::test
