// Sounds played through the game functions and rendered from the loopback
// device: what is heard, where, and when it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "data/game_data.h"
#include "sound/sound.h"
#include "sound/sound_system.h"
#include "support/call_function.h"
#include "support/recording_dialogs.h"
#include "support/sound_fixture.h"

namespace lx::testing {
namespace {

// A half-amplitude sine heard in the middle measures thousands on each side;
// the synthesizer's piano note some hundreds. Silence is the device's
// dither of a sample's last bit.
constexpr double kHeard = 300;
constexpr double kSilent = 2;

// An empty subclass that gives these tests their own suite name over the SoundTest fixture.
class SoundPlaybackTest : public SoundTest {};

TEST_F(SoundPlaybackTest, EveryFormatSoundsWhilePlayingAndIsSilentAfterStop) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* type;
    int kind;
  };
  // Every format plays as an ordinary sound, and some also as music, 3D or multimedia. Each case
  // lasts two seconds, so it is still sounding throughout the half-second render.
  const Case cases[] = {
      {"wav", SineFile(SoundFileFormat::kWav, 2), ".wav", kSoundNormal},
      {"ogg", SineFile(SoundFileFormat::kOgg, 2), ".ogg", kSoundNormal},
      {"flac", SineFile(SoundFileFormat::kFlac, 2), ".flac", kSoundNormal},
      {"mp3", SineFile(SoundFileFormat::kMp3, 2), ".mp3", kSoundNormal},
      {"midi", MidiFile(2), ".mid", kSoundNormal},
      {"ogg music", SineFile(SoundFileFormat::kOgg, 2), ".ogg", kSoundMusic},
      {"midi music", MidiFile(2), ".mid", kSoundMusic},
      {"wav 3d", SineFile(SoundFileFormat::kWav, 2, 440, 2), ".wav", kSound3D},
      {"wav multimedia", SineFile(SoundFileFormat::kWav, 2), ".wav", kSoundMultimedia},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rendering 0.1 s before sound_play confirms that merely adding a sound makes no noise.
    const int snd = AddSound(c.data, c.kind, c.type);
    EXPECT_LT(Render(0.1).Rms(), kSilent);
    // CallFunction is used rather than Call so that the error text from playing can be checked to
    // be empty.
    EXPECT_EQ(CallFunction("sound_play", {snd}).error, "");
    EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 1);
    Mix playing = Render(0.5);
    // Both channels are measured from frame frames() / 2 onward, the second half of the render.
    EXPECT_GT(playing.Rms(0, playing.frames() / 2), kHeard);
    EXPECT_GT(playing.Rms(1, playing.frames() / 2), kHeard);

    Call("sound_stop", {snd});
    EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 0);
    Mix after = Render(0.2);
    // After the stop, both sides must be at dither level from frame 100 onward.
    EXPECT_LT(after.Rms(0, 100), kSilent);
    EXPECT_LT(after.Rms(1, 100), kSilent);
  }
}

TEST_F(SoundPlaybackTest, ASoundEndsByItselfUnlessLooped) {
  // Two identical 0.2 s tones, one played once and one looped, so only looping can explain sound
  // heard later.
  const int once = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  const int looped = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  Call("sound_play", {once});
  // 0.3 s runs past the 0.2 s length, so the one-shot sound has finished by itself.
  Render(0.3);
  EXPECT_EQ(Call("sound_isplaying", {once}).real(), 0);
  EXPECT_LT(Render(0.1).Rms(), kSilent);

  Call("sound_loop", {looped});
  Mix m = Render(1.0);
  EXPECT_EQ(Call("sound_isplaying", {looped}).real(), 1);
  // Frames 35000 to 44100, about 0.79 s to 1 s, lie far past the 0.2 s file and can only come from
  // repeats.
  EXPECT_GT(m.Rms(0, 35000, 44100), kHeard);
}

TEST_F(SoundPlaybackTest, StreamedMusicLoopsToo) {
  const int music = AddSound(SineFile(SoundFileFormat::kOgg, 0.3), kSoundMusic, ".ogg");
  Call("sound_loop", {music});
  Mix m = Render(1.5);
  EXPECT_EQ(Call("sound_isplaying", {music}).real(), 1);
  // From frame 60000, about 1.36 s, the 0.3 s music must have wrapped several times.
  EXPECT_GT(m.Rms(0, 60000), kHeard);
}

