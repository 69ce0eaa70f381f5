// The game file: the container behind the runner's program image, with its
// embedded files and the compressed, scrambled game data. Loading turns a
// file's bytes into GameData (extracting the embedded files on the way);
// writing does the reverse for the packing tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_data.h"
#include "data/stream.h"

namespace lx {

// ---- Fixed values of the format ----
constexpr size_t kContainerOffset = 566102;
constexpr int32_t kContainerMagic = 13657613;
constexpr int32_t kContainerVersion = 17303513;
constexpr int32_t kInnerMagic = 1230600;
constexpr int32_t kGameDataMagic = 1234321;
constexpr int32_t kGameDataVersion = 600;
constexpr std::string_view kEndOfFiles = "READY";
constexpr std::string_view kFirstFileName = "D3DX8.dll";

constexpr int32_t kSoundSectionVersion = 400;
constexpr int32_t kSpriteSectionVersion = 400;
constexpr int32_t kBackgroundSectionVersion = 400;
constexpr int32_t kPathSectionVersion = 420;
constexpr int32_t kScriptSectionVersion = 400;
constexpr int32_t kFontSectionVersion = 540;
constexpr int32_t kTimeLineSectionVersion = 500;
constexpr int32_t kObjectSectionVersion = 400;
constexpr int32_t kRoomSectionVersion = 420;
constexpr int32_t kLibraryInitSectionVersion = 500;
constexpr int32_t kRoomOrderSectionVersion = 540;

// ---- Messages of the load stage ----
constexpr std::string_view kMessageNotValid = "Error: Not a valid Ludrix 6 file.";
constexpr std::string_view kMessageWrongVersion = "Error: Wrong version number.";
constexpr std::string_view kMessageResourceError = "Error: Error in resource data.";
constexpr std::string_view kMessageD3DX = "Failed to initialize D3DX.";
constexpr std::string_view kMessageCorrupted =
    "Failed to load the game data. File seems corrupted.";

struct EmbeddedFile {
  std::string name;
  std::vector<uint8_t> contents;
};

// The executable header and the embedded files, for tools that unpack.
struct GameFileContents {
  bool remove_extracted_files = false;
  bool overwrite_files = false;
  int32_t folder_choice = 0;
  EmbeddedFile first_file;
  std::vector<EmbeddedFile> files;
};

struct LoadOptions {
  // The run's temporary folder; the first embedded file always goes there,
  // and the others too when the game asks for it. Empty: there is none.
  std::string temp_folder;
  // Where the other embedded files go otherwise; empty: the process's
  // current directory.
  std::string current_dir;
  // false: nothing is written to disk (for unpacking and checking).
  bool extract_files = true;
  // Where the container starts: games have it at the fixed offset; a bare
  // container (0) spares the fuzzer half a megabyte of zeros per input.
  size_t container_offset = kContainerOffset;
  // The most any one compressed block may inflate to; a larger one fails the
  // load as corrupted. Lower it to bound memory on untrusted input.
  size_t max_block_size = CStream::kMaxInflatedSize;
  // Told before each section, with the percentage and text of the load stage.
  std::function<void(int percent, std::string_view text)> progress;
  // Called once the settings are read, before progress 0.
  std::function<void(const GameSettings&)> on_settings;
  // Shows a message while loading goes on; default: the platform's message
  // box.
  std::function<void(const std::string&)> show_message;
  // Resolves an action's function name to an id (-1 when unknown); default:
  // the built-in functions, then the game's scripts (100000 + index).
  std::function<int32_t(std::string_view)> find_function;
};

struct LoadResult {
  bool ok = false;
  // The message to show when the load failed.
  std::string message;
  // From the executable header, and every file written in this run, in
  // order: set whatever the outcome, for the clean-up.
  bool remove_extracted_files = false;
  std::vector<std::string> extracted_files;
};

// Loads a whole game file. `data` is cleared first, and again on failure.
// When `contents` is given it receives the header and the embedded files.
// Never throws for bad input.
LoadResult LoadGameFile(std::vector<uint8_t> file, const LoadOptions& options, GameData& data,
                        GameFileContents* contents = nullptr);

// Whether an embedded file name stays inside the folder it is written to:
// not empty, no path separator, no NUL byte, not "." or "..".
bool IsSafeFileName(std::string_view name);

struct GameFileOptions {
  // The runner's program image; padded with zeros up to the container offset.
  std::vector<uint8_t> prefix;
  // Where the container starts (see LoadOptions).
  size_t container_offset = kContainerOffset;
  bool remove_extracted_files = true;
  bool overwrite_files = false;
  // Not 0: extract into the temporary folder; 0: the current directory.
  int32_t folder_choice = 1;
  std::string first_file_name = std::string(kFirstFileName);
  std::vector<uint8_t> first_file_contents = {'L', 'X', 0, 0};
  std::vector<EmbeddedFile> files;
  int32_t scramble_seed = 20240607;
  int32_t filler_count_a = 3;
  int32_t filler_count_b = 5;
};

// Builds a complete game file. Deterministic: the same data and options give
// the same bytes. Throws std::invalid_argument for a prefix longer than the
// container offset, a negative filler count, or an unsafe or reserved file
// name.
std::vector<uint8_t> WriteGameFile(const GameData& data, const GameFileOptions& options);

// The two halves of WriteGameFile, for tools and tests that craft files:
// the body of the inner game data (its magic and version, the debug flag,
// id, GUID, settings and every section), and the container around a body
// (header, embedded files, fillers, scrambling and compression).
void WriteGameBody(const GameData& data, CStream& body);
std::vector<uint8_t> WrapGameBody(const CStream& body, const GameFileOptions& options);

}  // namespace lx
