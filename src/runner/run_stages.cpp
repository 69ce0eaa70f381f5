/*
 * GameRun drives one game through its stages: Play prepares the input script, LoadStage loads the
 * file into the global game data, and CompileStage applies the settings, compiles the code, starts
 * sound and graphics and attaches the input script. RunGame then plays the game, and Cleanup stops
 * the script, graphics and sound and removes extracted files. The destructor repeats those
 * shutdown calls, so the early returns in Play still release the devices. Failures up to and
 * including the game loop's start give kExitCannotStart; a game that ended by aborting gives
 * kExitFatal.
 */
#include "runner/run_stages.h"

#include <exception>
#include <filesystem>

#include "code/constants.h"
#include "code/error.h"
#include "code/game_code.h"
#include "code/scripts.h"
#include "data/game_data.h"
#include "data/game_file.h"
#include "functions/random.h"
#include "graphics/graphics_start.h"
#include "platform/platform.h"
#include "runner/input_script.h"
#include "runner/temp_folder.h"
#include "sound/sound_system.h"
#include "world/instance.h"
#include "world/main_loop.h"
#include "world/object_actions.h"
#include "world/path_resources.h"
#include "world/resource_ops.h"
#include "world/room_change.h"
#include "world/room_runtime.h"
#include "world/timeline_step.h"

namespace lx {

void ShowRunMessage(const std::string& text) {
  platform::MessageRequest request;
  request.text = text;
  request.caption = "Ludrix";
  request.buttons = {platform::Button::Ok};
  request.default_button = platform::Button::Ok;
  platform::GetDialogs().ShowMessage(request);
}

// Options and the temp folder are held by reference and must outlive the run.
GameRun::GameRun(const RunOptions& options, TempFolder& temp) : options_(options), temp_(temp) {}

// A run that failed before its clean-up still lets the devices go.
GameRun::~GameRun() {
  StopInputScript();
  ShutdownGraphics();
  ShutDownSound();
}

void GameRun::Progress(int percent, std::string_view text) {
  // Without a listener, progress is dropped.
  if (on_progress) on_progress(percent, text);
}

// The extracted file list is kept before the result is checked, so extracted_files() reports it
// even after a failed load.
bool GameRun::LoadStage(std::vector<uint8_t> file) {
  LoadOptions load;
  load.temp_folder = temp_.path();
  load.progress = [this](int percent, std::string_view text) { Progress(percent, text); };
  load.show_message = [](const std::string& text) { ShowRunMessage(text); };
  LoadResult result = LoadGameFile(std::move(file), load, GetGameData());
  remove_extracted_files_ = result.remove_extracted_files;
  extracted_files_ = result.extracted_files;
  if (!result.ok) {
    ShowRunMessage(result.message);
    return false;
  }
  // The file holds images and control points; boxes, masks and path
  // shapes are derived once here.
  PrepareSprites(GetGameData().sprites);
  RecomputeAllPaths();
  return true;
}

bool GameRun::CompileStage() {
  GameData& game = GetGameData();
  const GameSettings& settings = game.settings;

  // Raising the priority needs privileges on Linux; without them it stays.
  if (settings.priority == 1) platform::GetSystem().SetPriority(platform::Priority::AboveNormal);
  if (settings.priority == 2) platform::GetSystem().SetPriority(platform::Priority::Highest);

  ApplyCodeSettings(settings);
  // A fatal error ends the game at the next check of the main loop.
  SetAbortRequestHandler([] { SetPendingRoomCode(kPendingAbort); });
  InstallGameResourceNames();
  LoadScriptsFromGameData(game);

  // Built-in constants come before the game's own constants from the settings.
  DefineBuiltinConstants();
  if (!DefineGameConstantsFromSettings(settings)) {
    ShowRunMessage(kMessageConstants);
    return false;
  }

  // Each compile and prepare step reports its share from 50 to 90, then 100 once ready, and the
  // first failure shows its message and stops.
  Progress(50, "Compiling time line actions");
  if (!CompileTimeLineActions()) {
    ShowRunMessage(kMessageTimeLines);
    return false;
  }
  Progress(60, "Compiling scripts");
  if (!CompileScripts()) {
    ShowRunMessage(kMessageScripts);
    return false;
  }
  Progress(70, "Compiling object actions");
  if (!CompileObjectActions()) {
    ShowRunMessage(kMessageObjects);
    return false;
  }
  Progress(80, "Preparing sounds");
  if (!PrepareSounds()) {
    ShowRunMessage(kMessageSounds);
    return false;
  }
  Progress(90, "Preparing graphics");
  // No message is shown here when graphics fail.
  if (!PrepareGraphics()) return false;
  // The window's input handlers came with the graphics; a script and a
  // recording join them.
  AttachInputScript();
  Progress(100, "Ready");
  return true;
}

bool GameRun::PrepareSounds() {
  SoundStartOptions sound;
  sound.headless = options_.headless;
  // An empty name comes back when the temp folder is unusable.
  sound.temporary_file = [this](const std::string& extension) {
    return temp_.ok() ? temp_.FreshFileName(extension) : std::string();
  };
  return StartSound(sound);
}

bool GameRun::PrepareGraphics() {
  const GameSettings& settings = GetGameData().settings;
  return lx::PrepareGraphics(settings, WantedModeFromSettings(settings), options_.headless);
}

void GameRun::Cleanup() {
  StopInputScript();
  ShutdownGraphics();
  ShutDownSound();
  if (remove_extracted_files_) {
    for (const auto& f : extracted_files_) {
      std::error_code ec;
      std::filesystem::remove(f, ec);
    }
  }
}

int GameRun::Play(std::vector<uint8_t> file) {
  // A bad input script stops the run before anything else.
  InputScriptOptions input;
  input.input_file = options_.input_file;
  input.record_file = options_.record_file;
  // Without a seed on the command line, RandomSeed() supplies one, which a recording then writes.
  input.seed = options_.seed ? *options_.seed : RandomSeed();
  std::string input_error;
  // The script is read and checked before the game file is loaded, so a malformed script costs no
  // loading.
  if (!PrepareInputScript(input, input_error)) {
    ShowRunMessage(input_error);
    return kExitCannotStart;
  }

  bool loaded = false;
  try {
    loaded = LoadStage(std::move(file));
  } catch (const std::exception&) {
    ShowRunMessage(std::string(kMessageCorrupted));
  }
  if (!loaded) return kExitCannotStart;

  int status = kExitOk;
  try {
    if (!CompileStage()) return kExitCannotStart;
    const GameData& game = GetGameData();
    // New instance and tile ids continue after the last ones stored in the game file.
    SetLastInstanceId(game.last_instance_id);
    SetLastTileId(game.last_tile_id);
    LoopOptions loop;
    loop.steps = options_.steps;
    loop.fast = options_.fast;
    std::string message;
    if (!RunGame(loop, &message)) {
      ShowRunMessage(message);
      return kExitCannotStart;
    }
    // The game ran; whether it aborted decides the status.
    status = Aborting() ? kExitFatal : kExitOk;
  } catch (const std::exception&) {
    ShowRunMessage(kMessageUnexpected);
    return kExitCannotStart;
  }
  // Only reached after the game has run, so extracted files are removed only on this path.
  Cleanup();
  return status;
}

}  // namespace lx