TEST_F(SoundPlaybackTest, PanPutsTheSoundOnOneSide) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
    const int snd = AddSound(SineFile(SoundFileFormat::kWav, 1, 440, channels));
    // Pan 1.0 is fully right: channel 1 must be at least eight times channel 0 from frame 4000
    // onward.
    Call("sound_pan", {snd, 1.0});
    Call("sound_loop", {snd});
    Mix right = Render(0.3);
    EXPECT_GT(right.Rms(1, 4000), 8 * right.Rms(0, 4000));

    Call("sound_pan", {snd, -1.0});
    Mix left = Render(0.3);
    EXPECT_GT(left.Rms(0, 4000), 8 * left.Rms(1, 4000));

    Call("sound_pan", {snd, 0.0});
    Mix centre = Render(0.3);
    // Centred, the two sides must differ by less than a tenth of the left level.
    EXPECT_NEAR(centre.Rms(0, 4000), centre.Rms(1, 4000), centre.Rms(0, 4000) * 0.1);
    // Stopping here keeps the mono loop from overlapping the stereo pass.
    Call("sound_stop", {snd});
  }
}

TEST_F(SoundPlaybackTest, VolumeAndGlobalVolumeScaleWhatIsHeard) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 2));
  Call("sound_loop", {snd});
  // The reference level of the looped tone at full volume.
  const double full = Render(0.3).Rms(0, 4000);

  Call("sound_volume", {snd, 0.0});
  // Volume maps linearly to -(1 - v) * 9600 hundredths of a decibel: 0 gives -9600, 0.9 gives -960
  // and 0.5 gives -4800.
  EXPECT_EQ(playback().VolumeHundredthsDb(GetGameData().sounds.Get(snd)->sample), -9600);
  EXPECT_LT(Render(0.2).Rms(0, 2000), kSilent);

  // 0.9 is 960 hundredths below full: about a third of the amplitude.
  Call("sound_volume", {snd, 0.9});
  // Hundredths over 2000 equals decibels over 20, so the expected ratio is 10^(-9.6 / 20), about
  // 0.33.
  EXPECT_NEAR(Render(0.2).Rms(0, 2000) / full, std::pow(10.0, -960 / 2000.0), 0.03);
  // Full volume is restored so that only the master level varies in the checks that follow.
  Call("sound_volume", {snd, 1.0});

  Call("sound_global_volume", {1.0});
  // Global volume maps to -10000 + v * 11000 hundredths: 1.0 gives +1000, 0.5 gives -4500 and 0
  // gives -10000.
  EXPECT_EQ(playback().MasterHundredthsDb(), 1000);
  EXPECT_NEAR(Render(0.2).Rms(0, 2000), full, full * 0.02);  // never past full
  Call("sound_global_volume", {0.0});
  EXPECT_EQ(playback().MasterHundredthsDb(), -10000);
  EXPECT_LT(Render(0.2).Rms(0, 2000), kSilent);
  Call("sound_global_volume", {0.5});
  EXPECT_EQ(playback().MasterHundredthsDb(), -4500);
}

TEST_F(SoundPlaybackTest, FadeMovesTheVolumeOverItsTime) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 3));
  Call("sound_loop", {snd});
  const double full = Render(0.1).Rms(0, 1000);
  // Fades to volume 0 over 1000 ms.
  Call("sound_fade", {snd, 0.0, 1000.0});
  Mix m = Render(1.2);
  // early covers the first 0.1 s; middle spans about 0.45 to 0.54 s, halfway through the fade.
  const double early = m.Rms(0, 0, 4410), middle = m.Rms(0, 20000, 24000);
  EXPECT_GT(early, full * 0.7);
  // Halfway through, the level must fall below 0.6 of the start yet stay above 1, so the fade is
  // gradual rather than a jump.
  EXPECT_LT(middle, early * 0.6);
  EXPECT_GT(middle, 1);
  // From frame 46000, just past the one-second fade, nothing is heard.
  EXPECT_LT(m.Rms(0, 46000), kSilent);
  EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 1);  // faded out, still playing
}

