/*
 * Checks the sound decoder on generated files. Probing reports format, channels and rate. Opened
 * streams decode to the expected length, pitch and peak, rewind to the same start, mix many
 * channels to stereo and render MIDI through the synthesizer. Damaged or foreign bytes are refused
 * by both probing and opening. A second group checks the MIDI validator directly, including the
 * RIFF wrapper and every truncation. Pitch and Peak measure the decoded samples, so results are
 * compared as sound rather than as bytes.
 */
#include "sound/sound_decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/midi_file.h"
#include "support/sound_fixture.h"

namespace lx {
namespace {

using testing::MidiFile;
using testing::SineFile;
using testing::SoundFileFormat;

// Moves the parameter into the shared, read-only buffer type that the probing and opening
// functions take.
SoundBytes Bytes(std::vector<uint8_t> v) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

// Upward zero crossings per second of the first channel: the pitch.
double Pitch(const DecodedSound& d) {
  int crossings = 0;
  // Only channel 0 is read: in the interleaved buffer, frame f's first sample sits at index f *
  // channels.
  for (size_t f = 1; f < d.frames(); ++f) {
    if (d.samples[(f - 1) * d.channels] < 0 && d.samples[f * d.channels] >= 0) ++crossings;
  }
  // Crossings times rate over frames gives crossings per second. A 440 Hz tone of 22050 frames at
  // 44100 Hz has about 220 upward crossings, and 220 * 44100 / 22050 = 440.
  return crossings * static_cast<double>(d.rate) / static_cast<double>(d.frames());
}

double Peak(const DecodedSound& d) {
  int peak = 0;
  // Each sample is widened to int before taking the absolute value, so -32768 becomes 32768 and
  // full scale reads as exactly 1.0.
  for (int16_t s : d.samples) peak = std::max(peak, std::abs(int{s}));
  // Dividing by 32768 gives a fraction of full scale: a half-amplitude sine peaks near 16384,
  // which is 0.5.
  return peak / 32768.0;
}

TEST(SoundDecoder, ReadsEverySampledFormatAsWritten) {
  struct Case {
    const char* name;
    SoundFileFormat format;
  };
  // Each format is written as the same half-second, 440 Hz stereo tone at 44100 Hz, so one set of
  // expectations fits all four.
  for (const Case& c : {Case{"wav", SoundFileFormat::kWav}, Case{"ogg", SoundFileFormat::kOgg},
                        Case{"flac", SoundFileFormat::kFlac}, Case{"mp3", SoundFileFormat::kMp3}}) {
    SCOPED_TRACE(c.name);
    SoundBytes bytes = Bytes(SineFile(c.format, 0.5, 440, 2, 44100));
    std::optional<SoundInfo> info = ProbeSound(bytes);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->midi);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);

    auto stream = OpenSoundStream(bytes);
    ASSERT_TRUE(stream);
    // The limit of 44100 * 5 frames is ten times the tone's length.
    std::optional<DecodedSound> d = DecodeWhole(*stream, 44100 * 5);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->channels, 2);
    // Lossy coders add padding at the ends; the length stays near half a
    // second.
    EXPECT_NEAR(static_cast<double>(d->frames()), 22050, 2500);
    // The tolerances absorb lossy coding: pitch within 15 Hz of 440, and peak within 0.08 of 0.5.
    EXPECT_NEAR(Pitch(*d), 440, 15);
    EXPECT_NEAR(Peak(*d), 0.5, 0.08);

    // Rewinding gives the same start again.
    ASSERT_TRUE(stream->Rewind());
    // 200 frames of two interleaved channels need 400 samples; Read takes and returns a count of
    // frames, not samples.
    std::vector<int16_t> again(200 * 2);
    ASSERT_EQ(stream->Read(again.data(), 200), 200u);
    // The 400 re-read samples must match the start of the first full decode.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), d->samples.begin()));
  }
}

TEST(SoundDecoder, MixesFilesOfManyChannelsDownToStereo) {
  // Six channels for 0.1 s, which at 44100 Hz is the 4410 frames checked below.
  SoundBytes bytes = Bytes(SineFile(SoundFileFormat::kWav, 0.1, 440, 6));
  auto stream = OpenSoundStream(bytes);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->channels(), 2);
  std::optional<DecodedSound> d = DecodeWhole(*stream, 44100);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frames(), 4410u);
  // The downmix keeps the tone's 0.5 peak rather than summing six channels' worth.
  EXPECT_NEAR(Peak(*d), 0.5, 0.02);
}

TEST(SoundDecoder, RendersMidiThroughTheSynthesizer) {
  // Half a second of note; the rendered length adds the synthesizer's release after it.
  SoundBytes bytes = Bytes(MidiFile(0.5));
  std::optional<SoundInfo> info = ProbeSound(bytes);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->midi);
  auto stream = OpenSoundStream(bytes);
  ASSERT_TRUE(stream);
  std::optional<DecodedSound> d = DecodeWhole(*stream, 44100 * 10);
  ASSERT_TRUE(d);
  // The note, then its release: well under the two seconds a tail may take.
  EXPECT_GT(d->frames(), 22050u);
  // The upper bound is 22050 note frames plus 2 * 44100 for the longest allowed tail.
  EXPECT_LT(d->frames(), 22050u + 2 * 44100u);
  EXPECT_GT(Peak(*d), 0.05);

  // Twice the tempo ends the note sooner.
  ASSERT_TRUE(stream->Rewind());
  // After rewinding, a tempo of 2.0 renders the same file again with its timing doubled in speed.
  stream->SetTempo(2.0);
  std::optional<DecodedSound> fast = DecodeWhole(*stream, 44100 * 10);
  ASSERT_TRUE(fast);
  // At least 8000 frames fewer, about 0.18 s at 44100 Hz, so a tempo change that was ignored
  // cannot pass by rounding.
  EXPECT_LT(fast->frames(), d->frames() - 8000);
}

