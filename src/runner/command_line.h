// The runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lx {

struct RunOptions {
  std::string game_file;         // a game file or a project folder; empty: look for a game
                                 // fused onto the executable
  bool headless = false;         // no window, no sound device; messages to stderr
  bool fast = false;             // never wait between steps
  int64_t steps = -1;            // end the game after this many steps (-1: never)
  std::optional<uint32_t> seed;  // seed of the random generator (default: the clock)
  std::string input_file;        // --input: play the input events of this file
  std::string record_file;       // --record: write the session's input to this file
  std::string exec_file;         // --exec: run this code file once and exit
  std::string eval_code;         // --eval: run this code once and exit
  bool has_eval = false;
  bool help = false;
  std::vector<std::string> game_args;  // parameters after "--", readable by the game
};

// Exit statuses of the runner.
constexpr int kExitOk = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitFatal = 2;
constexpr int kExitUsage = 2;

// Parses argv; on a usage error returns nullopt and sets `error`.
std::optional<RunOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);
std::string UsageText();

int RunnerMain(int argc, char** argv);

}  // namespace lx
