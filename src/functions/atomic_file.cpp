#include "functions/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

namespace lx {

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Where the new file goes: the target of a symbolic link, else the path.
std::string FinalPath(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  const fs::path target = fs::weakly_canonical(path, error);
  return error ? path : target.string();
}

// Makes a fresh temporary file beside `path`, lets `fill` write it, gives
// it `mode` when set and renames it over `path`.
bool Replace(const std::string& path, std::optional<mode_t> mode,
             const std::function<bool(int fd)>& fill) {
  const fs::path final_path = FinalPath(path);
  // A read-only file (one without write permission for its owner, or that
  // this process may not write) is not replaced, as it could not be
  // written in place.
  struct stat current;
  if (::stat(final_path.c_str(), &current) == 0 &&
      ((current.st_mode & S_IWUSR) == 0 || ::access(final_path.c_str(), W_OK) != 0)) {
    return false;
  }
  const fs::path folder = final_path.parent_path();
  const std::string stem = "." + final_path.filename().string() + ".tmp";
  std::random_device seed;
  std::mt19937 random(seed());
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (folder / (stem + std::to_string(random() % 1000000))).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // An existing file keeps its permissions unless told otherwise.
  struct stat old;
  if (!mode && ::stat(final_path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  bool ok = fill(fd) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), final_path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  return Replace(path, std::nullopt,
                 [&](int fd) { return WriteAll(fd, contents.data(), contents.size()); });
}

bool ReplaceFileWithCopy(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const bool ok = Replace(to, st.st_mode & 07777, [in](int out) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
    }
  });
  ::close(in);
  return ok;
}

}  // namespace lx
