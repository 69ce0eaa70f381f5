// Files and folders as wholes: existence, deleting, renaming, copying,
// making folders, the file search and file attributes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "code/error.h"
#include "functions/atomic_file.h"
#include "functions/file_function_parts.h"
#include "functions/file_streams.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"

namespace lx {

namespace {

namespace fs = std::filesystem;

// Attribute bits, as game code knows them.
constexpr int32_t kReadOnly = 1;
constexpr int32_t kHidden = 2;
constexpr int32_t kSystem = 4;
constexpr int32_t kVolumeId = 8;
constexpr int32_t kDirectory = 16;
constexpr int32_t kArchive = 32;
// Files with one of these are found only when the search asks for it.
constexpr int32_t kSpecial = kHidden | kSystem | kVolumeId | kDirectory;

// The attributes of an entry, mapped from its kind and mode: folders are
// directories, plain files are archive files (as freshly written files
// are), anything else counts as a system file; no write permission for the
// owner is read-only, and a name beginning with "." is hidden.
int32_t Attributes(const struct stat& st, std::string_view name) {
  int32_t bits = S_ISDIR(st.st_mode) ? kDirectory : S_ISREG(st.st_mode) ? kArchive : kSystem;
  if ((st.st_mode & S_IWUSR) == 0) bits |= kReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") bits |= kHidden;
  return bits;
}

std::string LastPart(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" for any run of characters, "?" for one; letters match either case.
bool MatchesWildcards(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A name without an extension also matches as if it ended in ".", so that
// "*.*" finds every file and "*." those without an extension.
bool MatchesMask(std::string_view pattern, const std::string& name) {
  return MatchesWildcards(pattern, name) ||
         (name.find('.') == std::string::npos && MatchesWildcards(pattern, name + "."));
}

void Refuse(const std::string& message) { ReportErrorInContext(message, false); }

// ---- Existence, deleting, renaming, copying, folders -------------------------------

LX_FUNCTION(FileExists) { result.SetReal(IsExistingFile(GamePath(args[0].text())) ? 1 : 0); }

LX_FUNCTION(FileDelete) {
  const std::string name = args[0].str();
  if (!SecureModeAllowsWriting(name))
    return Refuse("In Secure mode you cannot delete file " + name);
  const std::string path = GamePath(name);
  struct stat st;
  // Folders are not files.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

LX_FUNCTION(FileRename) {
  const std::string from = args[0].str(), to = args[1].str();
  if (!SecureModeAllowsWriting(from) || !SecureModeAllowsWriting(to)) {
    return Refuse("In Secure mode you cannot rename file " + from + " into " + to);
  }
  const std::string old_path = GamePath(from);
  std::string new_path = GamePath(to);
  // Changing only the case of a name: the new name matched the old file.
  if (new_path == old_path) {
    new_path = to;
    std::replace(new_path.begin(), new_path.end(), '\\', '/');
  }
  // An existing file of the new name stays: renaming never replaces.
  if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) != 0 &&
      (errno == EINVAL || errno == ENOSYS)) {
    struct stat st;
    if (::lstat(new_path.c_str(), &st) != 0) ::rename(old_path.c_str(), new_path.c_str());
  }
}

LX_FUNCTION(FileCopy) {
  const std::string from = args[0].str(), to = args[1].str();
  if (!SecureModeAllowsWriting(from) || !SecureModeAllowsWriting(to)) {
    return Refuse("In Secure mode you cannot copy file " + from + " to " + to);
  }
  ReplaceFileWithCopy(GamePath(from), GamePath(to));
}

LX_FUNCTION(DirectoryExists) {
  std::error_code error;
  result.SetReal(fs::is_directory(GamePath(args[0].text()), error) ? 1 : 0);
}

LX_FUNCTION(DirectoryCreate) {
  const std::string name = args[0].str();
  if (!SecureModeAllowsWriting(name)) {
    return Refuse("In Secure mode you cannot create directory " + name);
  }
  std::error_code error;
  fs::create_directories(GamePath(name), error);
}

LX_FUNCTION(FileAttributes) {
  const std::string path = GamePath(args[0].text());
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    result.SetReal(-1);
    return;
  }
  const int32_t wanted = RoundToInt32(args[1].real());
  result.SetReal((Attributes(st, LastPart(path)) & wanted) != 0 ? 1 : 0);
}

// ---- The file search ----------------------------------------------------------------

struct FileSearch {
  bool active = false;
  std::vector<std::string> found;
  size_t next = 0;
};
FileSearch& Search() {
  static FileSearch search;
  return search;
}

// Every entry of the mask's folder that fits the mask and the attributes,
// in a fixed order: "." and "..", then by name ignoring case.
std::vector<std::string> FindAll(std::string_view mask, int32_t attributes) {
  std::string text(mask);
  std::replace(text.begin(), text.end(), '\\', '/');
  const size_t slash = text.rfind('/');
  const std::string pattern = slash == std::string::npos ? text : text.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "." : GamePath(text.substr(0, slash + 1));
  std::vector<std::string> names;
  if (pattern.empty()) return names;

  std::error_code error;
  if (!fs::is_directory(folder, error)) return names;
  std::vector<std::string> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path().filename().string());
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
  });
  // Every folder but the root lists itself and its parent first.
  if (fs::canonical(folder, error) != "/" && !error) entries.insert(entries.begin(), {".", ".."});
  // A file is skipped when it has a special attribute the search did not ask for.
  const int32_t excluded = ~attributes & kSpecial;
  for (const std::string& name : entries) {
    if (!MatchesMask(pattern, name)) continue;
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;
    if ((Attributes(st, name) & excluded) == 0) names.push_back(name);
  }
  return names;
}

std::string NextFound() {
  FileSearch& search = Search();
  if (!search.active || search.next >= search.found.size()) return "";
  return search.found[search.next++];
}

LX_FUNCTION(FileFindFirst) {
  FileSearch& search = Search();
  search = FileSearch{};
  search.active = true;
  search.found = FindAll(args[0].text(), RoundToInt32(args[1].real()));
  result.SetString(NextFound());
}

LX_FUNCTION(FileFindNext) { result.SetString(NextFound()); }

LX_FUNCTION(FileFindClose) { Search() = FileSearch{}; }

}  // namespace

void RegisterFolderFunctions() {
  RegisterFunction("file_exists", FileExists, 1);
  RegisterFunction("file_delete", FileDelete, 1);
  RegisterFunction("file_rename", FileRename, 2);
  RegisterFunction("file_copy", FileCopy, 2);
  RegisterFunction("directory_exists", DirectoryExists, 1);
  RegisterFunction("directory_create", DirectoryCreate, 1);
  RegisterFunction("file_find_first", FileFindFirst, 2);
  RegisterFunction("file_find_next", FileFindNext, 0);
  RegisterFunction("file_find_close", FileFindClose, 0);
  RegisterFunction("file_attributes", FileAttributes, 2);
}

void ResetFileSearch() { Search() = FileSearch{}; }

}  // namespace lx
