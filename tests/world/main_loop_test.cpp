// The main loop: the order of a step, its checks, alarms, the function
// keys, the step budget, waiting by the room speed and frames per second.
#include "world/main_loop.h"

#include <stdexcept>

#include "platform/platform.h"
#include "world/input_state.h"
#include "world/room_fixture.h"

namespace lx::testing {
namespace {

// A clock that moves only when slept on, plus a microsecond per reading so
// that spinning ends.
class FakeClock : public platform::Clock {
 public:
  // Each reading moves the clock one microsecond, so a loop polling for a deadline still ends;
  // Sleep adds only positive amounts.
  int64_t Microseconds() override { return now += 1; }
  void Sleep(int64_t microseconds) override {
    if (microseconds > 0) now += microseconds;
  }
  double WallSeconds() override { return 0; }
  int64_t now = 0;
};

// A function-local static lets the captureless world_key lambda reach the queue; TearDown empties
// it.
std::vector<int32_t>& Keys() {
  static std::vector<int32_t> keys;
  return keys;
}

class MainLoopTest : public RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    // Registered functions are global, so the static flag registers them only once across all
    // SetUp calls.
    static bool registered = false;
    if (!registered) {
      registered = true;
      // Presses a key as the window would between steps.
      RegisterFunction(
          "world_press",
          [](CInstance*, CInstance*, int, RValue&, RValue* args) {
            InputKeyDown(static_cast<int32_t>(args[0].real()));
          },
          1);
      RegisterFunction(
          "world_throw",
          [](CInstance*, CInstance*, int, RValue&, RValue*) -> void {
            throw std::runtime_error("step failure");
          },
          0);
      // The keys of Keys(), one per call, then 0.
      RegisterFunction(
          "world_key",
          [](CInstance*, CInstance*, int, RValue& result, RValue*) {
            // Returns the front key and removes it, or 0 once the queue is empty.
            int32_t key = 0;
            if (!Keys().empty()) {
              key = Keys().front();
              Keys().erase(Keys().begin());
            }
            result = RValue(static_cast<double>(key));
          },
          0);
      RegisterFunction(
          "world_has_global",
          [](CInstance*, CInstance*, int, RValue& result, RValue* args) {
            // FindOrAddVariableName turns the name into an id; the result is 1 only if globals
            // hold a value under it.
            const bool found = GlobalVariables().Find(FindOrAddVariableName(args[0].str()));
            result = RValue(found ? 1.0 : 0.0);
          },
          1);
      RegisterFunction(
          "world_pause",
          [](CInstance*, CInstance*, int, RValue&, RValue*) { RunState().paused = true; }, 0);
    }
  }
  void TearDown() override {
    Keys().clear();
    // TearDown restores the hooks, input and, only if a fake clock was installed, the real clock,
    // so later tests start from defaults.
    GetStepHooks() = StepHooks();
    if (fake_) platform::Get().clock.swap(saved_clock_);
    ResetInput();
    RoomGameTest::TearDown();
  }

  FakeClock& UseFakeClock() {
    auto clock = std::make_unique<FakeClock>();
    fake_ = clock.get();
    saved_clock_ = std::move(clock);
    // The swap installs the fake and leaves the real clock in saved_clock_ for TearDown to swap
    // back; fake_ points at the installed fake.
    platform::Get().clock.swap(saved_clock_);
    return *fake_;
  }

  // Plays with waiting, on the fake clock.
  bool PlayTimed(int64_t steps) {
    // Fails without running anything if the object actions do not compile; options.fast keeps its
    // default.
    if (!CompileObjectActions()) return false;
    LoopOptions options;
    options.steps = steps;
    return RunGame(options);
  }

  FakeClock* fake_ = nullptr;
  std::unique_ptr<platform::Clock> saved_clock_;
};

TEST(StepWaitTime, FollowsTheRoomSpeed) {
  struct Case {
    int32_t speed;
    int64_t scheduled, now, wait;
  };
  // The wait is the step length, 1000000 / speed, minus the time already spent, floored at 0 and
  // capped at a second. For example, at speed 30 with 10000 spent the wait is 33333 - 10000 =
  // 23333, and now before scheduled gives 6 s, cut to 1 s.
  const Case cases[] = {
      {30, 0, 10000, 23333},      // a 10 ms step at 30 steps per second
      {30, 0, 40000, 0},          // a step longer than its length
      {60, 500, 500, 16666},      // nothing spent yet
      {0, 0, 0, 1000000},         // speed 0 counts as 1
      {1, 0, -5000000, 1000000},  // never more than a second
      {1000000000, 0, 0, 0},      // a step shorter than a microsecond
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepWaitTime(c.speed, c.scheduled, c.now), c.wait) << c.speed << " " << c.now;
  }
}