TEST_F(SoundPlaybackTest, EffectsChangeTheSound) {
  // The dry reference: a 0.2 s tone with no effects, rendered for a full second.
  const int plain = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  Call("sound_play", {plain});
  Mix dry = Render(1.0);

  // An echo rings on after the sound has ended.
  const int echoed = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  // Effect bit 2 gives an echo chain, and the next call sets its parameters.
  Call("sound_effect_set", {echoed, 2});
  Call("sound_effect_echo", {echoed, 50.0, 50.0, 150.0, 150.0, 0});
  Call("sound_play", {echoed});
  Mix wet = Render(1.0);
  // Frames 13000 to 30000, about 0.29 to 0.68 s, come after the 0.2 s tone ends: silent when dry,
  // ringing when wet.
  EXPECT_LT(dry.Rms(0, 13000, 30000), kSilent);
  EXPECT_GT(wet.Rms(0, 13000, 30000), 100);

  // The ring modulator moves the tone: the waveform differs sample by sample.
  const int gargled = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  // Bit 8 gives the gargle chain that the next call configures.
  Call("sound_effect_set", {gargled, 8});
  Call("sound_effect_gargle", {gargled, 300, 1});
  Call("sound_play", {gargled});
  Mix ring = Render(0.15);
  double difference = 0;
  for (size_t f = 2000; f < 6000; ++f) {
    // The index f * 2 reads the left sample of each interleaved stereo frame, over frames 2000 to
    // 6000.
    difference += std::abs(ring.samples[f * 2] - dry.samples[f * 2]);
  }
  // A mean absolute gap above 500 across those 4000 frames shows a reshaped waveform; the level
  // check rules out plain silence.
  EXPECT_GT(difference / 4000, 500);
  EXPECT_GT(ring.Rms(0, 2000, 6000), kHeard / 2);
}

TEST_F(SoundPlaybackTest, ChangingOneSoundsEffectLeavesTheOthersAlone) {
  // Both start with the same echo; the first then echoes later and longer.
  const int a = AddSound(SineFile(SoundFileFormat::kWav, 0.1));
  const int b = AddSound(SineFile(SoundFileFormat::kWav, 0.1));
  // a and b each get their own echo chain from the same effect bit.
  Call("sound_effect_set", {a, 2});
  Call("sound_effect_set", {b, 2});
  Call("sound_play", {b});
  const double before = Render(0.6).Rms(0, 5000, 26000);
  // Only a's echo changes; b, played again right after, must measure within 5% of its earlier
  // level.
  Call("sound_effect_echo", {a, 100.0, 90.0, 50.0, 300.0, 1});
  Call("sound_play", {b});
  const double after = Render(0.6).Rms(0, 5000, 26000);
  EXPECT_GT(before, 100);
  EXPECT_NEAR(after, before, before * 0.05);
}

TEST_F(SoundPlaybackTest, EffectParametersOutOfRangeChangeNothing) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 0.2));
  // The chain is chorus (bit 1) plus equalizer (bit 64); sample is the playback handle the
  // parameters are read back from.
  Call("sound_effect_set", {snd, 1 | 64});
  const int sample = GetGameData().sounds.Get(snd)->sample;
  // All arguments are in range here; the reads show that the first is the wet-dry mix (20) and the
  // last is the phase (4).
  Call("sound_effect_chorus", {snd, 20.0, 30.0, -10.0, 2.0, 0, 5.0, 4});
  auto chorus = std::get<ChorusParams>(*playback().GetEffectParams(sample, kEffectChorus));
  EXPECT_EQ(chorus.wet_dry_mix, 20);
  EXPECT_EQ(chorus.phase, 4);
  // One out-of-range argument rejects the whole call, so depth keeps its earlier value of 30.
  Call("sound_effect_chorus", {snd, 20.0, 300.0, -10.0, 2.0, 0, 5.0, 4});  // depth past 100
  chorus = std::get<ChorusParams>(*playback().GetEffectParams(sample, kEffectChorus));
  EXPECT_EQ(chorus.depth, 30);

  // The equalizer behaves the same way: a 40 dB gain request is rejected, and gain stays 0.
  Call("sound_effect_equalizer", {snd, 1000.0, 6.0, 40.0});  // gain past 15 dB
  EXPECT_EQ(std::get<EqualizerParams>(*playback().GetEffectParams(sample, kEffectEqualizer)).gain,
            0);
  // An effect not in the chain has nothing to set; a new chain starts afresh.
  Call("sound_effect_echo", {snd, 10.0, 10.0, 10.0, 10.0, 0});
  // Echo (bit 2) is not in the 1 | 64 chain, so it has no parameters to read.
  EXPECT_FALSE(playback().GetEffectParams(sample, kEffectEcho));
  // Setting a chorus-only chain builds a fresh chorus, whose mix is back at 50 instead of the
  // earlier 20.
  Call("sound_effect_set", {snd, 1});
  EXPECT_EQ(std::get<ChorusParams>(*playback().GetEffectParams(sample, kEffectChorus)).wet_dry_mix,
            50);
}

