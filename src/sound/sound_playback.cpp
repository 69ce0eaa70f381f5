/*
 * Keeps a table of loaded sounds and the voices playing them on an audio device, and does the slow
 * work on a worker thread so game calls only queue it. Loading probes headers at once; a job then
 * decodes short sounds whole into a device buffer, and streamed voices get a job that opens their
 * decoder. Each round, Update refills streamed voices, starts voices whose sample finished
 * decoding, removes finished voices and moves fades on. Shared state is guarded by mutex_, which
 * the worker drops while it decodes. Samples carry a generation, so a job or voice that outlives a
 * freed and reused index can tell.
 */
#include "sound/sound_playback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "functions/rounding.h"

namespace lx {

namespace {

// Streams keep this many chunks queued ahead of the mix (about 0.37 s at
// 44.1 kHz): enough for a worker that wakes every few milliseconds.
constexpr size_t kChunkFrames = 4096;
// Four chunks of 4096 frames are 16384 frames per voice; a voice asks for more only when played
// buffers free room.
constexpr int kQueuedChunks = 4;
// Normal and 3D sounds up to this long are decoded whole; longer ones are
// streamed, each play its own decoder.
constexpr int64_t kMaxWholeSeconds = 30;
// The worker's pace, and the most it mixes at once after a stall.
constexpr auto kWorkerTick = std::chrono::milliseconds(5);
// After a stall the worker mixes at most 0.25 s: at 44100 Hz that is 11025 frames, however long
// the stall was.
constexpr double kMaxCatchUpSeconds = 0.25;
// Render mixes in blocks this large, doing the worker's work in between.
constexpr size_t kRenderBlock = 512;

// The floor of a sample's volume; SetVolume maps 0 to here and 1 to 0.
constexpr int kMinHundredthsDb = -9600;

// Divides by 2000 because the input is hundredths of a decibel: -600 is -6 dB, 10^(-0.3), a gain
// of about 0.501.
float HundredthsDbToGain(double hundredths) {
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// The error_code overload reports errors as false instead of throwing, and directories count as
// missing.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// One entry of the table. The unique_ptr holding it is reset when freed, so its index can be
// reused.
struct SoundPlayback::Sample {
  int kind = kSoundNormal;
  // A fresh number from NewEntry, copied into jobs and voices so they can tell a reused index from
  // theirs.
  uint64_t generation = 0;
  // Kinds 0 to 2: the file's bytes, and the PCM when decoded whole.
  SoundBytes bytes;
  // Streamed samples never get a buffer; each play opens its own decoder on a copy of the bytes.
  bool streamed = false;
  // Only whole-decoded samples leave kDecoding; a voice played meanwhile waits unstarted until
  // Update sees kReady.
  enum class Data { kDecoding, kReady, kFailed } data = Data::kDecoding;
  // The device buffer of the whole-decoded PCM, -1 until the decode job's finisher creates it.
  int buffer = -1;
  // Kind 3: the file the media player is given.
  std::string file_name;

  // Volume in hundredths of a decibel, moving from `from` to `to`.
  double volume_from = 0, volume_to = 0;
  // Times come from NowMs, so in manual mode they are in rendered time.
  double fade_start_ms = 0, fade_ms = 0;
  // Cleared by Update once the fade has run out, after which VolumeAt answers volume_to.
  bool fading = false;
  // -1 to 1 after SetPan's rounding; used only for non-3D kinds.
  double pan = 0;

  // slot is the shared device effect slot, -1 when the device could not make one.
  struct Effect {
    EffectParams params;
    int slot = -1;
  };
  // Built in kEffectChainOrder order by SetEffects.
  std::vector<Effect> effects;  // in chain order

  // 3D, in the game's left-handed coordinates (z into the screen).
  platform::Vector3 position, velocity;
  // min_distance is kept at 0 or above; max_distance is stored as given.
  double min_distance = 1, max_distance = 1e9;
  platform::Vector3 cone{0, 0, 1};
  // Angles are whole numbers after Set3DCone's rounding; the outside level is -10000 to 0.
  double cone_inside = 360, cone_outside = 360, cone_outside_hundredths_db = 0;

  // Interpolates linearly in hundredths of a decibel: from -9600 to 0 over 1000 ms, at 250 ms it
  // answers -7200. Before the start t is held at 0.
  double VolumeAt(double now_ms) const {
    if (!fading || fade_ms <= 0 || now_ms >= fade_start_ms + fade_ms) return volume_to;
    double t = std::max(0.0, (now_ms - fade_start_ms) / fade_ms);
    return volume_from + (volume_to - volume_from) * t;
  }
};

// One play of a sample, or of a caller's stream. Kept in voices_ by id.
struct SoundPlayback::Voice {
  // Ids come from next_voice_, which starts at 1 and only grows, so 0 can mean none.
  uint64_t id = 0;
  int sample = -1;
  // Checked by Update against the sample's; a mismatch means the sample was freed and its index
  // reused.
  uint64_t generation = 0;
  bool loop = false;
  bool spatial = false;
  bool media = false;
  // The device's voice, made when the voice is created and deleted by RemoveVoice.
  int device_voice = -1;
  bool started = false;  // handed to the device
  bool opening = false;  // a job is opening its stream
  bool external = false;  // a stream of the caller's, belonging to no sample
  // Streamed voices: the decoder, read by the worker without the lock.
  std::shared_ptr<SoundStream> stream;
  // Set once the decoder ends or a buffer cannot be made; the voice is removed only after the
  // device also drains.
  bool stream_over = false;
  bool reading = false;     // the worker is reading its next chunks
  double tempo = 1.0;       // wanted; the worker hands it to the stream
  // Buffers this voice owns; played ones are deleted by FeedStreams, the rest by RemoveVoice.
  std::vector<int> queued;  // stream chunks on the device
};

SoundPlayback::SoundPlayback(PlaybackOptions options)
    : device_(std::move(options.device)), show_message_(std::move(options.show_message)) {
  worker_enabled_ = options.worker;
  render_in_real_time_ = options.render_in_real_time;
  // The thread starts last, after every field it reads is set.
  if (worker_enabled_) worker_ = std::thread([this] { WorkerLoop(); });
}

SoundPlayback::~SoundPlayback() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker sees it at its next check, or when woken from its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before teardown, so nothing below races the worker.
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  // Pending jobs are dropped unrun; their finishers would touch voices and samples about to go.
  jobs_.clear();
  while (!voices_.empty()) RemoveVoice(voices_.begin()->first);
  // FeedStreams is not run again, so voices and samples are freed here before the device goes.
  for (size_t i = 0; i < samples_.size(); ++i) FreeLocked(static_cast<int>(i));
  device_.reset();
}

// ---- Sample table ----------------------------------------------------------

SoundPlayback::Sample* SoundPlayback::Find(int index) {
  // Out of range or freed both answer nullptr.
  if (index < 0 || index >= static_cast<int>(samples_.size())) return nullptr;
  return samples_[index].get();
}

const SoundPlayback::Sample* SoundPlayback::Find(int index) const {
  if (index < 0 || index >= static_cast<int>(samples_.size())) return nullptr;
  return samples_[index].get();
}

// Takes the first freed index, else appends. If index 2 was freed, the next load gets 2 with a new
// generation.
int SoundPlayback::NewEntry(int kind) {
  auto sample = std::make_unique<Sample>();
  sample->kind = kind;
  sample->generation = next_generation_++;
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (!samples_[i]) {
      samples_[i] = std::move(sample);
      return static_cast<int>(i);
    }
  }
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size()) - 1;
}

