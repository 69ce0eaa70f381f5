// Decoding sound files into 16-bit PCM: WAV, Ogg Vorbis, FLAC, MP3 and the
// other formats libsndfile reads, and standard MIDI files rendered through a
// software synthesizer. Every entry point takes untrusted bytes: what cannot
// be read is refused, never half-read into a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx {

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A sound being decoded, a block at a time. At most two channels: files with
// more are mixed down to stereo.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // Frames in the whole sound when known, else -1.
  int64_t length() const { return length_; }

  // Up to `frames` frames of interleaved samples into `out`; fewer only at
  // the end of the sound, 0 once it is over.
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Back to the start. False when the stream cannot go back.
  virtual bool Rewind() = 0;
  // Playing speed of music that keeps time (MIDI); 1 is as written.
  virtual void SetTempo(double /*factor*/) {}

 protected:
  int channels_ = 0;
  int rate_ = 0;
  int64_t length_ = -1;
};

// What a look at the start of a sound file tells, without decoding it.
struct SoundInfo {
  bool midi = false;
  int channels = 0;
  int rate = 0;
  int64_t length = -1;  // frames; -1 for MIDI, whose length shows when played
};
// nullopt, with the reason in `why`, when no decoder can read the bytes. Cheap:
// headers only (a MIDI file's chunks and events are checked whole).
std::optional<SoundInfo> ProbeSound(const SoundBytes& bytes, std::string* why = nullptr);

// Opens the bytes of a sound file. nullptr, with the reason in `why`, when no
// decoder can read them.
std::unique_ptr<SoundStream> OpenSoundStream(SoundBytes bytes, std::string* why = nullptr);

// The bytes of a file, or nullptr when it cannot be read (or is larger than
// a sound file can sensibly be).
SoundBytes ReadSoundFile(const std::string& path);

struct DecodedSound {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads the stream to its end, giving up past `max_frames`.
std::optional<DecodedSound> DecodeWhole(SoundStream& stream, size_t max_frames);

// Interleaved stereo to mono, in place; the result has half the samples.
void MixToMono(std::vector<int16_t>& samples);

}  // namespace lx
