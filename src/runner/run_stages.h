// The run of one game: the load stage, the compile stage, the preparation of
// sound and graphics, the game itself and the clean-up, in that order. Every
// failure before the game starts shows its message and ends the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/command_line.h"

namespace lx {

struct GameSettings;
class TempFolder;


// Messages of the run stages.
inline constexpr const char* kMessageCannotRead = "Error: Cannot read the file.";
inline constexpr const char* kMessageUnexpected = "Unexpected error occured when running the game.";
inline constexpr const char* kMessageConstants = "Failed to define the constants.";
inline constexpr const char* kMessageTimeLines = "Failed to compile the actions in the time lines.";
inline constexpr const char* kMessageScripts = "Failed to compile the scripts.";
inline constexpr const char* kMessageObjects = "Failed to compile the actions in the objects.";
inline constexpr const char* kMessageSounds = "Failed to prepare the sounds.";

class GameRun {
 public:
  GameRun(const RunOptions& options, TempFolder& temp);
  ~GameRun();

  // Told the progress of loading and compiling (the loading screen).
  std::function<void(int percent, std::string_view text)> on_progress;

  // Load-and-start with the game file's bytes, then the clean-up. Returns
  // the runner's exit status.
  int Play(std::vector<uint8_t> file);

  // Files written out of the container in this run.
  const std::vector<std::string>& extracted_files() const { return extracted_files_; }

 private:
  bool LoadStage(std::vector<uint8_t> file);
  bool CompileStage();
  bool PrepareSounds();
  bool PrepareGraphics();
  void Cleanup();
  void Progress(int percent, std::string_view text);

  const RunOptions& options_;
  TempFolder& temp_;
  bool remove_extracted_files_ = false;
  std::vector<std::string> extracted_files_;
};

// Shows a plain message box with an OK button.
void ShowRunMessage(const std::string& text);

}  // namespace lx
