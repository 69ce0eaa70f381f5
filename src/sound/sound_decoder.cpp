/*
 * Turns the bytes of a sound file into streams of 16-bit PCM. ProbeSound and OpenSoundStream test
 * for MIDI first. A MIDI file is checked whole and then rendered by a FluidSynth synthesizer,
 * borrowed from a process-wide pool and handed back when the stream is destroyed. Any other file
 * goes to libsndfile, which reads the bytes in memory through callbacks over a MemoryFile. Both
 * kinds of stream hold the shared SoundBytes, so the bytes outlive every reader. DecodeWhole
 * drains a stream into one buffer, and MixToMono folds stereo down to mono.
 */
#include "sound/sound_decoder.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "sound/midi_file.h"

namespace lx {

namespace {

// Larger files are no sounds a game plays; reading them would only eat
// memory.
constexpr uintmax_t kMaxSoundFileBytes = 512u << 20;
// Bounds a file's header must meet; SampledStream::Open refuses a file whose rate or channel count
// falls outside them.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 16;

// ---- Files libsndfile reads ------------------------------------------------

// libsndfile reads the bytes in memory through these.
struct MemoryFile {
  // Shared ownership keeps the bytes alive for as long as the libsndfile handle reads them.
  SoundBytes bytes;
  // Read position, kept within 0..size by FileSeek and FileRead.
  sf_count_t at = 0;
};

sf_count_t FileLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}
// Any whence other than SEEK_SET or SEEK_CUR counts from the end. A target before 0 or past the
// end returns -1 and leaves the position unchanged. Example: size 100, at 40, SEEK_CUR with -50
// gives base 40; -50 < -40, so -1.
sf_count_t FileSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : size;
  if (offset < -base || offset > size - base) return -1;
  f->at = base + offset;
  return f->at;
}
// Copies at most what remains; returns 0 at or past the end, or for a count that is not positive.
sf_count_t FileRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
  if (count <= 0 || f->at >= size) return 0;
  sf_count_t n = std::min(count, size - f->at);
  std::memcpy(out, f->bytes->data() + f->at, static_cast<size_t>(n));
  f->at += n;
  return n;
}
// The file is opened read-only, so nothing is ever written.
sf_count_t FileWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t FileTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// Decodes any format libsndfile recognises and delivers one or two channels.
class SampledStream final : public SoundStream {
 public:
  explicit SampledStream(SoundBytes bytes) { file_.bytes = std::move(bytes); }
  ~SampledStream() override {
    if (sf_) sf_close(sf_);
  }

