/*
 * Maps each effect's parameter record, held as one alternative of EffectParams, to what the sound
 * code needs from it: its effect bit, whether its values are in range, the audio device's
 * settings, and the dry and wet shares of the signal. Each public function is a single std::visit
 * over a visitor with one overload per alternative. Adding an effect type therefore means adding
 * an overload to every visitor, or std::visit will not compile.
 */
#include "sound/sound_effects.h"

#include <cmath>

namespace lx {

namespace {

// Both bounds are inclusive.
bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }  // false for NaN
// Example: -6 dB gives about 0.5, 0 dB gives 1, and +6 dB about 2.
float DecibelsToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

struct BitVisitor {
  int operator()(const ChorusParams&) const { return kEffectChorus; }
  int operator()(const EchoParams&) const { return kEffectEcho; }
  int operator()(const FlangerParams&) const { return kEffectFlanger; }
  int operator()(const GargleParams&) const { return kEffectGargle; }
  int operator()(const ReverbParams&) const { return kEffectReverb; }
  int operator()(const CompressorParams&) const { return kEffectCompressor; }
  int operator()(const EqualizerParams&) const { return kEffectEqualizer; }
  int operator()(const DistortionParams&) const { return kEffectDistortion; }
  int operator()(const EnvironmentalReverbParams&) const { return kEffectEnvironmentalReverb; }
};

// Ranges are in the units the game functions pass. Distortion and environmental reverb have no
// settable values, so they always pass.
struct ValidVisitor {
  bool operator()(const ChorusParams& p) const {
    return In(p.wet_dry_mix, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) &&
           In(p.frequency, 0, 10) && In(p.waveform, 0, 1) && In(p.delay, 0, 20) &&
           In(p.phase, 0, 4);
  }
  bool operator()(const EchoParams& p) const {
    return In(p.wet_dry_mix, 0, 100) && In(p.feedback, 0, 100) && In(p.left_delay, 1, 2000) &&
           In(p.right_delay, 1, 2000) && In(p.pan_delay, 0, 1);
  }
  bool operator()(const FlangerParams& p) const {
    return In(p.wet_dry_mix, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) &&
           In(p.frequency, 0, 10) && In(p.waveform, 0, 1) && In(p.delay, 0, 4) &&
           In(p.phase, 0, 4);
  }
  bool operator()(const GargleParams& p) const {
    return In(p.rate, 1, 1000) && In(p.wave_shape, 0, 1);
  }
  bool operator()(const ReverbParams& p) const {
    return In(p.in_gain, -96, 0) && In(p.reverb_mix, -96, 0) && In(p.reverb_time, 0.001, 3000) &&
           In(p.high_freq_ratio, 0.001, 0.999);
  }
  bool operator()(const CompressorParams& p) const {
    return In(p.gain, -60, 60) && In(p.attack, 0.01, 500) && In(p.release, 50, 3000) &&
           In(p.threshold, -60, 0) && In(p.ratio, 1, 100) && In(p.predelay, 0, 4);
  }
  bool operator()(const EqualizerParams& p) const {
    return In(p.centre, 80, 16000) && In(p.bandwidth, 1, 36) && In(p.gain, -15, 15);
  }
  bool operator()(const DistortionParams&) const { return true; }
  bool operator()(const EnvironmentalReverbParams&) const { return true; }
};

// Phase steps of a quarter turn, from -180 degrees.
int PhaseDegrees(int phase) { return (phase - 2) * 90; }

// Percentages become fractions of 1 and milliseconds become seconds. Example: a chorus depth of 10
// becomes 0.1, and a delay of 16 ms becomes 0.016.
struct DeviceVisitor {
  platform::EffectSettings operator()(const ChorusParams& p) const {
    platform::ChorusEffect e;
    e.sine = p.waveform == 1;
    e.phase = PhaseDegrees(p.phase);
    e.rate = static_cast<float>(p.frequency);
    e.depth = static_cast<float>(p.depth / 100);
    e.feedback = static_cast<float>(p.feedback / 100);
    e.delay = static_cast<float>(p.delay / 1000);
    return e;
  }
  platform::EffectSettings operator()(const EchoParams& p) const {
    // The device's taps reach less far; longer delays keep their order.
    platform::EchoEffect e;
    // Example: left 300 and right 500 give a delay of 0.3 s, an lr_delay of 0.2 s and a spread of
    // -1, because the left echo comes first; a nonzero pan_delay forces a spread of 1.
    e.delay = static_cast<float>(std::min(p.left_delay, p.right_delay) / 1000);
    e.lr_delay = static_cast<float>(std::fabs(p.right_delay - p.left_delay) / 1000);
    e.feedback = static_cast<float>(p.feedback / 100);
    e.spread = p.pan_delay ? 1.0f : (p.left_delay <= p.right_delay ? -1.0f : 1.0f);
    return e;
  }
  platform::EffectSettings operator()(const FlangerParams& p) const {
    platform::FlangerEffect e;
    e.sine = p.waveform == 1;
    e.phase = PhaseDegrees(p.phase);
    e.rate = static_cast<float>(p.frequency);
    e.depth = static_cast<float>(p.depth / 100);
    e.feedback = static_cast<float>(p.feedback / 100);
    e.delay = static_cast<float>(p.delay / 1000);
    return e;
  }
  platform::EffectSettings operator()(const GargleParams& p) const {
    platform::RingModulatorEffect e;
    e.frequency = static_cast<float>(p.rate);
    e.square = p.wave_shape == 1;
    return e;
  }
  platform::EffectSettings operator()(const ReverbParams& p) const {
    platform::ReverbEffect e;
    // Only the mix and the decay reach the device; in_gain is applied as the share in
    // ShareVisitor.
    e.gain = DecibelsToGain(p.reverb_mix);
    e.decay_time = static_cast<float>(p.reverb_time / 1000);
    e.decay_hf_ratio = static_cast<float>(p.high_freq_ratio);
    return e;
  }
  // The device compressor keeps its defaults; only the gain is used, as the wet share.
  platform::EffectSettings operator()(const CompressorParams&) const {
    return platform::CompressorEffect{};
  }
  platform::EffectSettings operator()(const EqualizerParams& p) const {
    platform::EqualizerEffect e;
    e.centre = static_cast<float>(p.centre);
    // Example: 12 semitones become 1 octave, and 36 become 3.
    e.width = static_cast<float>(p.bandwidth / 12);  // semitones to octaves
    e.gain = DecibelsToGain(p.gain);
    return e;
  }
  platform::EffectSettings operator()(const DistortionParams&) const {
    return platform::DistortionEffect{};
  }
  platform::EffectSettings operator()(const EnvironmentalReverbParams&) const {
    return platform::EnvironmentalReverbEffect{};
  }
};

struct ShareVisitor {
  // Chorus, echo and flanger mix their own output with the sound.
  EffectShare Mixed(double wet_dry_mix) const {
    // Example: a wet_dry_mix of 30 gives a dry share of 0.7 and a wet share of 0.3.
    float wet = static_cast<float>(wet_dry_mix / 100);
    return {1.0f - wet, wet};
  }
  EffectShare operator()(const ChorusParams& p) const { return Mixed(p.wet_dry_mix); }
  EffectShare operator()(const EchoParams& p) const { return Mixed(p.wet_dry_mix); }
  EffectShare operator()(const FlangerParams& p) const { return Mixed(p.wet_dry_mix); }
  // The rest change the whole sound...
  EffectShare operator()(const GargleParams&) const { return {0.0f, 1.0f}; }
  EffectShare operator()(const CompressorParams& p) const {
    // Capped at 1, so a positive gain never boosts: +6 dB would be about 2.0 and becomes 1.0,
    // while -6 dB gives about 0.5.
    return {0.0f, std::min(1.0f, DecibelsToGain(p.gain))};
  }
  EffectShare operator()(const EqualizerParams&) const { return {0.0f, 1.0f}; }
  EffectShare operator()(const DistortionParams&) const { return {0.0f, 1.0f}; }
  // ...except the reverbs, which add a tail to the sound as it is.
  EffectShare operator()(const ReverbParams& p) const {
    // Example: an in_gain of -6 dB both lets through and sends into the reverb about 0.5 of the
    // sound.
    float in = DecibelsToGain(p.in_gain);
    return {in, in};
  }
  EffectShare operator()(const EnvironmentalReverbParams&) const { return {1.0f, 1.0f}; }
};

}  // namespace

