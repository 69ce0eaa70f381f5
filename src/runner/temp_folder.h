// The run's private temporary folder: extracted files and sound data written
// to disk live here, and the whole folder goes when the program ends.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace lx {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();  // removes the folder (see Remove)
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes the folder "lx_ttt_<n>" in the first base that works: `bases` in
  // order, then the current directory. False (and an empty path) when none.
  bool Create(const std::vector<std::string>& bases);

  const std::string& path() const { return path_; }
  const std::string& base() const { return base_; }
  bool ok() const { return !path_.empty(); }

  // A file name "a<n><extension>" inside the folder that does not exist yet.
  std::string FreshFileName(const std::string& extension);

  // Deletes the plain files in the folder (not recursing) and the folder.
  void Remove();

 private:
  bool CreateIn(const std::string& base);
  int RandomNumber();  // 0..99999

  std::string path_;
  std::string base_;
  std::mt19937 random_;
};

// The base folders to try, in order: $TMPDIR, $TEMP, $TMP (each at most 256
// characters), then the system's temporary directory.
std::vector<std::string> TempFolderBases();

// The message shown when no folder could be made.
inline constexpr const char* kTempFolderFailed =
    "Failed to create temp dir. This can create serious problems with sounds, etc.";

}  // namespace lx
