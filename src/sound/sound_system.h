// The sound system of a run: starting and stopping the playback layer, and
// the game's sounds as the playback layer sees them (prepared at start or at
// first use, added, replaced and deleted at run time).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sound/sound_playback.h"

namespace lx {

class CSound;

// Start-up messages: the game goes on without the mixer, playing every
// sound as a multimedia file.
inline constexpr const char* kMessageNoPerformance = "Failed to create Direct Music Performance.";

struct SoundStartOptions {
  // No sound card: mix on a loopback device at the pace of real time.
  bool headless = false;
  // A fresh file name in the run's temporary folder with this extension
  // (with its dot); "" when there is no folder.
  std::function<std::string(const std::string& extension)> temporary_file;
};

// Shows a message of the sound system to the player.
void ShowSoundMessage(const std::string& text);

// Starts the playback layer, sets the master volume to full and prepares
// every sound that asks to be preloaded. False only when preparing failed
// outright.
bool StartSound(const SoundStartOptions& options);
// Stops and frees everything; safe to call when not started.
void ShutDownSound();

// The playback layer in use, or nullptr before StartSound.
SoundPlayback* GetPlayback();
// Puts a playback layer in place (tests, benchmarks); the old one is freed.
void InstallPlayback(std::unique_ptr<SoundPlayback> playback,
                     std::function<std::string(const std::string&)> temporary_file = {});

// A sound's playback: prepares it, falling back to the media player through
// a temporary file when the mixer cannot take it.
void PrepareSound(CSound& sound);
// The sound's sample index, preparing it on first use; -1 when it cannot be
// played.
int SoundSample(CSound& sound);
// Frees the sound's sample.
void UnprepareSound(CSound& sound);

// The sound list's run-time changes. Adding names the new sound
// "__newsound" followed by its index; -1 (and the list unchanged) when the
// file does not exist.
int32_t AddSoundFromFile(const std::string& file, int kind, bool preload);
bool ReplaceSoundFromFile(int32_t index, const std::string& file, int kind, bool preload);
bool DeleteSound(int32_t index);

}  // namespace lx
