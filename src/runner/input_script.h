// Scripted input and recordings: a text file of input events, one a line,
// each with the step before which it arrives:
//
//   STEP key press|release CODE
//   STEP text CHARS
//   STEP mouse X Y
//   STEP button press|release left|right|middle
//   STEP wheel up|down
//   STEP joystick N axis x|y|z|r|u|v VALUE
//   STEP joystick N button B press|release
//   STEP joystick N pov DEGREES
//
// Lines starting with # and blank lines are ignored; other lines may end in
// a # comment, except text lines, whose characters run to the end of the
// line. In CHARS a backslash starts an escape: \\ \b (backspace) \t \r
// (enter) \e (escape) \xHH (any byte); the rest is UTF-8 and becomes one
// byte per character.
//
// --input plays such a file; --record writes the input of a session in the
// same form, with the seed as a comment, so that --input with that --seed
// replays it step for step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/input_devices.h"

namespace lx {

struct RScriptedInput {
  int64_t step = 1;  // the first step of the game is 1
  RInputEvent event;
};

// The events of a script, sorted by step (file order within a step). False
// with `error` set to "FILE:LINE: " and the fault.
bool ParseInputScript(std::string_view text, const std::string& file_name,
                      std::vector<RScriptedInput>& out, std::string& error);
// One line of a script, without the line break.
std::string FormatInputLine(int64_t step, const RInputEvent& event);

struct InputScriptOptions {
  std::string input_file;   // empty: none
  std::string record_file;  // empty: none
  // The seed the run uses; a recording writes it.
  uint32_t seed = 0;
};

// Reads and checks the script and opens the recording (before the game
// loads). False with `error` set when the script is unreadable or malformed
// or the recording cannot be written.
bool PrepareInputScript(const InputScriptOptions& options, std::string& error);
// Hooks the prepared script and recording into the input devices and the
// main loop (once the window's input handlers are attached).
void AttachInputScript();
// Writes what is left of the recording and unhooks everything.
void StopInputScript();

}  // namespace lx