TEST_F(SoundPlaybackTest, NormalSoundsOverlapWhileMusicReplacesItself) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 0.4));
  Call("sound_play", {snd});
  // The level of a single play, measured from frame 2000 of the first 0.2 s.
  const double one = Render(0.2).Rms(0, 2000);
  Call("sound_play", {snd});
  Mix both = Render(0.3);
  // The first play ends at 0.4 s; the second goes on to 0.6 s.
  EXPECT_GT(both.Rms(0, 0, 8000), one * 0.2);
  EXPECT_GT(both.Rms(0, 9500, 13000), one * 0.8);
  EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 1);

  const int music = AddSound(SineFile(SoundFileFormat::kWav, 0.6, 440), kSoundMusic);
  const int other = AddSound(SineFile(SoundFileFormat::kWav, 0.6, 880), kSoundMusic);
  Call("sound_play", {music});
  Render(0.4);
  // Playing music again restarts it, so 0.4 s later it is still within its 0.6 s length.
  Call("sound_play", {music});  // starts over
  Render(0.4);
  EXPECT_EQ(Call("sound_isplaying", {music}).real(), 1);
  // Starting other music stops the first at once, before any render.
  Call("sound_play", {other});
  EXPECT_EQ(Call("sound_isplaying", {music}).real(), 0);
  EXPECT_EQ(Call("sound_isplaying", {other}).real(), 1);
}

TEST_F(SoundPlaybackTest, ThreeDSoundsSitWhereTheyArePlaced) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 1, 440, 2), kSound3D);
  // x = 5 places the sound to the right, so the right side must be four times the left.
  Call("sound_3d_set_sound_position", {snd, 5.0, 0.0, 0.0});
  Call("sound_loop", {snd});
  Mix right = Render(0.3);
  EXPECT_GT(right.Rms(1, 4000), 4 * right.Rms(0, 4000));
  // Farther than the minimum distance is quieter.
  Call("sound_3d_set_sound_distance", {snd, 1.0, 1000.0});
  Call("sound_3d_set_sound_position", {snd, 0.0, 0.0, 8.0});
  Mix far = Render(0.3);
  Call("sound_3d_set_sound_position", {snd, 0.0, 0.0, 1.0});
  Mix near = Render(0.3);
  EXPECT_LT(far.Rms(0, 4000), near.Rms(0, 4000) / 4);
  // A cone facing away leaves only its outside volume.
  Call("sound_3d_set_sound_cone", {snd, 0.0, 0.0, 1.0, 30, 60, 0.0});
  EXPECT_LT(Render(0.3).Rms(0, 4000), near.Rms(0, 4000) / 10);
}

