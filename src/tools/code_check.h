// Checking a project's game code before it is packed: every piece is
// compiled as the runner compiles it, nothing is run, and every error is
// reported with the place in the project that holds it.
#pragma once

#include <string>
#include <vector>

#include "data/game_data.h"
#include "tools/project_code.h"

namespace lx {

struct CodeProblem {
  CodePlace place;
  std::string message;  // the compiler's own text
};

// Compiles every piece of `code`, with the resource names, scripts and
// constants of `data` known as they are when the game runs (constants whose
// value is not a constant expression are left out, as working them out
// would run code). Uses the language's global tables and leaves them empty.
std::vector<CodeProblem> CheckProjectCode(GameData& data, const ProjectCode& code);

// "FILE:LINE:COLUMN: message", FILE joined to `folder`.
std::string FormatCodeProblem(const CodeProblem& problem, const std::string& folder);

}  // namespace lx
