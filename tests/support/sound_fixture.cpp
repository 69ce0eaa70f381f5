/*
 * Builds sound inputs and a fixture for sound tests. SineFile writes a sine wave through
 * libsndfile to a temporary file and reads the bytes back, while MidiFile assembles a one-note
 * MIDI file by hand. SoundTest installs a playback layer without a worker on a loopback audio
 * device. Tests add sounds with AddSound, call Render to mix a given time, and measure the result
 * with Mix::Rms. SetUp and TearDown both empty the game's sound list, and TearDown also shuts
 * sound down, clears the CD drive and removes the temporary folder.
 */
#include "support/sound_fixture.h"

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "data/game_data.h"
#include "platform/audio.h"
#include "sound/cd_audio.h"
#include "sound/sound.h"
#include "sound/sound_system.h"

namespace lx::testing {

namespace {

// Maps each test format to libsndfile's container and encoding flags; any other value yields 0.
int Major(SoundFileFormat f) {
  switch (f) {
    case SoundFileFormat::kWav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFileFormat::kOgg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFileFormat::kFlac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFileFormat::kMp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// Writes v as a MIDI variable-length quantity: seven bits per byte, most significant group first,
// with the high bit set on every byte but the last. For 384 the groups are 3 and 0, written as
// 0x83 0x00.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n-- > 0) out.push_back(bytes[n] | (n ? 0x80 : 0));
}

// Big-endian, as the length of a MIDI chunk must be.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace

std::vector<uint8_t> SineFile(SoundFileFormat format, double seconds, double hertz, int channels,
                              int rate) {
  char name[] = "/tmp/lx_sine_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = Major(format);
  // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it.
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  // The frame count truncates: 0.5 s at 44100 Hz gives 22050 frames, and every channel of a frame
  // gets the same sample.
  const sf_count_t frames = static_cast<sf_count_t>(seconds * rate);
  std::vector<float> samples(frames * channels);
  for (sf_count_t i = 0; i < frames; ++i) {
    float v = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * i / rate));
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = v;
  }
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
  // The bytes are read back only after sf_close has finished the file.
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(name);
  return bytes;
}

std::vector<uint8_t> MidiFile(double seconds) {
  // 96 ticks to a quarter note at the default 120 beats a minute: 192 ticks
  // a second.
  std::vector<uint8_t> track;
  PutVarLen(track, 0);
  track.insert(track.end(), {0xC0, 0x00});  // piano
  PutVarLen(track, 0);
  track.insert(track.end(), {0x90, 60, 110});
  // The note's length in ticks: at 192 ticks a second, 0.5 s gives 96.
  PutVarLen(track, static_cast<uint32_t>(seconds * 192));
  track.insert(track.end(), {0x80, 60, 0});
  PutVarLen(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  // Header chunk: length 6, format 0, one track, 96 ticks per quarter note.
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// Samples are interleaved left and right, so side s of frame f is at f*2+s. The end is clamped to
// the frame count, and an empty range gives 0. Values are raw int16, so a full-scale square wave
// measures 32767.
double Mix::Rms(int side, size_t from, size_t to) const {
  to = std::min(to, frames());
  if (from >= to) return 0;
  double sum = 0;
  for (size_t f = from; f < to; ++f) {
    double v = samples[f * 2 + side];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

void SoundTest::SetUp() {
  GetGameData().sounds.Clear();
  char pattern[] = "/tmp/lx_sound_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  temp_dir_ = pattern;
  PlaybackOptions options;
  options.device = platform::OpenAudioDevice(platform::AudioOutput::kLoopback);
  ASSERT_NE(options.device, nullptr);
  options.worker = false;
  options.show_message = ShowSoundMessage;
  InstallPlayback(std::make_unique<SoundPlayback>(std::move(options)),
                  [this](const std::string& extension) {
                    return temp_dir_ + "/a" + std::to_string(++temp_files_) + extension;
                  });
  playback().SetGlobalVolume(1.0);
}

void SoundTest::TearDown() {
  ShutDownSound();
  GetGameData().sounds.Clear();
  GetCdAudio().SetDrive("");
  std::error_code ec;
  std::filesystem::remove_all(temp_dir_, ec);
}

int SoundTest::AddSound(std::vector<uint8_t> data, int kind, const std::string& type) {
  auto sound = std::make_unique<CSound>();
  sound->kind = kind;
  sound->file_type = type;
  sound->file_name = "sound" + type;
  sound->data = std::move(data);
  sound->preload = false;
  // The name uses the count taken before adding, so the first sound is snd0.
  const int index = GetGameData().sounds.Count();
  return GetGameData().sounds.Add("snd" + std::to_string(index), std::move(sound));
}

Mix SoundTest::Render(double seconds) {
  Mix m;
  // The frame count comes from the device's output rate, not the rate of the sound files, and each
  // frame holds two int16 samples.
  const size_t frames = static_cast<size_t>(seconds * playback().OutputRate());
  m.samples.resize(frames * 2);
  EXPECT_TRUE(playback().Render(m.samples.data(), frames));
  return m;
}

SoundPlayback& SoundTest::playback() { return *GetPlayback(); }

}  // namespace lx::testing
