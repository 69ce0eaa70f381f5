// Sound files the tests write themselves (sine waves through libsndfile, a
// tiny MIDI file), and a playback layer on a loopback device whose mix the
// tests render and measure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/sound_playback.h"

namespace lx::testing {

// libsndfile major formats the tests write.
enum class SoundFileFormat { kWav, kOgg, kFlac, kMp3 };

// A sine wave of `seconds` at `hertz`, amplitude 0.5, as the bytes of a
// sound file of that format.
std::vector<uint8_t> SineFile(SoundFileFormat format, double seconds, double hertz = 440,
                              int channels = 1, int rate = 44100);
// A MIDI file of one track: a piano note (middle C) held `seconds`.
std::vector<uint8_t> MidiFile(double seconds = 0.5);

// Stereo frames rendered from the loopback device.
struct Mix {
  std::vector<int16_t> samples;
  size_t frames() const { return samples.size() / 2; }
  // Root mean square of one side (0 left, 1 right) over frames [from, to).
  double Rms(int side, size_t from = 0, size_t to = SIZE_MAX) const;
  double Rms() const { return (Rms(0) + Rms(1)) / 2; }
};

// A playback layer without its worker on a loopback device, installed as
// the run's one, with the game's sound list emptied; undone afterwards.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a sound of the kind to the game's list; its index.
  int AddSound(std::vector<uint8_t> data, int kind = kSoundNormal, const std::string& type = ".wav");
  // Mixes this much on and returns it.
  Mix Render(double seconds);
  SoundPlayback& playback();
  std::string temp_dir() const { return temp_dir_; }

 private:
  std::string temp_dir_;
  int temp_files_ = 0;
};

}  // namespace lx::testing
