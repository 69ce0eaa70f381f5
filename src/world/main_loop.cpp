/*
 * Runs the game world one step at a time. DoStep performs the step's phases in a fixed order and,
 * after each event phase, abandons the rest of the step once a room change, end, restart or load
 * has been requested. HandlePendingCode then acts on that request between steps. Loop repeats
 * step, wait by room speed, frames-per-second count, frame presentation and pending-code handling
 * until the run state stops running or is paused. Other areas plug into the step through the
 * single StepHooks object, and CallHook skips hooks that are unset.
 */
#include "world/main_loop.h"

#include <algorithm>

#include "data/game_data.h"
#include "platform/platform.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/input_state.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room_change.h"
#include "world/room_runtime.h"
#include "world/run_state.h"
#include "world/step_phases.h"

namespace lx {

namespace {

// Key codes compared with the input state's last key.
constexpr int32_t kKeyF1 = 112;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyF4 = 115;
constexpr int32_t kKeyF5 = 116;
constexpr int32_t kKeyF6 = 117;

template <typename Fn>
void CallHook(const Fn& fn) {
  // An empty std::function tests false, so unset hooks are skipped.
  if (fn) fn();
}

int64_t Now() { return platform::GetClock().Microseconds(); }

// The function keys the settings enable; the first match is handled and the
// last key cleared.
void HandleFunctionKeys() {
  const GameSettings& settings = GetGameData().settings;
  StepHooks& hooks = GetStepHooks();
  RInputState& input = InputState();
  const int32_t key = input.last_key;
  // Only the first matching key is handled. The last key is zeroed because ClearStepInput does not
  // clear it, and the key would otherwise fire again next step.
  if (settings.f1_shows_information && key == kKeyF1) {
    input.last_key = 0;
    CallHook(hooks.show_game_information);
    // Clears held and pressed keys left from before the information was shown; the key map
    // survives.
    ResetInput();
  } else if (settings.esc_ends_game && key == kKeyEscape) {
    input.last_key = 0;
    // The end is only requested; HandlePendingCode carries it out after the step.
    SetPendingRoomCode(kPendingEndGame);
  } else if (settings.f4_switches_screen_mode && key == kKeyF4) {
    input.last_key = 0;
    CallHook(hooks.toggle_full_screen);
  } else if (settings.f5_f6_save_load && key == kKeyF5) {
    input.last_key = 0;
    CallHook(hooks.save_game);
  } else if (settings.f5_f6_save_load && key == kKeyF6) {
    input.last_key = 0;
    CallHook(hooks.load_game);
  }
}

}  // namespace

StepHooks& GetStepHooks() {
  static StepHooks hooks;
  return hooks;
}

void DoStep() {
  StepHooks& hooks = GetStepHooks();
  CallHook(hooks.before_step);
  CRunRoom* room = CurrentRoom();
  // Without a room, or with a frozen inactive window, the whole step is skipped: nothing advances
  // and the step's input marks are not cleared.
  if (!room) return;
  if (GetGameData().settings.freeze_when_inactive && hooks.window_active &&
      !hooks.window_active()) {
    return;
  }
  HandleFunctionKeys();
  // F6 may have replaced the room.
  room = CurrentRoom();
  if (!room) return;

  {
    // The count is taken once, so instances created during this loop are not visited.
    const int32_t count = room->InstanceCount();
    for (int32_t i = 0; i < count; ++i) {
      CInstance* inst = room->InstanceAt(i);
      if (!inst) continue;
      // Recorded before any event runs, so these hold where each instance was at the start of the
      // step.
      inst->xprevious = inst->x();
      inst->yprevious = inst->y();
      inst->SetPathPositionPrevious(inst->path_position());
    }
  }

  PerformEventByObjectList(kEventStep, 1);  // Begin Step
  // Each check after an event phase ends the step early. The purge, drawing, animation, counters
  // and input clearing are then skipped for this step.
  if (RoomChangePending()) return;
  StepTimeLines();
  if (RoomChangePending()) return;
  StepAlarms();
  if (RoomChangePending()) return;
  CallHook(hooks.keyboard_events);
  if (RoomChangePending()) return;
  CallHook(hooks.joystick_events);
  if (RoomChangePending()) return;
  CallHook(hooks.mouse_events);
  if (RoomChangePending()) return;
  PerformEventByObjectList(kEventStep, 0);
  if (RoomChangePending()) return;
  StepMotion();
  // Motion and the outside and boundary events run back to back, with no check between them.
  StepOutsideAndBoundary();
  if (RoomChangePending()) return;
  StepCollisions();
  if (RoomChangePending()) return;
  PerformEventByObjectList(kEventStep, 2);  // End Step
  if (RoomChangePending()) return;

  CallHook(hooks.update_particles);
  // Destroyed instances are freed only here, after every event walk of the step is done.
  room->Purge();
  if (RunState().automatic_drawing) CallHook(hooks.draw_room);
  room->ScrollBackgrounds();
  StepAnimation();
  ++RunState().step_counter;
  ++RunState().cursor_image;
  CallHook(hooks.debug_refresh);
  // Cleared last so that every phase of the step saw the pressed and released marks.
  ClearStepInput();
}

bool HandlePendingCode() {
  const int32_t code = PendingRoomCode();
  RRunState& run = RunState();
  switch (code) {
    case kNothingPending:
      return true;
    case kPendingEndGame:
    case kPendingAbort:
      // The code stays set; the caller stops the loop.
      run.running = false;
      return false;
    case kPendingLoad:
      // Cleared before loading, so the load hook can set a new code.
      ClearPendingRoomCode();
      ResetInput();
      CallHook(GetStepHooks().load_pending_game);
      return true;
    case kPendingRestart:
      EndGame();
      // An abort raised while ending, or a failed start, stops the game.
      if (PendingRoomCode() == kPendingAbort || !StartGame()) {
        run.running = false;
        return false;
      }
      return true;
    default:
      // A code naming no room is dropped, and the loop goes on.
      if (!RoomExists(code)) {
        // Requests are checked when made; anything else is dropped.
        ClearPendingRoomCode();
        return true;
      }
      GotoRoom(code);
      if (PendingRoomCode() == kPendingAbort) {
        run.running = false;
        return false;
      }
      return true;
  }
}

int64_t StepWaitTime(int32_t speed, int64_t scheduled, int64_t now) {
  // At speed 30 a step lasts 33333 µs. With scheduled = 1000000 and now = 1010000, the wait is
  // 33333 - 10000 = 23333. A speed below 1 counts as 1.
  const int64_t length = 1000000 / std::max<int64_t>(1, speed);
  return std::clamp<int64_t>(length + scheduled - now, 0, 1000000);
}

void WaitMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;
  platform::Clock& clock = platform::GetClock();
  StepHooks& hooks = GetStepHooks();
  const int64_t start = clock.Microseconds();
  // Sleep through most of it, then spin the last millisecond with window
  // messages running.
  if (microseconds >= 2000) clock.Sleep((microseconds - 1000) / 1000 * 1000);
  for (;;) {
    CallHook(hooks.process_messages);
    const int64_t now = clock.Microseconds();
    // A clock reading earlier than the start also ends the wait.
    if (now >= start + microseconds || now < start) break;
  }
}

