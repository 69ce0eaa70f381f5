// The files of a project folder, as the packer reads them: on disk, or held
// in memory (what the unpacker produces before anything touches the disk).
// Paths are relative to the project folder, with '/' between parts; "" is the
// folder itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lx {

class ProjectFiles {
 public:
  enum class Type { kNone, kFile, kFolder };

  virtual ~ProjectFiles() = default;
  virtual Type TypeOf(const std::string& path) const = 0;
  // The names in a folder, sorted; empty when it is not a folder.
  virtual std::vector<std::string> List(const std::string& path) const = 0;
  // The file's bytes; nothing when there is no such file. Throws
  // ProjectError when it exists but cannot be read.
  virtual std::optional<std::vector<uint8_t>> Read(const std::string& path) const = 0;
};

class DiskProjectFiles : public ProjectFiles {
 public:
  explicit DiskProjectFiles(std::filesystem::path root) : root_(std::move(root)) {}
  Type TypeOf(const std::string& path) const override;
  std::vector<std::string> List(const std::string& path) const override;
  std::optional<std::vector<uint8_t>> Read(const std::string& path) const override;

 private:
  std::filesystem::path root_;
};

// A whole project in memory: file path to contents. Folders exist through
// the files in them.
using ProjectFileMap = std::map<std::string, std::vector<uint8_t>>;

class MemoryProjectFiles : public ProjectFiles {
 public:
  explicit MemoryProjectFiles(const ProjectFileMap& files) : files_(files) {}
  Type TypeOf(const std::string& path) const override;
  std::vector<std::string> List(const std::string& path) const override;
  std::optional<std::vector<uint8_t>> Read(const std::string& path) const override;

 private:
  const ProjectFileMap& files_;
};

// "a/b" + "c" = "a/b/c"; either may be empty.
std::string JoinPath(const std::string& a, const std::string& b);
// Whether a path written in a project file stays inside the project: not
// empty, not absolute, no "." or ".." parts, no backslashes or NUL bytes.
bool IsInsideProject(const std::string& path);

// Reads a whole file from disk; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  std::string* error = nullptr);

}  // namespace lx