  // Must succeed before Read or Rewind, which use sf_ without checking it. A refusal leaves the
  // reason in why, and the destructor still closes a handle that was opened before a header check
  // failed.
  bool Open(std::string* why) {
    SF_VIRTUAL_IO io{FileLength, FileSeek, FileRead, FileWrite, FileTell};
    SF_INFO info{};
    sf_ = sf_open_virtual(&io, SFM_READ, &info, &file_);
    if (!sf_) return Refuse(why, "not a sound file that can be read");
    if (info.channels < 1 || info.channels > kMaxChannels)
      return Refuse(why, "an unusable channel count");
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
      return Refuse(why, "an unusable sample rate");
    if (info.frames <= 0) return Refuse(why, "no sound in it");
    file_channels_ = info.channels;
    // Files with more channels are folded to two in Read.
    channels_ = std::min(info.channels, 2);
    rate_ = info.samplerate;
    length_ = info.frames;
    // Floating-point files may go past full scale; clip instead of wrapping.
    sf_command(sf_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
  }

  // Mono and stereo decode straight into out; wider files pass through wide_ first.
  size_t Read(int16_t* out, size_t frames) override {
    if (file_channels_ <= 2) {
      sf_count_t n = sf_readf_short(sf_, out, static_cast<sf_count_t>(frames));
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
    // More than two channels: even ones to the left, odd ones to the right.
    wide_.resize(frames * file_channels_);
    sf_count_t n = sf_readf_short(sf_, wide_.data(), static_cast<sf_count_t>(frames));
    if (n <= 0) return 0;
    // Example with 5 channels: channels 0, 2 and 4 are averaged for the left, 1 and 3 for the
    // right. Both counts are at least 1, because this path runs only above two channels. At most
    // 16 channels keeps each int32 sum far from overflowing.
    for (sf_count_t f = 0; f < n; ++f) {
      int32_t sum[2] = {0, 0};
      int count[2] = {0, 0};
      for (int c = 0; c < file_channels_; ++c) {
        sum[c & 1] += wide_[f * file_channels_ + c];
        ++count[c & 1];
      }
      out[f * 2] = static_cast<int16_t>(sum[0] / count[0]);
      out[f * 2 + 1] = static_cast<int16_t>(sum[1] / count[1]);
    }
    return static_cast<size_t>(n);
  }

  // Seeks libsndfile back to frame 0; false when that seek fails.
  bool Rewind() override { return sf_seek(sf_, 0, SEEK_SET) == 0; }

 private:
  static bool Refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
  }

  // Its address is the user data behind every callback of the open handle.
  MemoryFile file_;
  SNDFILE* sf_ = nullptr;
  int file_channels_ = 0;
  std::vector<int16_t> wide_;
};

// ---- MIDI through FluidSynth -----------------------------------------------

constexpr int kMidiRate = 44100;
// Notes still ringing when the file ends may sound this long.
constexpr int64_t kMaxTailFrames = 2 * kMidiRate;

// Tried in order; the first one that exists as a regular file is used.
const char* const kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                   "/usr/share/sounds/sf2/default-GM.sf2",
                                   "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

// Filesystem errors count as absence; nullptr when none of the fonts is found.
const char* FindSoundFont() {
  for (const char* f : kSoundFonts) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return nullptr;
}

// Loading the sound font takes tens of milliseconds, so synthesizers that
// finished a piece wait here for the next one.
class SynthPool {
 public:
  // Settings and synthesizer are made together in Make and freed together in Free.
  struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
  };

  // Created on first use, and its constructor silences FluidSynth's logging before any synthesizer
  // exists.
  static SynthPool& Get() {
    static SynthPool pool;
    return pool;
  }

  // Reuses an idle synthesizer when one waits. Otherwise it builds a new one outside the lock, so
  // the slow font load blocks no other caller. nullopt when there is no sound font or an
  // allocation fails.
  std::optional<Synth> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        Synth s = idle_.back();
        idle_.pop_back();
        return s;
      }
    }
    return Make();
  }

  // Reset before pooling, so no notes or controller state carry into the next piece; beyond kKeep
  // idle synthesizers, the extra one is freed.
  void Give(Synth s) {
    fluid_synth_system_reset(s.synth);
    std::lock_guard lock(mutex_);
    if (idle_.size() < kKeep) {
      idle_.push_back(s);
      return;
    }
    Free(s);
  }

  ~SynthPool() {
    for (Synth& s : idle_) Free(s);
  }

 private:
  static constexpr size_t kKeep = 4;

  SynthPool() {
    // The synthesizer's complaints about a file are answered by refusing it.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  }

  // Each failure path frees whatever was made so far and returns nullopt.
  static std::optional<Synth> Make() {
    const char* font = FindSoundFont();
    if (!font) return std::nullopt;
    Synth s;
    s.settings = new_fluid_settings();
    if (!s.settings) return std::nullopt;
    // Driven by the samples written, not by a clock: rendering may run
    // faster or slower than real time.
    fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    fluid_settings_setnum(s.settings, "synth.sample-rate", kMidiRate);
    fluid_settings_setnum(s.settings, "synth.gain", 0.5);
    fluid_settings_setint(s.settings, "synth.lock-memory", 0);
    fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth || fluid_synth_sfload(s.synth, font, 1) == FLUID_FAILED) {
      Free(s);
      return std::nullopt;
    }
    return s;
  }

  // Resets s afterwards, so freeing the same Synth again does nothing.
  static void Free(Synth& s) {
    if (s.synth) delete_fluid_synth(s.synth);
    if (s.settings) delete_fluid_settings(s.settings);
    s = Synth();
  }

  std::mutex mutex_;
  std::vector<Synth> idle_;
};

