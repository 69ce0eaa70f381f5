/*
 * Turns a plain-text script of input events into step-stamped events, turns events back into that
 * text, and plays or records them while a game runs. PrepareInputScript reads and parses the
 * script and opens the recording into a ScriptRun held in the global g_run. AttachInputScript then
 * hooks that run into the input devices and chains it into the main loop's before-step hook.
 * Before each step the hook delivers every scripted event whose step has come and writes the
 * recorded lines gathered so far. StopInputScript flushes the recording, drops the run and, if it
 * was attached, restores the previous hook and clears the device hooks; Prepare must come before
 * Attach.
 */
#include "runner/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "functions/random.h"
#include "platform/text_encoding.h"
#include "world/main_loop.h"

namespace lx {

namespace {

// The position of a name here is the axis code stored in the event, so the parser and
// FormatInputLine depend on this order.
constexpr const char* kAxisNames[RJoystickState::kAxisCount] = {"x", "y", "z", "r", "u", "v"};
// A button's code is its position plus one: left is 1, right is 2, middle is 3.
constexpr const char* kButtonNames[3] = {"left", "right", "middle"};
// Listed in every message about an unknown or missing event word.
constexpr const char* kEventWords = "events are key, text, mouse, button, wheel and joystick";

// ---- Parsing -------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  // Leading spaces and tabs are skipped, then the run of non-blank characters is taken; `rest`
  // keeps everything after the word, including the blank that ended it. For rest "  12 key" the
  // word is "12" and rest becomes " key"; on blank input the word is empty and rest is emptied.
  size_t i = 0;
  while (i < rest.size() && IsSpace(rest[i])) ++i;
  size_t j = i;
  while (j < rest.size() && !IsSpace(rest[j])) ++j;
  std::string_view word = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return word;
}

// std::from_chars rejects a leading '+', so one is stripped first; the whole text must be consumed
// and must fit T, so "+7" gives 7 while "7x", "" and out-of-range numbers fail.
template <typename T>
bool ParseInteger(std::string_view text, T& out) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// Same rules as ParseInteger, and also refuses the infinities and NaN that from_chars accepts, so
// "inf" fails.
bool ParseNumber(std::string_view text, double& out) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

// Returns -1 for any character that is not a hexadecimal digit, which callers test as the failure
// sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters of a text line with its escapes undone; false with
// `problem` set for a broken escape.
bool Unescape(std::string_view text, std::string& out, std::string& problem) {
  // Plain characters gather in `utf8` and are converted to Latin-1 as one run, so a multi-byte
  // character is never split by the conversion.
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      utf8 += text[i];
      continue;
    }
    // Escaped bytes are bytes already: the UTF-8 before them is converted
    // first.
    out += platform::Utf8ToLatin1(utf8);
    utf8.clear();
    // A backslash as the last character has nothing to escape.
    if (i + 1 >= text.size()) {
      problem = "a backslash ends the text (write \\\\ for a backslash)";
      return false;
    }
    // The pre-increment consumes the escape letter, so the loop's own ++i moves to the character
    // after it.
    const char c = text[++i];
    switch (c) {
      case '\\':
        out += '\\';
        break;
      case 'b':
        out += '\b';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'x': {
        // A digit past the end of the text counts as missing; "\x41" gives 4*16+1 = 65, while
        // "\x4" fails.
        const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          problem = "\\x needs two hexadecimal digits";
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's ++i then moves past the second.
        i += 2;
        break;
      }
      default:
        problem = std::string("unknown escape \\") + c +
                  " (escapes are \\\\, \\b, \\t, \\r, \\e and \\xHH)";
        return false;
    }
  }
  // Converts the plain characters after the last escape.
  out += platform::Utf8ToLatin1(utf8);
  return true;
}