// The probe runs before the lock so a slow header read does not hold up the worker.
int SoundPlayback::LoadFromMemory(SoundBytes bytes, int kind) {
  if (kind < kSoundNormal || kind > kSound3D) return -1;
  // Headers only: cheap enough for the game's thread.
  std::optional<SoundInfo> info = ProbeSound(bytes);
  std::unique_lock lock(mutex_);
  // With no device this fails, so LoadFromFile falls back to a multimedia entry.
  if (!device_ || !info) return -1;
  const int index = NewEntry(kind);
  Sample& s = *samples_[index];
  s.bytes = std::move(bytes);
  // Streamed: music, MIDI, unknown length, or a length over 30 s of frames, e.g. over 1,323,000 at
  // 44100 Hz.
  s.streamed = kind == kSoundMusic || info->midi || info->length < 0 ||
               info->length > kMaxWholeSeconds * info->rate;
  if (!s.streamed) {
    // The job gets its own handle on the bytes and the generation, since the sample may be freed
    // before it runs.
    SoundBytes data = s.bytes;
    const uint64_t generation = s.generation;
    jobs_.push_back({[this, data, index, generation, kind]() -> std::function<void()> {
      std::optional<DecodedSound> decoded;
      if (auto stream = OpenSoundStream(data)) {
        // Decodes at most 31 s of frames at the stream's rate.
        decoded = DecodeWhole(*stream, static_cast<size_t>(kMaxWholeSeconds + 1) * stream->rate());
      }
      // 3D sounds are placed as one point: mono.
      if (decoded && kind == kSound3D && decoded->channels == 2) {
        MixToMono(decoded->samples);
        decoded->channels = 1;
      }
      // The returned finisher runs under the lock; the generation check drops the result when the
      // index was freed or reused meanwhile.
      return [this, decoded = std::move(decoded), index, generation]() {
        Sample* s = Find(index);
        if (!s || s->generation != generation) return;
        if (decoded && device_) {
          s->buffer = device_->CreateBuffer(decoded->samples.data(), decoded->frames(),
                                            decoded->channels, decoded->rate);
        }
        // kFailed covers a failed open, a failed decode and a buffer the device refused.
        s->data = s->buffer >= 0 ? Sample::Data::kReady : Sample::Data::kFailed;
      };
    }});
    wake_.notify_all();
  }
  // The index is returned while decoding is still pending.
  return index;
}

