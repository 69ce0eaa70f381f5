/*
 * Holds the game-wide values in one static RGameValues and sets lives and health in the run state.
 * When either runs out, the matching other event is performed for every instance.
 */
#include "world/game_state.h"

#include <utility>

#include "world/dispatch.h"
#include "world/run_state.h"

namespace lx {

namespace {

// Other events performed when lives or health run out.
constexpr int32_t kOtherEvent = 7;
constexpr int32_t kNoMoreLives = 6;
constexpr int32_t kNoMoreHealth = 9;

RGameValues g_values;

}  // namespace

RGameValues& GameValues() { return g_values; }

void SetShowScore(bool show) {
  g_values.show_score = show;
  g_values.show_score_set = true;
}

void SetTempDirectory(std::string path) { g_values.temp_directory = std::move(path); }
void SetSecureMode(bool on) { g_values.secure_mode = on; }

void SetLives(int32_t lives) {
  RRunState& run = RunState();
  const int32_t old = run.lives;
  run.lives = lives;
  // Fires only on the crossing: 3 to 0 performs it, but 0 to -1 and 0 to 5 do not.
  if (old > 0 && lives <= 0) PerformEventForEveryInstance(kOtherEvent, kNoMoreLives);
}

void SetHealth(double health) {
  RRunState& run = RunState();
  const double old = run.health;
  run.health = health;
  // The same crossing rule as for lives, on doubles: 0.5 to 0 fires, 0 to 0 does not.
  if (old > 0 && health <= 0) PerformEventForEveryInstance(kOtherEvent, kNoMoreHealth);
}

void ResetGameValues() {
  RGameValues fresh;
  // Moved before the assignment so the folder and secure mode survive the reset.
  fresh.temp_directory = std::move(g_values.temp_directory);
  fresh.secure_mode = g_values.secure_mode;
  g_values = std::move(fresh);
}

}  // namespace lx
