/*
 * Keeps one process-wide playback layer, with the function that names temporary files, in a
 * function-local static, and maps the game's sound resources onto it. StartSound opens a speaker
 * device or falls back to a loopback one, installs the layer and prepares the sounds marked for
 * preloading. ShutDownSound drops the layer and marks every sound unprepared by setting its sample
 * to -1. Preparing loads a sound's bytes into the mixer for the normal to 3D kinds; when the mixer
 * refuses them, or the kind is multimedia, the bytes are written to a temporary file and loaded
 * from there. Sounds added, replaced or deleted at run time free their old sample first.
 */
#include "sound/sound_system.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "data/game_data.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "world/resource_ops.h"

namespace lx {

namespace {

// The prefix handed to AddGenerated for the names of sounds added at run time.
constexpr std::string_view kNewSoundPrefix = "__newsound";

// InstallPlayback sets both fields together, and ShutDownSound clears both together.
struct SoundState {
  std::unique_ptr<SoundPlayback> playback;
  std::function<std::string(const std::string&)> temporary_file;
};

// Created on first call and shared by every function here.
SoundState& State() {
  static SoundState state;
  return state;
}

// The sound's file type as an extension that stays a plain file name.
std::string SafeExtension(const std::string& file_type) {
  // Keeps only letters, digits, '.', '_' and '-', so no path separator reaches the name:
  // "wav/../x" becomes "wav..x" and then ".wav..x"; an empty or all-dropped type gives "".
  std::string out;
  for (char c : file_type) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') {
      out += c;
    }
  }
  // The cap applies before the dot is added, so the result can be 17 characters.
  if (out.size() > 16) out.resize(16);
  if (!out.empty() && out[0] != '.') out.insert(out.begin(), '.');
  return out;
}

// Writes the sound's bytes to a new temporary file; its name, or "".
std::string WriteTemporaryFile(const CSound& sound) {
  const auto& make = State().temporary_file;
  // With no name maker or no bytes the result is "", which PrepareSound takes as having no file.
  if (!make || !sound.data) return "";
  std::string name = make(SafeExtension(sound.file_type));
  if (name.empty()) return "";
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(sound.data->data()),
            static_cast<std::streamsize>(sound.data->size()));
  out.close();
  // The state is checked after close so that a failed write or flush also counts; the partial file
  // is removed, and the error_code overload keeps remove from throwing.
  if (!out) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    return "";
  }
  return name;
}

// A sound made from a file at run time: its bytes are its data, as if it
// had come with the game.
std::unique_ptr<CSound> SoundFromFile(const std::string& file, int kind, bool preload) {
  // A failed read yields nullptr, so callers leave the list untouched.
  SoundBytes bytes = ReadSoundFile(file);
  if (!bytes) return nullptr;
  auto sound = std::make_unique<CSound>();
  sound->kind = kind;
  std::filesystem::path path(file);
  sound->file_name = path.filename().string();
  // The extension keeps its dot, e.g. "hit.ogg" gives ".ogg", which SafeExtension passes through
  // unchanged.
  sound->file_type = path.extension().string();
  sound->data = *bytes;
  sound->preload = preload;
  return sound;
}

}  // namespace

void ShowSoundMessage(const std::string& text) {
  platform::MessageRequest request;
  request.text = text;
  request.caption = "Ludrix";
  platform::GetDialogs().ShowMessage(request);
}