// The lock is held only while search_directory_ is read; the file checks and reads run without it
// except for the directory lookup.
int SoundPlayback::LoadFromFile(const std::string& file, int kind) {
  std::string path = file;
  {
    std::lock_guard lock(mutex_);
    // Names the game gives without a folder may be in the search directory.
    if (!FileExists(path) && !search_directory_.empty() &&
        std::filesystem::path(file).is_relative()) {
      std::string there = (std::filesystem::path(search_directory_) / file).string();
      if (FileExists(there)) path = there;
    }
  }
  // A missing file is the only case answering -1.
  if (!FileExists(path)) return -1;
  // Sounds that cannot be probed, decoded or given a device end up below.
  if (kind >= kSoundNormal && kind <= kSound3D) {
    if (SoundBytes bytes = ReadSoundFile(path)) {
      int index = LoadFromMemory(std::move(bytes), kind);
      if (index >= 0) return index;
    }
  }
  // What cannot be decoded goes to the media player by name.
  std::lock_guard lock(mutex_);
  // Multimedia entries store just the path; nothing is read until Play.
  const int index = NewEntry(kSoundMultimedia);
  samples_[index]->file_name = path;
  return index;
}

void SoundPlayback::Free(int index) {
  std::lock_guard lock(mutex_);
  FreeLocked(index);
}

void SoundPlayback::FreeAll() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < samples_.size(); ++i) FreeLocked(static_cast<int>(i));
}

// Voices stop first and effect slots are released before the buffer goes and the index is reset.
void SoundPlayback::FreeLocked(int index) {
  Sample* s = Find(index);
  if (!s) return;
  StopLocked(index);
  ClearEffects(*s);
  if (s->buffer >= 0 && device_) device_->DeleteBuffer(s->buffer);
  samples_[index].reset();
}

int SoundPlayback::Kind(int index) const {
  std::lock_guard lock(mutex_);
  const Sample* s = Find(index);
  return s ? s->kind : -1;
}

void SoundPlayback::SetSearchDirectory(const std::string& directory) {
  std::lock_guard lock(mutex_);
  search_directory_ = directory;
}

// ---- Playing ---------------------------------------------------------------

void SoundPlayback::Play(int index, bool loop) {
  // A unique_lock, so the media branch can drop it before the message.
  std::unique_lock lock(mutex_);
  Sample* s = Find(index);
  if (!s) return;
  if (s->kind == kSoundMultimedia) {
    // PlayMedia answers false only for a name too long.
    if (!PlayMedia(index, loop) && show_message_) {
      // A message box waits for the player: not with the worker held up.
      lock.unlock();
      show_message_(kMessageMusicNameTooLong);
    }
    return;
  }
  // kDecoding passes: the voice is made now and Update starts it once the buffer exists.
  if (!device_ || s->data == Sample::Data::kFailed) return;
  // Background music plays alone: a new piece replaces the one playing.
  if (s->kind == kSoundMusic) {
    for (size_t i = 0; i < samples_.size(); ++i) {
      if (samples_[i] && samples_[i]->kind == kSoundMusic) StopVoicesOf(static_cast<int>(i));
    }
  }
  const int device_voice = device_->CreateVoice();
  if (device_voice < 0) return;  // every voice is busy
  auto voice = std::make_unique<Voice>();
  voice->id = next_voice_++;
  voice->sample = index;
  voice->generation = s->generation;
  voice->loop = loop;
  voice->spatial = s->kind == kSound3D;
  voice->tempo = tempo_;
  voice->device_voice = device_voice;
  // Set before playing so volume, pan, 3D and effects apply from the first frame.
  device_->SetVoiceMix(device_voice, MixOf(*s));
  Voice& v = *voice;
  voices_.emplace(v.id, std::move(voice));
  if (!s->streamed) {
    if (s->data == Sample::Data::kReady) StartVoice(v);
    return;  // else it starts once decoded
  }
  OpenStream(v, s->bytes);
}

