// Clock and operating-system services on Linux, shared by every backend.
#pragma once

#include "platform/platform.h"

namespace lx::platform {

// Microseconds reads the steady clock, so it never goes backwards; WallSeconds reads the system
// clock; Sleep does nothing for 0 or less.
class PosixClock : public Clock {
 public:
  int64_t Microseconds() override;
  void Sleep(int64_t microseconds) override;
  double WallSeconds() override;
};

// SetPriority maps Idle to nice 19 down to TimeCritical at -20; a spawned child that cannot change
// folder or exec exits with 127.
class PosixSystem : public System {
 public:
  std::optional<std::string> GetEnv(const std::string& name) override;
  void SetPriority(Priority priority) override;
  bool OpenWithDesktop(const std::string& file, const std::vector<std::string>& args,
                       const std::string& working_dir) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& working_dir, bool wait) override;
  std::string ExecutablePath() override;
};

}  // namespace lx::platform
