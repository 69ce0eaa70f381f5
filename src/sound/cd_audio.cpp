/*
 * Emulates a CD audio device that takes command strings. Send splits a command into lowercase
 * words, opens the drive on demand and dispatches to Status, Play, Seek or the stop, pause and
 * door handlers, each answering with a string. Play hands a CdStream to the sound playback; the
 * stream pulls sectors from the shared drive and publishes how far it has read through a shared
 * CdStreamPosition, which CdAudio reads back for status and stop. Positions are kept as absolute
 * sectors and are converted only in Parse and FormatPosition, as milliseconds or
 * track:minutes:seconds:frames. Playing() must be called to notice that a stream has ended.
 */
#include "sound/cd_audio.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "sound/sound_decoder.h"
#include "sound/sound_system.h"

namespace lx {

using platform::kCdFramesPerSector;
using platform::kCdSectorsPerSecond;

// Where a playing stream has read up to, seen by the device.
struct CdStreamPosition {
  // Atomic so that the stream can update it while CdAudio reads it, without a lock.
  std::atomic<int32_t> sector{0};
};

namespace {

// Sectors of the disc from `start` up to `end`, as a stream.
class CdStream final : public SoundStream {
 public:
  CdStream(std::shared_ptr<platform::CdDrive> drive, int32_t start, int32_t end,
           std::shared_ptr<CdStreamPosition> position)
      : drive_(std::move(drive)), next_(start), end_(end), position_(std::move(position)) {
    channels_ = 2;
    // The rate is frames per sector times sectors per second. length_ counts frames, so a range of
    // s sectors gives s * kCdFramesPerSector frames.
    rate_ = kCdFramesPerSector * kCdSectorsPerSecond;
    length_ = static_cast<int64_t>(end - start) * kCdFramesPerSector;
    position_->sector = start;
  }

  size_t Read(int16_t* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      // Refills kSectorsPerRead sectors at a time, or fewer near end_. Each stereo frame is two
      // int16 samples, hence the factors of 2.
      if (at_ >= held_) {
        if (next_ >= end_) break;
        const int32_t count = std::min<int32_t>(end_ - next_, kSectorsPerRead);
        buffer_.resize(static_cast<size_t>(count) * kCdFramesPerSector * 2);
        // A sector that cannot be read ends the play.
        if (!drive_->ReadAudio(next_, count, buffer_.data())) {
          // Lowering end_ to the failed sector makes later calls return 0 frames without asking
          // the drive again.
          end_ = next_;
          break;
        }
        next_ += count;
        held_ = static_cast<size_t>(count) * kCdFramesPerSector;
        at_ = 0;
      }
      const size_t n = std::min(frames - done, held_ - at_);
      std::copy_n(buffer_.data() + at_ * 2, n * 2, out + done * 2);
      at_ += n;
      done += n;
      // Reports the next unread sector minus the whole sectors still buffered. For example, with
      // next_ = 108 and 4.5 sectors' worth of frames left in the buffer, 4 whole sectors are
      // subtracted and 104 is reported.
      position_->sector = next_ - static_cast<int32_t>((held_ - at_) / kCdFramesPerSector);
    }
    return done;
  }

  // Rewinding is refused. Each play builds a fresh stream from its own start sector.
  bool Rewind() override { return false; }

