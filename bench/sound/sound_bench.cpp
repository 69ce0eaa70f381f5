// Plays 64 sounds at once, each through an effect (the nine kinds in turn),
// and mixes 10 seconds of audio through the loopback device. Prints the
// processor time per second of audio; the bar is 50 ms (5 % of one core).
// Exits with 1 when over the bar.
//
//   bench_sound [seconds]   (default 10)
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio.h"
#include "sound/sound_effects.h"
#include "sound/sound_playback.h"

namespace {

constexpr int kSounds = 64;
constexpr double kBarMs = 50;

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Two seconds of a chord in a 16-bit WAV file, mono or stereo.
std::vector<uint8_t> Wav(int n, int channels) {
  const int rate = 44100, frames = 2 * rate;
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
  const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  Put(w, 36 + data, 4);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
  Put(w, 16, 4);
  Put(w, 1, 2);
  Put(w, channels, 2);
  Put(w, rate, 4);
  Put(w, rate * channels * 2, 4);
  Put(w, channels * 2, 2);
  Put(w, 16, 2);
  for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
  Put(w, data, 4);
  const double f = 110.0 * std::pow(2.0, (n % 24) / 12.0);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double v = 0.2 * std::sin(2 * std::numbers::pi * f * t) +
               0.1 * std::sin(2 * std::numbers::pi * f * 1.5 * t);
    for (int c = 0; c < channels; ++c) Put(w, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)), 2);
  }
  return w;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  lx::PlaybackOptions options;
  options.device = lx::platform::OpenAudioDevice(lx::platform::AudioOutput::kLoopback);
  if (!options.device) {
    std::fprintf(stderr, "no loopback device\n");
    return 2;
  }
  options.worker = false;
  lx::SoundPlayback playback(std::move(options));
  playback.SetGlobalVolume(1.0);

  // Normal sounds in stereo, a few 3D sounds in mono, each with an effect.
  for (int i = 0; i < kSounds; ++i) {
    const int kind = i % 8 == 7 ? lx::kSound3D : lx::kSoundNormal;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(Wav(i, kind == lx::kSound3D ? 1 : 2));
    const int sample = playback.LoadFromMemory(bytes, kind);
    if (sample < 0) {
      std::fprintf(stderr, "sound %d could not be loaded\n", i);
      return 2;
    }
    playback.SetEffects(sample, lx::kEffectChainOrder[i % 9]);
    playback.SetVolume(sample, 0, 0.85);
    playback.SetPan(sample, (i % 5 - 2) / 2.0);
    if (kind == lx::kSound3D) playback.Set3DPosition(sample, i % 3 - 1, 0, 2);
    playback.Play(sample, true);
  }

  const int rate = playback.OutputRate();
  std::vector<int16_t> out(1024 * 2);
  playback.Render(out.data(), 1024);  // decodes and starts everything
  for (int i = 0; i < kSounds; ++i) {
    if (!playback.IsPlaying(i)) {
      std::fprintf(stderr, "sound %d is not playing\n", i);
      return 2;
    }
  }

  const size_t total = static_cast<size_t>(seconds * rate);
  const double start = CpuSeconds();
  for (size_t done = 0; done < total; done += 1024) {
    playback.Render(out.data(), 1024);
  }
  const double cpu = CpuSeconds() - start;
  const double ms_per_second = cpu * 1000 / seconds;
  std::printf("%d sounds with effects, %.0f s of audio at %d Hz: %.1f ms of processor time per "
              "second of audio (bar %.0f ms)\n",
              kSounds, seconds, rate, ms_per_second, kBarMs);
  return ms_per_second < kBarMs ? 0 : 1;
}