TEST_F(MainLoopTest, StepRunsItsPhasesInOrder) {
  const int32_t a = AddObject("a");
  On(a, kEventCreate, 0, "alarm[0] = 1; hspeed = 3; world_log('create')");
  On(a, kEventStep, 1, "world_log('begin', x, xprevious)");
  On(a, kEventAlarm, 0, "world_log('alarm')");
  On(a, kEventStep, 0, "world_log('step')");
  On(a, kEventOther, 0, "world_log('outside')");
  On(a, kEventOther, 1, "world_log('boundary')");
  On(a, kEventStep, 2, "world_log('end', x, xprevious)");
  // Without a sprite the image count is 0: the animation ends every step.
  On(a, kEventOther, 7, "world_log('animation end')");
  // xprevious takes x before the begin step, and hspeed moves x between the step and end step
  // events: 0 0 then 3 0, then 3 3 then 6 3.
  Place(AddRoom("r"), a);
  ASSERT_TRUE(Play(2));
  EXPECT_EQ(WorldLog(),
            "create begin 0 0 alarm step outside boundary end 3 0 animation end "
            "begin 3 3 step outside boundary end 6 3 animation end");
  // Both finished steps are counted.
  EXPECT_EQ(RunState().step_counter, 2);
}

TEST_F(MainLoopTest, AlarmsCountDownOnlyForObjectsWithThatAlarm) {
  const int32_t a = AddObject("a");
  const int32_t quiet = AddObject("quiet");
  On(a, kEventCreate, 0, "alarm[0] = 0; alarm[1] = 3; t = 0;");
  On(a, kEventStep, 0, "t += 1; if (t == 1) alarm[2] = 1; world_log(t, alarm[0], alarm[1])");
  On(a, kEventAlarm, 0, "world_log('alarm 0')");
  On(a, kEventAlarm, 1, "world_log('alarm 1')");
  On(a, kEventAlarm, 2, "world_log('alarm 2')");
  On(quiet, kEventCreate, 0, "alarm[5] = 2;");
  On(quiet, kEventStep, 0, "world_log('quiet', alarm[5])");
  const int32_t r = AddRoom("r");
  Place(r, a);
  Place(r, quiet);
  // Only a has alarm events, so its alarm 1 counts down from 3 and fires in the third step, while
  // quiet's alarm 5 stays at 2.
  ASSERT_TRUE(Play(4));
  // alarm 0 set to 0 turns into -1 without firing; alarm 2 set to 1 in a
  // step fires in the next step's alarm phase.
  EXPECT_EQ(WorldLog(),
            "1 -1 2 quiet 2 alarm 2 2 -1 1 quiet 2 alarm 1 3 -1 0 quiet 2 4 -1 -1 quiet 2");
}

TEST_F(MainLoopTest, RoomChangeInBeginStepStopsTheStepThere) {
  const int32_t a = AddObject("a");
  On(a, kEventCreate, 0, "alarm[0] = 1");
  // room_goto lets the rest of the action run, but the step then stops: no alarm, step or
  // animation end follows, and r1's creation code runs.
  On(a, kEventStep, 1, "world_log('begin'); room_goto(1); world_log('still in the action')");
  On(a, kEventAlarm, 0, "world_log('alarm')");
  On(a, kEventStep, 0, "world_log('step')");
  On(a, kEventOther, 7, "world_log('animation end')");
  Place(AddRoom("r0"), a);
  AddRoom("r1", "world_log('r1')");
  ASSERT_TRUE(Play(1));
  EXPECT_EQ(WorldLog(), "begin still in the action r1");
  // The step did not finish, so it was not counted.
  EXPECT_EQ(RunState().step_counter, 0);
}

TEST_F(MainLoopTest, StepBudgetEndsTheGameWithItsEvents) {
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "world_log('step')");
  On(a, kEventOther, kRoomEnd, "world_log('room end')");
  On(a, kEventOther, kGameEnd, "world_log('game end')");
  Place(AddRoom("r"), a);
  // A zero budget still runs the room end and game end events and leaves no current room.
  for (int steps : {0, 3}) {
    WorldLog().clear();
    ASSERT_TRUE(Play(steps));
    std::string expected;
    for (int i = 0; i < steps; ++i) expected += "step ";
    EXPECT_EQ(WorldLog(), expected + "room end game end");
    EXPECT_FALSE(RunState().running);
    EXPECT_EQ(CurrentRoom(), nullptr);
  }
}

TEST_F(MainLoopTest, RestartEndsTheGameAndStartsItAfresh) {
  const int32_t a = AddObject("a");
  On(a, kEventOther, kGameStart, "world_log('game start', world_has_global('mark'))");
  On(a, kEventStep, 0,
     "t = world_tick(); world_log('step', t);"
     "if (t == 1) { global.mark = 1; game_restart(); } else game_end();");
  On(a, kEventOther, kGameEnd, "world_log('game end')");
  Place(AddRoom("r"), a);
  // The restart at tick 1 runs game end then game start again without global.mark, so both game
  // starts log 0; game_end at tick 2 stops well before the budget of 10.
  ASSERT_TRUE(Play(10));
  EXPECT_EQ(WorldLog(), "game start 0 step 1 game end game start 0 step 2 game end");
}