namespace {

// Runs the loop until the game ends or is paused.
void Loop(const LoopOptions& options) {
  RRunState& run = RunState();
  StepHooks& hooks = GetStepHooks();
  // A code already pending before the first step is handled first.
  if (!HandlePendingCode()) return;

  const int64_t t0 = Now();
  run.fps = 0;
  CallHook(hooks.process_messages);
  int32_t frames = 0;
  int64_t scheduled = t0;
  int64_t second_mark = t0;
  int64_t steps_done = 0;

  while (run.running && !run.paused) {
    try {
      // Once the step budget is spent, each pass goes through the pending code, so the game ends
      // as if game_end had been called.
      if (options.steps >= 0 && steps_done >= options.steps) {
        // The step budget ends the game as game_end would.
        if (!RoomChangePending()) SetPendingRoomCode(kPendingEndGame);
        if (!HandlePendingCode()) break;
        continue;
      }
      ++steps_done;
      DoStep();

      const int64_t w = Now();
      // Keeps scheduled from lying ahead of the clock.
      if (w < scheduled) scheduled = w;
      CRunRoom* room = CurrentRoom();
      int32_t speed = 30;
      if (room) {
        // A room speed below 1 is corrected in the room itself.
        if (room->speed < 1) room->speed = 1;
        speed = room->speed;
      }
      const int64_t wait = options.fast ? 0 : StepWaitTime(speed, scheduled, w);
      WaitMicroseconds(wait);
      // The next wait is measured from when this wait should have ended, so time lost in the step
      // or to oversleeping shortens it.
      scheduled = w + wait;

      if (scheduled < second_mark) second_mark = scheduled;
      // When scheduled enters a new whole second, the frames counted in the previous second become
      // the fps.
      if (scheduled / 1000000 > second_mark / 1000000) {
        run.fps = frames;
        frames = 0;
        second_mark = scheduled;
      }
      ++frames;

      // A frame is not presented while a room change is pending. The transition kind is cleared
      // after one presentation.
      if (!RoomChangePending() && run.automatic_drawing) {
        CallHook(hooks.present_frame);
        run.transition_kind = 0;
      }
      if (!HandlePendingCode()) break;
      CallHook(hooks.process_messages);
    } catch (...) {
      // A failing step does not end the game.
    }
  }
}

}  // namespace

bool RunGame(const LoopOptions& options, std::string* message) {
  RRunState& run = RunState();
  // Only a game that is not running is started; a paused one resumes where it was.
  if (!run.running) {
    run.running = true;
    if (!StartGame(message)) {
      run.running = false;
      return false;
    }
  }
  run.running = true;
  run.paused = false;
  Loop(options);
  // A loop left through pause does not end the game.
  if (!run.running) EndGame();
  return true;
}

void StopGame() {
  RRunState& run = RunState();
  // Only a paused game is ended here, because RunGame ends a game whose loop stopped.
  if (run.paused) EndGame();
  run.running = false;
  run.paused = false;
}

void SingleStep() {
  StepHooks& hooks = GetStepHooks();
  RRunState& run = RunState();
  CallHook(hooks.process_messages);
  DoStep();
  if (!RoomChangePending() && run.automatic_drawing) {
    CallHook(hooks.present_frame);
    run.transition_kind = 0;
  }
  // The result is ignored; an end clears the running flag itself.
  HandlePendingCode();
  CallHook(hooks.process_messages);
}

}  // namespace lx
