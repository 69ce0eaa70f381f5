/*
 * Implements the two views of a project folder and the path helpers that they and the reader
 * share. The disk view resolves each project-relative path against its root with std::filesystem,
 * and turns failures other than absence into ProjectError. The memory view answers the same
 * questions from a sorted map of file paths, where a folder exists only as a shared key prefix.
 * The memory view holds a reference to the caller's map, so the map must outlive it.
 */
#include "tools/project_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "tools/project_error.h"

namespace lx {

namespace fs = std::filesystem;

// A '/' is added only when both sides are non-empty, so "" acts as the project folder:
// JoinPath("", "x") is "x".
std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "/" + b;
}

// Splits at each '/' and checks every part; "a/b" passes, while "a//b" and "a/" fail because each
// yields an empty part.
bool IsInsideProject(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    std::string part =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (part.find('\\') != std::string::npos || part.find('\0') != std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Reads in 64 KiB chunks until fread returns 0, then asks ferror to tell a read error from the end
// of the file.
std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0;
  // errno is saved before fclose can change it, so the message describes the failed read.
  int saved = errno;
  std::fclose(f);
  if (failed) {
    if (error) *error = std::strerror(saved);
    return std::nullopt;
  }
  return bytes;
}

// ---- On disk ----

ProjectFiles::Type DiskProjectFiles::TypeOf(const std::string& path) const {
  std::error_code ec;
  fs::file_status st = fs::status(root_ / path, ec);
  // Any error from status gives kNone, so a path that cannot be examined looks absent.
  if (ec) return Type::kNone;
  if (fs::is_directory(st)) return Type::kFolder;
  if (fs::exists(st)) return Type::kFile;
  return Type::kNone;
}

std::vector<std::string> DiskProjectFiles::List(const std::string& path) const {
  std::vector<std::string> names;
  if (TypeOf(path) != Type::kFolder) return names;
  std::error_code ec;
  fs::directory_iterator it(root_ / path, ec);
  if (ec) throw ProjectError(path, "", "cannot list the folder: " + ec.message());
  // increment(ec) reports errors through ec instead of throwing; the loop stops at the first one
  // and the check below throws it.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  if (ec) throw ProjectError(path, "", "cannot list the folder: " + ec.message());
  // directory_iterator order is unspecified, so the names are sorted here.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<uint8_t>> DiskProjectFiles::Read(const std::string& path) const {
  Type type = TypeOf(path);
  if (type == Type::kNone) return std::nullopt;
  if (type == Type::kFolder) throw ProjectError(path, "", "is a folder, not a file");
  std::string error;
  auto bytes = ReadWholeFile(root_ / path, &error);
  if (!bytes) throw ProjectError(path, "", "cannot read the file: " + error);
  return bytes;
}

// ---- In memory ----

ProjectFiles::Type MemoryProjectFiles::TypeOf(const std::string& path) const {
  if (path.empty()) return Type::kFolder;
  if (files_.count(path)) return Type::kFile;
  // The first key not below "path/" starts with "path/" exactly when some file lies under path;
  // for path "a", the key "a-b" sorts before "a/" and "a0" after it, and neither matches.
  auto it = files_.lower_bound(path + "/");
  if (it != files_.end() && it->first.compare(0, path.size() + 1, path + "/") == 0) {
    return Type::kFolder;
  }
  return Type::kNone;
}

std::vector<std::string> MemoryProjectFiles::List(const std::string& path) const {
  std::vector<std::string> names;
  if (TypeOf(path) != Type::kFolder) return names;
  std::string prefix = path.empty() ? "" : path + "/";
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = it->first.substr(prefix.size());
    std::string name = rest.substr(0, rest.find('/'));
    // Only adjacent repeats are dropped here; sort and unique remove the rest, since keys "p/a",
    // "p/a-b" and "p/a/x" give the names "a", "a-b", "a".
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<std::vector<uint8_t>> MemoryProjectFiles::Read(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) {
    // A missing key may still be a folder prefix, which is an error rather than absence.
    if (TypeOf(path) == Type::kFolder) throw ProjectError(path, "", "is a folder, not a file");
    return std::nullopt;
  }
  return it->second;
}

}  // namespace lx
