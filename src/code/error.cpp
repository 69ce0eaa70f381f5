// First cut: state only. Formatting, display, the log and the abort request
// are completed with the front end of the language.
#include "code/error.h"

namespace lx {

namespace {
struct ErrorState {
  ErrorSettings settings;
  bool flag = false;
  std::string recorded;
  bool occurred = false;
  std::string last;
  bool aborting = false;
};
ErrorState& State() {
  static ErrorState s;
  return s;
}
}  // namespace

void SetErrorSettings(const ErrorSettings& settings) { State().settings = settings; }

void FormatCodeError(const CCode*, int, std::string_view message) {
  if (State().flag) return;
  State().flag = true;
  State().recorded = std::string(message);
}
bool CompileErrorFlag() { return State().flag; }
void ClearCompileError() { State().flag = false; }
const std::string& RecordedMessage() { return State().recorded; }

void ReportError(const std::string& text, bool fatal) {
  if (State().aborting) return;
  State().last = text;
  State().occurred = true;
  if (fatal || State().settings.abort) State().aborting = true;
}
void ReportErrorInContext(const std::string& message, bool fatal) { ReportError(message, fatal); }

bool ErrorOccurred() { return State().occurred; }
void SetErrorOccurred(bool value) { State().occurred = value; }
const std::string& LastError() { return State().last; }
void SetLastError(std::string text) { State().last = std::move(text); }
bool Aborting() { return State().aborting; }

}  // namespace lx
