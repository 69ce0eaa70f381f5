// A CD drive (or an image of a disc) as the CD audio functions need it: the
// table of contents, the audio sectors and the door.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lx::platform {

// 75 sectors to the second; each holds 588 stereo frames at 44.1 kHz.
inline constexpr int kCdSectorsPerSecond = 75;
inline constexpr int kCdFramesPerSector = 588;

struct CdTrack {
  int32_t start = 0;    // first sector, counted from the start of the disc
  int32_t sectors = 0;  // length
  bool audio = true;
};

class CdDrive {
 public:
  virtual ~CdDrive() = default;
  // The disc's tracks, read afresh; empty without a disc.
  virtual std::vector<CdTrack> Tracks() = 0;
  // `count` sectors of audio from `start` as interleaved 16-bit stereo
  // samples (count × 588 frames). False when the disc cannot be read there.
  virtual bool ReadAudio(int32_t start, int32_t count, int16_t* out) = 0;
  virtual void SetDoor(bool open) = 0;
};

// The drive named by `device` (a device file or a disc image, such as a cue
// sheet), or the system's first CD drive for "". nullptr when there is none.
// Drives may be used from two threads.
std::unique_ptr<CdDrive> OpenCdDrive(const std::string& device);

}  // namespace lx::platform
