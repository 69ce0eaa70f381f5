/*
 * Reads and writes the game settings record: a version, then the window, display and key options,
 * the loading bar images, the error flags and the named constants. Read and Write walk the fields
 * in the same order and must be kept in step. Reset restores the defaults that Read starts from.
 */
#include "data/settings.h"

#include "data/stream.h"

namespace lx {

// Assigns a default-constructed object, so every field returns to its member initializer.
void GameSettings::Reset() { *this = GameSettings(); }

bool GameSettings::Read(CStream& s) {
  Reset();
  // A wrong version returns false and leaves the settings at their defaults.
  if (s.ReadInt() != kVersion) return false;
  full_screen = s.ReadBool();
  interpolate = s.ReadBool();
  no_border = s.ReadBool();
  show_cursor = s.ReadBool();
  scaling = s.ReadInt();
  allow_resize = s.ReadBool();
  always_on_top = s.ReadBool();
  colour_outside_room = s.ReadInt();
  set_resolution = s.ReadBool();
  colour_depth = s.ReadInt();
  resolution = s.ReadInt();
  frequency = s.ReadInt();
  no_caption_buttons = s.ReadBool();
  wait_vsync = s.ReadBool();
  f4_switches_screen_mode = s.ReadBool();
  f1_shows_information = s.ReadBool();
  esc_ends_game = s.ReadBool();
  f5_f6_save_load = s.ReadBool();
  priority = s.ReadInt();
  freeze_when_inactive = s.ReadBool();
  show_loading_bar = s.ReadBool();
  // The two bar images are present in the stream only when the loading bar is on; otherwise they
  // stay at their reset values.
  if (show_loading_bar) {
    bar_back_image = s.ReadImage();
    bar_front_image = s.ReadImage();
  }
  // The loading image is always written, as null when absent, so it is read without a condition.
  loading_image = s.ReadImage();
  loading_image_transparent = s.ReadBool();
  loading_image_alpha = s.ReadInt();
  scale_bar_image = s.ReadBool();
  display_errors = s.ReadBool();
  log_errors = s.ReadBool();
  abort_on_errors = s.ReadBool();
  uninitialised_are_0 = s.ReadBool();
  int32_t count = s.ReadInt();
  // A zero or negative count reads no constants; pairs keep stream order, duplicates included.
  for (int32_t i = 0; i < count; ++i) {
    std::string name = s.ReadString();
    std::string value = s.ReadString();
    constants.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

void GameSettings::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteBool(full_screen);
  s.WriteBool(interpolate);
  s.WriteBool(no_border);
  s.WriteBool(show_cursor);
  s.WriteInt(scaling);
  s.WriteBool(allow_resize);
  s.WriteBool(always_on_top);
  s.WriteInt(colour_outside_room);
  s.WriteBool(set_resolution);
  s.WriteInt(colour_depth);
  s.WriteInt(resolution);
  s.WriteInt(frequency);
  s.WriteBool(no_caption_buttons);
  s.WriteBool(wait_vsync);
  s.WriteBool(f4_switches_screen_mode);
  s.WriteBool(f1_shows_information);
  s.WriteBool(esc_ends_game);
  s.WriteBool(f5_f6_save_load);
  s.WriteInt(priority);
  s.WriteBool(freeze_when_inactive);
  s.WriteBool(show_loading_bar);
  if (show_loading_bar) {
    s.WriteImage(bar_back_image ? &*bar_back_image : nullptr);
    s.WriteImage(bar_front_image ? &*bar_front_image : nullptr);
  }
  s.WriteImage(loading_image ? &*loading_image : nullptr);
  s.WriteBool(loading_image_transparent);
  s.WriteInt(loading_image_alpha);
  s.WriteBool(scale_bar_image);
  s.WriteBool(display_errors);
  s.WriteBool(log_errors);
  s.WriteBool(abort_on_errors);
  s.WriteBool(uninitialised_are_0);
  s.WriteInt(static_cast<int32_t>(constants.size()));
  for (const auto& [name, value] : constants) {
    s.WriteString(name);
    s.WriteString(value);
  }
}

}  // namespace lx
