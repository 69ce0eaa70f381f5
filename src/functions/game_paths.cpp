/*
 * Maps Windows-style names onto a file system that tells letter case apart. GamePath returns a
 * name unchanged when it already exists. Otherwise it walks the name part by part and replaces
 * each missing part with the entry of its folder that matches ignoring case. After the first part
 * that has no such entry, it stops scanning folders.
 */
#include "functions/game_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace lx {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The entry itself, a dangling symbolic link included.
bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `part` but for case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view part) {
  std::error_code error;
  std::optional<std::string> best;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
       !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    // Of several matches, the smallest by bytes wins, whatever order the folder lists them in:
    // "A.txt" is taken before "a.txt".
    if (EqualsIgnoringCase(entry, part) && (!best || entry < *best)) best = std::move(entry);
  }
  return best;
}

}  // namespace

bool HasFolderSeparator(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string GamePath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  // An existing name costs one lstat and no folder scans.
  if (path.empty() || EntryExists(path)) return path;

  // An absolute path keeps its leading "/".
  std::string out = path[0] == '/' ? "/" : "";
  bool matching = true;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + i, end - i);
    i = end + 1;
    // Empty parts, from "//" or from a trailing "/", are dropped.
    if (part.empty()) continue;
    // The folder is taken before the separator is added; for the first part of a relative path it
    // is "", which FindIgnoringCase reads as ".".
    const std::string folder = out;
    if (!out.empty() && out.back() != '/') out += '/';
    // Example: "Data/Level1.TXT" with "data/level1.txt" on disk: "Data" is missing, so it becomes
    // "data"; then "data/Level1.TXT" is missing, so the file becomes "level1.txt". "." and ".."
    // stay as written.
    if (matching && part != "." && part != ".." && !EntryExists(out + std::string(part))) {
      if (auto found = FindIgnoringCase(folder, part)) {
        out += *found;
        continue;
      }
      // Once a part is found in neither form, nothing below it can exist, so later parts are
      // copied without scanning.
      matching = false;
    }
    out += part;
  }
  // A trailing separator in the name is kept in the result.
  if (path.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

}  // namespace lx
