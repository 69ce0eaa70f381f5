// ludrix-pack: packs a project folder into a game file, unpacks a game file
// into a project folder, and fuses a game with the runner into one program.
// Outputs appear whole or not at all: they are written to a temporary name
// beside the target and renamed into place only when complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/game_file.h"
#include "tools/project_code.h"
#include "tools/project_files.h"

namespace lx {

// Exit statuses.
constexpr int kPackOk = 0;
constexpr int kPackFailed = 1;
constexpr int kPackUsage = 2;

struct PackOptions {
  std::string input;
  std::string output;
  bool unpack = false;
  bool fuse = false;
  bool force = false;
  bool help = false;
  // Only compile the project's game code and report its errors.
  bool check = false;
  // Pack even when the game code does not compile.
  bool no_check = false;
  // The runner to fuse with; empty: the ludrix next to this program.
  std::string runner;
};

std::optional<PackOptions> ParsePackCommandLine(const std::vector<std::string>& args,
                                                std::string& error);
std::string PackUsageText();

// The bytes before the container: a shell script that runs the runner on the
// file itself, padded with zeros by the writer.
std::vector<uint8_t> LauncherStub();

// Reads the project folder, and where its code came from when `code` is
// given; messages name files joined to `folder`. Throws ProjectError.
void ReadProjectFolder(const std::string& folder, GameData& data, GameFileOptions& options,
                       ProjectCode* code = nullptr);
// The game file of a project read (launcher stub included). Throws
// ProjectError.
std::vector<uint8_t> BuildGameFile(const std::string& folder, const GameData& data,
                                   GameFileOptions options);
// Both: reads the project folder and builds the game file.
std::vector<uint8_t> PackProject(const std::string& folder, ProjectCode* code = nullptr);

// Loads a game file (or the game inside a fused program) for unpacking: the
// game and the container options that rebuild it. Throws ProjectError.
void LoadGameForUnpack(const std::vector<uint8_t>& file, const std::string& file_name,
                       GameData& data, GameFileOptions& container);

// The project files for a game file, checked to pack back into the same
// game. Throws ProjectError.
ProjectFileMap UnpackGame(const std::vector<uint8_t>& file, const std::string& file_name);

// Writes `bytes` to `path` through a temporary file in the same folder.
// `executable` sets the execute bits (as the umask allows). Throws
// ProjectError.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable);

// Writes the files into a new folder that replaces `path` only when all are
// written. An existing folder must be empty unless `force`. Throws
// ProjectError.
void WriteFolderAtomically(const std::string& path, const ProjectFileMap& files, bool force);

int PackMain(int argc, char** argv);

}  // namespace lx
