// Error reporting for game code: the formatter that names line and column,
// the event-context prefix, and the reporter that shows, logs and aborts.
#pragma once

#include <string>
#include <string_view>

namespace lx {

class CCode;

// The three settings of the game that steer the reporter.
struct ErrorSettings {
  bool display = true;
  bool log = false;
  bool abort = false;
};
void SetErrorSettings(const ErrorSettings& settings);

// Records `message` at `position` of `code` as the compile/run error, unless
// one is already recorded (only the first error of a pass counts).
void FormatCodeError(const CCode* code, int position, std::string_view message);
bool CompileErrorFlag();
void ClearCompileError();
const std::string& RecordedMessage();

// Shows and logs `text`; a fatal report (or abort-on-errors) ends the game.
void ReportError(const std::string& text, bool fatal);
// Prefixes the current event (object, event, action) and reports.
void ReportErrorInContext(const std::string& message, bool fatal);

// State behind error_occurred and error_last.
bool ErrorOccurred();
void SetErrorOccurred(bool value);
const std::string& LastError();
void SetLastError(std::string text);
bool Aborting();

}  // namespace lx