// One line that holds an event (not blank, no comment line). False with
// `problem` set.
bool ParseEvent(std::string_view line, RScriptedInput& out, std::string& problem) {
  // `line` starts at its first non-blank character; the first word is the step and the second the
  // event kind.
  std::string_view rest = line;
  const std::string_view step_word = NextWord(rest);
  // Steps start at 1, so 0, negative numbers and non-numbers are refused.
  if (!ParseInteger(step_word, out.step) || out.step < 1) {
    problem = "\"" + std::string(step_word) + "\" is no step (steps are whole numbers from 1)";
    return false;
  }
  const std::string_view kind = NextWord(rest);
  RInputEvent& e = out.event;
  // The event is reset so that fields not set by this kind keep their defaults.
  e = RInputEvent();

  if (kind == "text") {
    // One space or tab after the word; the characters are the rest.
    if (rest.size() < 2 || !IsSpace(rest[0])) {
      problem = "text needs the characters typed after it";
      return false;
    }
    e.kind = InputEventKind::kText;
    return Unescape(rest.substr(1), e.text, problem);
  }

  // The remaining words; a # starts a comment.
  std::vector<std::string_view> words;
  // Words are collected up to the first one starting with '#'; everything after it is comment.
  for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
    if (w[0] == '#') break;
    words.push_back(w);
  }
  // The count must match exactly, so extra words are an error as well as missing ones.
  auto expect = [&](size_t count, const char* form) {
    if (words.size() == count) return true;
    problem = "expected \"STEP " + std::string(form) + "\"";
    return false;
  };
  auto press_or_release = [&](std::string_view w, bool& down) {
    if (w == "press" || w == "release") {
      down = w == "press";
      return true;
    }
    problem = "\"" + std::string(w) + "\" is neither press nor release";
    return false;
  };

  if (kind == "key") {
    if (!expect(2, "key press|release CODE")) return false;
    bool down = false;
    if (!press_or_release(words[0], down)) return false;
    // Key codes are limited to 0..255.
    if (!ParseInteger(words[1], e.code) || e.code < 0 || e.code > 255) {
      problem = "\"" + std::string(words[1]) + "\" is no key code (codes are 0 to 255)";
      return false;
    }
    e.kind = down ? InputEventKind::kKeyDown : InputEventKind::kKeyUp;
    return true;
  }
  if (kind == "mouse") {
    if (!expect(2, "mouse X Y")) return false;
    // Any integers that fit x and y are accepted, negative ones included.
    if (!ParseInteger(words[0], e.x) || !ParseInteger(words[1], e.y)) {
      problem = "the mouse needs a window point of two whole numbers";
      return false;
    }
    e.kind = InputEventKind::kMouseMove;
    return true;
  }
  if (kind == "button") {
    if (!expect(2, "button press|release left|right|middle")) return false;
    bool down = false;
    if (!press_or_release(words[0], down)) return false;
    const auto* found = std::find(std::begin(kButtonNames), std::end(kButtonNames), words[1]);
    if (found == std::end(kButtonNames)) {
      problem = "\"" + std::string(words[1]) + "\" is no button (left, right or middle)";
      return false;
    }
    e.kind = down ? InputEventKind::kButtonDown : InputEventKind::kButtonUp;
    // Stores position plus one, so left is 1.
    e.code = static_cast<int32_t>(found - std::begin(kButtonNames)) + 1;
    return true;
  }
  if (kind == "wheel") {
    if (!expect(1, "wheel up|down")) return false;
    if (words[0] != "up" && words[0] != "down") {
      problem = "the wheel turns up or down, not \"" + std::string(words[0]) + "\"";
      return false;
    }
    e.kind = InputEventKind::kWheel;
    // Up is stored as 1 and down as -1.
    e.code = words[0] == "up" ? 1 : -1;
    return true;
  }
  if (kind == "joystick") {
    // At least three words must follow before the axis, button or pov form is checked, and the
    // stick number must be 1 or 2.
    if (words.size() < 3 || !ParseInteger(words[0], e.stick) || e.stick < 1 || e.stick > 2) {
      problem = "expected \"STEP joystick N axis|button|pov ...\" with N 1 or 2";
      return false;
    }
    const std::string_view what = words[1];
    if (what == "axis") {
      if (!expect(4, "joystick N axis x|y|z|r|u|v VALUE")) return false;
      const auto* found = std::find(std::begin(kAxisNames), std::end(kAxisNames), words[2]);
      if (found == std::end(kAxisNames)) {
        problem = "\"" + std::string(words[2]) + "\" is no axis (x, y, z, r, u or v)";
        return false;
      }
      // A recorded joystick may lie a hair past 1: position 65535.
      if (!ParseNumber(words[3], e.value) || e.value < -1 || e.value > AxisValue(65535)) {
        problem = "\"" + std::string(words[3]) + "\" is no axis value (from -1 to 1)";
        return false;
      }
      e.kind = InputEventKind::kJoystickAxis;
      // The axis code is the name's position, 0 for x up to 5 for v.
      e.code = static_cast<int32_t>(found - std::begin(kAxisNames));
      return true;
    }
    if (what == "button") {
      if (!expect(4, "joystick N button B press|release")) return false;
      if (!ParseInteger(words[2], e.code) || e.code < 1 || e.code > 32) {
        problem = "\"" + std::string(words[2]) + "\" is no joystick button (1 to 32)";
        return false;
      }
      bool down = false;
      if (!press_or_release(words[3], down)) return false;
      e.kind = down ? InputEventKind::kJoystickButtonDown : InputEventKind::kJoystickButtonUp;
      return true;
    }
    if (what == "pov") {
      if (!expect(3, "joystick N pov DEGREES")) return false;
      // -1 means centred; otherwise 0 to 360 inclusive.
      if (!ParseNumber(words[2], e.value) || (e.value != -1 && (e.value < 0 || e.value > 360))) {
        problem = "\"" + std::string(words[2]) + "\" is no point of view (0 to 360, -1 centred)";
        return false;
      }
      e.kind = InputEventKind::kJoystickPov;
      return true;
    }
    problem = "a joystick event is axis, button or pov, not \"" + std::string(what) + "\"";
    return false;
  }
  // A line holding only a step gets a different message from one with an unknown event word.
  problem = kind.empty() ? std::string("the step needs an event (") + kEventWords + ")"
                         : "\"" + std::string(kind) + "\" is no event (" + kEventWords + ")";
  return false;
}