bool StartSound(const SoundStartOptions& options) {
  // Restarting drops any earlier layer, and with it every prepared sample.
  ShutDownSound();
  PlaybackOptions playback;
  std::string why;
  if (!options.headless) {
    playback.device = platform::OpenAudioDevice(platform::AudioOutput::kSpeakers, &why);
  }
  // Without a sound card the game still runs, and its sounds keep their
  // state on a device nobody hears.
  if (!playback.device) {
    // Reached when headless or when the speakers could not be opened; the loopback device is paced
    // in real time.
    playback.device = platform::OpenAudioDevice(platform::AudioOutput::kLoopback, &why);
    playback.render_in_real_time = true;
  }
  // The message appears only when both opens failed; the layer is still installed, with no device.
  if (!playback.device) ShowSoundMessage(kMessageNoPerformance);
  playback.show_message = ShowSoundMessage;
  InstallPlayback(std::make_unique<SoundPlayback>(std::move(playback)), options.temporary_file);
  GetPlayback()->SetGlobalVolume(1.0);
  // An exception while preparing any preloaded sound ends the loop and returns false; the layer
  // stays installed.
  try {
    ResourceList<CSound>& sounds = GetGameData().sounds;
    for (int32_t i = 0; i < sounds.Count(); ++i) {
      CSound* sound = sounds.Get(i);
      if (sound && sound->preload) PrepareSound(*sound);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void ShutDownSound() {
  // The layer owning the samples is gone, so the indices are reset without calling Free.
  State().playback.reset();
  State().temporary_file = nullptr;
  // Samples died with the playback layer; the sounds are unprepared.
  ResourceList<CSound>& sounds = GetGameData().sounds;
  for (int32_t i = 0; i < sounds.Count(); ++i) {
    if (CSound* sound = sounds.Get(i)) sound->sample = -1;
  }
}

SoundPlayback* GetPlayback() { return State().playback.get(); }

void InstallPlayback(std::unique_ptr<SoundPlayback> playback,
                     std::function<std::string(const std::string&)> temporary_file) {
  // Every old sample index is reset to -1 before the new layer arrives, so none can point into the
  // new layer.
  ShutDownSound();
  State().playback = std::move(playback);
  State().temporary_file = std::move(temporary_file);
}

void PrepareSound(CSound& sound) {
  SoundPlayback* playback = GetPlayback();
  // An already prepared sound is left as it is; with no layer the sound stays unprepared.
  if (!playback || sound.sample >= 0) return;
  if (sound.kind >= kSoundNormal && sound.kind <= kSound3D && sound.data) {
    // The mixer gets its own shared copy, so the sound keeps its bytes.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(*sound.data);
    sound.sample = playback->LoadFromMemory(std::move(bytes), sound.kind);
    // A refusal turns the sound into multimedia for good, so the file path below runs now and on
    // every later prepare.
    if (sound.sample < 0) sound.kind = kSoundMultimedia;
  }
  if (sound.kind == kSoundMultimedia) {
    if (sound.data) {
      std::string file = WriteTemporaryFile(sound);
      if (!file.empty()) {
        sound.temporary_file = file;
        // Once the file exists the bytes are dropped; a later prepare after UnprepareSound loads
        // the same file again instead of writing a new one.
        sound.data.reset();
      }
    }
    if (!sound.temporary_file.empty()) {
      sound.sample = playback->LoadFromFile(sound.temporary_file, kSoundMultimedia);
    }
  }
  // An unplayable sound keeps sample -1, so SoundSample tries to prepare it again on each call.
  if (sound.sample < 0) return;
  if (sound.effects > 0) playback->SetEffects(sound.sample, sound.effects);
  playback->SetVolume(sound.sample, 0, sound.volume);
  playback->SetPan(sound.sample, sound.pan);
}

int SoundSample(CSound& sound) {
  if (sound.sample < 0) PrepareSound(sound);
  return sound.sample;
}

// The sample is reset even when no layer is left to free it.
void UnprepareSound(CSound& sound) {
  if (sound.sample >= 0) {
    if (SoundPlayback* playback = GetPlayback()) playback->Free(sound.sample);
  }
  sound.sample = -1;
}

int32_t AddSoundFromFile(const std::string& file, int kind, bool preload) {
  ResourceList<CSound>& sounds = GetGameData().sounds;
  std::unique_ptr<CSound> sound = SoundFromFile(file, kind, preload);
  if (!sound) return -1;
  // The reference stays valid after the move, because the object now lives in the list.
  CSound& added = *sound;
  int32_t index = AddGenerated(sounds, kNewSoundPrefix, std::move(sound));
  if (preload) PrepareSound(added);
  return index;
}

bool ReplaceSoundFromFile(int32_t index, const std::string& file, int kind, bool preload) {
  ResourceList<CSound>& sounds = GetGameData().sounds;
  CSound* old = sounds.Get(index);
  if (!old) return false;
  std::unique_ptr<CSound> sound = SoundFromFile(file, kind, preload);
  if (!sound) return false;
  // The old sample is freed before Set replaces the record, and only once the new file has been
  // read.
  UnprepareSound(*old);
  CSound& replaced = *sound;
  // The slot keeps its existing name.
  sounds.Set(index, sounds.Name(index), std::move(sound));
  if (preload) PrepareSound(replaced);
  return true;
}

bool DeleteSound(int32_t index) {
  ResourceList<CSound>& sounds = GetGameData().sounds;
  CSound* sound = sounds.Get(index);
  if (!sound) return false;
  // Freed before deletion so the layer does not keep a sample for a sound that no longer exists.
  UnprepareSound(*sound);
  return sounds.Delete(index);
}

}  // namespace lx
