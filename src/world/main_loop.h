// The main loop: one step of the game world in its fixed order, the wait for
// the next step by the room speed, frames per second, and the room changes,
// game end, restart and loading asked for during a step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lx {

struct LoopOptions {
  // End the game after this many steps; -1: never.
  int64_t steps = -1;
  // Never wait between steps.
  bool fast = false;
};

// The parts of a step (and of the loop) that other areas provide. Unset
// ones are skipped.
struct StepHooks {
  // As each step begins, before anything else (scripted input).
  std::function<void()> before_step;
  // The function keys of the settings.
  std::function<void()> show_game_information;  // F1
  std::function<void()> toggle_full_screen;     // F4
  std::function<void()> save_game;              // F5: to "_save<id>.sav"
  std::function<void()> load_game;              // F6: from that file, at once
  // Whether the game window is the active window (freeze when inactive).
  std::function<bool()> window_active;
  // Input phases.
  std::function<void()> keyboard_events;
  std::function<void()> joystick_events;
  std::function<void()> mouse_events;
  // Particle systems that update automatically.
  std::function<void()> update_particles;
  // Draw the room; present the drawn frame with the transition kind and
  // begin the next scene.
  std::function<void()> draw_room;
  std::function<void()> present_frame;
  // Load the game from the pending load file (pending code -300).
  std::function<void()> load_pending_game;
  // Refresh the debug form (debug mode).
  std::function<void()> debug_refresh;
  // Let window messages run.
  std::function<void()> process_messages;
};
StepHooks& GetStepHooks();

// Starts the game when it is not running, runs the loop until the game ends
// (or is paused), and ends the game when it is over. False, with `message`
// set, when the game cannot start (its first room does not exist).
bool RunGame(const LoopOptions& options, std::string* message = nullptr);
// Ends a paused game; the game is then neither running nor paused.
void StopGame();
// While paused: one step, the frame presented and the pending code handled.
void SingleStep();

// One step, in its fixed order.
void DoStep();
// Carries out the pending room code. False when the loop must end (game end
// or abort).
bool HandlePendingCode();

// The wait between steps in microseconds: the step length for `speed` steps
// per second minus the time already spent since `scheduled`, within
// [0, 1000000].
int64_t StepWaitTime(int32_t speed, int64_t scheduled, int64_t now);
// Waits with window messages running (also `sleep`).
void WaitMicroseconds(int64_t microseconds);

}  // namespace lx
