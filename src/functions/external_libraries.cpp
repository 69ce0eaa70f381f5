/*
 * Turns a library name written for Windows into a list of candidate paths and opens the first one
 * that loads. LibraryCandidates splits the name at its last separator and picks the folders to
 * search. For an absolute path that is only the root; otherwise it is the game folder and the
 * working folder, made absolute and kept once each. It then crosses each folder with every name
 * FileNames makes and passes each path through GamePath. LoadGameLibrary supplies the program
 * directory and the current directory, and it tries only regular files.
 */
#include "functions/external_libraries.h"

#include <algorithm>
#include <filesystem>

#include "functions/game_paths.h"
#include "functions/program_parameters.h"

namespace lx {

namespace fs = std::filesystem;

namespace {

// Compared ignoring case, so "Sound.DLL" loses its suffix just as "sound.dll" does.
constexpr std::string_view kWindowsSuffix = ".dll";

// The file names a library may have: its stem with ".so", the same with
// "lib" in front, then the name as the game wrote it.
std::vector<std::string> FileNames(const std::string& written) {
  std::string stem = written;
  // Example: "Sound.dll" gives the stem "Sound" and the names "Sound.so", "libSound.so",
  // "Sound.dll"; a name of just ".dll" leaves an empty stem, so only the name as written is tried.
  if (stem.size() >= kWindowsSuffix.size() &&
      EqualsIgnoringCase(std::string_view(stem).substr(stem.size() - kWindowsSuffix.size()),
                         kWindowsSuffix)) {
    stem.resize(stem.size() - kWindowsSuffix.size());
  }
  std::vector<std::string> names;
  if (!stem.empty()) {
    names.push_back(stem + ".so");
    names.push_back("lib" + stem + ".so");
  }
  if (std::find(names.begin(), names.end(), written) == names.end()) names.push_back(written);
  return names;
}

// Returns "" for an empty folder or one that fs::absolute cannot resolve, and LibraryCandidates
// skips "". lexically_normal drops "." parts, so "./game" and "game" compare equal.
std::string AbsoluteFolder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  fs::path path = fs::absolute(folder, error);
  return error ? std::string() : path.lexically_normal().string();
}

}  // namespace

std::vector<std::string> LibraryCandidates(std::string_view name, const std::string& game_folder,
                                           const std::string& working_folder) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  // Example: "plugins\Sound.dll" splits into the file "Sound.dll" and the folder part "plugins/".
  const size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder_part = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // A name that ends in a separator names no file, so there is nothing to try.
  if (file.empty()) return {};

  std::vector<std::string> folders;
  if (!path.empty() && path[0] == '/') {
    // With one empty folder, the candidates are the path itself in its name variants.
    folders.push_back("");  // the path says where
  } else {
    for (const std::string& folder : {game_folder, working_folder}) {
      std::string absolute = AbsoluteFolder(folder);
      if (absolute.empty()) continue;
      // The trailing "/" lets folder + folder_part + file_name join without a check.
      if (absolute.back() != '/') absolute += '/';
      // When the game folder is also the working folder, it is searched only once.
      if (std::find(folders.begin(), folders.end(), absolute) == folders.end()) {
        folders.push_back(std::move(absolute));
      }
    }
  }

  std::vector<std::string> candidates;
  for (const std::string& folder : folders) {
    for (const std::string& file_name : FileNames(file)) {
      // GamePath matches each part's letter case against the disk.
      candidates.push_back(GamePath(folder + folder_part + file_name));
    }
  }
  return candidates;
}

platform::LibraryHandle LoadGameLibrary(std::string_view name) {
  std::error_code error;
  // If the current folder cannot be read, the working folder is passed as "", and
  // LibraryCandidates skips it.
  const fs::path here = fs::current_path(error);
  for (const std::string& candidate :
       LibraryCandidates(name, ProgramDirectory(), error ? std::string() : here.string())) {
    // Only files: opening a pipe or a device could hang or do harm.
    if (!fs::is_regular_file(candidate, error)) continue;
    // A file that exists but fails to load falls through to the next candidate.
    if (platform::LibraryHandle library = platform::OpenLibrary(candidate)) return library;
  }
  return nullptr;
}

}  // namespace lx
