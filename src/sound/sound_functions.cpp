/*
 * Binds the game's sound_* functions to the playback layer. Each handler resolves its first
 * argument to a sound in the game data, makes sure that sound has a playback sample, and passes
 * the sample with the remaining arguments to SoundPlayback. A missing sound is reported as an
 * error; with no playback layer or no sample, the call does nothing. RegisterSoundFunctions
 * publishes every handler under its game name with its argument count, then registers the CD
 * functions.
 */
#include "sound/sound_functions.h"

#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "sound/cd_functions.h"
#include "sound/sound_system.h"

namespace lx {

namespace {

// The sample of the sound named by the first argument, prepared if need
// be; -1 when it cannot be played. A missing sound is reported unless
// `quiet`.
struct Target {
  bool exists = false;
  int sample = -1;
};

// The argument is rounded to an integer id. A sound that exists but cannot be played yields exists
// true with sample -1.
Target SoundArg(const RValue& arg, bool quiet = false) {
  CSound* sound = GetGameData().sounds.Get(RoundToInt64(arg.real()));
  if (!sound) {
    if (!quiet) ReportErrorInContext("Sound does not exist.", false);
    return {};
  }
  return {true, SoundSample(*sound)};
}

// Runs `action` on the playback layer with the sound's sample, when there
// is one to act on.
template <typename Action>
void WithSample(const RValue& arg, Action action) {
  // The sound is looked up and prepared even without a playback layer, so a missing sound is still
  // reported.
  Target t = SoundArg(arg);
  SoundPlayback* playback = GetPlayback();
  if (t.sample >= 0 && playback) action(*playback, t.sample);
}

double Real(const RValue* args, int i) { return args[i].real(); }
// Rounds rather than truncates, so 2.6 gives 3.
int Int(const RValue* args, int i) { return RoundToInt32(args[i].real()); }

LX_FUNCTION(SoundPlayFn) {
  WithSample(args[0], [](SoundPlayback& p, int s) { p.Play(s, false); });
}
LX_FUNCTION(SoundLoopFn) {
  WithSample(args[0], [](SoundPlayback& p, int s) { p.Play(s, true); });
}
LX_FUNCTION(SoundStopFn) {
  WithSample(args[0], [](SoundPlayback& p, int s) { p.Stop(s); });
}
LX_FUNCTION(SoundStopAllFn) {
  if (SoundPlayback* p = GetPlayback()) p->StopAll();
}
LX_FUNCTION(SoundIsPlayingFn) {
  // Quiet, so asking about a missing sound just answers 0 with no error.
  Target t = SoundArg(args[0], /*quiet=*/true);
  SoundPlayback* p = GetPlayback();
  result = (t.sample >= 0 && p && p->IsPlaying(t.sample)) ? 1.0 : 0.0;
}
LX_FUNCTION(SoundVolumeFn) {
  double value = Real(args, 1);
  // A time of 0 changes the volume at once; sound_fade makes the same call with its own time.
  WithSample(args[0], [&](SoundPlayback& p, int s) { p.SetVolume(s, 0, value); });
}
LX_FUNCTION(SoundFadeFn) {
  double value = Real(args, 1), time = Real(args, 2);
  WithSample(args[0], [&](SoundPlayback& p, int s) { p.SetVolume(s, time, value); });
}
LX_FUNCTION(SoundPanFn) {
  double value = Real(args, 1);
  WithSample(args[0], [&](SoundPlayback& p, int s) { p.SetPan(s, value); });
}
LX_FUNCTION(SoundBackgroundTempoFn) {
  // Tempo, global volume and search directory name no sound, so they need only the playback layer.
  if (SoundPlayback* p = GetPlayback()) p->SetBackgroundTempo(Real(args, 0));
}
LX_FUNCTION(SoundGlobalVolumeFn) {
  if (SoundPlayback* p = GetPlayback()) p->SetGlobalVolume(Real(args, 0));
}
LX_FUNCTION(SoundSetSearchDirectoryFn) {
  if (SoundPlayback* p = GetPlayback()) p->SetSearchDirectory(std::string(args[0].text()));
}
LX_FUNCTION(SoundEffectSetFn) {
  int bits = Int(args, 1);
  WithSample(args[0], [&](SoundPlayback& p, int s) { p.SetEffects(s, bits); });
}

// The checks in EffectParamsValid are left to the playback layer; here the record is only passed
// on.
void SetParams(const RValue& sound, const EffectParams& params) {
  WithSample(sound, [&](SoundPlayback& p, int s) { p.SetEffectParams(s, params); });
}

LX_FUNCTION(SoundEffectChorusFn) {
  // Aggregate initialisation fills the fields in declaration order: wet_dry_mix, depth, feedback,
  // frequency, waveform, delay and phase, from arguments 1 to 7.
  SetParams(args[0], ChorusParams{Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                  Int(args, 5), Real(args, 6), Int(args, 7)});
}
LX_FUNCTION(SoundEffectEchoFn) {
  SetParams(args[0],
            EchoParams{Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Int(args, 5)});
}
LX_FUNCTION(SoundEffectFlangerFn) {
  SetParams(args[0], FlangerParams{Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                   Int(args, 5), Real(args, 6), Int(args, 7)});
}
// Both rate and wave_shape are rounded to integers.
LX_FUNCTION(SoundEffectGargleFn) { SetParams(args[0], GargleParams{Int(args, 1), Int(args, 2)}); }
LX_FUNCTION(SoundEffectReverbFn) {
  SetParams(args[0], ReverbParams{Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4)});
}
LX_FUNCTION(SoundEffectCompressorFn) {
  SetParams(args[0], CompressorParams{Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                      Real(args, 5), Real(args, 6)});
}
LX_FUNCTION(SoundEffectEqualizerFn) {
  SetParams(args[0], EqualizerParams{Real(args, 1), Real(args, 2), Real(args, 3)});
}

LX_FUNCTION(Sound3DPositionFn) {
  // The lambda reads args by reference, which holds because WithSample calls it before the handler
  // returns.
  WithSample(args[0], [&](SoundPlayback& p, int s) {
    p.Set3DPosition(s, Real(args, 1), Real(args, 2), Real(args, 3));
  });
}
LX_FUNCTION(Sound3DVelocityFn) {
  WithSample(args[0], [&](SoundPlayback& p, int s) {
    p.Set3DVelocity(s, Real(args, 1), Real(args, 2), Real(args, 3));
  });
}
LX_FUNCTION(Sound3DDistanceFn) {
  WithSample(args[0],
             [&](SoundPlayback& p, int s) { p.Set3DDistances(s, Real(args, 1), Real(args, 2)); });
}
LX_FUNCTION(Sound3DConeFn) {
  WithSample(args[0], [&](SoundPlayback& p, int s) {
    p.Set3DCone(s, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                Real(args, 6));
  });
}

}  // namespace

