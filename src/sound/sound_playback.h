// The playback layer: a table of samples (sounds ready to play) and the
// voices playing them on the audio device.
//
// Normal and 3D sounds are decoded whole once and may play many times at
// once; background music plays alone (a new one replaces the one playing);
// multimedia files play one at a time from a file, like a media player.
// Music, multimedia files, MIDI and long sounds are streamed.
//
// Game code calls in from the game's thread. A worker thread decodes, keeps
// streams fed, runs fades and, for a loopback device, mixes at the pace of
// real time, so the game's step never waits for audio work. Without the
// worker (tests, benchmarks) Render does that work as it mixes.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "sound/sound_decoder.h"
#include "sound/sound_effects.h"

namespace lx {

enum SoundKind : int32_t {
  kSoundNormal = 0,
  kSoundMusic = 1,
  kSound3D = 2,
  kSoundMultimedia = 3,
};

// The message shown when a multimedia file's name is too long to play.
inline constexpr const char* kMessageMusicNameTooLong = "Music file name too long for player.";
// Names of this length or more are refused by the media player.
inline constexpr size_t kMaxMediaNameLength = 127;

struct PlaybackOptions {
  // Without a device only multimedia files are taken, and they stay silent.
  std::unique_ptr<platform::AudioDevice> device;
  // Run the worker thread. Off, Render does the work (only with a loopback
  // device).
  bool worker = true;
  // With the worker and a loopback device: mix (and discard) at the pace of
  // real time, so sounds take as long as they would on a sound card.
  bool render_in_real_time = false;
  // Shows a message to the player (the media player's complaint).
  std::function<void(const std::string&)> show_message;
};

class SoundPlayback {
 public:
  explicit SoundPlayback(PlaybackOptions options);
  ~SoundPlayback();  // stops and frees everything
  SoundPlayback(const SoundPlayback&) = delete;
  SoundPlayback& operator=(const SoundPlayback&) = delete;

  bool has_device() const { return device_ != nullptr; }

  // Sample table. The loaders answer the new index, or -1.
  // From a sound file's bytes as kind 0 to 2: -1 when the bytes cannot be
  // played (the caller may hand them to the media player through a file).
  int LoadFromMemory(SoundBytes bytes, int kind);
  // From a file: -1 when it does not exist. A sound of kind 0 to 2 that
  // cannot be decoded becomes a multimedia file.
  int LoadFromFile(const std::string& file, int kind);
  void Free(int index);
  void FreeAll();
  // The kind a sample plays as (a sound may have fallen back to 3); -1 for
  // no sample.
  int Kind(int index) const;

  void SetSearchDirectory(const std::string& directory);

  void Play(int index, bool loop);
  void Stop(int index);
  void StopAll();
  bool IsPlaying(int index);

  // Volume 0 to 1, reached over `milliseconds` (0: at once).
  void SetVolume(int index, double milliseconds, double value);
  // Where the volume is heading, in hundredths of a decibel (0 is full).
  int VolumeHundredthsDb(int index) const;
  void SetPan(int index, double value);
  void SetEffects(int index, int bits);
  // Sets the parameters of the sample's effect of that kind, when its chain
  // has one and every value is in range.
  void SetEffectParams(int index, const EffectParams& params);
  // The parameters of the sample's effect of that bit; nullopt when its
  // chain has none.
  std::optional<EffectParams> GetEffectParams(int index, int bit) const;
  void Set3DPosition(int index, double x, double y, double z);
  void Set3DVelocity(int index, double x, double y, double z);
  void Set3DDistances(int index, double minimum, double maximum);
  void Set3DCone(int index, double x, double y, double z, double inside_angle,
                 double outside_angle, double outside_volume);

  // Master volume 0 to 1; the level in hundredths of a decibel, -10000 to
  // 1000, is what MasterHundredthsDb answers.
  void SetGlobalVolume(double value);
  int MasterHundredthsDb() const;
  // Speed of music that keeps time (MIDI), 0.01 to 100.
  void SetBackgroundTempo(double factor);

  // A stream of the caller's (CD audio) on a voice of its own, at full
  // volume; 0 when it cannot play.
  uint64_t PlayStream(std::shared_ptr<SoundStream> stream);
  void StopStream(uint64_t id);
  bool IsStreamPlaying(uint64_t id);

  // Without the worker: does the pending work and mixes `frames` stereo
  // frames into `out`. False when there is nothing to mix with.
  bool Render(int16_t* out, size_t frames);
  int OutputRate() const;

 private:
  struct Sample;
  struct Voice;

  // Everything below runs with mutex_ held unless it says otherwise.
  Sample* Find(int index);
  const Sample* Find(int index) const;
  int NewEntry(int kind);
  void FreeLocked(int index);
  void StopLocked(int index);
  void StopVoicesOf(int index);
  void StartVoice(Voice& voice);
  void OpenStream(Voice& voice, SoundBytes bytes);
  void RemoveVoice(uint64_t id);
  void ApplyMix(int index);
  platform::VoiceMix MixOf(const Sample& sample) const;
  void ClearEffects(Sample& sample);
  // Sounds whose effects have the same parameters send into one slot: the
  // device then runs each such effect once, however many sounds use it.
  int AcquireSlot(const EffectParams& params);
  void ReleaseSlot(int slot);
  double NowMs() const;
  // The worker's round: streams fed, finished voices removed, fades moved
  // on. Unlocks while streams decode.
  void Update(std::unique_lock<std::mutex>& lock);
  struct FeedResult {
    std::vector<std::vector<int16_t>> chunks;
    int channels = 0, rate = 0;
    bool over = false;
  };
  static FeedResult ReadChunks(SoundStream& stream, int chunks, bool loop, bool mono);
  void FeedStreams(std::unique_lock<std::mutex>& lock);
  // False when the file's name is too long for the player.
  bool PlayMedia(int index, bool loop);
  // Runs the queued decoding and opening, unlocking around the work itself.
  void RunJobs(std::unique_lock<std::mutex>& lock);
  void WorkerLoop();

  mutable std::mutex mutex_;
  std::unique_ptr<platform::AudioDevice> device_;
  std::function<void(const std::string&)> show_message_;
  std::vector<std::unique_ptr<Sample>> samples_;
  std::map<uint64_t, std::unique_ptr<Voice>> voices_;
  uint64_t next_voice_ = 1;
  uint64_t next_generation_ = 1;
  std::string search_directory_;
  int master_hundredths_db_ = 0;
  double tempo_ = 1.0;

  // The media player: the file it holds and the voice playing it.
  std::string media_file_;
  uint64_t media_voice_ = 0;

  struct SharedSlot {
    EffectParams params;
    int slot = -1;
    int users = 0;
  };
  std::vector<SharedSlot> slots_;

  struct Job {
    std::function<std::function<void()>()> work;  // runs unlocked; returns the locked part
  };
  std::vector<Job> jobs_;

  // Time of the manual mode: frames mixed so far.
  int64_t rendered_frames_ = 0;

  bool worker_enabled_ = false;
  bool render_in_real_time_ = false;
  bool stopping_ = false;
  std::condition_variable wake_;
  std::thread worker_;
};

}  // namespace lx