// The job reopens the bytes and sets the tempo current at the request; later changes reach the
// stream through FeedStreams.
void SoundPlayback::OpenStream(Voice& v, SoundBytes bytes) {
  // Opening may load a sound font: the worker does it.
  v.opening = true;
  const uint64_t id = v.id;
  const double tempo = tempo_;
  jobs_.push_back({[this, bytes = std::move(bytes), id, tempo]() -> std::function<void()> {
    std::shared_ptr<SoundStream> stream = OpenSoundStream(bytes);
    if (stream) stream->SetTempo(tempo);
    // Captures only the id, since the voice may be removed before the finisher runs.
    return [this, stream, id]() mutable {
      auto it = voices_.find(id);
      if (it == voices_.end()) return;  // stopped meanwhile
      Voice& v = *it->second;
      v.opening = false;
      if (!stream) {
        // A stream that will not open removes its voice, so IsPlaying turns false.
        RemoveVoice(id);
        return;
      }
      v.stream = std::move(stream);
      // A streamed voice is only marked started; FeedStreams queues its chunks and plays it.
      StartVoice(v);
    };
  }});
  wake_.notify_all();
}

// Called with the lock held. Any outcome other than a long name answers true, so no message is
// shown.
bool SoundPlayback::PlayMedia(int index, bool loop) {
  const std::string file = samples_[index]->file_name;
  if (file.size() >= kMaxMediaNameLength) return false;
  // A missing file plays nothing and keeps the current media voice.
  if (!FileExists(file)) return true;
  // The old media voice goes before the new file is read, so an unreadable file still silences the
  // previous one.
  if (media_voice_) RemoveVoice(media_voice_);
  media_voice_ = 0;
  // media_file_ names the new file even when it cannot play, so Stop and IsPlaying match it.
  media_file_ = file;
  // Like a media player opening the file: one it cannot read plays nothing,
  // and says so at once.
  SoundBytes bytes = ReadSoundFile(file);
  if (!device_ || !ProbeSound(bytes)) return true;
  const int device_voice = device_->CreateVoice();
  if (device_voice < 0) return true;
  auto voice = std::make_unique<Voice>();
  voice->id = next_voice_++;
  voice->sample = index;
  voice->generation = samples_[index]->generation;
  voice->loop = loop;
  // Marked media so StopVoicesOf and ApplyMix skip it; its mix is never set here.
  voice->media = true;
  voice->tempo = tempo_;
  voice->device_voice = device_voice;
  media_voice_ = voice->id;
  Voice& v = *voice;
  voices_.emplace(v.id, std::move(voice));
  OpenStream(v, std::move(bytes));
  return true;
}

// Needs a kReady sample for a buffered voice; callers check that first.
void SoundPlayback::StartVoice(Voice& v) {
  v.started = true;
  if (v.stream) return;  // plays once the worker has read its first chunks
  const Sample* s = Find(v.sample);
  // Looping buffered voices repeat on the device and never stop by themselves.
  device_->SetVoiceBuffer(v.device_voice, s->buffer, v.loop);
  device_->Play(v.device_voice);
}

// Reads up to `chunks` chunks of the stream, starting it over at its end
// when looping. Runs without the lock: the stream is this voice's alone.
SoundPlayback::FeedResult SoundPlayback::ReadChunks(SoundStream& stream, int chunks, bool loop,
                                                    bool mono) {
  // Example, not looping, 5000 frames left, two chunks asked: 4096, then 904 and a zero read sets
  // over; the second chunk is cut to 904 frames.
  FeedResult r;
  const int channels = stream.channels();
  for (int c = 0; c < chunks && !r.over; ++c) {
    std::vector<int16_t> chunk(kChunkFrames * channels);
    size_t got = 0;
    bool rewound = false;
    // Read answers frames, not samples, hence the offset times channels.
    while (got < kChunkFrames) {
      size_t n = stream.Read(chunk.data() + got * channels, kChunkFrames - got);
      if (n > 0) {
        got += n;
        rewound = false;
        continue;
      }
      // A looping voice starts over (once in a row, so that an empty stream
      // cannot spin).
      if (!loop || rewound || !stream.Rewind()) {
        r.over = true;
        break;
      }
      rewound = true;
    }
    // An empty read adds no chunk, so no zero-length buffer is ever made.
    if (got == 0) break;
    chunk.resize(got * channels);
    // Spatial voices get mono, matching how whole 3D sounds are decoded.
    if (mono && channels == 2) MixToMono(chunk);
    r.chunks.push_back(std::move(chunk));
  }
  r.channels = mono ? 1 : channels;
  r.rate = stream.rate();
  return r;
}

