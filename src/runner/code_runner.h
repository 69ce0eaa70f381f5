// Trying game code without a game: --exec FILE and --eval CODE.
#pragma once

#include <string>
#include <vector>

#include "code/scripts.h"
#include "runner/command_line.h"

namespace lx {

// Compiles the code of --exec or --eval as a program and runs it once with a
// temporary instance in an empty world. Debug messages go to standard
// output, errors to standard error. Returns 0 on success, 1 when the code
// does not compile (or the file cannot be read), 2 after a run-time error.
int RunCodeMain(const RunOptions& options);

// The text of a code file split into its main program and its scripts: a
// line "#define NAME" starts the script NAME, which runs to the next such
// line or the end.
struct CodeFile {
  std::string main;
  std::vector<ScriptSource> scripts;
};
CodeFile SplitCodeFile(const std::string& text);

// Line breaks as the design tool writes them: a carriage return and a line
// feed (a lone line feed becomes the pair; carriage returns stay).
std::string WithToolLineBreaks(const std::string& text);

}  // namespace lx