int EffectBitOf(const EffectParams& params) { return std::visit(BitVisitor{}, params); }

// Only the nine single bits have records; 0, a combination such as 3, or an unknown bit gives
// nullopt.
std::optional<EffectParams> DefaultEffectParams(int bit) {
  switch (bit) {
    case kEffectChorus:
      return ChorusParams{};
    case kEffectEcho:
      return EchoParams{};
    case kEffectFlanger:
      return FlangerParams{};
    case kEffectGargle:
      return GargleParams{};
    case kEffectReverb:
      return ReverbParams{};
    case kEffectCompressor:
      return CompressorParams{};
    case kEffectEqualizer:
      return EqualizerParams{};
    case kEffectDistortion:
      return DistortionParams{};
    case kEffectEnvironmentalReverb:
      return EnvironmentalReverbParams{};
  }
  return std::nullopt;
}

// A record that fails keeps none of its values, even those that are in range.
bool EffectParamsValid(const EffectParams& params) { return std::visit(ValidVisitor{}, params); }

platform::EffectSettings ToDeviceEffect(const EffectParams& params) {
  return std::visit(DeviceVisitor{}, params);
}

EffectShare EffectShareOf(const EffectParams& params) { return std::visit(ShareVisitor{}, params); }

}  // namespace lx
