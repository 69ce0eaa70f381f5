// CD drives and disc images through libcdio.
#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <bit>
#include <cstring>
#include <string>
#include <mutex>

#include "platform/cd_drive.h"

namespace lx::platform {

namespace {

// Wraps one libcdio handle together with the name and driver it was opened with, so that a handle
// released by opening the door can be opened again. Each method locks mutex_, which lets two
// threads share a drive.
class CdioDrive final : public CdDrive {
 public:
  CdioDrive(CdIo_t* cdio, std::string name, driver_id_t driver)
      : cdio_(cdio), name_(std::move(name)), driver_(driver) {}
  ~CdioDrive() override {
    if (cdio_) cdio_destroy(cdio_);
  }

  // Each track runs from its own start to the next track's start, and the last one to the
  // lead-out. A track at 150 followed by one at 15150 has 15000 sectors, 200 seconds. Any invalid
  // or decreasing position gives an empty list, never a partial one.
  std::vector<CdTrack> Tracks() override {
    std::lock_guard lock(mutex_);
    std::vector<CdTrack> tracks;
    if (!Reopen()) return tracks;
    const track_t first = cdio_get_first_track_num(cdio_);
    const track_t count = cdio_get_num_tracks(cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return tracks;
    for (track_t t = first; t < first + count; ++t) {
      lsn_t start = cdio_get_track_lsn(cdio_, t);
      lsn_t next = cdio_get_track_lsn(cdio_, static_cast<track_t>(t + 1));
      if (t + 1 == first + count) next = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
      if (start == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN || next < start) return {};
      CdTrack track;
      track.start = start;
      track.sectors = next - start;
      track.audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
      tracks.push_back(track);
    }
    return tracks;
  }

  // A count of zero or less succeeds without touching the disc. This does not reopen the handle,
  // so after SetDoor(true) reads fail until Tracks has run again.
  bool ReadAudio(int32_t start, int32_t count, int16_t* out) override {
    std::lock_guard lock(mutex_);
    if (count <= 0) return true;
    if (!cdio_) return false;
    if (cdio_read_audio_sectors(cdio_, out, start, static_cast<uint32_t>(count)) !=
        DRIVER_OP_SUCCESS) {
      return false;
    }
    // Audio sectors hold little-endian samples.
    if constexpr (std::endian::native == std::endian::big) {
      // There are two samples to a frame, so 2 sectors give 2 × 588 × 2 = 2352 values to swap.
      for (size_t i = 0; i < static_cast<size_t>(count) * kCdFramesPerSector * 2; ++i) {
        out[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(out[i])));
      }
    }
    return true;
  }

  void SetDoor(bool open) override {
    std::lock_guard lock(mutex_);
    if (open) {
      // Ejecting frees the handle; the next look at the disc opens anew.
      if (cdio_) cdio_eject_media(&cdio_);
      // If the eject failed, the handle is still here; it is released anyway so that Reopen starts
      // afresh.
      if (cdio_) {
        cdio_destroy(cdio_);
        cdio_ = nullptr;
      }
    } else {
      // The call gets a copy, so driver_ keeps the value the drive was opened with.
      driver_id_t driver = driver_;
      cdio_close_tray(name_.c_str(), &driver);
    }
  }

 private:
  bool Reopen() {
    if (!cdio_) cdio_ = cdio_open(name_.c_str(), driver_);
    return cdio_ != nullptr;
  }

  std::mutex mutex_;
  CdIo_t* cdio_;
  std::string name_;
  driver_id_t driver_;
};

}  // namespace

std::unique_ptr<CdDrive> OpenCdDrive(const std::string& device) {
  // libcdio reports problems on standard error unless told otherwise.
  static bool quiet = [] {
    cdio_loglevel_default = CDIO_LOG_ERROR;
    cdio_log_set_handler([](cdio_log_level_t, const char*) {});
    return true;
  }();
  (void)quiet;
  std::string name = device;
  driver_id_t driver = DRIVER_UNKNOWN;
  // With no name, libcdio is asked for the default device, which also settles the driver; the
  // string it returns is copied, then freed.
  if (name.empty()) {
    driver = DRIVER_DEVICE;
    char* found = cdio_get_default_device_driver(&driver);
    if (!found) return nullptr;
    name = found;
    cdio_free(found);
  }
  CdIo_t* cdio = cdio_open(name.c_str(), driver);
  if (!cdio) return nullptr;
  return std::make_unique<CdioDrive>(cdio, std::move(name), driver);
}

}  // namespace lx::platform
