// The loopback device mixed in pieces of any size, as the worker mixes what
// real time has run on: the pieces join up, and effects keep running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio.h"

namespace lx::platform {
namespace {

constexpr int kRate = 44100;

// A 440 Hz sine at half amplitude, mono.
std::vector<int16_t> Sine(size_t frames) {
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    out[i] = static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
  }
  return out;
}

std::unique_ptr<AudioDevice> Loopback() {
  std::unique_ptr<AudioDevice> device = OpenAudioDevice(AudioOutput::kLoopback);
  EXPECT_NE(device, nullptr);
  if (device) {
    EXPECT_EQ(device->OutputRate(), kRate);
  }
  return device;
}

// Plays the sine on a new voice of the device, once or looping.
void PlaySine(AudioDevice& device, size_t frames, bool loop, const VoiceMix& mix) {
  const std::vector<int16_t> sine = Sine(frames);
  const int buffer = device.CreateBuffer(sine.data(), sine.size(), 1, kRate);
  const int voice = device.CreateVoice();
  ASSERT_GE(buffer, 0);
  ASSERT_GE(voice, 0);
  device.SetVoiceMix(voice, mix);
  device.SetVoiceBuffer(voice, buffer, loop);
  device.Play(voice);
}

// `frames` stereo frames, mixed in pieces of the sizes given, in turn.
std::vector<int16_t> RenderInPieces(AudioDevice& device, size_t frames,
                                    const std::vector<size_t>& pieces) {
  std::vector<int16_t> out(frames * 2);
  size_t done = 0;
  for (size_t i = 0; done < frames; ++i) {
    const size_t n = std::min(pieces[i % pieces.size()], frames - done);
    EXPECT_TRUE(device.Render(out.data() + done * 2, n));
    done += n;
  }
  return out;
}

double Rms(const std::vector<int16_t>& stereo, size_t from_frame, size_t to_frame) {
  double sum = 0;
  for (size_t i = from_frame * 2; i < to_frame * 2; ++i) sum += double(stereo[i]) * stereo[i];
  return std::sqrt(sum / double((to_frame - from_frame) * 2));
}

TEST(AudioDevice, PiecesOfAnySizeJoinUpLikeOneMix) {
  std::vector<std::vector<int16_t>> mixes;
  for (const std::vector<size_t>& pieces :
       std::vector<std::vector<size_t>>{{kRate}, {5, 465, 1, 2, 3, 512, 37}, {3, 1, 2, 1021}}) {
    std::unique_ptr<AudioDevice> device = Loopback();
    ASSERT_NE(device, nullptr);
    PlaySine(*device, kRate / 10, /*loop=*/true, VoiceMix());
    mixes.push_back(RenderInPieces(*device, kRate / 2, pieces));
  }
  ASSERT_GT(Rms(mixes[0], 0, kRate / 2), 3000);
  // A frame lost or mixed twice shifts the sine by hundreds; the mixer's
  // dither of the last bits may differ.
  for (size_t m = 1; m < mixes.size(); ++m) {
    int worst = 0;
    for (size_t i = 0; i < mixes[0].size(); ++i) {
      worst = std::max(worst, std::abs(mixes[m][i] - mixes[0][i]));
    }
    EXPECT_LE(worst, 4) << "mix " << m;
  }
}

TEST(AudioDevice, AReverbKeepsRunningWhateverSizeTheMixesAre) {
  // A new reverb fades its parameters in over the first mixes; the small
  // first pieces end those mixes at every point of the fade.
  for (size_t first = 1; first <= 8; ++first) {
    std::unique_ptr<AudioDevice> device = Loopback();
    ASSERT_NE(device, nullptr);
    const int slot = device->CreateEffectSlot(ReverbEffect{});
    ASSERT_GE(slot, 0);
    VoiceMix wet_only;
    wet_only.dry_gain = 0;
    wet_only.sends.push_back({slot, 1.0f});
    PlaySine(*device, kRate / 10, /*loop=*/false, wet_only);
    const std::vector<int16_t> mix = RenderInPieces(*device, kRate, {first, 465, 512, 37, 1, 2});
    // All that is heard is the reverb, and it rings on after the sound.
    EXPECT_GT(Rms(mix, 0, kRate / 10), 100) << "first piece " << first;
    EXPECT_GT(Rms(mix, kRate / 5, kRate / 2), 100) << "first piece " << first;
  }
}

}  // namespace
}  // namespace lx::platform