// Renders the MIDI bytes in stereo at kMidiRate; length_ stays -1, because the duration shows only
// as the piece plays.
class MidiStream final : public SoundStream {
 public:
  MidiStream(SoundBytes bytes, std::span<const uint8_t> midi) : bytes_(std::move(bytes)), midi_(midi) {
    channels_ = 2;
    rate_ = kMidiRate;
  }
  // The player is deleted before its synthesizer goes back to the pool.
  ~MidiStream() override {
    if (player_) delete_fluid_player(player_);
    if (synth_) SynthPool::Get().Give(*synth_);
  }

  // Takes a synthesizer first, since Start builds the player on it. On failure the destructor
  // still returns a synthesizer that was taken.
  bool Open(std::string* why) {
    synth_ = SynthPool::Get().Take();
    if (!synth_) {
      if (why) *why = "no MIDI synthesizer (the sound font is missing)";
      return false;
    }
    if (!Start()) {
      if (why) *why = "the synthesizer refused the MIDI file";
      return false;
    }
    return true;
  }

  // Renders blocks of at most 1024 frames, with left and right interleaved into out at offsets 0
  // and 1, step 2. Example: 3000 frames asked renders 1024, 1024 and 952. Once the player is past
  // the last tick, tail_ counts frames until no voice sounds or kMaxTailFrames (two seconds) is
  // reached.
  size_t Read(int16_t* out, size_t frames) override {
    if (over_) return 0;
    size_t done = 0;
    while (done < frames) {
      const int n = static_cast<int>(std::min<size_t>(frames - done, 1024));
      int16_t* at = out + done * 2;
      // A failed write ends the stream for good; frames rendered before it are still returned.
      if (fluid_synth_write_s16(synth_->synth, n, at, 0, 2, at, 1, 2) != FLUID_OK) {
        over_ = true;
        break;
      }
      done += n;
      // The player reports the end only seconds after the last event; the
      // piece is over once past its last tick and every note has died away.
      const int total = fluid_player_get_total_ticks(player_);
      if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
          (total > 0 && fluid_player_get_current_tick(player_) >= total)) {
        tail_ += n;
        if (fluid_synth_get_active_voice_count(synth_->synth) == 0 || tail_ >= kMaxTailFrames) {
          over_ = true;
          break;
        }
      }
    }
    return done;
  }

  // Silences held notes, then builds a fresh player that starts from the beginning of the file.
  bool Rewind() override {
    fluid_synth_system_reset(synth_->synth);
    return Start();
  }

  // Clamped to 0.01..100 and remembered, so Start applies it again after a Rewind.
  void SetTempo(double factor) override {
    tempo_ = std::clamp(factor, 0.01, 100.0);
    if (player_) fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
  }

 private:
  // Replaces any old player and clears the end state; Open and Rewind both come through here. The
  // player reads from midi_, which bytes_ keeps alive.
  bool Start() {
    if (player_) delete_fluid_player(player_);
    over_ = false;
    tail_ = 0;
    player_ = new_fluid_player(synth_->synth);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, midi_.data(), midi_.size()) != FLUID_OK) return false;
    fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
    return fluid_player_play(player_) == FLUID_OK;
  }

  SoundBytes bytes_;  // holds what midi_ points into
  std::span<const uint8_t> midi_;
  std::optional<SynthPool::Synth> synth_;
  fluid_player_t* player_ = nullptr;
  double tempo_ = 1.0;
  // Once set, Read returns 0 until Start runs again.
  bool over_ = false;
  // Frames rendered after the last tick, checked against kMaxTailFrames.
  int64_t tail_ = 0;
};

}  // namespace