TEST_F(MainLoopTest, EscapeEndsTheGameAndFunctionKeysCallTheirHooks) {
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "world_log('step'); world_press(world_key())");
  Place(AddRoom("r"), a);
  // From the hook calls, 116, 117, 115 and 112 trigger save, load, full screen and information in
  // that order, and 27, Escape, ends the game before the budget of 20.
  Keys() = {116, 117, 115, 112, 27};
  std::vector<std::string> called;
  StepHooks& hooks = GetStepHooks();
  hooks.save_game = [&] { called.push_back("save"); };
  hooks.load_game = [&] { called.push_back("load"); };
  hooks.toggle_full_screen = [&] { called.push_back("full screen"); };
  hooks.show_game_information = [&] { called.push_back("information"); };
  ASSERT_TRUE(Play(20));
  EXPECT_EQ(called, (std::vector<std::string>{"save", "load", "full screen", "information"}));
  // Each key is handled in the step after it was pressed; Escape stops that
  // step before its events.
  EXPECT_EQ(WorldLog(), "step step step step step");
}

TEST_F(MainLoopTest, FunctionKeysDisabledBySettingsDoNothing) {
  GameSettings& settings = GetGameData().settings;
  settings.f5_f6_save_load = false;
  settings.esc_ends_game = false;
  const int32_t a = AddObject("a");
  // With both settings off, the pressed 116 calls no hook and 27 does not end the game, yet 27 is
  // still recorded as the last key.
  On(a, kEventStep, 0, "world_log('step'); world_press(116); world_press(27);");
  Place(AddRoom("r"), a);
  bool saved = false;
  GetStepHooks().save_game = [&] { saved = true; };
  ASSERT_TRUE(Play(3));
  EXPECT_FALSE(saved);
  EXPECT_EQ(WorldLog(), "step step step");
  EXPECT_EQ(InputState().last_key, 27);
}

TEST_F(MainLoopTest, WaitsByTheRoomSpeedAndCountsFrames) {
  FakeClock& clock = UseFakeClock();
  AddRoom("r");
  // Speed 10 gives 100 ms steps, so 25 steps should take about 2.5 s on the fake clock.
  Room(0).speed = 10;
  const int64_t start = clock.now;
  ASSERT_TRUE(PlayTimed(25));
  const int64_t elapsed = clock.now - start;
  // 25 steps of 100 ms; the reads of the clock add a little.
  EXPECT_GE(elapsed, 2500000);
  EXPECT_LT(elapsed, 2520000);
  EXPECT_EQ(RunState().fps, 10);
}

TEST_F(MainLoopTest, RoomSpeedZeroIsStoredAsOne) {
  FakeClock& clock = UseFakeClock();
  const int32_t a = AddObject("a");
  On(a, kEventStep, 0, "world_pause()");
  Place(AddRoom("r"), a);
  // Speed 0 is stored as 1, so the single step before the pause waits at least a whole second.
  Room(0).speed = 0;
  const int64_t start = clock.now;
  ASSERT_TRUE(PlayTimed(-1));
  // Paused after one step: the game is still running in its room.
  EXPECT_TRUE(RunState().running);
  ASSERT_NE(CurrentRoom(), nullptr);
  EXPECT_EQ(CurrentRoom()->speed, 1);
  EXPECT_GE(clock.now - start, 1000000);
  // StopGame ends the game that the pause left running and clears the room.
  StopGame();
  EXPECT_FALSE(RunState().running);
  EXPECT_EQ(CurrentRoom(), nullptr);
}

TEST_F(MainLoopTest, PausedGameSingleStepsAndResumes) {
  const int32_t a = AddObject("a");
  On(a, kEventCreate, 0, "n = 0");
  On(a, kEventStep, 0, "n += 1; world_log(n); if (n == 1) world_pause();");
  On(a, kEventOther, kGameEnd, "world_log('game end')");
  Place(AddRoom("r"), a);
  // The pause after step 1 returns from Play; each SingleStep runs one more step, and the fast run
  // then does steps 4 and 5 before ending by its budget.
  ASSERT_TRUE(Play(-1));
  EXPECT_EQ(WorldLog(), "1");
  SingleStep();
  SingleStep();
  EXPECT_EQ(WorldLog(), "1 2 3");
  LoopOptions more;
  more.fast = true;
  more.steps = 2;
  ASSERT_TRUE(RunGame(more));
  EXPECT_EQ(WorldLog(), "1 2 3 4 5 game end");
}

TEST_F(MainLoopTest, FailingStepDoesNotEndTheGame) {
  const int32_t a = AddObject("a");
  On(a, kEventCreate, 0, "n = 0");
  // The throw in step 2 drops the rest of that step, so it logs no 'end', yet step 3 runs in full.
  On(a, kEventStep, 0, "n += 1; world_log(n); if (n == 2) world_throw();");
  On(a, kEventStep, 2, "world_log('end')");
  Place(AddRoom("r"), a);
  ASSERT_TRUE(Play(3));
  EXPECT_EQ(WorldLog(), "1 end 2 3 end");
}

}  // namespace
}  // namespace lx::testing
