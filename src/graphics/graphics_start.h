// The graphics stage of the start-up: the game window, the display mode the
// settings ask for, the device and the textures of every resource; and the
// window's part in the main loop (its events, presenting, full screen on F4).
#pragma once

namespace lx {

struct GameSettings;

// The display mode wanted; 0 or less leaves a component as it is.
struct RWantedMode {
  int width = -1;
  int height = -1;
  int refresh = -1;
  int depth = -1;
  // The mode is changed (the settings ask for it).
  bool change = false;
};

// The mode the settings ask for: colour depth 1 is 16 bits, 2 is 32;
// resolutions 1 to 6 are 320×240 to 1600×1200; frequencies 1 to 5 are 60
// to 120 Hz; anything else leaves that component.
RWantedMode WantedModeFromSettings(const GameSettings& settings);

inline constexpr const char* kMessageColourMode =
    "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color "
    "mode?";
inline constexpr const char* kMessageNoDisplay = "No display found; running headless.";

// False when the game cannot start (the message has been shown). Without a
// display server the game runs headless; without OpenGL it runs without
// drawing; both are said once on standard error.
bool PrepareGraphics(const GameSettings& settings, RWantedMode mode, bool headless);
// Textures of every background, then every sprite, then every font.
void CreateResourceTextures();
// Releases the device, restores the desktop's mode and closes the window.
void ShutdownGraphics();
// Lets the window's events run: close, resize, uncover, focus.
void ProcessWindowEvents();

}  // namespace lx