// ---- Writing -------------------------------------------------------------------------

std::string Escape(const std::string& text) {
  // Reverses Unescape: runs of printable characters are converted from Latin-1 to UTF-8 together,
  // the five named bytes get their letter escapes, and other control bytes and 127 become \xHH in
  // upper case, so byte 1 becomes "\x01". Bytes of 128 and above stay plain and are converted to
  // UTF-8.
  std::string plain, out;
  auto flush = [&] {
    out += platform::Latin1ToUtf8(plain);
    plain.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    switch (c) {
      case '\\':
        escape = "\\\\";
        break;
      case 8:
        escape = "\\b";
        break;
      case 9:
        escape = "\\t";
        break;
      case 13:
        escape = "\\r";
        break;
      case 27:
        escape = "\\e";
        break;
      default:
        break;
    }
    // Spaces at the end of a line do not survive every editor.
    const bool trailing_space = c == ' ' && text.find_first_not_of(' ', i) == std::string::npos;
    if (!escape && c >= 32 && c != 127 && !trailing_space) {
      plain += static_cast<char>(c);
      continue;
    }
    flush();
    if (escape) {
      out += escape;
    } else {
      // Room for a backslash, 'x', two digits and the terminator.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  flush();
  return out;
}

// The shortest text that reads back as the same real.
std::string Number(double value) {
  // std::to_chars without a format writes the shortest text that reads back as the same double;
  // "0" is written if it does not fit the buffer.
  char buffer[32];
  auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, p) : "0";
}

// ---- Playing and recording -------------------------------------------------------

struct ScriptRun {
  // Sorted by step, with file order kept within a step, so playing only moves forward through it.
  std::vector<RScriptedInput> events;
  bool scripted = false;  // an input file is played
  // Set once the hooks are installed, so StopInputScript knows whether there is anything to undo.
  bool attached = false;
  size_t next = 0;  // the first event not delivered yet
  // Counts the calls of BeforeStep, so during the first step it is 1, matching the script's first
  // step.
  int64_t steps_begun = 0;
  // The step that events delivered now reach.
  int64_t stamp = 1;
  // Closed with fclose when the run is reset or destroyed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> record{nullptr, std::fclose};
  std::string record_name;
  // Recorded lines wait here and are written and flushed once per step by Flush.
  std::string pending_lines;

  void Flush() {
    // Does nothing without a recording file or with nothing waiting.
    if (!record || pending_lines.empty()) return;
    std::fwrite(pending_lines.data(), 1, pending_lines.size(), record.get());
    std::fflush(record.get());
    pending_lines.clear();
  }

  // Delivers the events up to `step`.
  void PlayUpTo(int64_t step) {
    // Because events are sorted, this delivers a prefix: with events at steps 1, 1 and 3,
    // PlayUpTo(2) delivers the first two and leaves next at 2.
    while (next < events.size() && events[next].step <= step) {
      DeliverInput(events[next++].event, InputSource::kScript);
    }
  }

  // Order matters: stamp is set to the new step before playing, so events observed during the play
  // are recorded with that step; afterwards stamp moves to the following step, because input
  // arriving during this step can only be delivered by the next BeforeStep, and a replay must then
  // deliver it at that same point.
  void BeforeStep() {
    ++steps_begun;
    stamp = steps_begun;
    // The pointer stays at the scripted point even when the window moves,
    // so that the window functions see what the mouse phase sees.
    const RInputDevices& devices = InputDevices();
    if (scripted && devices.place_pointer) devices.place_pointer(devices.mouse_x, devices.mouse_y);
    PlayUpTo(steps_begun);
    // From now on, what arrives reaches the next step.
    stamp = steps_begun + 1;
    Flush();
  }

  // The next step's events, early (a wait for a key or a click).
  bool Bring() {
    // All events of the earliest pending step are delivered now, even if that step has not begun;
    // next moves past them, so BeforeStep does not deliver them again. False once the script is
    // used up.
    if (next >= events.size()) return false;
    PlayUpTo(events[next].step);
    return true;
  }
};

// The one active run, null when none is prepared; the captureless hook lambdas reach it through
// this global.
std::unique_ptr<ScriptRun> g_run;

// Installed hooks are set back to what they were.
std::function<void()> g_previous_before_step;

// Only regular files are read; binary mode keeps \r, which ParseInputScript strips itself.
bool ReadFile(const std::string& path, std::string& text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Lines are split at \n and one trailing \r is dropped, so CRLF files parse the same. Blank lines
// and those whose first non-blank is # are skipped but still counted, so the number in an error is
// the line in the file. Parsing stops at the first bad line; `out` is cleared first.
bool ParseInputScript(std::string_view text, const std::string& file_name,
                      std::vector<RScriptedInput>& out, std::string& error) {
  out.clear();
  size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest of the text is the last line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    RScriptedInput event;
    std::string problem;
    if (!ParseEvent(line.substr(first), event, problem)) {
      error = file_name + ":" + std::to_string(line_number) + ": " + problem;
      return false;
    }
    out.push_back(std::move(event));
  }
  // A stable sort keeps file order within a step: lines "3 key press 1", "1 wheel up", "3 key
  // release 1" play the wheel first, then the press before the release.
  std::stable_sort(out.begin(), out.end(), [](const RScriptedInput& a, const RScriptedInput& b) {
    return a.step < b.step;
  });
  return true;
}

// Codes outside the known ranges are written as "left" or axis "x", so the line always parses
// back.
std::string FormatInputLine(int64_t step, const RInputEvent& e) {
  std::string line = std::to_string(step) + " ";
  auto stick = [&] { return "joystick " + std::to_string(e.stick) + " "; };
  switch (e.kind) {
    case InputEventKind::kKeyDown:
    case InputEventKind::kKeyUp:
      line += std::string("key ") + (e.kind == InputEventKind::kKeyDown ? "press " : "release ") +
              std::to_string(e.code);
      break;
    case InputEventKind::kText:
      line += "text " + Escape(e.text);
      break;
    case InputEventKind::kMouseMove:
      line += "mouse " + std::to_string(e.x) + " " + std::to_string(e.y);
      break;
    case InputEventKind::kButtonDown:
    case InputEventKind::kButtonUp:
      line += std::string("button ") +
              (e.kind == InputEventKind::kButtonDown ? "press " : "release ") +
              (e.code >= 1 && e.code <= 3 ? kButtonNames[e.code - 1] : "left");
      break;
    case InputEventKind::kWheel:
      line += e.code > 0 ? "wheel up" : "wheel down";
      break;
    case InputEventKind::kJoystickAxis:
      line += stick() + "axis " +
              (e.code >= 0 && e.code < RJoystickState::kAxisCount ? kAxisNames[e.code] : "x") +
              " " + Number(e.value);
      break;
    case InputEventKind::kJoystickButtonDown:
    case InputEventKind::kJoystickButtonUp:
      line += stick() + "button " + std::to_string(e.code) +
              (e.kind == InputEventKind::kJoystickButtonDown ? " press" : " release");
      break;
    case InputEventKind::kJoystickPov:
      // Any negative point of view is written as -1, the only negative value the parser accepts.
      line += stick() + "pov " + Number(e.value < 0 ? -1 : e.value);
      break;
  }
  return line;
}

// Any earlier run is stopped first. With neither file named, no run is made and AttachInputScript
// does nothing. On failure the new run is destroyed, closing a recording it opened, and g_run
// stays null.
bool PrepareInputScript(const InputScriptOptions& options, std::string& error) {
  StopInputScript();
  if (options.input_file.empty() && options.record_file.empty()) return true;
  auto run = std::make_unique<ScriptRun>();
  run->scripted = !options.input_file.empty();

  if (!options.input_file.empty()) {
    std::string text;
    if (!ReadFile(options.input_file, text)) {
      error = options.input_file + ": the input file cannot be read";
      return false;
    }
    if (!ParseInputScript(text, options.input_file, run->events, error)) return false;
  }
  if (!options.record_file.empty()) {
    run->record.reset(std::fopen(options.record_file.c_str(), "w"));
    if (!run->record) {
      error = options.record_file + ": the input recording cannot be written (" +
              std::strerror(errno) + ")";
      return false;
    }
    run->record_name = options.record_file;
    // The run's every seeding takes this seed, so that a replay with it
    // draws the same numbers.
    FixRandomSeed(options.seed);
    SeedRandomFromClock();
    // The header lines start with #, so a recording reads back as a script.
    run->pending_lines = "# Ludrix input recording\n# seed " + std::to_string(options.seed) +
                         "\n# replay: --input " + options.record_file + " --seed " +
                         std::to_string(options.seed) + "\n";
    // Written at once, so the file holds the seed even if the game never reaches a step.
    run->Flush();
  }
  g_run = std::move(run);
  return true;
}

// Works once per prepared run and does nothing without one.
void AttachInputScript() {
  if (!g_run || g_run->attached) return;
  g_run->attached = true;
  RInputDevices& devices = InputDevices();
  if (g_run->scripted) {
    // The script drives the mouse and the joysticks it names.
    devices.scripted = true;
    // Each stick number named by a joystick event that is not already present is set up with every
    // axis, 32 buttons and a point of view; a present stick is left as it is. The parser keeps the
    // number at 1 or 2.
    for (const RScriptedInput& s : g_run->events) {
      const bool stick_event = s.event.kind == InputEventKind::kJoystickAxis ||
                               s.event.kind == InputEventKind::kJoystickButtonDown ||
                               s.event.kind == InputEventKind::kJoystickButtonUp ||
                               s.event.kind == InputEventKind::kJoystickPov;
      if (!stick_event) continue;
      RJoystickState& stick = devices.joysticks[static_cast<size_t>(s.event.stick - 1)];
      if (stick.present) continue;
      stick = RJoystickState();
      stick.present = true;
      stick.name = "Scripted joystick " + std::to_string(s.event.stick);
      stick.axes = RJoystickState::kAxisCount;
      stick.buttons = 32;
      stick.has_pov = true;
    }
    // False when no run is left or its script is used up.
    devices.bring_input = [] { return g_run && g_run->Bring(); };
  }
  if (g_run->record) {
    // Each observed event is queued with the step it reaches, and written at the next BeforeStep
    // or at stop.
    devices.observe = [](const RInputEvent& e) {
      if (g_run) g_run->pending_lines += FormatInputLine(g_run->stamp, e) + "\n";
    };
  }
  StepHooks& hooks = GetStepHooks();
  // The hook that was installed before keeps running, before the script's own step work.
  g_previous_before_step = hooks.before_step;
  hooks.before_step = [] {
    if (g_previous_before_step) g_previous_before_step();
    if (g_run) g_run->BeforeStep();
  };
}

// The recording is flushed before the reset closes it. A run that was never attached left no
// hooks, so nothing else is undone; otherwise the saved before-step hook is put back and the
// device hooks are cleared.
void StopInputScript() {
  if (!g_run) return;
  g_run->Flush();
  const bool attached = g_run->attached;
  g_run.reset();
  if (!attached) return;
  GetStepHooks().before_step = std::move(g_previous_before_step);
  g_previous_before_step = nullptr;
  RInputDevices& devices = InputDevices();
  devices.scripted = false;
  devices.observe = nullptr;
  devices.bring_input = nullptr;
}

}  // namespace lx
