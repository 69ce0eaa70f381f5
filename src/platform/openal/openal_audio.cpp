// The audio device on OpenAL Soft: sources are voices, auxiliary effect slots
// (EFX) carry the effects, and the loopback extension mixes on request for
// headless runs and tests.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_set>
#include <numbers>
#include <type_traits>

#include "platform/audio.h"

namespace lx::platform {

namespace {

// The rate the loopback device is asked for, and the rate assumed when a device reports none.
constexpr int kLoopbackRate = 44100;
// Enough sends for every effect of a chain at once.
constexpr int kWantedSends = 9;
// OpenAL Soft 1.19's reverb cuts a mix into steps of whole groups of four
// frames while it cross-fades to new parameters: with one to three frames of
// the fade left over from the last mix, the next step has no frames, and its
// filters then write far past their buffers. Mixing only whole groups keeps
// the fade on group boundaries.
constexpr size_t kMixGroup = 4;
// OpenAL Soft 1.19 aborts on an assertion for reverbs of about a second whose
// high frequencies die away faster than a fifth of that; no sound needs it.
constexpr float kMinDecayHfRatio = 0.25f;

// EFX entry points looked up with alGetProcAddress; they may be called only after Load has
// returned true.
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALGENFILTERS GenFilters = nullptr;
  LPALDELETEFILTERS DeleteFilters = nullptr;
  LPALFILTERI Filteri = nullptr;
  LPALFILTERF Filterf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF Slotf = nullptr;

