#include "platform/posix/posix_system.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace lx::platform {

int64_t PosixClock::Microseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void PosixClock::Sleep(int64_t microseconds) {
  if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

double PosixClock::WallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::string> PosixSystem::GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void PosixSystem::SetPriority(Priority priority) {
  // Lower nice values need privileges; an unprivileged run keeps its priority.
  int nice = 0;
  switch (priority) {
    case Priority::Idle:
      nice = 19;
      break;
    case Priority::Lowest:
      nice = 10;
      break;
    case Priority::BelowNormal:
      nice = 5;
      break;
    case Priority::Normal:
      nice = 0;
      break;
    case Priority::AboveNormal:
      nice = -5;
      break;
    case Priority::Highest:
      nice = -10;
      break;
    case Priority::TimeCritical:
      nice = -20;
      break;
  }
  (void)setpriority(PRIO_PROCESS, 0, nice);
}

namespace {

// Spawns program with args in working_dir; returns the child's pid or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& working_dir) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Fork and exec so that the child can change folder first; between the
  // two the child only calls async-signal-safe functions.
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(127);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

bool PosixSystem::OpenWithDesktop(const std::string& file, const std::vector<std::string>& args,
                                  const std::string& working_dir) {
  // The desktop opener takes one document; extra parameters go to programs only.
  if (!args.empty() && access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) {
    return StartProgram(file, args, working_dir, false);
  }
  pid_t pid = Spawn("xdg-open", {file}, working_dir);
  if (pid < 0) return false;
  int status = WaitFor(pid);  // xdg-open returns once the opener has started
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PosixSystem::StartProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& working_dir, bool wait) {
  // Check first that exec can succeed: a forked child cannot report it.
  if (program.find('/') != std::string::npos) {
    if (access(program.c_str(), X_OK) != 0) return false;
  }
  pid_t pid = Spawn(program, args, working_dir);
  if (pid < 0) return false;
  if (wait) {
    int status = WaitFor(pid);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  }
  // Reap the child in the background so that it leaves no zombie.
  std::thread([pid] { WaitFor(pid); }).detach();
  return true;
}

std::string PosixSystem::ExecutablePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace lx::platform