// A MIDI file is checked in full and needs a sound font to be present, but no synthesizer is made,
// so its length stays -1. Any other file is opened with libsndfile only to read its header, then
// closed when the local stream goes out of scope.
std::optional<SoundInfo> ProbeSound(const SoundBytes& bytes, std::string* why) {
  if (!bytes || bytes->empty()) {
    if (why) *why = "no sound data";
    return std::nullopt;
  }
  SoundInfo info;
  if (LooksLikeMidi(*bytes)) {
    if (CheckMidiFile(*bytes).empty()) {
      if (why) *why = "a damaged MIDI file";
      return std::nullopt;
    }
    if (!FindSoundFont()) {
      if (why) *why = "no MIDI synthesizer (the sound font is missing)";
      return std::nullopt;
    }
    info.midi = true;
    info.channels = 2;
    info.rate = kMidiRate;
    return info;
  }
  SampledStream stream(bytes);
  if (!stream.Open(why)) return std::nullopt;
  info.channels = stream.channels();
  info.rate = stream.rate();
  info.length = stream.length();
  return info;
}

std::unique_ptr<SoundStream> OpenSoundStream(SoundBytes bytes, std::string* why) {
  if (!bytes || bytes->empty()) {
    if (why) *why = "no sound data";
    return nullptr;
  }
  const std::span<const uint8_t> all(*bytes);
  if (LooksLikeMidi(all)) {
    std::span<const uint8_t> midi = CheckMidiFile(all);
    if (midi.empty()) {
      if (why) *why = "a damaged MIDI file";
      return nullptr;
    }
    // The stream keeps its own reference to bytes, so the span midi stays valid after the caller
    // lets go of its copy.
    auto stream = std::make_unique<MidiStream>(bytes, midi);
    if (!stream->Open(why)) return nullptr;
    return stream;
  }
  auto stream = std::make_unique<SampledStream>(std::move(bytes));
  if (!stream->Open(why)) return nullptr;
  return stream;
}

// Rejects files that are not regular and files over 512 MiB before allocating anything; a short
// read gives nullptr.
SoundBytes ReadSoundFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSoundFileBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) return nullptr;
  return bytes;
}

// Grows the buffer one block of 16384 frames at a time and reads into its tail until a read
// returns 0, then trims it to the frames read. The limit is checked before each block, so a little
// more than max_frames may be read. Example: with max 20000, reads of 16384 and 16384 reach 32768
// > 20000, giving nullopt. An empty sound also gives nullopt.
std::optional<DecodedSound> DecodeWhole(SoundStream& stream, size_t max_frames) {
  DecodedSound d;
  d.channels = stream.channels();
  d.rate = stream.rate();
  constexpr size_t kBlock = 16384;
  size_t frames = 0;
  while (true) {
    if (frames > max_frames) return std::nullopt;
    d.samples.resize((frames + kBlock) * d.channels);
    size_t n = stream.Read(d.samples.data() + frames * d.channels, kBlock);
    frames += n;
    if (n == 0) break;
  }
  d.samples.resize(frames * d.channels);
  if (frames == 0) return std::nullopt;
  return d;
}

// Averages each left/right pair in 32 bits and writes frame f over sample f. This works in place
// because f never passes 2f, so no pair is overwritten before it is read. An odd trailing sample
// is dropped: 5 samples give 2.
void MixToMono(std::vector<int16_t>& samples) {
  const size_t frames = samples.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    samples[f] = static_cast<int16_t>((int32_t{samples[2 * f]} + samples[2 * f + 1]) / 2);
  }
  samples.resize(frames);
}

}  // namespace lx
