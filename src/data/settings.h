// GameSettings: the game-wide options chosen in the design tool, one record
// read right after the inner header and kept for the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/bitmap.h"

namespace lx {

class CStream;

struct GameSettings {
  static constexpr int32_t kVersion = 600;

  bool full_screen = false;
  bool interpolate = false;
  bool no_border = false;
  bool show_cursor = true;
  int32_t scaling = 100;
  bool allow_resize = false;
  bool always_on_top = false;
  int32_t colour_outside_room = 0xFFFFFF;
  bool set_resolution = false;
  int32_t colour_depth = 0;
  int32_t resolution = 0;
  int32_t frequency = 0;
  bool no_caption_buttons = false;
  bool wait_vsync = false;
  bool f4_switches_screen_mode = true;
  bool f1_shows_information = true;
  bool esc_ends_game = true;
  bool f5_f6_save_load = true;
  int32_t priority = 0;
  bool freeze_when_inactive = false;
  bool show_loading_bar = true;
  // Only stored when the loading bar is shown.
  std::optional<CBitmap32> bar_back_image;
  std::optional<CBitmap32> bar_front_image;
  std::optional<CBitmap32> loading_image;
  bool loading_image_transparent = false;
  int32_t loading_image_alpha = 255;
  bool scale_bar_image = true;
  bool display_errors = true;
  bool log_errors = false;
  bool abort_on_errors = false;
  bool uninitialised_are_0 = false;
  // Name and value (as source text) of each game constant, in file order.
  std::vector<std::pair<std::string, std::string>> constants;

  // Every field back to its default.
  void Reset();
  // Resets, then reads the record. False only for a wrong version; a
  // truncated record throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

// The settings of the loaded game.
GameSettings& Settings();

}  // namespace lx