 private:
  static constexpr int32_t kSectorsPerRead = 8;
  std::shared_ptr<platform::CdDrive> drive_;
  int32_t next_, end_;
  std::shared_ptr<CdStreamPosition> position_;
  std::vector<int16_t> buffer_;
  size_t held_ = 0, at_ = 0;
};

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  std::string w;
  while (in >> w) {
    std::transform(w.begin(), w.end(), w.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    words.push_back(w);
  }
  // Waiting or being told afterwards makes no difference here.
  std::erase_if(words, [](const std::string& x) { return x == "wait" || x == "notify"; });
  return words;
}

bool WordsAre(const std::vector<std::string>& words, size_t from,
              std::initializer_list<const char*> expected) {
  // Matches only when the words from index `from` are exactly `expected`, with nothing after them.
  // For example, {status, cdaudio, ready} matches {ready} from 2.
  if (words.size() != from + expected.size()) return false;
  size_t i = from;
  for (const char* e : expected) {
    if (words[i++] != e) return false;
  }
  return true;
}

// A whole number of at most nine digits; -1 for anything else.
int32_t Whole(const std::string& text) {
  // Nine digits keep the value below 10^9, inside int32_t, so the loop cannot overflow. Signs,
  // spaces and other characters give -1.
  if (text.empty() || text.size() > 9) return -1;
  int32_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string TwoDigits(int v) {
  char text[16];
  // The value is clamped to 0..99, so each field is always two characters and negatives show as
  // 00.
  std::snprintf(text, sizeof text, "%02d", std::clamp(v, 0, 99));
  return text;
}

std::string MinutesSecondsFrames(int32_t sectors) {
  // Splits a sector count into minutes, seconds and frames. For example, 2 * 60 *
  // kCdSectorsPerSecond + 5 sectors become 02:00:05.
  return TwoDigits(sectors / (60 * kCdSectorsPerSecond)) + ":" +
         TwoDigits(sectors / kCdSectorsPerSecond % 60) + ":" +
         TwoDigits(sectors % kCdSectorsPerSecond);
}

// Milliseconds, rounded down. The int64_t keeps the multiplication by 1000 from overflowing.
int64_t SectorsToMs(int64_t sectors) { return sectors * 1000 / kCdSectorsPerSecond; }

}  // namespace

CdAudio::CdAudio() = default;

CdAudio::~CdAudio() { Close(); }

void CdAudio::SetDrive(std::string device) {
  Close();
  device_name_ = std::move(device);
}

bool CdAudio::Open() {
  if (open_) return true;
  std::unique_ptr<platform::CdDrive> drive = platform::OpenCdDrive(device_name_);
  if (!drive) return false;
  drive_ = std::move(drive);
  open_ = true;
  tmsf_ = false;
  position_ = 0;
  paused_ = false;
  tracks_ = drive_->Tracks();
  // The place starts at the first track's start, or at 0 when the drive reports no tracks.
  position_ = DiscStart();
  return true;
}

void CdAudio::Close() {
  StopPlaying(false);
  drive_.reset();
  tracks_.clear();
  open_ = false;
}

bool CdAudio::MediaPresent() {
  if (!Open()) return false;
  // A disc may have come or gone since the last look.
  if (!Playing()) tracks_ = drive_->Tracks();
  return !tracks_.empty();
}

int32_t CdAudio::DiscStart() const { return tracks_.empty() ? 0 : tracks_.front().start; }
int32_t CdAudio::DiscEnd() const {
  // The end is one past the last sector of the last track.
  return tracks_.empty() ? 0 : tracks_.back().start + tracks_.back().sectors;
}

int CdAudio::TrackAt(int32_t sector) const {
  // Scans backwards for the last track that starts at or before the sector. A sector before the
  // first track counts as track 1, and 0 is returned only when there are no tracks.
  for (size_t i = tracks_.size(); i-- > 0;) {
    if (sector >= tracks_[i].start) return static_cast<int>(i) + 1;
  }
  return tracks_.empty() ? 0 : 1;
}

bool CdAudio::Playing() {
  if (!voice_) return false;
  SoundPlayback* playback = GetPlayback();
  // Checking against voice_playback_ makes sure a voice number is never looked up in a playback
  // object other than the one that started it.
  if (playback == voice_playback_ && playback && playback->IsStreamPlaying(voice_)) return true;
  // Played to its end (or the sound system went): the place is where it
  // stopped.
  position_ = reading_ ? reading_->sector.load() : position_;
  voice_ = 0;
  reading_.reset();
  return false;
}

int32_t CdAudio::Current() {
  if (Playing()) return reading_->sector.load();
  return position_;
}

void CdAudio::StopPlaying(bool keep_position) {
  if (!voice_) return;
  // Only stop and pause keep the place. The other callers pass false because they set position_
  // themselves afterwards or close the drive.
  if (keep_position && reading_) position_ = reading_->sector.load();
  SoundPlayback* playback = GetPlayback();
  if (playback && playback == voice_playback_) playback->StopStream(voice_);
  voice_ = 0;
  reading_.reset();
}

CdAudio::Position CdAudio::Parse(const std::string& text) {
  Position p;
  if (!tmsf_) {
    int32_t ms = Whole(text);
    if (ms < 0) return p;
    // Milliseconds count from the disc's first sector, so 2000 becomes DiscStart() + 2 *
    // kCdSectorsPerSecond. A place beyond DiscEnd() is rejected; a place equal to it is allowed.
    p.sector = DiscStart() + static_cast<int32_t>(int64_t{ms} * kCdSectorsPerSecond / 1000);
    p.ok = p.sector <= DiscEnd();
    return p;
  }
  // track[:minutes[:seconds[:frames]]]
  std::vector<int32_t> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ':')) parts.push_back(Whole(part));
  // Accepts one to four colon-separated parts. An empty or non-digit part makes Whole return -1,
  // which rejects the whole position, and empty text gives no parts at all.
  if (parts.empty() || parts.size() > 4) return p;
  for (int32_t v : parts) {
    if (v < 0) return p;
  }
  const int32_t track = parts[0];
  if (track < 1 || track > static_cast<int32_t>(tracks_.size())) return p;
  int32_t offset = 0;
  // Minutes and seconds are not range-checked, so 3:0:90 means 90 seconds into track 3. Only the
  // final DiscEnd() test bounds the sum.
  if (parts.size() > 1) offset += parts[1] * 60 * kCdSectorsPerSecond;
  if (parts.size() > 2) offset += parts[2] * kCdSectorsPerSecond;
  if (parts.size() > 3) offset += parts[3];
  p.sector = tracks_[track - 1].start + offset;
  p.ok = p.sector <= DiscEnd();
  return p;
}

