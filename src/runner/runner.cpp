#include "runner/runner.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "functions/data_structures.h"
#include "functions/function_tables.h"
#include "functions/program_parameters.h"
#include "functions/random.h"
#include "functions/secure_mode.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/window.h"
#include "runner/code_runner.h"
#include "runner/fused_game.h"
#include "runner/project_run.h"
#include "runner/run_stages.h"
#include "runner/temp_folder.h"
#include "world/game_state.h"
#include "world/main_loop.h"
#include "world/room_change.h"

namespace lx {

namespace {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  // Folders, devices and pipes are no game files (and some never end).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  return !in.bad();
}

// Set by SIGINT, SIGTERM and SIGHUP; the game then ends as if its window
// were closed, so that the clean-up removes the temporary folder.
volatile std::sig_atomic_t g_stop_requested = 0;

void OnStopSignal(int) { g_stop_requested = 1; }

// A second signal finds the default action again and ends the program at
// once (a game stuck in a loop never looks at the flag).
void EndGameOnStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  StepHooks& hooks = GetStepHooks();
  hooks.process_messages = [previous = std::move(hooks.process_messages)] {
    if (previous) previous();
    if (g_stop_requested && PendingRoomCode() != kPendingEndGame &&
        PendingRoomCode() != kPendingAbort) {
      SetPendingRoomCode(kPendingEndGame);
    }
  };
}

// The program as game code sees it: the game file, or this program when
// the game is fused onto it.
std::string ProgramPathOf(const RunOptions& options) {
  if (options.game_file.empty()) return platform::GetSystem().ExecutablePath();
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(options.game_file, error);
  return error ? options.game_file : path.lexically_normal().string();
}

}  // namespace

int Run(const RunOptions& options) {
  FixRandomSeed(options.seed);
  SeedRandomFromClock();
  SetProgramParameters(ProgramPathOf(options), options.game_args);
  DecideSecureMode();
  if (options.has_eval || !options.exec_file.empty()) return RunCodeMain(options);

  std::vector<uint8_t> file;
  bool readable = false;
  // A project folder is packed in memory and played like its game file.
  std::optional<ProjectCode> project;
  std::error_code ec;
  if (!options.game_file.empty() && std::filesystem::is_directory(options.game_file, ec)) {
    std::string message;
    project.emplace();
    if (!PackProjectForRun(options.game_file, file, *project, message)) {
      ShowRunMessage(message);
      return kExitCannotStart;
    }
    readable = true;
  } else if (!options.game_file.empty()) {
    readable = ReadWholeFile(options.game_file, file);
  } else {
    // No game named: the game may be fused onto this program.
    std::vector<uint8_t> self;
    if (ReadWholeFile(platform::GetSystem().ExecutablePath(), self)) {
      if (auto game = FindFusedGame(self)) {
        file.assign(game->begin(), game->end());
        readable = true;
      }
    }
    if (!readable) {
      std::fputs(UsageText().c_str(), stderr);
      return kExitUsage;
    }
  }

  // A game played in a window asks its questions in desktop message boxes.
  if (!options.headless && platform::DisplayAvailable()) {
    platform::Platform desktop;
    desktop.dialogs = platform::CreateDesktopDialogs();
    platform::Install(std::move(desktop));
  }

  // Functions must be registered before loading: actions name theirs.
  InitialiseLanguage();

  TempFolder temp;
  if (!temp.Create(TempFolderBases())) ShowRunMessage(kTempFolderFailed);
  SetTempDirectory(temp.path());

  if (!readable) {
    ShowRunMessage(kMessageCannotRead);
    return kExitCannotStart;
  }
  EndGameOnStopSignals();
  std::optional<ProjectErrorPlaces> places;
  if (project) places.emplace(*project);
  GameRun run(options, temp);
  int status = run.Play(std::move(file));
  FreeAllDataStructures();
  return status;
}

}  // namespace lx