TEST(SoundDecoder, RefusesDamagedOrForeignData) {
  const std::vector<uint8_t> wav = SineFile(SoundFileFormat::kWav, 0.2);
  const std::vector<uint8_t> ogg = SineFile(SoundFileFormat::kOgg, 0.2);
  const std::vector<uint8_t> flac = SineFile(SoundFileFormat::kFlac, 0.2);
  const std::vector<uint8_t> midi = MidiFile();
  auto cut = [](const std::vector<uint8_t>& v, size_t n) {
    // cut keeps the first n bytes, or the whole vector when n exceeds its size.
    return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
  };
  std::vector<uint8_t> noise(4000);
  // A fixed, repeatable byte pattern, so any failure reproduces from run to run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  std::vector<uint8_t> bad_rate = wav;
  // In a WAV header, bytes 24 to 27 hold the sample rate as a little-endian 32-bit value; zeroing
  // all four leaves the rest of the file intact.
  bad_rate[24] = bad_rate[25] = bad_rate[26] = bad_rate[27] = 0;  // 0 Hz

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"noise", noise},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"wav cut inside its header", cut(wav, 30)},
      {"wav without samples", cut(wav, 44)},
      {"wav at 0 Hz", bad_rate},
      {"ogg cut inside its first page", cut(ogg, 40)},
      {"flac cut inside its header", cut(flac, 20)},
      {"midi cut inside its track", cut(midi, midi.size() - 3)},
      {"midi header only", cut(midi, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundBytes bytes = Bytes(c.bytes);
    std::string why;
    // Each refusal must also fill why with a reason, and opening must agree with probing by
    // returning null.
    EXPECT_FALSE(ProbeSound(bytes, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(OpenSoundStream(bytes), nullptr);
  }
}

// ---- MIDI files ------------------------------------------------------------

TEST(MidiFile, AcceptsWholeFilesAndTheRiffWrapper) {
  std::vector<uint8_t> midi = MidiFile();
  // A bare MIDI file comes back whole: the returned span covers every byte.
  EXPECT_EQ(CheckMidiFile(midi).size(), midi.size());

  // A RIFF header whose size field is left at zero, the form type RMID, and then a data chunk id.
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D',
                               'd', 'a', 't', 'a'};
  const uint32_t n = static_cast<uint32_t>(midi.size());
  // Appends the MIDI length as four little-endian bytes (shifts 0, 8, 16 and 24) to serve as the
  // data chunk's size.
  for (int s = 0; s < 32; s += 8) riff.push_back(static_cast<uint8_t>(n >> s));
  riff.insert(riff.end(), midi.begin(), midi.end());
  EXPECT_TRUE(LooksLikeMidi(riff));
  std::span<const uint8_t> inner = CheckMidiFile(riff);
  // The span handed back is exactly the embedded MIDI, without the 20 wrapper bytes in front of
  // it.
  EXPECT_TRUE(std::equal(inner.begin(), inner.end(), midi.begin(), midi.end()));
}

TEST(MidiFile, RefusesEveryKindOfDamage) {
  const std::vector<uint8_t> good = MidiFile();
  // The track's events start at byte 22: delta 0, program change.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    // Copies the good file, then overwrites bytes from offset at onward; the length never changes.
    std::vector<uint8_t> v = good;
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
    return v;
  };
  std::vector<uint8_t> two_tracks_named = good;
  // Byte 11 is the low byte of the header's track count; setting it to 2 claims a second track
  // that the file lacks.
  two_tracks_named[11] = 2;
  std::vector<uint8_t> huge_chunk = good;
  // Byte 18 is the top byte of the track chunk's big-endian length, which makes the length far
  // exceed the file.
  huge_chunk[18] = 0x7F;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"no header", with(0, {'M', 'T', 'h', 'x'})},
      {"format 3", with(9, {3})},
      {"no tracks named", with(10, {0, 0})},
      {"division 0", with(12, {0, 0})},
      {"more tracks named than present", two_tracks_named},
      {"track longer than the file", huge_chunk},
      {"running status at the start", with(23, {0x40})},
      {"data byte with its top bit", with(24, {0x80})},
      {"system message inside a track", with(23, {0xF2})},
      {"variable length of five bytes", with(22, {0x81, 0x81, 0x81, 0x81, 0x01})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty span is how the validator signals a refusal.
    EXPECT_TRUE(CheckMidiFile(c.bytes).empty());
  }
  // Every cut inside the file is refused.
  for (size_t n = 0; n < good.size() - 1; ++n) {
    // Lengths run from 0 up to two bytes short of the whole file.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_TRUE(CheckMidiFile(cut).empty()) << "cut at " << n;
  }
}

}  // namespace
}  // namespace lx
