// What the program was started with, as game code sees it: its own path
// and the parameters meant for the game.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lx {

// Given by the runner at start-up.
void SetProgramParameters(std::string program_path, std::vector<std::string> parameters);

const std::string& ProgramPath();
const std::vector<std::string>& ProgramParameters();
// The folder holding the program's path, "" while it is unknown.
std::string ProgramDirectory();

// A Windows command line split into arguments the way its programs split
// theirs: blanks separate; double quotes group, and "" inside quotes is one
// quote; backslashes are literal except before a quote, where each pair
// gives one backslash and an odd one makes the quote literal.
std::vector<std::string> SplitCommandLine(std::string_view text);

}  // namespace lx