// Each count matches the highest argument index the handler reads plus one; sound_effect_chorus
// reads args 0 to 7, hence 8.
void RegisterSoundFunctions() {
  RegisterFunction("sound_play", SoundPlayFn, 1);
  RegisterFunction("sound_loop", SoundLoopFn, 1);
  RegisterFunction("sound_stop", SoundStopFn, 1);
  RegisterFunction("sound_stop_all", SoundStopAllFn, 0);
  RegisterFunction("sound_isplaying", SoundIsPlayingFn, 1);
  RegisterFunction("sound_volume", SoundVolumeFn, 2);
  RegisterFunction("sound_fade", SoundFadeFn, 3);
  RegisterFunction("sound_pan", SoundPanFn, 2);
  RegisterFunction("sound_background_tempo", SoundBackgroundTempoFn, 1);
  RegisterFunction("sound_global_volume", SoundGlobalVolumeFn, 1);
  RegisterFunction("sound_set_search_directory", SoundSetSearchDirectoryFn, 1);
  RegisterFunction("sound_effect_set", SoundEffectSetFn, 2);
  RegisterFunction("sound_effect_chorus", SoundEffectChorusFn, 8);
  RegisterFunction("sound_effect_echo", SoundEffectEchoFn, 6);
  RegisterFunction("sound_effect_flanger", SoundEffectFlangerFn, 8);
  RegisterFunction("sound_effect_gargle", SoundEffectGargleFn, 3);
  RegisterFunction("sound_effect_reverb", SoundEffectReverbFn, 5);
  RegisterFunction("sound_effect_compressor", SoundEffectCompressorFn, 7);
  RegisterFunction("sound_effect_equalizer", SoundEffectEqualizerFn, 4);
  RegisterFunction("sound_3d_set_sound_position", Sound3DPositionFn, 4);
  RegisterFunction("sound_3d_set_sound_velocity", Sound3DVelocityFn, 4);
  RegisterFunction("sound_3d_set_sound_distance", Sound3DDistanceFn, 3);
  RegisterFunction("sound_3d_set_sound_cone", Sound3DConeFn, 7);
  RegisterCdFunctions();
}

}  // namespace lx