std::string CdAudio::FormatPosition(int32_t sector) {
  // In ms mode a place is relative to the disc start, so DiscStart() itself reports 0.
  if (!tmsf_) return std::to_string(SectorsToMs(sector - DiscStart()));
  const int track = TrackAt(sector);
  // A sector before the first track's start gives a negative offset, which TwoDigits shows as 00
  // fields.
  const int32_t into = track > 0 ? sector - tracks_[track - 1].start : 0;
  return TwoDigits(track) + ":" + MinutesSecondsFrames(into);
}

std::string CdAudio::Status(const std::vector<std::string>& w) {
  // Words 0 and 1 are the verb and the device, so the queries match from index 2. Both queries ask
  // MediaPresent, which also opens the drive and may reread the track table.
  if (WordsAre(w, 2, {"media", "present"})) return MediaPresent() ? "true" : "false";
  if (WordsAre(w, 2, {"ready"})) return MediaPresent() ? "true" : "false";
  if (WordsAre(w, 2, {"mode"})) {
    if (!MediaPresent()) return "not ready";
    if (Playing()) return "playing";
    return paused_ ? "paused" : "stopped";
  }
  // Every query below needs a disc and answers "" without one.
  if (!MediaPresent()) return "";
  if (WordsAre(w, 2, {"number", "of", "tracks"})) return std::to_string(tracks_.size());
  if (WordsAre(w, 2, {"position"})) return FormatPosition(Current());
  if (WordsAre(w, 2, {"current", "track"})) return std::to_string(TrackAt(Current()));
  if (WordsAre(w, 2, {"length"})) {
    const int32_t sectors = DiscEnd() - DiscStart();
    return tmsf_ ? MinutesSecondsFrames(sectors) : std::to_string(SectorsToMs(sectors));
  }
  // The track length takes an argument, so it is matched by hand. A track number outside 1..count
  // answers "".
  if (w.size() == 5 && w[2] == "length" && w[3] == "track") {
    const int32_t track = Whole(w[4]);
    if (track < 1 || track > static_cast<int32_t>(tracks_.size())) return "";
    const int32_t sectors = tracks_[track - 1].sectors;
    return tmsf_ ? MinutesSecondsFrames(sectors) : std::to_string(SectorsToMs(sectors));
  }
  return "";
}