// Three phases: under the lock, collect played buffers and requests; unlocked, decode; relocked,
// queue. Only the thread doing the round calls this.
void SoundPlayback::FeedStreams(std::unique_lock<std::mutex>& lock) {
  struct Request {
    uint64_t id;
    std::shared_ptr<SoundStream> stream;
    int chunks;
    bool loop, mono;
    double tempo;
  };
  std::vector<Request> requests;
  for (auto& [id, v] : voices_) {
    // reading is true only while this round is unlocked, and other threads see it then.
    if (!v->started || !v->stream || v->reading) continue;
    // Played buffers are deleted and forgotten, which is what makes room for new chunks.
    for (int played : device_->TakePlayedBuffers(v->device_voice)) {
      device_->DeleteBuffer(played);
      std::erase(v->queued, played);
    }
    // With 3 still queued, one chunk is read.
    const int wanted = kQueuedChunks - static_cast<int>(v->queued.size());
    if (v->stream_over || wanted <= 0) continue;
    v->reading = true;
    // mono follows spatial, so 3D streams are read as mono.
    requests.push_back({id, v->stream, wanted, v->loop, v->spatial, v->tempo});
  }
  if (requests.empty()) return;
  std::vector<FeedResult> results;
  // Each request holds its own shared_ptr, so a decoder outlives its voice being stopped during
  // the read.
  lock.unlock();
  for (Request& r : requests) {
    r.stream->SetTempo(r.tempo);
    results.push_back(ReadChunks(*r.stream, r.chunks, r.loop, r.mono));
  }
  lock.lock();
  for (size_t i = 0; i < requests.size(); ++i) {
    auto it = voices_.find(requests[i].id);
    // Chunks of a stopped voice are dropped without ever becoming buffers.
    if (it == voices_.end() || !device_) continue;  // stopped meanwhile
    Voice& v = *it->second;
    v.reading = false;
    FeedResult& r = results[i];
    if (r.over) v.stream_over = true;
    for (const std::vector<int16_t>& chunk : r.chunks) {
      int buffer = device_->CreateBuffer(chunk.data(), chunk.size() / r.channels, r.channels,
                                         r.rate);
      if (buffer < 0) {
        // A refused buffer ends the stream; Update removes the voice once the device drains.
        v.stream_over = true;
        break;
      }
      device_->QueueBuffer(v.device_voice, buffer);
      v.queued.push_back(buffer);
    }
    // Starting, or caught up after running dry.
    if (!v.queued.empty() && !device_->IsPlaying(v.device_voice)) device_->Play(v.device_voice);
  }
}

// Queued stream buffers belong to the voice and are deleted; a whole sample's buffer is the
// sample's and stays.
void SoundPlayback::RemoveVoice(uint64_t id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Voice& v = *it->second;
  if (device_ && v.device_voice >= 0) {
    device_->DeleteVoice(v.device_voice);
    for (int b : v.queued) device_->DeleteBuffer(b);
  }
  if (id == media_voice_) media_voice_ = 0;
  voices_.erase(it);
}

// Ids are gathered first because RemoveVoice erases from the map being walked.
void SoundPlayback::StopVoicesOf(int index) {
  std::vector<uint64_t> ids;
  for (auto& [id, v] : voices_) {
    // Media voices are excluded; StopLocked stops them by file. External voices have sample -1, so
    // never match.
    if (v->sample == index && !v->media) ids.push_back(id);
  }
  for (uint64_t id : ids) RemoveVoice(id);
}

void SoundPlayback::Stop(int index) {
  std::lock_guard lock(mutex_);
  StopLocked(index);
}

void SoundPlayback::StopLocked(int index) {
  Sample* s = Find(index);
  if (!s) return;
  // A multimedia sample whose file is not the player's current one stops nothing.
  if (s->kind == kSoundMultimedia) {
    // The media player stops only for the file it holds.
    if (media_voice_ && media_file_ == s->file_name) RemoveVoice(media_voice_);
    return;
  }
  StopVoicesOf(index);
}

void SoundPlayback::StopAll() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < samples_.size(); ++i) StopLocked(static_cast<int>(i));
}

// Counts voices waiting to start or open as playing, so IsPlaying is true right after Play, even
// while decoding.
bool SoundPlayback::IsPlaying(int index) {
  std::lock_guard lock(mutex_);
  const Sample* s = Find(index);
  if (!s) return false;
  auto sounding = [&](const Voice& v) {
    if (!v.started || v.opening) return true;  // about to sound
    // A stream counts as playing until its decoder ends, even if the device briefly ran dry.
    if (v.stream && !v.stream_over) return true;
    return device_ && device_->IsPlaying(v.device_voice);
  };
  if (s->kind == kSoundMultimedia) {
    if (!media_voice_ || media_file_ != s->file_name) return false;
    auto it = voices_.find(media_voice_);
    return it != voices_.end() && sounding(*it->second);
  }
  for (auto& [id, v] : voices_) {
    // External streams are left out; IsStreamPlaying covers them.
    if (v->sample == index && !v->media && !v->external && sounding(*v)) return true;
  }
  return false;
}

