// The run state of a game that the main loop, the room changes, the
// built-in variables and saved games share.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

struct RRunState {
  // The main loop runs while running and not paused.
  bool running = false;
  // Left the loop without ending the game (the debug form).
  bool paused = false;
  // The room is drawn at the end of every step.
  bool automatic_drawing = true;
  // The effect that presents the first frame after a room change; back to 0
  // after use.
  int32_t transition_kind = 0;
  // Steps since the game started.
  int32_t step_counter = 0;
  // Steps counted in the last whole second of the clock.
  int32_t fps = 0;
  int32_t score = 0;
  int32_t lives = -1;
  // 100 at program start; a game restart keeps it.
  double health = 100;
  int32_t cursor_sprite = -1;
  // The image of the cursor sprite; one on every step.
  int32_t cursor_image = 0;
  // The file a load request names (pending code -300).
  std::string pending_load_file;
};

RRunState& RunState();
// Back to the state at program start (tests, a fresh run).
void ResetRunState();

}  // namespace lx
