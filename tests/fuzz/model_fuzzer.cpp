// Feeds arbitrary text to the model file reader: any input must give the
// commands or nothing, never a crash; commands that were read write out as
// text that reads back to the same commands once rounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/d3d_model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto commands = lx::ParseModelFile(text);
  if (!commands) return 0;
  if (commands->size() > lx::kMaxModelCommands) __builtin_trap();
  const std::string written = lx::ModelFileText(*commands);
  const auto again = lx::ParseModelFile(written);
  if (!again || again->size() != commands->size()) __builtin_trap();
  if (lx::ModelFileText(*again) != written) __builtin_trap();
  return 0;
}
