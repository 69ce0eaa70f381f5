/*
 * Compiles each piece of a project's code against a given game without running it. LentGame swaps
 * that game into the global game-data slot for the duration of a check and on destruction frees
 * the scripts, clears the resource name finder, redefines the builtin constants and swaps back.
 * CheckProjectCode sets up the language, names, scripts and constants in a fixed order before
 * compiling, then records each failure with the place of its piece.
 */
#include "tools/code_check.h"

#include <filesystem>
#include <utility>

#include "code/code.h"
#include "code/constants.h"
#include "code/error.h"
#include "code/game_code.h"
#include "code/scripts.h"
#include "functions/function_tables.h"

namespace lx {

namespace {

// Puts the game where the compiler looks for names for the time of a check.
class LentGame {
 public:
  // The caller's data and the global trade contents; while lent, `data` holds what the global
  // held.
  explicit LentGame(GameData& data) : data_(data) { std::swap(GetGameData(), data_); }
  // Tables built from the lent game are reset before the swap restores the global's contents.
  ~LentGame() {
    FreeScripts();
    SetResourceNameFinder(nullptr);
    DefineBuiltinConstants();
    std::swap(GetGameData(), data_);
  }
  LentGame(const LentGame&) = delete;
  LentGame& operator=(const LentGame&) = delete;

 private:
  GameData& data_;
};

// Only values that compile to constant code are defined; the rest are skipped, so no code runs.
void DefineConstantValues(const GameSettings& settings) {
  for (const auto& [name, value] : settings.constants) {
    CCode code(value, true);
    if (!code.Compile() || code.kind() != kConstantCode) continue;
    // Blanks around the name do not count, as when the game defines it.
    size_t b = 0, e = name.size();
    while (b < e && static_cast<unsigned char>(name[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(name[e - 1]) <= ' ') --e;
    DefineConstant(name.substr(b, e - b), code.constant_value());
  }
}

}  // namespace

std::vector<CodeProblem> CheckProjectCode(GameData& data, const ProjectCode& code) {
  InitialiseLanguage();
  LentGame lent(data);
  InstallGameResourceNames();
  LoadScriptsFromGameData(GetGameData());
  DefineBuiltinConstants();
  DefineConstantValues(GetGameData().settings);

  std::vector<CodeProblem> problems;
  for (const CodePiece& piece : code.pieces()) {
    CCode compiled(piece.code, piece.expression);
    if (compiled.Compile()) continue;
    // Positions count from 1.
    const int position = RecordedPosition();
    size_t index = position > 0 ? static_cast<size_t>(position - 1) : 0;
    problems.push_back({code.PlaceOf(piece, index), RecordedProblem()});
  }
  // Cleared after the loop so no error from the check stays recorded.
  ClearCompileError();
  return problems;
}

std::string FormatCodeProblem(const CodeProblem& problem, const std::string& folder) {
  std::string file = (std::filesystem::path(folder) / problem.place.file).string();
  return file + ":" + std::to_string(problem.place.line) + ":" +
         std::to_string(problem.place.column) + ": " + problem.message;
}

}  // namespace lx