  // Looks up every entry point and is true only when all twelve were found, so a partial extension
  // counts as none.
  bool Load() {
    auto get = [](const char* name) { return alGetProcAddress(name); };
    GenEffects = reinterpret_cast<LPALGENEFFECTS>(get("alGenEffects"));
    DeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(get("alDeleteEffects"));
    Effecti = reinterpret_cast<LPALEFFECTI>(get("alEffecti"));
    Effectf = reinterpret_cast<LPALEFFECTF>(get("alEffectf"));
    GenFilters = reinterpret_cast<LPALGENFILTERS>(get("alGenFilters"));
    DeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(get("alDeleteFilters"));
    Filteri = reinterpret_cast<LPALFILTERI>(get("alFilteri"));
    Filterf = reinterpret_cast<LPALFILTERF>(get("alFilterf"));
    GenSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(get("alGenAuxiliaryEffectSlots"));
    DeleteSlots =
        reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(get("alDeleteAuxiliaryEffectSlots"));
    Sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(get("alAuxiliaryEffectSloti"));
    Slotf = reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(get("alAuxiliaryEffectSlotf"));
    return GenEffects && DeleteEffects && Effecti && Effectf && GenFilters && DeleteFilters &&
           Filteri && Filterf && GenSlots && DeleteSlots && Sloti && Slotf;
  }
};

// Clamps into [lo, hi] and maps NaN to lo, where std::clamp would pass NaN through; e.g.
// Clamp(NaN, 0, 1) is 0 and Clamp(1.5, 0, 1) is 1.
float Clamp(float v, float lo, float hi) {
  if (std::isnan(v)) return lo;
  return std::clamp(v, lo, hi);
}

// Voices, buffers and slots are OpenAL source, buffer and slot names handed out as ints. Calls
// check a handle against voices_, buffers_ or slots_ before using it, so negative or unknown
// numbers are ignored. Calls that touch OpenAL objects make this context current first and clear
// the AL error state afterwards, so one call's error does not surface as the next call's failure.
class OpenAlDevice final : public AudioDevice {
 public:
  // Takes ownership of the device and context, which the destructor destroys. EFX is used only
  // when the extension is present, every entry point loads and the shared low-pass filter can be
  // made; otherwise has_efx_ stays false and effect slots are refused.
  OpenAlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
      : device_(device), context_(context), loopback_(loopback) {
    MakeCurrent();
    if (alcIsExtensionPresent(device_, "ALC_EXT_EFX") && efx_.Load()) {
      ALCint sends = 0;
      alcGetIntegerv(device_, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
      // The device may grant fewer sends than the context attributes asked for; only that many are
      // ever set per voice.
      max_sends_ = std::min(sends, kWantedSends);
      // One low-pass filter serves every voice and every send: attaching copies the filter's
      // current settings into the source, so its gain is set again just before each attach.
      efx_.GenFilters(1, &filter_);
      efx_.Filteri(filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
      has_efx_ = alGetError() == AL_NO_ERROR;
    }
    // With clamped inverse distance, a spatial voice's gain stays flat closer than its reference
    // distance and beyond its maximum distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ALCint rate = 0;
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
    // ALC_FREQUENCY can read as 0; the loopback rate stands in then.
    rate_ = rate > 0 ? rate : kLoopbackRate;
    // Clears any error left over from set-up so that later checks start clean.
    alGetError();
  }

  // Releases sources before the buffers they may hold, and slots before their effects, then
  // detaches the context before destroying it and closing the device.
  ~OpenAlDevice() override {
    MakeCurrent();
    for (ALuint v : voices_) {
      alSourceStop(v);
      alSourcei(v, AL_BUFFER, 0);
      alDeleteSources(1, &v);
    }
    for (auto& [slot, effect] : slots_) {
      efx_.DeleteSlots(1, &slot);
      efx_.DeleteEffects(1, &effect);
    }
    if (has_efx_) efx_.DeleteFilters(1, &filter_);
    for (ALuint b : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // Returns the AL buffer name as the handle, or -1 for a channel count other than 1 or 2, a rate
  // of 0 or less, or an AL failure. The byte size is frames × channels × 2, so 1000 stereo frames
  // give 4000 bytes.
  int CreateBuffer(const int16_t* samples, size_t frames, int channels, int rate) override {
    if (channels < 1 || channels > 2 || rate <= 0) return -1;
    MakeCurrent();
    // Clears stale errors so that the checks below see only this call's.
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return -1;
    alBufferData(b, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(frames * channels * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      return -1;
    }
    buffers_.insert(b);
    return static_cast<int>(b);
  }

  // Ignores negative handles and buffers not made here, so deleting the same buffer twice does
  // nothing.
  void DeleteBuffer(int buffer) override {
    if (buffer < 0) return;
    auto it = buffers_.find(static_cast<ALuint>(buffer));
    if (it == buffers_.end()) return;
    MakeCurrent();
    ALuint b = *it;
    alDeleteBuffers(1, &b);
    buffers_.erase(it);
    alGetError();
  }

  // Every new voice gets the defaults of an empty VoiceMix, and with EFX its entry in
  // voice_sends_, so it starts in a known state.
  int CreateVoice() override {
    MakeCurrent();
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return -1;
    voices_.insert(s);
    SetVoiceMix(static_cast<int>(s), VoiceMix());
    return static_cast<int>(s);
  }

  // Stops and unbinds the source before deleting it, and forgets its sends so that
  // DeleteEffectSlot no longer visits it.
  void DeleteVoice(int voice) override {
    if (voice < 0) return;
    auto it = voices_.find(static_cast<ALuint>(voice));
    if (it == voices_.end()) return;
    MakeCurrent();
    ALuint s = *it;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
    voices_.erase(it);
    voice_sends_.erase(s);
    alGetError();
  }

  // Stops the voice first, because OpenAL refuses to change the buffer of a playing or paused
  // source; a negative buffer unbinds. The voice is left stopped.
  void SetVoiceBuffer(int voice, int buffer, bool loop) override {
    if (!IsVoice(voice)) return;
    MakeCurrent();
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, buffer < 0 ? 0 : buffer);
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alGetError();
  }

  // Appends to the source's streaming queue; looping is turned off so that played buffers are
  // marked processed and can be taken back.
  void QueueBuffer(int voice, int buffer) override {
    if (!IsVoice(voice) || buffer < 0) return;
    MakeCurrent();
    ALuint b = static_cast<ALuint>(buffer);
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    alSourceQueueBuffers(voice, 1, &b);
    alGetError();
  }

  // Unqueues as many buffers as the source reports processed and returns their handles for reuse;
  // it stops at the first AL error, so only buffers really removed are returned.
  std::vector<int> TakePlayedBuffers(int voice) override {
    std::vector<int> out;
    if (!IsVoice(voice)) return out;
    MakeCurrent();
    ALint processed = 0;
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
      ALuint b = 0;
      alSourceUnqueueBuffers(voice, 1, &b);
      if (alGetError() != AL_NO_ERROR) break;
      out.push_back(static_cast<int>(b));
    }
    return out;
  }

  // Buffers still waiting or playing: e.g. 3 queued with 1 processed gives 2.
  int QueuedBuffers(int voice) override {
    if (!IsVoice(voice)) return 0;
    MakeCurrent();
    ALint queued = 0, processed = 0;
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    return queued - processed;
  }

  // Play, Pause and Stop go straight to the AL call through Command, which ignores unknown voices.
  void Play(int voice) override { Command(voice, alSourcePlay); }
  void Pause(int voice) override { Command(voice, alSourcePause); }
  void Stop(int voice) override { Command(voice, alSourceStop); }

  // A paused or stopped voice reads as not playing.
  bool IsPlaying(int voice) override {
    if (!IsVoice(voice)) return false;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // Gains are clamped to [0, 1], pitch to [0.01, 100], cone angles to [0, 360] and distances to
  // non-negative values, with NaN becoming the low bound. Unknown voices are ignored.
  void SetVoiceMix(int voice, const VoiceMix& mix) override {
    if (!IsVoice(voice)) return;
    MakeCurrent();
    const ALuint s = static_cast<ALuint>(voice);
    alSourcef(s, AL_GAIN, Clamp(mix.gain, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, Clamp(mix.pitch, 0.01f, 100.0f));
    // Spatial voices use world coordinates with normal rolloff.
    if (mix.spatial) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
      alSource3f(s, AL_POSITION, mix.position.x, mix.position.y, mix.position.z);
      alSource3f(s, AL_VELOCITY, mix.velocity.x, mix.velocity.y, mix.velocity.z);
      alSourcef(s, AL_REFERENCE_DISTANCE, Clamp(mix.min_distance, 0.0f, 1e30f));
      alSourcef(s, AL_MAX_DISTANCE, Clamp(mix.max_distance, 0.0f, 1e30f));
      alSource3f(s, AL_DIRECTION, mix.cone_direction.x, mix.cone_direction.y,
                 mix.cone_direction.z);
      alSourcef(s, AL_CONE_INNER_ANGLE, Clamp(mix.cone_inner, 0.0f, 360.0f));
      alSourcef(s, AL_CONE_OUTER_ANGLE, Clamp(mix.cone_outer, 0.0f, 360.0f));
      alSourcef(s, AL_CONE_OUTER_GAIN, Clamp(mix.cone_outer_gain, 0.0f, 1.0f));
    } else {
      // A plain voice sits on a circle around the listener: mono by its
      // position, stereo by turning both channels towards one side.
      const float pan = Clamp(mix.pan, -1.0f, 1.0f);
      // Relative to the listener with no rolloff, so distance never changes the gain.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
      // A point on the unit circle in front of the listener (−z): pan 0 gives (0, 0, −1), pan 1
      // gives (1, 0, 0) and pan −0.6 gives (−0.6, 0, −0.8).
      alSource3f(s, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
      alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
      // A zero direction makes the source non-directional, so cone settings do not apply.
      alSource3f(s, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
      constexpr float kPi = std::numbers::pi_v<float>;
      const float side = pan >= 0 ? -kPi / 2 : kPi / 2;
      const float t = std::fabs(pan);
      // Stereo channel angles in radians, with the left side positive. At pan 0 they are +π/6 and
      // −π/6, and as |pan| grows both move linearly to π/2 on the pan side: pan 0.5 gives −π/6 and
      // −π/3, and pan 1 gives −π/2 for both.
      ALfloat angles[2] = {kPi / 6 + (side - kPi / 6) * t, -kPi / 6 + (side + kPi / 6) * t};
      alSourcefv(s, AL_STEREO_ANGLES, angles);
    }
    if (has_efx_) {
      // The direct path gets the dry gain with nothing cut from the high frequencies.
      efx_.Filterf(filter_, AL_LOWPASS_GAIN, Clamp(mix.dry_gain, 0.0f, 1.0f));
      efx_.Filterf(filter_, AL_LOWPASS_GAINHF, 1.0f);
      alSourcei(s, AL_DIRECT_FILTER, static_cast<ALint>(filter_));
      // Records which slot each send feeds so that DeleteEffectSlot can detach them; operator[]
      // creates the entry for a new voice.
      std::vector<ALuint>& sent = voice_sends_[s];
      sent.assign(max_sends_, 0);
      // Send i goes to mix.sends[i] with that entry's gain when it names a live slot; otherwise
      // the send is cleared. Entries of mix.sends beyond max_sends_ are dropped.
      for (int i = 0; i < max_sends_; ++i) {
        if (i < static_cast<int>(mix.sends.size()) && IsSlot(mix.sends[i].slot)) {
          efx_.Filterf(filter_, AL_LOWPASS_GAIN, Clamp(mix.sends[i].gain, 0.0f, 1.0f));
          alSource3i(s, AL_AUXILIARY_SEND_FILTER, mix.sends[i].slot, i,
                     static_cast<ALint>(filter_));
          sent[i] = static_cast<ALuint>(mix.sends[i].slot);
        } else {
          alSource3i(s, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, i, AL_FILTER_NULL);
        }
      }
    }
    // Errors from the calls above are discarded; this method has no failure result.
    alGetError();
  }

  // Makes a slot and an effect and records the pair before applying the settings, so that a failed
  // apply can be undone through DeleteEffectSlot. The effect is attached only when every parameter
  // took. Returns the slot name or -1, and is always -1 without EFX.
  int CreateEffectSlot(const EffectSettings& effect) override {
    if (!has_efx_) return -1;
    MakeCurrent();
    alGetError();
    ALuint slot = 0, fx = 0;
    efx_.GenSlots(1, &slot);
    if (alGetError() != AL_NO_ERROR) return -1;
    efx_.GenEffects(1, &fx);
    if (alGetError() != AL_NO_ERROR) {
      efx_.DeleteSlots(1, &slot);
      return -1;
    }
    slots_.emplace_back(slot, fx);
    if (!ApplyEffect(fx, effect)) {
      DeleteEffectSlot(static_cast<int>(slot));
      return -1;
    }
    efx_.Sloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(fx));
    alGetError();
    return static_cast<int>(slot);
  }

  // Negative or unknown slots are ignored.
  void DeleteEffectSlot(int slot) override {
    auto it = FindSlot(slot);
    if (it == slots_.end()) return;
    MakeCurrent();
    // A slot that voices still send into cannot go; detach them first.
    for (auto& [voice, sends] : voice_sends_) {
      for (size_t i = 0; i < sends.size(); ++i) {
        if (sends[i] != it->first) continue;
        alSource3i(voice, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, static_cast<ALint>(i),
                   AL_FILTER_NULL);
        sends[i] = 0;
      }
    }
    efx_.DeleteSlots(1, &it->first);
    efx_.DeleteEffects(1, &it->second);
    slots_.erase(it);
    alGetError();
  }

  // The listener gain scales every voice; it is clamped to [0, 1].
  void SetMasterGain(float gain) override {
    MakeCurrent();
    alListenerf(AL_GAIN, Clamp(gain, 0.0f, 1.0f));
    alGetError();
  }

  int OutputRate() const override { return rate_; }

  // Works only on a loopback device and writes interleaved 16-bit stereo, 2 × frames samples. E.g.
  // asked for 10 frames with none spare: 8 are mixed straight into out, one group of 4 goes to
  // spare_, 2 of those are copied out and 2 wait for the next call.
  bool Render(int16_t* out, size_t frames) override {
    if (!loopback_) return false;
    // Looked up once per process; the function-local static is shared by every device.
    static auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render) return false;
    // Whole groups only (see kMixGroup): the frames of the last group beyond
    // those asked for are handed out first next time.
    const size_t early = std::min(frames, spare_frames_);
    // The spare frames are the last spare_frames_ of the group in spare_, so they start 2 ×
    // spare_frames_ samples before its end.
    std::copy_n(spare_.end() - 2 * spare_frames_, 2 * early, out);
    spare_frames_ -= early;
    out += 2 * early;
    frames -= early;
    // The largest multiple of kMixGroup not above what is still wanted, e.g. 8 of 10.
    const size_t whole = frames - frames % kMixGroup;
    if (whole > 0) render(device_, out, static_cast<ALCsizei>(whole));
    if (const size_t rest = frames - whole; rest > 0) {
      // Reached only after every spare frame was used, because otherwise frames is 0 by now, so
      // nothing unread in spare_ is overwritten.
      render(device_, spare_.data(), static_cast<ALCsizei>(kMixGroup));
      std::copy_n(spare_.begin(), 2 * rest, out + 2 * whole);
      spare_frames_ = kMixGroup - rest;
    }
    return true;
  }

 private:
  // Several devices can exist and the current context is process-wide, so each call switches to
  // this device's context when needed.
  void MakeCurrent() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  bool IsVoice(int voice) const {
    return voice >= 0 && voices_.count(static_cast<ALuint>(voice)) != 0;
  }
  // Linear search over slots_; a negative slot never matches.
  std::vector<std::pair<ALuint, ALuint>>::iterator FindSlot(int slot) {
    return std::find_if(slots_.begin(), slots_.end(),
                        [&](const auto& s) { return slot >= 0 && s.first == ALuint(slot); });
  }
  bool IsSlot(int slot) { return FindSlot(slot) != slots_.end(); }
  // The shared body of Play, Pause and Stop.
  void Command(int voice, void (*command)(ALuint)) {
    if (!IsVoice(voice)) return;
    MakeCurrent();
    command(static_cast<ALuint>(voice));
    alGetError();
  }

  // Sets the effect's type and parameters; false when the device lacks it.
  bool ApplyEffect(ALuint fx, const EffectSettings& effect) {
    // Clears old errors so that the check after the visit reflects only this effect's calls.
    alGetError();
    // std::visit picks the SetParameters overload for the alternative the settings hold.
    std::visit([&](const auto& e) { SetParameters(fx, e); }, effect);
    return alGetError() == AL_NO_ERROR;
  }

  void Type(ALuint fx, ALint type) { efx_.Effecti(fx, AL_EFFECT_TYPE, type); }
  // Clamps each float to the range passed with it before setting it; NaN becomes the low bound.
  void F(ALuint fx, ALenum p, float v, float lo, float hi) { efx_.Effectf(fx, p, Clamp(v, lo, hi)); }

  void SetParameters(ALuint fx, const ChorusEffect& e) {
    Type(fx, AL_EFFECT_CHORUS);
    efx_.Effecti(fx, AL_CHORUS_WAVEFORM,
                 e.sine ? AL_CHORUS_WAVEFORM_SINUSOID : AL_CHORUS_WAVEFORM_TRIANGLE);
    // The phase is in whole degrees.
    efx_.Effecti(fx, AL_CHORUS_PHASE, std::clamp(e.phase, -180, 180));
    F(fx, AL_CHORUS_RATE, e.rate, 0, 10);
    F(fx, AL_CHORUS_DEPTH, e.depth, 0, 1);
    F(fx, AL_CHORUS_FEEDBACK, e.feedback, -1, 1);
    F(fx, AL_CHORUS_DELAY, e.delay, 0, 0.016f);
  }
  void SetParameters(ALuint fx, const FlangerEffect& e) {
    Type(fx, AL_EFFECT_FLANGER);
    efx_.Effecti(fx, AL_FLANGER_WAVEFORM,
                 e.sine ? AL_FLANGER_WAVEFORM_SINUSOID : AL_FLANGER_WAVEFORM_TRIANGLE);
    efx_.Effecti(fx, AL_FLANGER_PHASE, std::clamp(e.phase, -180, 180));
    F(fx, AL_FLANGER_RATE, e.rate, 0, 10);
    F(fx, AL_FLANGER_DEPTH, e.depth, 0, 1);
    F(fx, AL_FLANGER_FEEDBACK, e.feedback, -1, 1);
    F(fx, AL_FLANGER_DELAY, e.delay, 0, 0.004f);
  }
  void SetParameters(ALuint fx, const EchoEffect& e) {
    Type(fx, AL_EFFECT_ECHO);
    F(fx, AL_ECHO_DELAY, e.delay, 0, 0.207f);
    F(fx, AL_ECHO_LRDELAY, e.lr_delay, 0, 0.404f);
    F(fx, AL_ECHO_DAMPING, e.damping, 0, 0.99f);
    F(fx, AL_ECHO_FEEDBACK, e.feedback, 0, 1);
    F(fx, AL_ECHO_SPREAD, e.spread, -1, 1);
  }
  void SetParameters(ALuint fx, const RingModulatorEffect& e) {
    Type(fx, AL_EFFECT_RING_MODULATOR);
    F(fx, AL_RING_MODULATOR_FREQUENCY, e.frequency, 0, 8000);
    // The high-pass cutoff is always 0.
    F(fx, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0, 0, 24000);
    efx_.Effecti(fx, AL_RING_MODULATOR_WAVEFORM,
                 e.square ? AL_RING_MODULATOR_SQUARE : AL_RING_MODULATOR_SINUSOID);
  }
  void SetParameters(ALuint fx, const ReverbEffect& e) {
    Type(fx, AL_EFFECT_REVERB);
    F(fx, AL_REVERB_GAIN, e.gain, 0, 1);
    F(fx, AL_REVERB_DECAY_TIME, e.decay_time, 0.1f, 20);
    // The lower bound is raised to kMinDecayHfRatio.
    F(fx, AL_REVERB_DECAY_HFRATIO, e.decay_hf_ratio, kMinDecayHfRatio, 2);
  }
  void SetParameters(ALuint fx, const CompressorEffect& e) {
    Type(fx, AL_EFFECT_COMPRESSOR);
    efx_.Effecti(fx, AL_COMPRESSOR_ONOFF, e.on ? 1 : 0);
  }
  void SetParameters(ALuint fx, const EqualizerEffect& e) {
    Type(fx, AL_EFFECT_EQUALIZER);
    // Two peaking bands cover 200 Hz to 8 kHz; the band nearer the centre
    // takes the change.
    const float width = Clamp(e.width, 0.01f, 1.0f);
    const float gain = Clamp(e.gain, 0.126f, 7.943f);
    // A centre below 1000 Hz tunes the low band: e.g. 400 Hz sets band 1 to 400 with the given
    // width and gain and leaves band 2 flat at 3000 Hz. Otherwise band 2 is tuned, clamped to
    // 1000–8000 Hz, and band 1 stays flat at 500 Hz. A gain of 1 is flat.
    const bool low = e.centre < 1000.0f;
    F(fx, AL_EQUALIZER_MID1_CENTER, low ? e.centre : 500.0f, 200, 3000);
    F(fx, AL_EQUALIZER_MID1_WIDTH, low ? width : 1.0f, 0.01f, 1);
    F(fx, AL_EQUALIZER_MID1_GAIN, low ? gain : 1.0f, 0.126f, 7.943f);
    F(fx, AL_EQUALIZER_MID2_CENTER, low ? 3000.0f : e.centre, 1000, 8000);
    F(fx, AL_EQUALIZER_MID2_WIDTH, low ? 1.0f : width, 0.01f, 1);
    F(fx, AL_EQUALIZER_MID2_GAIN, low ? 1.0f : gain, 0.126f, 7.943f);
    // The low and high shelves stay flat.
    F(fx, AL_EQUALIZER_LOW_GAIN, 1, 0.126f, 7.943f);
    F(fx, AL_EQUALIZER_HIGH_GAIN, 1, 0.126f, 7.943f);
  }
  void SetParameters(ALuint fx, const DistortionEffect& e) {
    Type(fx, AL_EFFECT_DISTORTION);
    F(fx, AL_DISTORTION_EDGE, e.edge, 0, 1);
    F(fx, AL_DISTORTION_GAIN, e.gain, 0.01f, 1);
    F(fx, AL_DISTORTION_LOWPASS_CUTOFF, e.lowpass_cutoff, 80, 24000);
    F(fx, AL_DISTORTION_EQCENTER, e.eq_centre, 80, 24000);
    F(fx, AL_DISTORTION_EQBANDWIDTH, e.eq_bandwidth, 80, 24000);
  }
  void SetParameters(ALuint fx, const EnvironmentalReverbEffect& e) {
    Type(fx, AL_EFFECT_EAXREVERB);
    // Setting the type leaves an error when the device lacks EAX reverb; reading it here consumes
    // it, so ApplyEffect judges only the fallback.
    if (alGetError() != AL_NO_ERROR) {
      // Without EAX reverb the standard one stands in.
      SetParameters(fx, ReverbEffect{e.gain, e.decay_time, e.decay_hf_ratio});
      return;
    }
    F(fx, AL_EAXREVERB_DENSITY, e.density, 0, 1);
    F(fx, AL_EAXREVERB_DIFFUSION, e.diffusion, 0, 1);
    F(fx, AL_EAXREVERB_GAIN, e.gain, 0, 1);
    F(fx, AL_EAXREVERB_GAINHF, e.gain_hf, 0, 1);
    F(fx, AL_EAXREVERB_DECAY_TIME, e.decay_time, 0.1f, 20);
    F(fx, AL_EAXREVERB_DECAY_HFRATIO, e.decay_hf_ratio, kMinDecayHfRatio, 2);
    F(fx, AL_EAXREVERB_REFLECTIONS_GAIN, e.reflections_gain, 0, 3.16f);
    F(fx, AL_EAXREVERB_REFLECTIONS_DELAY, e.reflections_delay, 0, 0.3f);
    F(fx, AL_EAXREVERB_LATE_REVERB_GAIN, e.late_reverb_gain, 0, 10);
    F(fx, AL_EAXREVERB_LATE_REVERB_DELAY, e.late_reverb_delay, 0, 0.1f);
    F(fx, AL_EAXREVERB_HFREFERENCE, e.hf_reference, 1000, 20000);
    F(fx, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, e.room_rolloff, 0, 10);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  // True for a loopback device; Render mixes only then.
  bool loopback_;
  int rate_ = kLoopbackRate;
  Efx efx_;
  bool has_efx_ = false;
  // Sends set on each voice: the device's count capped at kWantedSends, and 0 without EFX.
  int max_sends_ = 0;
  // The shared low-pass filter; it exists only when has_efx_ is true.
  ALuint filter_ = 0;
  // Names created here and not yet deleted; handles are checked against these sets.
  std::unordered_set<ALuint> voices_;
  std::unordered_set<ALuint> buffers_;
  std::vector<std::pair<ALuint, ALuint>> slots_;  // slot, its effect
  std::map<ALuint, std::vector<ALuint>> voice_sends_;  // the slot of each send
  // Stereo frames mixed and not yet handed out: the last spare_frames_ ones.
  std::array<int16_t, 2 * kMixGroup> spare_{};
  // How many frames at the end of spare_ are still to be handed out; it is always below kMixGroup.
  size_t spare_frames_ = 0;
};

// Matches ALSA's error-handler signature and drops every message.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card is no error worth a word: the game plays on
// a silent device. Keeps OpenAL Soft and the ALSA library it loads from
// writing to standard error while a sound output is looked for.
void QuietenSoundLibraries() {
  // Runs once per process, before the first real device is opened.
  static bool done = false;
  if (done) return;
  done = true;
  // Leaves any log level already set in the environment in place.
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Loads the ALSA library only to install the silent handler; the handle stays open so that the
  // handler stays installed, and nothing is done when the library is absent.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(IgnoreAlsaError);
  }
}

}  // namespace

// Opens either the default playback device or a loopback device that mixes only when Render is
// called. On failure it returns null and, when error is given, a short reason.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioOutput output, std::string* error) {
  auto fail = [&](const char* why) -> std::unique_ptr<AudioDevice> {
    if (error) *error = why;
    return nullptr;
  };
  ALCdevice* device = nullptr;
  std::vector<ALCint> attrs;
  const bool loopback = output == AudioOutput::kLoopback;
  // The loopback open function is an OpenAL Soft extension looked up at run time.
  if (loopback) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return fail("no loopback device");
    device = open(nullptr);
    if (!device) return fail("the loopback device cannot be opened");
    // A fixed format, and no head-related filtering: what is rendered is
    // plain left and right.
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
             ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE};
  } else {
    QuietenSoundLibraries();
    device = alcOpenDevice(nullptr);
    if (!device) return fail("no sound output");
  }
  // Attributes for both kinds of device: kWantedSends sends and 255 mono plus 255 stereo sources;
  // the list ends with 0.
  attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, kWantedSends, ALC_MONO_SOURCES, 255,
                             ALC_STEREO_SOURCES, 255, 0});
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context) {
    // No OpenAlDevice owns the device yet, so it is closed here.
    alcCloseDevice(device);
    return fail("the sound output cannot be set up");
  }
  alcMakeContextCurrent(context);
  return std::make_unique<OpenAlDevice>(device, context, loopback);
}

}  // namespace lx::platform
