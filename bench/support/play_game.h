// Times a packed game played by the runner (headless, --fast), for the
// benchmarks that measure whole games. The including target defines
// LUDRIX_BIN, the path of the runner.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lx::bench {

// Seconds the runner takes to play the game file for `steps` steps.
inline double PlaySeconds(const std::string& game, int steps) {
  using Clock = std::chrono::steady_clock;
  const std::string steps_text = std::to_string(steps);
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(LUDRIX_BIN, LUDRIX_BIN, game.c_str(), "--headless", "--fast", "--steps",
          steps_text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the runner failed (status %d)\n", status);
    std::exit(2);
  }
  return seconds;
}

// Seconds of `steps` steps alone: the best of three runs, less the best run
// without steps (loading, creating the room, ending).
inline double StepSeconds(const std::vector<uint8_t>& game, int steps) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lx_bench_" + std::to_string(getpid()) + ".lxg"))
          .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
  double base = 1e9, full = 1e9;
  for (int run = 0; run < 3; ++run) {
    base = std::min(base, PlaySeconds(path, 0));
    full = std::min(full, PlaySeconds(path, steps));
  }
  std::filesystem::remove(path);
  return std::max(1e-9, full - base);
}

}  // namespace lx::bench
