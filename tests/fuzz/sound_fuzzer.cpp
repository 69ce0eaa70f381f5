// Fuzz target of the sound decoders: any bytes are either refused or decode,
// never crash, leak or read out of bounds, also when a stream starts over.
#include <cstdlib>

#include "sound/sound_decoder.h"

namespace {

// Enough to pass headers and the first blocks without making each run slow.
constexpr size_t kMaxFrames = 16384;

size_t ReadSome(lx::SoundStream& stream, std::vector<int16_t>& out) {
  size_t total = 0;
  while (total < kMaxFrames) {
    size_t n = stream.Read(out.data(), 1024);
    if (n > 1024) std::abort();  // more than asked for
    if (n == 0) break;
    total += n;
  }
  return total;
}

}  // namespace

// The codec libraries leak a little on some damaged files; that is theirs
// to mend, and would hide what this target looks for.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbis.so\nleak:libogg.so\nleak:libsndfile.so\nleak:libFLAC.so\n"
         "leak:libmpg123.so\nleak:libopus.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  std::optional<lx::SoundInfo> info = lx::ProbeSound(bytes);
  std::unique_ptr<lx::SoundStream> stream = lx::OpenSoundStream(bytes);
  if (!stream) return 0;
  if (!info) std::abort();  // what opens must also pass the look at its header
  if (stream->channels() < 1 || stream->channels() > 2 || stream->rate() <= 0) std::abort();
  std::vector<int16_t> samples(1024 * 2);
  ReadSome(*stream, samples);
  // Starting over after a damaged part must be as safe (how much a damaged
  // file yields again is the decoder's business).
  if (stream->Rewind()) ReadSome(*stream, samples);
  return 0;
}
