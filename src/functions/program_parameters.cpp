/*
 * Keeps the program path and its parameters in one function-local static, which
 * SetProgramParameters replaces as a whole, and splits command-line text into arguments.
 */
#include "functions/program_parameters.h"

#include <filesystem>
#include <utility>

namespace lx {

namespace {

struct Parameters {
  std::string program_path;
  std::vector<std::string> parameters;
};
Parameters& State() {
  static Parameters state;
  return state;
}

}  // namespace

void SetProgramParameters(std::string program_path, std::vector<std::string> parameters) {
  State() = Parameters{std::move(program_path), std::move(parameters)};
}

const std::string& ProgramPath() { return State().program_path; }
const std::vector<std::string>& ProgramParameters() { return State().parameters; }

std::string ProgramDirectory() {
  // With no program path set the directory is empty.
  if (ProgramPath().empty()) return {};
  return std::filesystem::path(ProgramPath()).parent_path().string();
}

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string argument;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      // Backslashes are literal unless a quote follows. With 2n of them the result has n
      // backslashes and the quote toggles quoting; with 2n + 1 it has n backslashes and a literal
      // quote. Example: a, three backslashes, a quote, b becomes a, one backslash, a quote, b.
      if (c == '\\') {
        size_t run = 0;
        while (i < text.size() && text[i] == '\\') ++run, ++i;
        if (i < text.size() && text[i] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2 == 1) {
            argument.push_back('"');
            continue;  // past the quote
          }
        } else {
          argument.append(run, '\\');
        }
        --i;  // the loop steps onto the character after the backslashes
        continue;
      }
      if (c == '"') {
        // Inside quotes a doubled quote gives one literal quote and quoting goes on.
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          argument.push_back('"');
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      argument.push_back(c);
    }
    out.push_back(std::move(argument));
  }
  return out;
}

}  // namespace lx
