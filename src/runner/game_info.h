// The game information: the designer's help text and how its window looks.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

class CStream;

struct GameInformation {
  static constexpr int32_t kVersion = 600;

  int32_t background_colour = 0xFFFFFF;
  // Over the game window's client area, without border.
  bool show_in_game_window = false;
  std::string caption = "Game Information";
  // -1 centres the window on the screen.
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = 600;
  int32_t height = 400;
  bool show_border = true;
  bool sizeable = true;
  bool stay_on_top = false;
  // Modal: the game waits while it is shown.
  bool freeze_game = true;
  // Rich text.
  std::string text;

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