// Returns 0 on failure; real ids start at 1.
uint64_t SoundPlayback::PlayStream(std::shared_ptr<SoundStream> stream) {
  std::lock_guard lock(mutex_);
  if (!device_ || !stream) return 0;
  const int device_voice = device_->CreateVoice();
  if (device_voice < 0) return 0;
  auto voice = std::make_unique<Voice>();
  voice->id = next_voice_++;
  voice->external = true;
  voice->device_voice = device_voice;
  voice->stream = std::move(stream);
  // Started at once with no sample; the wake lets the worker feed it without waiting a tick.
  voice->started = true;
  const uint64_t id = voice->id;
  voices_.emplace(id, std::move(voice));
  wake_.notify_all();
  return id;
}

void SoundPlayback::StopStream(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(id);
  // Only external voices stop here, so a sample's voice id cannot be used.
  if (it != voices_.end() && it->second->external) RemoveVoice(id);
}

bool SoundPlayback::IsStreamPlaying(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(id);
  if (it == voices_.end()) return false;
  const Voice& v = *it->second;
  // Any live id answers; still playing while decoding, reading or the device sounds.
  return !v.stream_over || v.reading || (device_ && device_->IsPlaying(v.device_voice));
}

// ---- Volume, pan, effects, 3D ----------------------------------------------

platform::VoiceMix SoundPlayback::MixOf(const Sample& s) const {
  platform::VoiceMix mix;
  // Gain from the volume at this moment, so mid-fade calls get the in-between level.
  mix.gain = std::min(1.0f, HundredthsDbToGain(s.VolumeAt(NowMs())));
  if (s.kind == kSound3D) {
    // Left-handed game space to the device's right-handed space.
    auto flip = [](platform::Vector3 v) { return platform::Vector3{v.x, v.y, -v.z}; };
    mix.spatial = true;
    mix.position = flip(s.position);
    mix.velocity = flip(s.velocity);
    mix.min_distance = static_cast<float>(s.min_distance);
    mix.max_distance = static_cast<float>(s.max_distance);
    mix.cone_direction = flip(s.cone);
    mix.cone_inner = static_cast<float>(s.cone_inside);
    mix.cone_outer = static_cast<float>(s.cone_outside);
    mix.cone_outer_gain = HundredthsDbToGain(s.cone_outside_hundredths_db);
  } else {
    mix.pan = static_cast<float>(s.pan);
  }
  // The device runs the effects side by side: the dry part is what every
  // effect lets through, and the sends share the rest.
  const float count = static_cast<float>(s.effects.size());
  for (const Sample::Effect& e : s.effects) {
    if (e.slot < 0) continue;
    EffectShare share = EffectShareOf(e.params);
    mix.dry_gain *= share.dry;
    mix.sends.push_back({e.slot, share.wet / count});
  }
  return mix;
}

// Recomputes one mix and sets it on every non-media voice of the sample.
void SoundPlayback::ApplyMix(int index) {
  const Sample* s = Find(index);
  if (!s || !device_) return;
  const platform::VoiceMix mix = MixOf(*s);
  for (auto& [id, v] : voices_) {
    if (v->sample == index && !v->media) device_->SetVoiceMix(v->device_voice, mix);
  }
}

void SoundPlayback::SetVolume(int index, double milliseconds, double value) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind == kSoundMultimedia) return;
  const double now = NowMs();
  // Linear in decibels: 0.5 gives 4800 - 9600 = -4800, -48 dB; values over 1 clamp to 0, under 0
  // to -9600.
  const double target =
      std::clamp<double>(RoundToInt32(value * 9600) - 9600, kMinHundredthsDb, 0);
  // Starting from the current level lets a new target take over mid-fade without a jump.
  s->volume_from = s->VolumeAt(now);
  s->volume_to = target;
  s->fade_start_ms = now;
  // NaN, zero or negative times leave fading off, so the target applies at once.
  s->fade_ms = std::isnan(milliseconds) ? 0 : milliseconds;
  s->fading = s->fade_ms > 0;
  ApplyMix(index);
}

int SoundPlayback::VolumeHundredthsDb(int index) const {
  std::lock_guard lock(mutex_);
  const Sample* s = Find(index);
  // The target, not the level mid-fade.
  return s ? static_cast<int>(s->volume_to) : 0;
}

void SoundPlayback::SetPan(int index, double value) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind == kSoundMultimedia) return;
  // Rounded to 1/10000: 0.33333 becomes 3333, so 0.3333.
  s->pan = std::clamp(RoundToInt32(value * 10000), -10000, 10000) / 10000.0;
  ApplyMix(index);
}

