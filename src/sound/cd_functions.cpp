/*
 * Implements the game's CD functions and MCI_command by sending command strings to the run's one
 * CdAudio device and reading its text replies. Most functions first open the device and check for
 * a disc. Several switch the time format to what they need, parse the reply with ReplyNumber, and
 * then set tmsf again, the format the track-based functions rely on. Replies are cut to fixed
 * buffer lengths before they are used.
 */
#include "sound/cd_functions.h"

#include <string>

#include "functions/handler.h"
#include "functions/rounding.h"
#include "sound/cd_audio.h"

namespace lx {

namespace {

// Replies come through buffers of fixed size: 20 characters for the CD
// functions (with the terminator), 255 for MCI_command.
constexpr size_t kReplyLength = 19;
constexpr size_t kCommandReplyLength = 254;

std::string Send(const std::string& command) {
  std::string reply = GetCdAudio().Send(command);
  // Only the first 19 characters of a reply ever reach ReplyNumber or a comparison.
  if (reply.size() > kReplyLength) reply.resize(kReplyLength);
  return reply;
}

bool MediaPresent() { return Send("status cdaudio media present") == "true"; }

// Opens the device and tells whether a disc is in.
bool OpenWithMedia() {
  Send("open cdaudio");
  return MediaPresent();
}

int64_t Number(const std::string& command) { return ReplyNumber(Send(command)); }

// Rounds a real to a whole number for use inside a command string.
std::string Whole(double v) { return std::to_string(RoundToInt32(v)); }

LX_FUNCTION(CdInitFn) {
  // Closing first makes init reopen the device from scratch, which reads the drive's track table
  // again.
  Send("close cdaudio");
  Send("open cdaudio");
}

LX_FUNCTION(CdPresentFn) { result = OpenWithMedia() ? 1.0 : 0.0; }

LX_FUNCTION(CdNumberFn) {
  // Without a disc, result is not assigned.
  if (OpenWithMedia()) result = static_cast<double>(Number("status cdaudio number of tracks"));
}

LX_FUNCTION(CdPlayingFn) {
  if (OpenWithMedia()) result = Send("status cdaudio mode") == "playing" ? 1.0 : 0.0;
}

LX_FUNCTION(CdPausedFn) {
  if (!OpenWithMedia()) return;
  const std::string mode = Send("status cdaudio mode");
  // Both paused and stopped give 1, so this is 1 whenever a disc is in and nothing plays.
  result = mode == "paused" || mode == "stopped" ? 1.0 : 0.0;
}

LX_FUNCTION(CdTrackFn) {
  if (!OpenWithMedia()) return;
  Send("set cdaudio time format tmsf wait");
  // In tmsf the reply begins with the two-digit track, so "03:01:20:00" gives 3.
  result = static_cast<double>(ReplyNumber(Send("status cdaudio position").substr(0, 2)));
}

LX_FUNCTION(CdLengthFn) {
  if (!OpenWithMedia()) return;
  Send("set cdaudio time format ms wait");
  // The device drops the trailing "wait" word. The length is asked in milliseconds, and tmsf is
  // set again afterwards.
  result = static_cast<double>(Number("status cdaudio length wait"));
  Send("set cdaudio time format tmsf wait");
}

LX_FUNCTION(CdTrackLengthFn) {
  if (!OpenWithMedia()) return;
  const int32_t track = RoundToInt32(args[0].real());
  // The track is checked against the disc's count first, since an unknown track would answer ""
  // and read as 0.
  if (track < 1 || track > Number("status cdaudio number of tracks")) return;
  Send("set cdaudio time format milliseconds wait");
  result = static_cast<double>(Number("status cdaudio length track " + std::to_string(track)));
  Send("set cdaudio time format tmsf wait");
}

LX_FUNCTION(CdPositionFn) {
  if (!OpenWithMedia()) return;
  Send("set cdaudio time format ms wait");
  result = static_cast<double>(Number("status cdaudio position"));
  Send("set cdaudio time format tmsf wait");
}

LX_FUNCTION(CdTrackPositionFn) {
  if (!OpenWithMedia()) return;
  Send("set cdaudio time format tmsf wait");
  // tt:mm:ss:ff
  const std::string p = Send("status cdaudio position");
  // Minutes sit at offset 3 and seconds at offset 6 of the reply, and frames are dropped.
  // "02:01:30:40" gives 1*60000 + 30*1000 = 90000 ms, and missing parts read as 0.
  auto part = [&](size_t at) { return at < p.size() ? ReplyNumber(p.substr(at, 2)) : 0; };
  result = static_cast<double>(part(3) * 60000 + part(6) * 1000);
}

LX_FUNCTION(CdPlayFn) {
  if (!MediaPresent()) return;
  int32_t first = RoundToInt32(args[0].real());
  const int32_t last = RoundToInt32(args[1].real());
  // The range of tracks is inclusive, so tracks 2 to 4 are sent as "from 2 to 5", which stops at
  // the start of track 5. When last is the final track or beyond, play runs to the disc end. A
  // first of 0 or less becomes 1.
  if (last < first) return;
  if (first <= 0) first = 1;
  Send("set cdaudio time format tmsf wait");
  if (last < Number("status cdaudio number of tracks")) {
    Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
  } else {
    Send("play cdaudio from " + std::to_string(first));
  }
}

LX_FUNCTION(CdStopFn) {
  if (MediaPresent()) Send("stop cdaudio");
}
LX_FUNCTION(CdPauseFn) {
  if (MediaPresent()) Send("pause cdaudio");
}
LX_FUNCTION(CdResumeFn) {
  // Resume plays with no range, from the kept place to the disc end.
  if (MediaPresent()) Send("play cdaudio");
}

// Plays from the place when playing, else moves there.
void GoTo(const std::string& place) {
  // A seek stops playback, so while playing the jump is made by playing from the new place
  // instead.
  if (Send("status cdaudio mode") == "playing") {
    Send("play cdaudio from " + place);
  } else {
    Send("seek cdaudio to " + place);
  }
  // Sets tmsf again after the millisecond format set by CdSetPositionFn.
  Send("set cdaudio time format tmsf");
}

LX_FUNCTION(CdSetPositionFn) {
  if (!MediaPresent()) return;
  Send("set cdaudio time format ms");
  GoTo(Whole(args[0].real()));
}

LX_FUNCTION(CdSetTrackPositionFn) {
  if (!MediaPresent()) return;
  Send("set cdaudio time format tmsf wait");
  // Keeps the current track and replaces the time inside it. For example, 95000 ms on track 2
  // becomes "2:1:35".
  const int64_t track = ReplyNumber(Send("status cdaudio position").substr(0, 2));
  if (track <= 0) return;
  const int64_t ms = RoundToInt32(args[0].real());
  Send("set cdaudio time format tmsf");
  GoTo(std::to_string(track) + ":" + std::to_string(ms / 60000) + ":" +
       std::to_string(ms % 60000 / 1000));
}

LX_FUNCTION(CdOpenDoorFn) {
  // The door is opened only when a disc is present.
  if (OpenWithMedia()) Send("set cdaudio door open");
}

// With the door open there is no disc to see, so closing does not ask.
LX_FUNCTION(CdCloseDoorFn) {
  Send("open cdaudio");
  Send("set cdaudio door closed");
}

LX_FUNCTION(MciCommandFn) {
  // The game's own string is passed through unchanged, so commands for other devices answer "".
  // The reply may keep up to 254 characters.
  std::string reply = GetCdAudio().Send(std::string(args[0].text()));
  if (reply.size() > kCommandReplyLength) reply.resize(kCommandReplyLength);
  result = RValue(reply);
}

}  // namespace

void RegisterCdFunctions() {
  RegisterFunction("cd_init", CdInitFn, 0);
  RegisterFunction("cd_present", CdPresentFn, 0);
  RegisterFunction("cd_number", CdNumberFn, 0);
  RegisterFunction("cd_playing", CdPlayingFn, 0);
  RegisterFunction("cd_paused", CdPausedFn, 0);
  RegisterFunction("cd_track", CdTrackFn, 0);
  RegisterFunction("cd_length", CdLengthFn, 0);
  RegisterFunction("cd_track_length", CdTrackLengthFn, 1);
  RegisterFunction("cd_position", CdPositionFn, 0);
  RegisterFunction("cd_track_position", CdTrackPositionFn, 0);
  RegisterFunction("cd_play", CdPlayFn, 2);
  RegisterFunction("cd_stop", CdStopFn, 0);
  RegisterFunction("cd_pause", CdPauseFn, 0);
  RegisterFunction("cd_resume", CdResumeFn, 0);
  RegisterFunction("cd_set_position", CdSetPositionFn, 1);
  RegisterFunction("cd_set_track_position", CdSetTrackPositionFn, 1);
  RegisterFunction("cd_open_door", CdOpenDoorFn, 0);
  RegisterFunction("cd_close_door", CdCloseDoorFn, 0);
  RegisterFunction("MCI_command", MciCommandFn, 1);
}

}  // namespace lx
