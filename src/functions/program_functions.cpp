// Starting programs and opening documents, the command line and the
// environment. Programs get their arguments as a vector: game text never
// becomes a shell command line.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "code/error.h"
#include "functions/file_function_parts.h"
#include "functions/file_streams.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/program_parameters.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"
#include "platform/platform.h"

namespace lx {

namespace {

std::string WorkingDirectory() {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string() : here.string();
}

// A name as a path that cannot be taken for an option.
std::string NotAnOption(std::string path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::string WithoutQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

bool RefusedInSecureMode(const std::string& program) {
  if (!InSecureMode()) return false;
  ReportErrorInContext("In Secure mode you cannot execute program " + program, false);
  return true;
}

// The program to start: a file the name finds from the working folder
// (searched first, as where games keep their tools), else the executable
// of that name in the folders of $PATH. Nothing when there is none, so
// that a program that cannot start is reported even when not waited for.
std::optional<std::string> ProgramToStart(const std::string& name) {
  const std::string path = GamePath(WithoutQuotes(name));
  if (path.empty()) return std::nullopt;
  if (HasFolderSeparator(path)) return path;
  if (IsExistingFile(path)) return "./" + path;
  const std::string search =
      platform::GetSystem().GetEnv("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::string_view folders = search;
  while (true) {
    const size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + path;
    if (IsExistingFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

LX_FUNCTION(ExecuteProgram) {
  const std::string program = args[0].str();
  if (RefusedInSecureMode(program)) return;
  const bool wait = args[2].real() >= 0.5;
  const std::optional<std::string> path = ProgramToStart(program);
  if (!path || !platform::GetSystem().StartProgram(*path, SplitCommandLine(args[1].text()),
                                                   WorkingDirectory(), wait)) {
    ReportErrorInContext("Cannot execute " + program, false);
  }
}

// Documents and addresses go to the desktop's opener.
LX_FUNCTION(ExecuteShell) {
  const std::string target = args[0].str();
  if (RefusedInSecureMode(target)) return;
  std::string path = GamePath(WithoutQuotes(target));
  std::error_code error;
  if (!std::filesystem::exists(path, error)) path = WithoutQuotes(target);  // an address
  if (!platform::GetSystem().OpenWithDesktop(NotAnOption(path), SplitCommandLine(args[1].text()),
                                             WorkingDirectory())) {
    ReportErrorInContext("Cannot execute " + target, false);
  }
}

LX_FUNCTION(ParameterCount) { result.SetReal(static_cast<double>(ProgramParameters().size())); }

LX_FUNCTION(ParameterString) {
  const int64_t n = RoundToInt64(args[0].real());
  const std::vector<std::string>& parameters = ProgramParameters();
  if (n == 0) {
    result.SetString(ProgramPath());
  } else if (n >= 1 && static_cast<uint64_t>(n) <= parameters.size()) {
    result.SetString(parameters[static_cast<size_t>(n - 1)]);
  } else {
    result.SetString("");
  }
}

LX_FUNCTION(EnvironmentGetVariable) {
  std::optional<std::string> value = platform::GetSystem().GetEnv(args[0].str());
  result.SetString(value ? *value : std::string());
}

}  // namespace

void RegisterProgramFunctions() {
  RegisterFunction("execute_program", ExecuteProgram, 3);
  RegisterFunction("execute_shell", ExecuteShell, 2);
  RegisterFunction("parameter_count", ParameterCount, 0);
  RegisterFunction("parameter_string", ParameterString, 1);
  RegisterFunction("environment_get_variable", EnvironmentGetVariable, 1);
}

}  // namespace lx
