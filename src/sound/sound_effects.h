// The effects a sound can be played through, with the parameters game code
// sets (in the units and ranges the game functions use) and how they become
// the audio device's effects.
#pragma once

#include <optional>
#include <variant>

#include "platform/audio.h"

namespace lx {

// Effect bits of a sound; the last two have no setter and keep their
// defaults.
enum EffectBit : int {
  kEffectChorus = 1,
  kEffectEcho = 2,
  kEffectFlanger = 4,
  kEffectGargle = 8,
  kEffectReverb = 16,
  kEffectCompressor = 32,
  kEffectEqualizer = 64,
  kEffectDistortion = 128,
  kEffectEnvironmentalReverb = 256,
};
// The order in which the effects of a sound are chained.
inline constexpr int kEffectChainOrder[] = {
    kEffectChorus,     kEffectEcho,       kEffectFlanger,    kEffectGargle,
    kEffectEqualizer,  kEffectReverb,     kEffectCompressor, kEffectDistortion,
    kEffectEnvironmentalReverb};

// Percentages, milliseconds, decibels and Hz, as the game functions pass
// them; the defaults are what a fresh effect starts with.
struct ChorusParams {
  double wet_dry_mix = 50, depth = 10, feedback = 25, frequency = 1.1;
  int waveform = 1;  // 0 triangle, 1 sine
  double delay = 16;
  int phase = 3;  // 0..4: -180, -90, 0, 90, 180 degrees
  bool operator==(const ChorusParams&) const = default;
};
struct EchoParams {
  double wet_dry_mix = 50, feedback = 50, left_delay = 500, right_delay = 500;
  int pan_delay = 0;  // 1 swaps the echoes between the sides
  bool operator==(const EchoParams&) const = default;
};
struct FlangerParams {
  double wet_dry_mix = 50, depth = 100, feedback = -50, frequency = 0.25;
  int waveform = 1;
  double delay = 2;
  int phase = 2;
  bool operator==(const FlangerParams&) const = default;
};
struct GargleParams {
  int rate = 20;        // Hz
  int wave_shape = 0;   // 0 triangle, 1 square
  bool operator==(const GargleParams&) const = default;
};
struct ReverbParams {
  double in_gain = 0, reverb_mix = 0, reverb_time = 1000, high_freq_ratio = 0.001;
  bool operator==(const ReverbParams&) const = default;
};
struct CompressorParams {
  double gain = 0, attack = 10, release = 200, threshold = -20, ratio = 3, predelay = 4;
  bool operator==(const CompressorParams&) const = default;
};
struct EqualizerParams {
  double centre = 8000, bandwidth = 12, gain = 0;
  bool operator==(const EqualizerParams&) const = default;
};
struct DistortionParams {
  bool operator==(const DistortionParams&) const = default;
};
struct EnvironmentalReverbParams {
  bool operator==(const EnvironmentalReverbParams&) const = default;
};

using EffectParams =
    std::variant<ChorusParams, EchoParams, FlangerParams, GargleParams, ReverbParams,
                 CompressorParams, EqualizerParams, DistortionParams, EnvironmentalReverbParams>;

// The effect bit of a parameter record.
int EffectBitOf(const EffectParams& params);
// A fresh effect's parameters; nullopt for a value that is not one bit.
std::optional<EffectParams> DefaultEffectParams(int bit);
// False when a value lies outside its range: the effect then keeps the
// parameters it had.
bool EffectParamsValid(const EffectParams& params);

// The effect as the device plays it.
platform::EffectSettings ToDeviceEffect(const EffectParams& params);

// How an effect shares the sound: the unprocessed part it lets through and
// the part sent into it.
struct EffectShare {
  float dry = 1.0f;
  float wet = 1.0f;
};
EffectShare EffectShareOf(const EffectParams& params);

}  // namespace lx