// Reference-counted by equal parameters.
int SoundPlayback::AcquireSlot(const EffectParams& params) {
  for (SharedSlot& shared : slots_) {
    if (shared.params == params) {
      ++shared.users;
      return shared.slot;
    }
  }
  const int slot = device_->CreateEffectSlot(ToDeviceEffect(params));
  // A failure leaves no entry and answers -1; the effect stays in the chain and MixOf skips it.
  if (slot >= 0) slots_.push_back({params, slot, 1});
  return slot;  // a slot the device could not make stays silent
}

void SoundPlayback::ReleaseSlot(int slot) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].slot != slot) continue;
    // The device slot goes only when its last user releases it.
    if (--slots_[i].users == 0) {
      if (device_) device_->DeleteEffectSlot(slot);
      slots_.erase(slots_.begin() + static_cast<long>(i));
    }
    return;
  }
}

void SoundPlayback::ClearEffects(Sample& s) {
  for (Sample::Effect& e : s.effects) {
    if (e.slot >= 0) ReleaseSlot(e.slot);
  }
  s.effects.clear();
}

void SoundPlayback::SetEffects(int index, int bits) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  // Needs a device, since slots are made now.
  if (!s || s->kind == kSoundMultimedia || !device_) return;
  // A new chain: every effect starts from its defaults.
  ClearEffects(*s);
  // Bits are taken in chain order; bits outside kEffectChainOrder are ignored.
  for (int bit : kEffectChainOrder) {
    if (!(bits & bit)) continue;
    Sample::Effect e{*DefaultEffectParams(bit), -1};
    e.slot = AcquireSlot(e.params);
    s->effects.push_back(e);
  }
  ApplyMix(index);
}

void SoundPlayback::SetEffectParams(int index, const EffectParams& params) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  // Effects the chain lacks are ignored, as are invalid parameters.
  if (!s || !EffectParamsValid(params)) return;
  const int bit = EffectBitOf(params);
  for (Sample::Effect& e : s->effects) {
    if (EffectBitOf(e.params) != bit) continue;
    // Equal parameters change nothing and keep the slot.
    if (e.params == params) return;
    e.params = params;
    if (device_) {
      // Released before acquiring, so a sole user's old slot is deleted before the new one is
      // made.
      if (e.slot >= 0) ReleaseSlot(e.slot);
      e.slot = AcquireSlot(params);
    }
    ApplyMix(index);
    return;
  }
}

std::optional<EffectParams> SoundPlayback::GetEffectParams(int index, int bit) const {
  std::lock_guard lock(mutex_);
  const Sample* s = Find(index);
  if (!s) return std::nullopt;
  for (const Sample::Effect& e : s->effects) {
    if (EffectBitOf(e.params) == bit) return e.params;
  }
  return std::nullopt;
}

void SoundPlayback::Set3DPosition(int index, double x, double y, double z) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind != kSound3D) return;
  s->position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  ApplyMix(index);
}

void SoundPlayback::Set3DVelocity(int index, double x, double y, double z) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind != kSound3D) return;
  s->velocity = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  ApplyMix(index);
}

void SoundPlayback::Set3DDistances(int index, double minimum, double maximum) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind != kSound3D) return;
  // Negative minimums become 0.
  s->min_distance = std::max(minimum, 0.0);
  s->max_distance = maximum;
  ApplyMix(index);
}

void SoundPlayback::Set3DCone(int index, double x, double y, double z, double inside_angle,
                              double outside_angle, double outside_volume) {
  std::lock_guard lock(mutex_);
  Sample* s = Find(index);
  if (!s || s->kind != kSound3D) return;
  s->cone = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  s->cone_inside = RoundToInt32(inside_angle);
  s->cone_outside = RoundToInt32(outside_angle);
  // 0.75 gives 7500 - 10000 = -2500, -25 dB; the result is held to -10000..0.
  s->cone_outside_hundredths_db =
      std::clamp(RoundToInt32(outside_volume * 10000 - 10000), -10000, 0);
  ApplyMix(index);
}

void SoundPlayback::SetGlobalVolume(double value) {
  std::lock_guard lock(mutex_);
  // 1 gives +1000, 10/11 gives 0 and 0 gives -10000; the full range is kept for
  // MasterHundredthsDb.
  master_hundredths_db_ = std::clamp(RoundToInt32(value * 11000 - 10000), -10000, 1000);
  // Levels above full would only clip: the device stops at full.
  if (device_) device_->SetMasterGain(std::min(1.0f, HundredthsDbToGain(master_hundredths_db_)));
}

int SoundPlayback::MasterHundredthsDb() const {
  std::lock_guard lock(mutex_);
  return master_hundredths_db_;
}

