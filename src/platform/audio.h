// The audio device: the seam between the sound system and the sound card.
// A device holds PCM buffers, voices that play them (whole or as a queue of
// chunks), effect slots that voices send into, and the listener. The sound
// system decides what plays; the device only mixes.
//
// Devices are not thread-safe: the sound system calls one from one thread at
// a time, except Render, which may run beside the other calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace lx::platform {

// ---- Effects ---------------------------------------------------------------

// Parameters in the device's own units (seconds, linear gains, Hz).
struct ChorusEffect {
  bool sine = true;  // else triangle
  int phase = 90;    // degrees, -180..180
  float rate = 1.1f;
  float depth = 0.1f;
  float feedback = 0.25f;  // -1..1
  float delay = 0.016f;    // seconds
};
struct FlangerEffect {
  bool sine = true;
  int phase = 0;
  float rate = 0.25f;
  float depth = 1.0f;
  float feedback = -0.5f;
  float delay = 0.002f;
};
struct EchoEffect {
  float delay = 0.1f;     // first tap, seconds
  float lr_delay = 0.1f;  // second tap after the first
  float damping = 0.0f;
  float feedback = 0.5f;
  float spread = -1.0f;  // -1..1: where the taps sit
};
struct RingModulatorEffect {
  float frequency = 20.0f;
  bool square = false;  // else sine
};
struct ReverbEffect {
  float gain = 0.32f;
  float decay_time = 1.0f;
  float decay_hf_ratio = 0.5f;
};
struct CompressorEffect {
  bool on = true;
};
struct EqualizerEffect {
  // One peaking band; the others stay flat.
  float centre = 8000.0f;
  float width = 1.0f;  // octaves
  float gain = 1.0f;   // linear
};
struct DistortionEffect {
  float edge = 0.15f;
  float gain = 0.126f;
  float lowpass_cutoff = 8000.0f;
  float eq_centre = 2400.0f;
  float eq_bandwidth = 2400.0f;
};
// The environmental reverb with reflections and room levels.
struct EnvironmentalReverbEffect {
  float density = 1.0f;
  float diffusion = 1.0f;
  float gain = 0.316f;
  float gain_hf = 0.891f;
  float decay_time = 1.49f;
  float decay_hf_ratio = 0.83f;
  float reflections_gain = 0.05f;
  float reflections_delay = 0.007f;
  float late_reverb_gain = 1.26f;
  float late_reverb_delay = 0.011f;
  float hf_reference = 5000.0f;
  float room_rolloff = 0.0f;
};

using EffectSettings =
    std::variant<ChorusEffect, EchoEffect, FlangerEffect, RingModulatorEffect, ReverbEffect,
                 CompressorEffect, EqualizerEffect, DistortionEffect, EnvironmentalReverbEffect>;

// ---- Voices ----------------------------------------------------------------

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

// Everything that shapes how one voice sounds. Coordinates are right-handed
// (the listener looks down -z).
struct VoiceMix {
  float gain = 1.0f;  // linear, 1 = as recorded
  float pitch = 1.0f;
  // Plain voices sit left (-1) to right (1); spatial voices use the fields
  // below instead.
  float pan = 0.0f;
  bool spatial = false;
  Vector3 position;
  Vector3 velocity;
  float min_distance = 1.0f;
  float max_distance = 1e9f;
  Vector3 cone_direction;  // zero: no cone
  float cone_inner = 360.0f;  // degrees
  float cone_outer = 360.0f;
  float cone_outer_gain = 1.0f;
  // The unprocessed signal's share, and a send per effect slot.
  float dry_gain = 1.0f;
  struct Send {
    int slot = -1;
    float gain = 1.0f;
  };
  std::vector<Send> sends;
};

// ---- The device ------------------------------------------------------------

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Interleaved 16-bit samples at `rate` with 1 or 2 channels. -1 on failure.
  virtual int CreateBuffer(const int16_t* samples, size_t frames, int channels, int rate) = 0;
  virtual void DeleteBuffer(int buffer) = 0;

  // A silent voice; -1 when the device has no more.
  virtual int CreateVoice() = 0;
  virtual void DeleteVoice(int voice) = 0;
  // Plays one whole buffer, over and over when looping.
  virtual void SetVoiceBuffer(int voice, int buffer, bool loop) = 0;
  // Plays buffers one after the other: a stream. Buffers that have played
  // come back through TakePlayedBuffers, in the order queued.
  virtual void QueueBuffer(int voice, int buffer) = 0;
  virtual std::vector<int> TakePlayedBuffers(int voice) = 0;
  // Buffers queued and not yet played through.
  virtual int QueuedBuffers(int voice) = 0;
  virtual void Play(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Stop(int voice) = 0;
  // True while the voice sounds (a stream that ran dry stops).
  virtual bool IsPlaying(int voice) = 0;
  virtual void SetVoiceMix(int voice, const VoiceMix& mix) = 0;

  // An effect that voices send into; -1 when the device cannot make it.
  virtual int CreateEffectSlot(const EffectSettings& effect) = 0;
  virtual void DeleteEffectSlot(int slot) = 0;

  // Scales everything heard (linear, at most 1).
  virtual void SetMasterGain(float gain) = 0;

  // Frames per second of what the device hears.
  virtual int OutputRate() const = 0;
  // A loopback device mixes on request: `frames` stereo frames into `out`.
  // False for a device that plays to a sound card.
  virtual bool Render(int16_t* out, size_t frames) = 0;
};

enum class AudioOutput {
  kSpeakers,  // the system's default sound output
  kLoopback,  // mixed only when asked (headless runs, tests, benchmarks)
};

// Opens a device; nullptr (and `error` says why) when none can be had.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioOutput output, std::string* error = nullptr);

}  // namespace lx::platform