TEST_F(SoundPlaybackTest, MultimediaFilesPlayOneAtATimeFromATemporaryFile) {
  const int first = AddSound(SineFile(SoundFileFormat::kWav, 0.3), kSoundMultimedia);
  const int second = AddSound(SineFile(SoundFileFormat::kWav, 0.3), kSoundMultimedia);
  Call("sound_loop", {first});
  // s refers into the sound store and is read after sound_loop has written the file.
  const CSound& s = *GetGameData().sounds.Get(first);
  EXPECT_FALSE(s.data);  // written out and freed
  EXPECT_TRUE(std::filesystem::exists(s.temporary_file));
  EXPECT_EQ(s.temporary_file.substr(s.temporary_file.size() - 4), ".wav");

  // Looping starts over each time the file has played through.
  Mix m = Render(1.0);
  // From frame 36000, about 0.82 s, the 0.3 s file has already played through twice.
  EXPECT_GT(m.Rms(0, 36000), kHeard);
  // Stopping another multimedia sound leaves it playing.
  Call("sound_stop", {second});
  EXPECT_EQ(Call("sound_isplaying", {first}).real(), 1);
  EXPECT_EQ(Call("sound_isplaying", {second}).real(), 0);
  // The player takes the next file and lets go of the first.
  Call("sound_play", {second});
  EXPECT_EQ(Call("sound_isplaying", {first}).real(), 0);
  EXPECT_EQ(Call("sound_isplaying", {second}).real(), 1);
  // 0.5 s outlasts the 0.3 s file, and second was played rather than looped, so it ends.
  Render(0.5);
  EXPECT_EQ(Call("sound_isplaying", {second}).real(), 0);
}

TEST_F(SoundPlaybackTest, AMultimediaFileWithALongNameIsRefused) {
  ScopedRecordingDialogs dialogs;
  auto sound = std::make_unique<CSound>();
  sound->kind = kSoundMultimedia;
  // A 130-character file stem, plus the directory and extension, gives a name the multimedia
  // player refuses.
  sound->temporary_file = temp_dir() + "/" + std::string(130, 'm') + ".wav";
  {
    std::vector<uint8_t> wav = SineFile(SoundFileFormat::kWav, 0.3);
    std::ofstream(sound->temporary_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<long>(wav.size()));
  }
  // Mirrors a multimedia sound that has been written out: the file is on disk and no bytes remain
  // in memory.
  sound->data.reset();
  const int snd = GetGameData().sounds.Add("long", std::move(sound));
  Call("sound_play", {snd});
  // The refusal shows exactly one dialog, with the name-too-long message, and nothing starts.
  EXPECT_EQ(dialogs->messages, std::vector<std::string>{kMessageMusicNameTooLong});
  EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 0);
}

