// Error reporting for game code: the formatter that names line and column,
// the event-context prefix, and the reporter that shows, logs and aborts.
#pragma once

#include <functional>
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
const ErrorSettings& GetErrorSettings();

// Records `message` at the 1-based `position` of `code`'s source as the
// compile or run-time error, with line, column and the line's text, unless
// an error is already recorded (only the first error of a pass counts).
void FormatCodeError(const CCode* code, int position, std::string_view message);
namespace error_detail {
extern bool g_compile_error;
}  // namespace error_detail
inline bool CompileErrorFlag() { return error_detail::g_compile_error; }
// Every compilation pass and execution starts with this.
inline void ClearCompileError() { error_detail::g_compile_error = false; }
const std::string& RecordedMessage();
// Replaces the recorded message (a script call prefixes its name).
void SetRecordedMessage(std::string text);
// The recorded error before it was formatted: the position in the code's
// source (clamped as the message counts it) and the message given.
int RecordedPosition();
const std::string& RecordedProblem();

// Shows and logs `text`; a fatal report (or abort-on-errors) ends the game.
void ReportError(const std::string& text, bool fatal);
// Prefixes the current event (object, event, action) and reports.
void ReportErrorInContext(const std::string& message, bool fatal);

// The event being performed, as error messages name it.
struct EventContext {
  bool time_line = false;
  int action_index = 0;        // counted from 0
  int step = 0;                // the time-line moment
  std::string time_line_name;  // for a time-line moment
  std::string event_name;      // the event's display name, e.g. "Step Event"
  std::string object_name;
};
// Fills the context and answers true while an event or time-line moment is
// being performed. Without a provider, messages carry no context.
using EventContextProvider = std::function<bool(EventContext& context)>;
void SetEventContextProvider(EventContextProvider provider);

// For games run from their project folder: names the file and line that hold
// the code at the 1-based `position` of `source` ("scripts/scr_a.lxs:3"),
// told the event being performed (null outside events), or "" when it does
// not know. The formatter adds the place after its message.
using CodeLocator =
    std::function<std::string(std::string_view source, int position, const EventContext* event)>;
void SetCodeLocator(CodeLocator locator);

// Called once by the first fatal report: the main loop ends the game with
// the abort code.
void SetAbortRequestHandler(std::function<void()> handler);
// Told about every report that is not ignored (after the abort), with the
// final text; for hosts that print errors themselves.
void SetErrorObserver(std::function<void(const std::string& text, bool fatal)> observer);

// State behind error_occurred and error_last.
bool ErrorOccurred();
void SetErrorOccurred(bool value);
const std::string& LastError();
void SetLastError(std::string text);
bool Aborting();

// Back to the state at program start (tests, a fresh run).
void ResetErrorState();

}  // namespace lx