void SoundPlayback::SetBackgroundTempo(double factor) {
  std::lock_guard lock(mutex_);
  // Rounded through float first; NaN resets to 1.
  tempo_ = std::isnan(factor) ? 1.0 : std::clamp(static_cast<double>(static_cast<float>(factor)),
                                                   0.01, 100.0);
  // Every voice's wanted tempo changes; streams pick it up at their next feed, buffered voices
  // ignore it.
  for (auto& [id, v] : voices_) v->tempo = tempo_;
}

// ---- The worker's part -----------------------------------------------------

double SoundPlayback::NowMs() const {
  // Manual mode counts rendered time: 22050 frames at 44100 Hz is 500 ms, so fades move only as
  // Render mixes.
  if (!worker_enabled_ && device_) return rendered_frames_ * 1000.0 / device_->OutputRate();
  using namespace std::chrono;
  // The clock's origin is the first call in the process, shared by every instance.
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

void SoundPlayback::Update(std::unique_lock<std::mutex>& lock) {
  if (!device_) return;
  // Feeding comes first, so a stream that just ran dry gets chunks before being judged over.
  FeedStreams(lock);
  std::vector<uint64_t> over;
  for (auto& [id, v] : voices_) {
    if (!v->started) {
      if (v->opening) continue;
      const Sample* s = Find(v->sample);
      // A freed, reused or failed sample ends a waiting voice; one still decoding keeps waiting.
      if (!s || s->generation != v->generation || s->data == Sample::Data::kFailed) {
        over.push_back(id);
      } else if (s->data == Sample::Data::kReady) {
        StartVoice(*v);
      }
      continue;
    }
    if (v->stream) {
      if (v->stream_over && !v->reading && !device_->IsPlaying(v->device_voice)) {
        over.push_back(id);
      }
    } else if (!device_->IsPlaying(v->device_voice)) {
      over.push_back(id);
    }
  }
  for (uint64_t id : over) RemoveVoice(id);
  const double now = NowMs();
  for (size_t i = 0; i < samples_.size(); ++i) {
    Sample* s = samples_[i].get();
    if (!s || !s->fading) continue;
    // The last round of a fade still calls ApplyMix, so the target level lands exactly.
    if (now >= s->fade_start_ms + s->fade_ms) s->fading = false;
    ApplyMix(static_cast<int>(i));
  }
}

// Swaps the queue out so jobs added while unlocked run in the next pass; finishers run in order
// under the lock.
void SoundPlayback::RunJobs(std::unique_lock<std::mutex>& lock) {
  while (!jobs_.empty()) {
    std::vector<Job> jobs;
    jobs.swap(jobs_);
    std::vector<std::function<void()>> finish;
    lock.unlock();
    for (Job& job : jobs) finish.push_back(job.work());
    lock.lock();
    for (auto& f : finish) f();
    // Returns early on stop; the destructor clears what is left.
    if (stopping_) return;
  }
}

bool SoundPlayback::Render(int16_t* out, size_t frames) {
  std::unique_lock lock(mutex_);
  // Only manual mode renders, so the worker and Render never both mix.
  if (!device_ || worker_enabled_) return false;
  size_t done = 0;
  while (done < frames) {
    // Jobs run inline, so a sound loaded before Render is decoded by its first block.
    RunJobs(lock);
    Update(lock);
    const size_t n = std::min(kRenderBlock, frames - done);
    // Output is interleaved stereo, two samples per frame; a failed device render returns false
    // part way.
    if (!device_->Render(out + done * 2, n)) return false;
    done += n;
    rendered_frames_ += static_cast<int64_t>(n);
  }
  return true;
}

int SoundPlayback::OutputRate() const {
  std::lock_guard lock(mutex_);
  return device_ ? device_->OutputRate() : 0;
}

void SoundPlayback::WorkerLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  Clock::time_point last = Clock::now();
  std::vector<int16_t> discard;
  while (!stopping_) {
    RunJobs(lock);
    if (stopping_) break;
    Update(lock);
    // Loopback mixing keeps sounds taking their real time; the output is discarded.
    if (render_in_real_time_ && device_) {
      const Clock::time_point now = Clock::now();
      double seconds = std::min(std::chrono::duration<double>(now - last).count(),
                                kMaxCatchUpSeconds);
      last = now;
      // At 44100 Hz a 5 ms tick mixes about 220 frames.
      size_t frames = static_cast<size_t>(seconds * device_->OutputRate());
      while (frames > 0) {
        const size_t n = std::min(kRenderBlock, frames);
        discard.resize(n * 2);
        device_->Render(discard.data(), n);
        frames -= n;
      }
    }
    // Waiting releases the lock; notify_all from new jobs, new streams or the destructor ends it
    // early.
    wake_.wait_for(lock, kWorkerTick);
  }
}

}  // namespace lx