TEST_F(SoundPlaybackTest, DataNoDecoderReadsFallsBackToTheMediaPlayerAndStaysSilent) {
  const int snd = AddSound({'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}, kSoundNormal);
  EXPECT_EQ(CallFunction("sound_play", {snd}).error, "");
  const CSound& s = *GetGameData().sounds.Get(snd);
  // Playing switches the sound's kind to multimedia and writes its temporary file, without
  // reporting an error.
  EXPECT_EQ(s.kind, kSoundMultimedia);
  EXPECT_TRUE(std::filesystem::exists(s.temporary_file));
  EXPECT_LT(Render(0.2).Rms(), kSilent);
  EXPECT_EQ(Call("sound_isplaying", {snd}).real(), 0);
}

TEST_F(SoundPlaybackTest, MissingSoundsAreReportedExceptWhenAskingIfTheyPlay) {
  const int snd = AddSound(SineFile(SoundFileFormat::kWav, 0.1));
  for (const char* f : {"sound_play", "sound_loop", "sound_stop"}) {
    // snd + 1 is one past the only sound added.
    EXPECT_EQ(CallFunction(f, {snd + 1}).error, "Sound does not exist.") << f;
  }
  EXPECT_EQ(CallFunction("sound_volume", {-1, 1.0}).error, "Sound does not exist.");
  EXPECT_EQ(CallFunction("sound_effect_gargle", {99, 20, 0}).error, "Sound does not exist.");
  // sound_isplaying on a missing sound returns 0 and reports no error.
  CallResult r = CallFunction("sound_isplaying", {snd + 1});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.value.real(), 0);
}

TEST_F(SoundPlaybackTest, SoundsArePreparedAtFirstUseAndStopAllStopsEveryKind) {
  const int a = AddSound(SineFile(SoundFileFormat::kWav, 1));
  const int b = AddSound(MidiFile(1), kSoundMusic, ".mid");
  const int c = AddSound(SineFile(SoundFileFormat::kWav, 1), kSoundMultimedia);
  // A sample of -1 means no playback sample exists yet; preparation waits until first use.
  EXPECT_EQ(GetGameData().sounds.Get(a)->sample, -1);
  for (int s : {a, b, c}) Call("sound_play", {s});
  EXPECT_GE(GetGameData().sounds.Get(a)->sample, 0);
  EXPECT_GT(Render(0.3).Rms(0, 4000), kHeard);
  // One call stops normal, music and multimedia sounds alike.
  Call("sound_stop_all");
  for (int s : {a, b, c}) EXPECT_EQ(Call("sound_isplaying", {s}).real(), 0);
}

TEST_F(SoundPlaybackTest, PreparingTakesTheSoundsVolumePanAndEffects) {
  std::vector<uint8_t> wav = SineFile(SoundFileFormat::kWav, 1);
  const int snd = AddSound(wav);
  CSound& s = *GetGameData().sounds.Get(snd);
  s.volume = 0.5;
  s.pan = -1;
  s.effects = 16 | 2;
  // Preparing directly, without playing, must carry the sound's settings into its sample.
  PrepareSound(s);
  // Volume 0.5 gives -(1 - 0.5) * 9600 = -4800.
  EXPECT_EQ(playback().VolumeHundredthsDb(s.sample), -4800);
  // Effects 16 | 2 give a reverb chain and an echo chain.
  EXPECT_TRUE(playback().GetEffectParams(s.sample, kEffectReverb));
  EXPECT_TRUE(playback().GetEffectParams(s.sample, kEffectEcho));
  Call("sound_loop", {snd});
  Mix m = Render(0.3);
  // Pan -1 makes the left side at least twice the right.
  EXPECT_GT(m.Rms(0, 4000), 2 * m.Rms(1, 4000));
}

TEST_F(SoundPlaybackTest, SoundsAddedReplacedAndDeletedAtRunTime) {
  const std::string file = temp_dir() + "/tone.ogg";
  {
    std::vector<uint8_t> ogg = SineFile(SoundFileFormat::kOgg, 1);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<long>(ogg.size()));
  }
  AddSound(SineFile(SoundFileFormat::kWav, 1));
  // A missing file returns -1 and adds nothing, leaving only the sound added above.
  EXPECT_EQ(AddSoundFromFile(temp_dir() + "/missing.ogg", kSoundNormal, true), -1);
  EXPECT_EQ(GetGameData().sounds.Count(), 1);

  const int added = AddSoundFromFile(file, kSoundNormal, true);
  // Index 1 follows the sound at index 0, and the generated name carries that index.
  ASSERT_EQ(added, 1);
  EXPECT_EQ(GetGameData().sounds.Name(added), "__newsound1");
  EXPECT_GE(GetGameData().sounds.Get(added)->sample, 0);  // preloaded
  Call("sound_loop", {added});
  EXPECT_GT(Render(0.3).Rms(0, 4000), kHeard);

  // Replacing stops and frees the old sample; the new one is prepared at
  // first use.
  EXPECT_TRUE(ReplaceSoundFromFile(added, file, kSoundMusic, false));
  EXPECT_EQ(GetGameData().sounds.Name(added), "__newsound1");
  EXPECT_LT(Render(0.2).Rms(0, 100), kSilent);
  EXPECT_EQ(GetGameData().sounds.Get(added)->sample, -1);
  Call("sound_play", {added});
  // The sample prepared on first play takes the new kind.
  EXPECT_EQ(playback().Kind(GetGameData().sounds.Get(added)->sample), kSoundMusic);

  EXPECT_TRUE(DeleteSound(added));
  // A second delete of the same index reports false.
  EXPECT_FALSE(DeleteSound(added));
  EXPECT_LT(Render(0.2).Rms(0, 100), kSilent);
  EXPECT_EQ(CallFunction("sound_play", {added}).error, "Sound does not exist.");
}

}  // namespace
}  // namespace lx::testing
