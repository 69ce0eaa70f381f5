/*
 * Runs game code once outside any game, for --exec and --eval. RunCodeMain reads the text, turns
 * every line break into a carriage return and line feed, splits off the "#define" scripts,
 * compiles the scripts and then the main program, and runs it with one instance in a one-room
 * world. Errors reach the terminal through an observer that counts them and prints them with
 * PrintError. Once the language is set up, every path clears the observer and frees the scripts
 * before returning.
 */
#include "runner/code_runner.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "code/code.h"
#include "code/error.h"
#include "code/interpreter.h"
#include "code/variables.h"
#include "code/world_access.h"
#include "functions/function_tables.h"
#include "world/instance.h"
#include "world/room_runtime.h"

namespace lx {

namespace {

// Messages use carriage returns as line breaks; a terminal wants line feeds.
void PrintError(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A carriage return followed by a line feed becomes a single line feed, so tool-style text
      // prints no blank lines between its lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  out += '\n';
  // Standard output is flushed first so that debug messages printed before the error still appear
  // before it when both streams share a terminal.
  std::fflush(stdout);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

// The line must start with exactly "#define " and one space; the name runs to the next blank, tab
// or line break, so "#define foo bar\r\n" gives "foo".
bool StartsWithDefine(std::string_view line, std::string& name) {
  if (line.substr(0, 8) != "#define ") return false;
  std::string_view rest = line.substr(8);
  size_t b = rest.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  size_t e = rest.find_first_of(" \t\r\n", b);
  name = std::string(rest.substr(b, e == std::string_view::npos ? e : e - b));
  return true;
}

}  // namespace

// Lines before the first define go to main. Each define line is dropped and opens a new script,
// whose source collects the following lines with their line endings kept.
CodeFile SplitCodeFile(const std::string& text) {
  CodeFile file;
  std::string* current = &file.main;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + pos, next - pos);
    std::string name;
    if (StartsWithDefine(line, name)) {
      file.scripts.push_back({true, name, ""});
      // `current` is aimed at the new back element right after each push_back, since the push may
      // move the earlier scripts.
      current = &file.scripts.back().source;
    } else {
      current->append(line);
    }
    pos = next;
  }
  return file;
}

std::string WithToolLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A '\r' is added only where none comes just before the '\n', so "a\nb\r\n" becomes
    // "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

int RunCodeMain(const RunOptions& options) {
  std::string text;
  if (options.has_eval) {
    text = options.eval_code;
  } else {
    std::ifstream in(options.exec_file, std::ios::binary);
    bool read = static_cast<bool>(in);
    // A folder opens but throws on the first read.
    try {
      if (read) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      read = false;
    }
    // in.bad() catches read failures that did not throw.
    if (!read || in.bad()) {
      std::fprintf(stderr, "ludrix: cannot read %s\n", options.exec_file.c_str());
      return kExitCannotStart;
    }
  }

  InitialiseLanguage();
  SetUninitialisedAreZero(false);
  ErrorSettings settings;
  settings.display = false;  // printed below instead, with terminal line breaks
  SetErrorSettings(settings);
  int reports = 0;
  SetErrorObserver([&reports](const std::string& message, bool) {
    ++reports;
    PrintError(message);
  });

  // Line breaks are normalised before splitting, so the main program and the scripts both see
  // carriage return and line feed pairs.
  CodeFile file = SplitCodeFile(WithToolLineBreaks(text));
  SetScripts(file.scripts);
  int status = kExitOk;
  if (!CompileScripts()) {
    status = kExitCannotStart;
  } else {
    CCode code(file.main, false);
    if (!code.Compile()) {
      // A failed main compile prints RecordedMessage directly.
      PrintError(RecordedMessage());
      status = kExitCannotStart;
    } else {
      // An empty room holding the one instance, so that code can make
      // more (instance_copy) and visit them.
      std::vector<std::unique_ptr<CRunRoom>> rooms;
      rooms.push_back(std::make_unique<CRunRoom>());
      CInstance* self =
          rooms[0]->AppendInstance(std::make_unique<CInstance>(kFirstInstanceId, 0));
      ReplaceRunRooms(std::move(rooms), 0);
      RValue result;
      bool ok = RunCode(self, self, &code, result);
      // The world is emptied again (no rooms, index -1) before the status is decided.
      ReplaceRunRooms({}, -1);
      // Any reported error gives status 2, even when RunCode itself returned true.
      if (!ok || reports > 0) status = kExitFatal;
    }
  }
  SetErrorObserver(nullptr);
  FreeScripts();
  return status;
}

}  // namespace lx
