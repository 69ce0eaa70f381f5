/*
 * Makes and later deletes one randomly named folder for the run's temporary files. The constructor
 * seeds a Mersenne Twister from the clock. Create tries each base through CreateIn, then the
 * current directory, and records a path only on success. FreshFileName and Remove then work inside
 * that path, and the destructor calls Remove, so the folder goes when the object does.
 */
#include "runner/temp_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace lx {

// The seed mixes the microsecond count and the wall-clock seconds by XOR, cut to 32 bits.
TempFolder::TempFolder()
    : random_(static_cast<uint32_t>(platform::GetClock().Microseconds() ^
                                    static_cast<int64_t>(platform::GetClock().WallSeconds()))) {}

TempFolder::~TempFolder() { Remove(); }

std::vector<std::string> TempFolderBases() {
  std::vector<std::string> bases;
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    auto v = platform::GetSystem().GetEnv(name);
    // Unset or empty variables, and any longer than 256 characters, are skipped. The system folder
    // always comes last, with /tmp used when it cannot be found.
    if (v && !v->empty() && v->size() <= 256) bases.push_back(*v);
  }
  std::error_code ec;
  fs::path sys = fs::temp_directory_path(ec);
  bases.push_back(ec ? std::string("/tmp") : sys.string());
  return bases;
}

int TempFolder::RandomNumber() { return static_cast<int>(random_() % 100000); }

bool TempFolder::CreateIn(const std::string& base) {
  std::error_code ec;
  // A base that cannot be listed would make the loop below spin forever.
  if (!base.empty() && fs::exists(base, ec) && !fs::is_directory(base, ec)) return false;
  fs::path dir;
  // Draws numbers until a name is free. With only 100000 possible numbers, a crowded base gives up
  // after a little over 200000 draws instead of looping on.
  for (int tries = 0;; ++tries) {
    dir = fs::path(base) / ("lx_ttt_" + std::to_string(RandomNumber()));
    if (!fs::exists(dir, ec)) break;
    if (tries > 200000) return false;
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return false;
  // An absolute path still points at the folder if the working directory changes later. When it
  // cannot be made, the relative path is kept.
  path_ = fs::absolute(dir, ec).string();
  if (ec) path_ = dir.string();
  base_ = base;
  return true;
}

bool TempFolder::Create(const std::vector<std::string>& bases) {
  for (const auto& base : bases) {
    if (CreateIn(base)) return true;
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec && CreateIn(cwd.string())) return true;
  path_.clear();
  base_.clear();
  return false;
}

std::string TempFolder::FreshFileName(const std::string& extension) {
  std::error_code ec;
  for (;;) {
    // There is no limit on tries. The name is only checked for existence and nothing is created
    // here.
    fs::path p = fs::path(path_) / ("a" + std::to_string(RandomNumber()) + extension);
    if (!fs::exists(p, ec)) return p.string();
  }
}

void TempFolder::Remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // Only plain files and links at the top level are removed. If a subfolder remains, the final
  // remove fails quietly through ec.
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) || it->is_symlink(ec2)) fs::remove(it->path(), ec2);
  }
  fs::remove(path_, ec);
  path_.clear();
}

}  // namespace lx
