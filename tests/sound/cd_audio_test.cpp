// The CD functions on a disc image the test writes (a cue sheet and its raw
// audio), and on a drive that is not there.
#include "sound/cd_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "support/call_function.h"
#include "support/sound_fixture.h"

namespace lx::testing {
namespace {

// Stereo frames per CD sector: 75 sectors make one second at 44100 Hz, since 75 × 588 = 44100.
constexpr int kSectorFrames = 588;

class CdAudioTest : public SoundTest {
 protected:
  // Three audio tracks of 2, 3 and 4 seconds, each a tone of its own.
  void SetUp() override {
    SoundTest::SetUp();
    const std::string bin = temp_dir() + "/disc.bin";
    std::ofstream out(bin, std::ios::binary);
    // Each track's INDEX is its starting sector written as minutes:seconds:sectors, so the tracks
    // start at 00:00:00, 00:02:00 and 00:05:00 and the disc lasts 9 seconds.
    std::string cue = "FILE \"disc.bin\" BINARY\n";
    int sector = 0;
    const int seconds[] = {2, 3, 4};
    for (int t = 0; t < 3; ++t) {
      char line[64];
      std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", t + 1,
                    sector / 75 / 60, sector / 75 % 60, sector % 75);
      cue += line;
      const int frames = seconds[t] * 75 * kSectorFrames;
      for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<int16_t>(
            12000 * std::sin(2 * std::numbers::pi * 220 * (t + 1) * f / 44100.0));
        // Each frame holds the same 16-bit value, low byte first, for left and right.
        const char le[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8),
                            static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        out.write(le, 4);
      }
      sector += seconds[t] * 75;
    }
    out.close();
    std::ofstream(temp_dir() + "/disc.cue") << cue;
    // Every test in this fixture then reads this disc image as the drive.
    GetCdAudio().SetDrive(temp_dir() + "/disc.cue");
  }

  // Calls a game function by name and returns its result as a real number.
  double Number(const char* function, std::initializer_list<RValue> args = {}) {
    return CallFunction(function, args).value.real();
  }
};

TEST_F(CdAudioTest, TheDiscIsDescribed) {
  Call("cd_init");
  EXPECT_EQ(Number("cd_present"), 1);
  EXPECT_EQ(Number("cd_number"), 3);
  // Lengths are in milliseconds: 2 + 3 + 4 seconds give 9000, track 2 gives 3000, and track
  // numbers outside 1 to 3 give 0.
  EXPECT_EQ(Number("cd_length"), 9000);
  EXPECT_EQ(Number("cd_track_length", {2}), 3000);
  for (int bad : {0, 4, -1}) EXPECT_EQ(Number("cd_track_length", {bad}), 0) << bad;
  EXPECT_EQ(Number("cd_track"), 1);
  EXPECT_EQ(Number("cd_position"), 0);
  EXPECT_EQ(Number("cd_playing"), 0);
  EXPECT_EQ(Number("cd_paused"), 1);  // stopped counts as paused
  EXPECT_EQ(Call("MCI_command", {"status cdaudio number of tracks"}).str(), "3");
  // The functions leave the time format at tracks, minutes, seconds, frames.
  EXPECT_EQ(Call("MCI_command", {"status cdaudio length track 3"}).str(), "00:04:00");
  // The position answer starts with the track, 01, then minutes, seconds and frames.
  EXPECT_EQ(Call("MCI_command", {"status cdaudio position"}).str(), "01:00:00:00");
  EXPECT_EQ(Call("MCI_command", {"play cdaudio from nowhere"}).str(), "");
  EXPECT_EQ(Call("MCI_command", {"open waveaudio"}).str(), "");
}

