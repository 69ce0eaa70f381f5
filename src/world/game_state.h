// Game-wide values that belong neither to the room, nor to an instance, nor
// to the run state of the main loop: the caption flags and texts, the mouse
// in room coordinates, the view being drawn, the run's temporary folder and
// secure mode; and the lives and health setters with their events.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

struct RGameValues {
  bool show_score = true;
  bool show_lives = false;
  bool show_health = false;
  // Game code set show_score at least once: the caption then shows the
  // score even while it is 0.
  bool show_score_set = false;
  std::string caption_score = "Score: ";
  std::string caption_lives = "Lives: ";
  std::string caption_health = "Health: ";
  // The mouse in room coordinates, as the mouse phase last found it.
  double mouse_x = 0;
  double mouse_y = 0;
  // The view being drawn; 0 outside view drawing.
  int32_t view_current = 0;
  // Decided once at start-up.
  bool secure_mode = false;
  // The run's temporary folder, given by the runner.
  std::string temp_directory;
};

// The values, as plain fields; game code goes through the setters below
// where setting has side effects.
RGameValues& GameValues();

// Stores the flag and marks the score display as chosen by the game.
void SetShowScore(bool show);
void SetTempDirectory(std::string path);
void SetSecureMode(bool on);

// Stores the lives (run state); going from above 0 to 0 or less performs
// "No More Lives" for every instance of the room.
void SetLives(int32_t lives);
// Stores the health; going from above 0 to 0 or less performs "No More
// Health" for every instance.
void SetHealth(double health);

// Back to the values at program start, keeping the folder and secure mode,
// which belong to the run (tests, a fresh run).
void ResetGameValues();

}  // namespace lx
