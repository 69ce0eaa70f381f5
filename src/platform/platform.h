// The platform layer: the one seam between the engine and the operating
// system. Each service is an interface; a backend (headless for tests and
// --headless runs, SDL2 for windows) supplies the implementations and the
// runner installs them once at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx::platform {

// ---- Message boxes and questions -------------------------------------------

enum class Button { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
  std::string text;
  std::string caption;
  std::vector<Button> buttons{Button::Ok};
  Button default_button = Button::Ok;  // the answer when nobody can be asked
  MessageIcon icon = MessageIcon::None;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal message and returns the button pressed.
  virtual Button ShowMessage(const MessageRequest& request) = 0;
};

// ---- Clock -----------------------------------------------------------------

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds from an arbitrary fixed start; never goes backwards.
  virtual int64_t Microseconds() = 0;
  // Sleeps about that long (no-op for 0 or less).
  virtual void Sleep(int64_t microseconds) = 0;
  // Wall-clock time as seconds since 1970, for seeding and dates.
  virtual double WallSeconds() = 0;
};

// ---- Operating system ------------------------------------------------------

// From the lowest to the highest a program can ask for.
enum class Priority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

class System {
 public:
  virtual ~System() = default;
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  // Best effort; failures to raise the priority are ignored.
  virtual void SetPriority(Priority priority) = 0;
  // Opens a document or program with the desktop's opener. True on success.
  virtual bool OpenWithDesktop(const std::string& file, const std::vector<std::string>& args,
                               const std::string& working_dir) = 0;
  // Starts a program with an argument vector (never through a shell). When
  // wait is set, returns only after it ended. True when it could be started.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& working_dir, bool wait) = 0;
  // Full path of the running executable.
  virtual std::string ExecutablePath() = 0;
};

// ---- The installed backend -------------------------------------------------

struct Platform {
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<System> system;
};

// The services in use. Headless until a backend is installed.
Platform& Get();
// Replaces the backend (the runner at start-up, tests for scripted answers).
void Install(Platform platform);

inline Dialogs& GetDialogs() { return *Get().dialogs; }
inline Clock& GetClock() { return *Get().clock; }
inline System& GetSystem() { return *Get().system; }

}  // namespace lx::platform
