// A game saved halfway and loaded again by a second run goes on exactly as
// the first run did: the runner prints the whole world every step and the
// two traces must agree from the save on. A file that is cut short or
// belongs to another game is refused and the game plays as if it had never
// been asked to load.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "games/game_project.h"

namespace lx::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSaveStep = 14;
constexpr int kLastStep = 40;
constexpr const char* kSeed = "777";

// Movers that wander, wrap and turn on alarms; walkers on a path with a
// time line; a sleeper that is deactivated for a while; sparks made and
// destroyed; random numbers drawn at creation; a persistent room left for
// another one and come back to. The tracer, the only object with a begin
// step event, saves at the start of a step and prints the world.
void WriteGame(GameProject& game, const std::string& start_code, const std::string& save_name) {
  game.File("game.json", R"({
  "game_id": 5150,
  "resources": {
    "sprites": ["spr_ball"],
    "paths": ["pth_loop"],
    "scripts": ["scr_trace", "scr_start", "scr_save_name"],
    "timelines": ["tl_pulse"],
    "objects": ["obj_tracer", "obj_mover", "obj_walker", "obj_sleeper", "obj_spark"],
    "rooms": ["rm_field", "rm_side"]
  },
  "constants": {"SAVE_STEP": ")" +
                             std::to_string(kSaveStep) +
                             R"("}
})");
  fs::create_directories(game.folder().path() / "project/sprites");
  fs::copy_file(std::string(LUDRIX_SOURCE_DIR) + "/examples/demo/sprites/spr_ball.png",
                game.folder().path() / "project/sprites/spr_ball.png",
                fs::copy_options::overwrite_existing);
  game.File("paths/pth_loop.json", R"({"points": [[0, 0], [60, 0], [60, 40], [0, 40]]})");
  game.File("scripts/scr_start.lxs", start_code);
  game.File("scripts/scr_save_name.lxs", "return '" + save_name + "';");
  game.File("scripts/scr_trace.lxs", R"(var line;
line = "step " + string(global.step) + " room " + string(room) + " score " + string(score)
  + " dice " + string(global.dice[0]) + string(global.dice[1]) + string(global.dice[2])
  + " side " + string(global.side_visits) + " sleepers " + string(instance_number(obj_sleeper))
  + " count " + string(instance_count);
show_debug_message(line);
with (all) {
  line = "  " + string(id) + " o" + string(object_index)
    + " x" + string_format(x, 1, 6) + " y" + string_format(y, 1, 6)
    + " d" + string_format(direction, 1, 6) + " s" + string_format(speed, 1, 6)
    + " a" + string(alarm[0]) + " p" + string(path_index) + ":" + string_format(path_position, 1, 6)
    + " t" + string(timeline_index) + ":" + string_format(timeline_position, 1, 2)
    + " i" + string_format(image_index, 1, 2) + " b" + string(bbox_left) + "," + string(bbox_top)
    + " " + note;
  show_debug_message(line);
}
)");
  game.File("timelines/tl_pulse/2.lxs", "pulses += 1; note = 'p' + string(pulses);");
  game.File("timelines/tl_pulse/6.lxs", "timeline_position = 0;");

  game.File("objects/obj_tracer.json", R"({"persistent": true})");
  game.Event("obj_tracer", "create", R"(global.step = 0;
global.side_visits = 0;
for (i = 0; i < 3; i += 1) global.dice[i] = floor(random(6)) + 1;
note = "";
)");
  game.Event("obj_tracer", "step_begin",
             R"(if (global.step == SAVE_STEP) game_save(scr_save_name());
global.step += 1;
scr_trace();
)");
  game.Event("obj_tracer", "step", R"(score += global.step mod 3;
if (global.step == 3) instance_deactivate_object(obj_sleeper);
if (global.step == 8) room_goto(rm_side);
if (global.step == 16 || global.step == 27) instance_create(100, 100, obj_spark);
if (global.step == 24) room_goto(rm_field);
if (global.step == 30) instance_activate_object(obj_sleeper);
)");

  game.File("objects/obj_mover.json", R"({"sprite": "spr_ball"})");
  game.Event("obj_mover", "create", R"(hspeed = 1 + random(2);
vspeed = random(2) - 1;
alarm[0] = 3 + floor(random(4));
bumps = 0;
memo[1] = "m" + string(floor(random(1000)));
note = memo[1];
)");
  game.Event("obj_mover", "alarm_0", R"(direction += 40;
bumps += 1;
note = memo[1] + "/" + string(bumps);
alarm[0] = 7;
)");
  game.Event("obj_mover", "other_outside_room", "move_wrap(true, true, 0);");

  game.Event("obj_walker", "create", R"(pulses = 0;
note = "";
path_start(pth_loop, 1.5, 1, false);
timeline_index = tl_pulse;
timeline_position = 0;
)");
  game.Event("obj_sleeper", "create", "naps = 0; note = '';");
  game.Event("obj_sleeper", "step", "naps += 1; note = 'n' + string(naps);");
  game.Event("obj_spark", "create", "life = 0; hspeed = 2; note = '';");
  game.Event("obj_spark", "step",
             "life += 1; note = 'l' + string(life); if (life > 5) instance_destroy();");

  game.File("rooms/rm_field.json", R"({
  "width": 200, "height": 150, "persistent": true,
  "instances": [
    {"x": 0, "y": 0, "object": "obj_tracer"},
    {"x": 20, "y": 30, "object": "obj_mover"},
    {"x": 150, "y": 90, "object": "obj_mover", "code": "gravity = 0.05; friction = 0.01;"},
    {"x": 40, "y": 40, "object": "obj_walker"},
    {"x": 90, "y": 10, "object": "obj_sleeper"}
  ]
})");
  game.File("rooms/rm_field.lxs", "scr_start();");
  game.File("rooms/rm_side.json", R"({
  "width": 160, "height": 120,
  "instances": [
    {"x": 10, "y": 100, "object": "obj_mover"},
    {"x": 70, "y": 60, "object": "obj_mover"},
    {"x": 30, "y": 20, "object": "obj_walker"}
  ]
})");
  game.File("rooms/rm_side.lxs", "global.side_visits += 1;");
}

