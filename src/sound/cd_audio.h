// CD audio: the "cdaudio" device as the CD functions talk to it, with
// command strings and string replies ("status cdaudio number of tracks",
// "play cdaudio from 2 to 4", ...). Behind it a CD drive (or disc image)
// whose audio sectors stream through the playback layer.
//
// Commands this device does not know, or that fail, answer "".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cd_drive.h"

namespace lx {

class SoundPlayback;

class CdAudio {
 public:
  CdAudio();
  ~CdAudio();

  // Which drive "open cdaudio" opens: a device or disc image; "" is the
  // system's first drive. Closes the device in use.
  void SetDrive(std::string device);

  // Sends one command string; the device's reply, "" when none or on error.
  std::string Send(const std::string& command);

 private:
  struct Position {
    bool ok = false;
    int32_t sector = 0;
  };

  bool Open();
  void Close();
  bool MediaPresent();
  std::string Status(const std::vector<std::string>& words);
  std::string Play(const std::vector<std::string>& words);
  std::string Seek(const std::vector<std::string>& words);
  void StopPlaying(bool keep_position);
  bool Playing();
  // The current place on the disc (moves on while playing).
  int32_t Current();
  // A position written in the current time format.
  Position Parse(const std::string& text);
  std::string FormatPosition(int32_t sector);
  int32_t DiscStart() const;
  int32_t DiscEnd() const;
  int TrackAt(int32_t sector) const;

  std::string device_name_;
  std::shared_ptr<platform::CdDrive> drive_;  // shared with the stream reading it
  std::vector<platform::CdTrack> tracks_;
  bool open_ = false;
  bool tmsf_ = false;  // else milliseconds
  // Playing: the stream's voice and where it reads; paused keeps the place.
  uint64_t voice_ = 0;
  SoundPlayback* voice_playback_ = nullptr;
  std::shared_ptr<struct CdStreamPosition> reading_;
  int32_t position_ = 0;
  bool paused_ = false;
};

// The device of the run.
CdAudio& GetCdAudio();

// The value of a reply's decimal digits; 0 when it has none.
int64_t ReplyNumber(const std::string& reply);

}  // namespace lx