std::string CdAudio::Play(const std::vector<std::string>& w) {
  if (!MediaPresent()) return "";
  int32_t from = Current();
  int32_t to = DiscEnd();
  // Reads "from X" and "to Y" pairs in any order after the device name. A dangling keyword, an
  // unknown keyword or a bad position rejects the whole command before anything is stopped. By
  // default play runs from the current place to the disc end.
  for (size_t i = 2; i < w.size(); i += 2) {
    if (i + 1 >= w.size()) return "";
    Position p = Parse(w[i + 1]);
    if (!p.ok) return "";
    if (w[i] == "from") {
      from = p.sector;
    } else if (w[i] == "to") {
      to = p.sector;
    } else {
      return "";
    }
  }
  // Even when nothing will play (from >= to, or no playback), the old stream is stopped and the
  // place moves to from.
  StopPlaying(false);
  position_ = from;
  paused_ = false;
  if (from >= to) return "";
  SoundPlayback* playback = GetPlayback();
  if (!playback) return "";
  reading_ = std::make_shared<CdStreamPosition>();
  // The stream gets its own copy of the shared drive pointer, so the drive stays alive for it even
  // after Close resets drive_.
  voice_ = playback->PlayStream(std::make_shared<CdStream>(drive_, from, to, reading_));
  voice_playback_ = playback;
  // A zero voice means the playback did not take the stream. Dropping reading_ leaves the device
  // stopped at from.
  if (!voice_) reading_.reset();
  return "";
}

std::string CdAudio::Seek(const std::vector<std::string>& w) {
  // Only the form "seek cdaudio to <place>" is accepted, where start and end are named places.
  if (!MediaPresent() || w.size() != 4 || w[2] != "to") return "";
  int32_t target;
  if (w[3] == "start") {
    target = DiscStart();
  } else if (w[3] == "end") {
    target = DiscEnd();
  } else {
    Position p = Parse(w[3]);
    if (!p.ok) return "";
    target = p.sector;
  }
  StopPlaying(false);
  paused_ = false;
  position_ = target;
  return "";
}

std::string CdAudio::Send(const std::string& command) {
  const std::vector<std::string> w = Words(command);
  // Every command names the device second. Commands for any other device get "".
  if (w.size() < 2 || w[1] != "cdaudio") return "";
  const std::string& verb = w[0];
  if (verb == "close" && w.size() == 2) {
    Close();
    return "";
  }
  // Like the system's own devices, a command to a closed device opens it.
  if (!Open()) return "";
  if (verb == "open" && w.size() == 2) return "";
  if (verb == "status") return Status(w);
  if (verb == "set" && w.size() >= 5 && w[2] == "time" && w[3] == "format") {
    // An unknown format, or extra words, leaves the format unchanged, and the reply is still "".
    if (w[4] == "tmsf" && w.size() == 5) tmsf_ = true;
    if ((w[4] == "ms" || w[4] == "milliseconds") && w.size() == 5) tmsf_ = false;
    return "";
  }
  if (verb == "set" && w.size() == 4 && w[2] == "door") {
    if (w[3] == "open") {
      StopPlaying(false);
      // Opening the door stops play and forgets the tracks. MediaPresent rereads them the next
      // time it is asked while nothing plays.
      drive_->SetDoor(true);
      tracks_.clear();
    } else if (w[3] == "closed") {
      drive_->SetDoor(false);
    }
    return "";
  }
  if (verb == "play") return Play(w);
  if (verb == "seek") return Seek(w);
  if (verb == "stop" && w.size() == 2) {
    StopPlaying(true);
    paused_ = false;
    return "";
  }
  if (verb == "pause" && w.size() == 2) {
    if (Playing()) {
      StopPlaying(true);
      // Pause stops the stream but keeps its place, so a later play with no from starts there.
      // Pausing while not playing changes nothing.
      paused_ = true;
    }
    return "";
  }
  // Resume is a plain play, running from the kept place to the disc end.
  if (verb == "resume" && w.size() == 2) return Play({"play", "cdaudio"});
  return "";
}

CdAudio& GetCdAudio() {
  // One device serves the whole run and is made on first use.
  static CdAudio device;
  return device;
}

int64_t ReplyNumber(const std::string& reply) {
  int64_t v = 0;
  for (char c : reply) {
    // Non-digit characters are skipped instead of ending the number, so "02:03" reads as 203.
    if (!std::isdigit(static_cast<unsigned char>(c))) continue;
    if (v > (int64_t{1} << 52)) break;  // beyond what a real keeps exactly
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace lx