// The trace lines of a run: the world as printed each step.
std::vector<std::string> Trace(const std::string& out) {
  std::vector<std::string> trace;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("step ", 0) == 0 || line.rfind("  ", 0) == 0) trace.push_back(line);
  }
  return trace;
}

// The trace from the line "step N" on.
std::vector<std::string> TraceFrom(const std::vector<std::string>& trace, int step) {
  const std::string head = "step " + std::to_string(step) + " ";
  auto it = std::find_if(trace.begin(), trace.end(),
                         [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  return std::vector<std::string>(it, trace.end());
}

// The line that heads step N.
std::string StepLine(const std::vector<std::string>& trace, int step) {
  const std::vector<std::string> from = TraceFrom(trace, step);
  return from.empty() ? "" : from.front();
}

class SaveResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fresh game saves to a.sav; the resuming one loads load.sav and, at
    // the same step, saves what it loaded to b.sav.
    WriteGame(fresh_, "show_debug_message('fresh start');", files_ / "a.sav");
    WriteGame(resuming_,
              "show_debug_message('resuming'); game_load('" + files_ / "load.sav" + "');",
              files_ / "b.sav");
  }

  RunResult Play(GameProject& game, int steps) { return game.Play(steps, {"--seed", kSeed}); }

  ScratchFolder files_{"save_files"};
  GameProject fresh_{"save_fresh"};
  GameProject resuming_{"save_resuming"};
};

TEST_F(SaveResumeTest, LoadedGameGoesOnExactlyAsTheSavedOne) {
  RunResult a = Play(fresh_, kLastStep);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(a.err, "");
  const std::vector<std::string> trace_a = Trace(a.out);
  ASSERT_FALSE(trace_a.empty());
  ASSERT_TRUE(fs::exists(files_ / "a.sav"));
  // The save is made in the side room while the field keeps its sleeper
  // deactivated; the field and the sleeper come back after it.
  EXPECT_NE(StepLine(trace_a, 5).find(" room 0 "), std::string::npos);
  EXPECT_NE(StepLine(trace_a, 5).find(" sleepers 0 "), std::string::npos);
  EXPECT_NE(StepLine(trace_a, kSaveStep + 1).find(" room 1 "), std::string::npos);
  EXPECT_NE(StepLine(trace_a, kLastStep).find(" room 0 "), std::string::npos);
  EXPECT_NE(StepLine(trace_a, kLastStep).find(" sleepers 1 "), std::string::npos);
  const std::vector<std::string> after_save = TraceFrom(trace_a, kSaveStep + 1);

  fs::copy_file(files_ / "a.sav", files_ / "load.sav");
  RunResult b = Play(resuming_, kLastStep - kSaveStep);
  ASSERT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_NE(b.out.find("resuming"), std::string::npos);
  EXPECT_EQ(Trace(b.out), after_save);
  // Saved again at once, the loaded game is the same file.
  EXPECT_EQ(ReadBytes(files_ / "b.sav"), ReadBytes(files_ / "a.sav"));
}

TEST_F(SaveResumeTest, RefusedSaveFilesLeaveTheGameToPlayOn) {
  RunResult a = Play(fresh_, kLastStep);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  const std::vector<uint8_t> good = ReadBytes(files_ / "a.sav");
  ASSERT_GT(good.size(), 100u);

  std::vector<uint8_t> other_game = good;
  const int32_t other_id = 5151;
  std::memcpy(other_game.data() + 4, &other_id, 4);
  const struct {
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
       "Failed to load game from file "},
      {other_game, "This is a save file for a different game!"},
  };
  for (const auto& c : cases) {
    WriteText(files_ / "load.sav", std::string(c.bytes.begin(), c.bytes.end()));
    RunResult r = Play(resuming_, kLastStep);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Trace(r.out), Trace(a.out)) << c.message;
  }
}

}  // namespace
}  // namespace lx::test