TEST_F(CdAudioTest, PlayingATrackSoundsItsAudioUntilStopped) {
  Call("cd_play", {2, 2});
  EXPECT_EQ(Number("cd_playing"), 1);
  EXPECT_EQ(Number("cd_track"), 2);
  Mix m = Render(0.5);
  EXPECT_GT(m.Rms(0, 2000), 3000);
  EXPECT_GT(m.Rms(1, 2000), 3000);
  // Track 2 holds a 440 Hz tone.
  int crossings = 0;
  for (size_t f = 1; f < m.frames(); ++f) {
    if (m.samples[(f - 1) * 2] < 0 && m.samples[f * 2] >= 0) ++crossings;
  }
  // Upward zero crossings of the left channel over 0.5 s, about 220, are scaled to cycles per
  // second.
  EXPECT_NEAR(crossings / 0.5, 440, 10);

  Call("cd_pause");
  EXPECT_EQ(Number("cd_playing"), 0);
  EXPECT_EQ(Number("cd_paused"), 1);
  EXPECT_LT(Render(0.2).Rms(0, 100), 2);
  Call("cd_resume");
  EXPECT_EQ(Number("cd_playing"), 1);
  EXPECT_GT(Render(0.2).Rms(0, 2000), 3000);
  Call("cd_stop");
  EXPECT_EQ(Number("cd_playing"), 0);
  EXPECT_LT(Render(0.2).Rms(0, 100), 2);
}

TEST_F(CdAudioTest, APlayedRangeEndsAtTheNextTrack) {
  Call("cd_play", {1, 1});  // to the start of track 2
  Render(2.6);
  EXPECT_EQ(Number("cd_playing"), 0);
  // The range ended after the 2 seconds of track 1, so after 2.6 s of mixing play has stopped with
  // the position at the start of track 2.
  EXPECT_EQ(Number("cd_track"), 2);

  Call("cd_play", {2, 1});  // last before first: nothing
  EXPECT_EQ(Number("cd_playing"), 0);
  Call("cd_play", {0, 99});  // from track 1 to the end
  EXPECT_EQ(Number("cd_track"), 1);
  EXPECT_EQ(Number("cd_playing"), 1);
}

TEST_F(CdAudioTest, PositionsMoveWhereTheyAreSet) {
  Call("cd_set_position", {2500});  // half a second into track 2
  EXPECT_EQ(Number("cd_playing"), 0);
  EXPECT_EQ(Number("cd_track"), 2);
  // 2500 ms is 187.5 sectors; keeping whole sectors gives 187, which is 2493 ms.
  EXPECT_EQ(Number("cd_position"), 2493);  // whole sectors of 1/75 s
  // The position within the track comes in whole seconds, so 493 ms into track 2 reads as 0.
  EXPECT_EQ(Number("cd_track_position"), 0);
  Call("cd_set_track_position", {1900});
  EXPECT_EQ(Number("cd_position"), 3000);  // seconds only: 2 s + 1 s
  EXPECT_EQ(Number("cd_track_position"), 1000);
  Call("cd_resume");
  Call("cd_set_position", {6000});
  // Setting a position while playing keeps it playing, now inside track 3, which starts at 5000
  // ms.
  EXPECT_EQ(Number("cd_playing"), 1);
  EXPECT_EQ(Number("cd_track"), 3);
}

TEST_F(CdAudioTest, WithoutADriveEveryFunctionAnswersNothing) {
  GetCdAudio().SetDrive(temp_dir() + "/no-such-disc.cue");
  for (const char* f : {"cd_present", "cd_number", "cd_length", "cd_track", "cd_position",
                        "cd_playing", "cd_paused", "cd_track_position"}) {
    CallResult r = CallFunction(f);
    EXPECT_EQ(r.error, "") << f;
    EXPECT_EQ(r.value.real(), 0) << f;
  }
  EXPECT_EQ(Number("cd_track_length", {1}), 0);
  Call("cd_play", {1, 3});
  Call("cd_stop");
  // Playing and stopping on a missing drive leave the mix silent.
  EXPECT_LT(Render(0.1).Rms(), 2);
  EXPECT_EQ(Call("MCI_command", {"status cdaudio media present"}).str(), "");
}

TEST(CdReply, NumbersAreReadFromTheDigits) {
  EXPECT_EQ(ReplyNumber("12"), 12);
  EXPECT_EQ(ReplyNumber(""), 0);
  EXPECT_EQ(ReplyNumber("true"), 0);
  // The first run of digits is read after leading spaces, and an answer with no digits gives 0.
  EXPECT_EQ(ReplyNumber(" 4 tracks"), 4);
}

}  // namespace
}  // namespace lx::testing
