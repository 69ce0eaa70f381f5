// Fuzz target of the load stage: any bytes must load or fail cleanly, never
// crash, leak or read out of bounds. A game that loads must also write back
// to a body that loads again into the same body.
#include <cstdlib>

#include "data/game_data.h"
#include "data/game_file.h"
#include "load_input.h"

namespace {

// Keeps memory per input small; real games stay far below it.
constexpr size_t kMaxBlock = 16 << 20;

lx::LoadOptions Options() {
  lx::LoadOptions options;
  options.extract_files = false;
  options.container_offset = 0;
  options.max_block_size = kMaxBlock;
  options.show_message = [](const std::string&) {};
  return options;
}

std::vector<uint8_t> Body(const lx::GameData& data) {
  lx::CStream body;
  lx::WriteGameBody(data, body);
  return body.TakeData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const lx::LoadOptions options = Options();
  lx::GameData game;
  lx::LoadResult result = lx::LoadGameFile(lx::fuzz::ContainerFromInput(data, size), options, game);
  if (!result.ok) return 0;

  std::vector<uint8_t> body = Body(game);
  lx::GameData again;
  lx::CStream stream(body);
  if (!lx::LoadGameFile(lx::WrapGameBody(stream, lx::fuzz::BareContainer()), options, again).ok) {
    std::abort();  // what was loaded must load again
  }
  if (Body(again) != body) std::abort();  // and read back the same
  return 0;
}
