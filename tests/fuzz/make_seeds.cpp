// Writes the fuzz seeds: for each game file given, its container ('C' then
// the bytes from the container offset on) and its body ('B' then the inner
// game data body); plus the same two for the sample game of the data tests.
//   make_seeds OUT_DIR GAME...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/game_data.h"
#include "data/game_file.h"
#include "data/sample_game.h"

namespace {

bool Write(const std::filesystem::path& path, char form, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.put(form);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteSeeds(const std::filesystem::path& dir, const std::string& name,
                const std::vector<uint8_t>& file) {
  lx::LoadOptions options;
  options.extract_files = false;
  options.show_message = [](const std::string&) {};
  lx::GameData game;
  if (!lx::LoadGameFile(file, options, game).ok) {
    std::fprintf(stderr, "make_seeds: %s does not load\n", name.c_str());
    return false;
  }
  lx::CStream body;
  lx::WriteGameBody(game, body);
  std::vector<uint8_t> container(file.begin() + lx::kContainerOffset, file.end());
  return Write(dir / (name + ".container"), 'C', container) &&
         Write(dir / (name + ".body"), 'B', body.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds OUT_DIR GAME...\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  lx::GameData sample;
  lx::test::FillSampleGame(sample);
  bool ok = WriteSeeds(dir, "sample", lx::WriteGameFile(sample, lx::GameFileOptions()));
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ok = WriteSeeds(dir, std::filesystem::path(argv[i]).stem().string(), file) && ok;
  }
  return ok ? 0 : 1;
}
