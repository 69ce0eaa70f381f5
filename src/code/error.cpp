/*
 * Keeps one process-wide error state behind the functions of error.h. FormatCodeError records the
 * first compile or run-time error of a pass as text that names the line and column.
 * ReportErrorInContext puts the current event in front of a message. ReportError shows the text in
 * a message box, appends it to game_errors.log, tells the observer and, when the report is fatal,
 * calls the abort handler. The recorded text and the reported text are kept apart: a caller reads
 * RecordedMessage after a failed run and passes it to a reporter. Once aborting is set, every
 * later report is dropped until ResetErrorState.
 */
#include "code/error.h"

#include <cstdio>

#include "code/code.h"
#include "platform/platform.h"

namespace lx {

namespace error_detail {
bool g_compile_error = false;
}  // namespace error_detail

namespace {

// Held in one function-local static, so it is built on first use by whichever function calls in
// first.
struct ErrorState {
  ErrorSettings settings;
  std::string recorded;
  int recorded_position = 0;
  std::string recorded_problem;
  bool occurred = false;
  std::string last;
  // True until the first log write: that open truncates game_errors.log and later opens append.
  bool first_log_write = true;
  bool aborting = false;
  EventContextProvider context;
  std::function<void()> abort_handler;
  std::function<void(const std::string&, bool)> observer;
  CodeLocator locator;
};
ErrorState& State() {
  static ErrorState s;
  return s;
}

void AppendToLog(const std::string& text) {
  ErrorState& s = State();
  // Binary mode writes the \r\n separators unchanged. The flag drops before the open is checked,
  // so if the first open fails, later writes append rather than truncate.
  std::FILE* f = std::fopen("game_errors.log", s.first_log_write ? "wb" : "ab");
  s.first_log_write = false;
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputs("\r\n\r\n\r\n", f);
  std::fclose(f);
}

}  // namespace

void SetErrorSettings(const ErrorSettings& settings) { State().settings = settings; }
const ErrorSettings& GetErrorSettings() { return State().settings; }

void FormatCodeError(const CCode* code, int position, std::string_view message) {
  ErrorState& s = State();
  // Checked before any field changes, so a later error of the same pass leaves the first error's
  // text, position and problem intact.
  if (error_detail::g_compile_error) return;
  error_detail::g_compile_error = true;
  s.recorded.clear();
  s.recorded_position = position;
  s.recorded_problem = std::string(message);
  if (!code) {
    s.recorded = std::string(message);
    return;
  }
  const std::string& src = code->source();
  const int len = static_cast<int>(src.size());
  // Clamped into 1 to the source length: with a 10-character source, position 25 becomes 10 and
  // position 0 becomes 1; RecordedPosition returns this clamped value.
  int pos = position > len ? len : position;
  if (pos < 1) pos = 1;
  s.recorded_position = pos;
  // Only carriage returns break lines; a line feed after one belongs to the
  // next line.
  int line = 1;
  int line_start = 0;  // index of the first character of the position's line
  for (int i = 0; i < pos && i < len; ++i) {
    if (src[i] == '\r') {
      ++line;
      line_start = i + 1;
    }
  }
  const int column = pos - line_start;
  size_t line_end = src.find('\r', static_cast<size_t>(line_start));
  if (line_end == std::string::npos) line_end = src.size();
  std::string_view line_text(src.data() + line_start, line_end - line_start);

  std::string& out = s.recorded;
  // Program code quotes only the failing line; other kinds of code quote the whole source and give
  // no line number.
  if (code->kind() == kProgramCode) {
    out += "Error in code at line ";
    out += std::to_string(line);
    out += ":\r   ";
    out += line_text;
    out += "\r\rat position ";
  } else {
    out += "Error in expression:";
    out += src;
    out += "\r position ";
  }
  out += std::to_string(column);
  out += ": ";
  out += message;

  // The locator gets the clamped position, and the event context only while the provider reports
  // an event; an empty answer adds nothing.
  if (s.locator) {
    EventContext context;
    const bool in_event = s.context && s.context(context);
    std::string place = s.locator(src, pos, in_event ? &context : nullptr);
    if (!place.empty()) out += "\r\rin " + place;
  }
}

const std::string& RecordedMessage() { return State().recorded; }
void SetRecordedMessage(std::string text) { State().recorded = std::move(text); }
int RecordedPosition() { return State().recorded_position; }
const std::string& RecordedProblem() { return State().recorded_problem; }

void ReportError(const std::string& text, bool fatal) {
  ErrorState& s = State();
  if (s.aborting) return;
  // Abort-on-errors makes every report fatal, so its box offers only Abort.
  if (s.settings.abort) fatal = true;
  if (s.settings.display) {
    platform::MessageRequest box;
    box.text = text;
    box.icon = platform::MessageIcon::Error;
    if (fatal) {
      box.buttons = {platform::Button::Abort};
      box.default_button = platform::Button::Abort;
    } else {
      box.buttons = {platform::Button::Abort, platform::Button::Ignore};
      box.default_button = platform::Button::Ignore;
    }
    // Pressing Abort in the Abort/Ignore box makes a non-fatal report fatal.
    if (platform::GetDialogs().ShowMessage(box) == platform::Button::Abort) fatal = true;
  }
  if (s.settings.log) AppendToLog(text);
  // error_last and error_occurred change even when nothing is shown or logged.
  s.last = text;
  s.occurred = true;
  if (s.observer) s.observer(text, fatal);
  if (fatal) {
    // Set before the handler runs, so a report made from inside the handler, or any later one,
    // returns at once.
    s.aborting = true;
    if (s.abort_handler) s.abort_handler();
  }
}

void ReportErrorInContext(const std::string& message, bool fatal) {
  // With no context, a fatal "x" is reported as "FATAL x". With a context and action_index 0, the
  // text starts "FATAL ERROR in\r\naction number 1".
  std::string text = fatal ? "FATAL " : "";
  EventContext c;
  const EventContextProvider& provider = State().context;
  if (!provider || !provider(c)) {
    ReportError(text + message, fatal);
    return;
  }
  text += "ERROR in\r\naction number ";
  text += std::to_string(c.action_index + 1);
  text += "\r\n";
  if (c.time_line) {
    text += "at time step " + std::to_string(c.step) + "\r\nof time line " + c.time_line_name;
  } else {
    text += "of " + c.event_name + "\r\nfor object " + c.object_name;
  }
  text += ":\r\n\r\n";
  text += message;
  ReportError(text, fatal);
}

void SetEventContextProvider(EventContextProvider provider) {
  State().context = std::move(provider);
}
void SetAbortRequestHandler(std::function<void()> handler) {
  State().abort_handler = std::move(handler);
}
void SetErrorObserver(std::function<void(const std::string&, bool)> observer) {
  State().observer = std::move(observer);
}
void SetCodeLocator(CodeLocator locator) { State().locator = std::move(locator); }

bool ErrorOccurred() { return State().occurred; }
void SetErrorOccurred(bool value) { State().occurred = value; }
const std::string& LastError() { return State().last; }
void SetLastError(std::string text) { State().last = std::move(text); }
bool Aborting() { return State().aborting; }

// Only the per-run state goes back; the settings, context provider, abort handler, observer and
// locator stay installed.
void ResetErrorState() {
  ErrorState& s = State();
  error_detail::g_compile_error = false;
  s.recorded.clear();
  s.recorded_position = 0;
  s.recorded_problem.clear();
  s.occurred = false;
  s.last.clear();
  s.first_log_write = true;
  s.aborting = false;
}

}  // namespace lx
