// Games written as project folders, packed with ludrix-pack and played by
// the runner headless and without waiting, as a player would start them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_test_support.h"

namespace lx::test {

class GameProject {
 public:
  explicit GameProject(const std::string& tag) : folder_(tag) {}

  // A file of the project, by its path inside the project folder.
  void File(const std::string& path, const std::string& text) {
    WriteText(folder_.path() / "project" / path, text);
  }
  // An event made of one code action: objects/OBJECT/EVENT.lxs.
  void Event(const std::string& object, const std::string& event, const std::string& code) {
    File("objects/" + object + "/" + event + ".lxs", code);
  }

  // Packs the project; the run's result, or a failure when packing fails.
  RunResult Play(int64_t steps, std::vector<std::string> extra = {}) {
    const std::string game = folder_ / "game.lxg";
    RunResult pack = Run(LUDRIX_PACK_BIN, {folder_ / "project", "-o", game});
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    std::vector<std::string> args = {game, "--headless", "--fast", "--steps",
                                     std::to_string(steps)};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(LUDRIX_BIN, args);
  }

  const ScratchFolder& folder() const { return folder_; }

 private:
  ScratchFolder folder_;
};

// The lines of a program's output.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace lx::test
