// Line breaks of code files. Game code breaks lines with a carriage return
// and a line feed, and its error messages count carriage returns; project
// code files are usually written with bare line feeds. By default a code file
// without carriage returns has each line feed stored as CR LF, and unpacking
// turns CR LF back into LF, so the game counts lines as the editor does and a
// project comes back with its own bytes.
#pragma once

#include <string>
#include <string_view>

namespace lx {

enum class CodeLineBreaks {
  kConvert,  // LF files are stored with CR LF (the default)
  kKeep,     // code files are stored byte for byte
};

// The values of "code_line_breaks" in game.json.
inline constexpr std::string_view kConvertLineBreaks = "convert";
inline constexpr std::string_view kKeepLineBreaks = "keep";

// Whether a code file's bytes get CR LF line breaks when packed: convert
// mode, and a line feed but no carriage return anywhere.
bool GetsToolLineBreaks(std::string_view file, CodeLineBreaks mode);

// The code a project file holds, as the game stores it.
std::string CodeFromFile(std::string file, CodeLineBreaks mode);

// The bytes of the code file for game code: in convert mode, code whose line
// breaks are all CR LF is written with LF.
std::string CodeToFile(std::string code, CodeLineBreaks mode);

// Whether convert mode can write `code` to a file that packs back into the
// same bytes (not so for code with bare line feeds and no carriage return).
bool ConvertsBack(std::string_view code);

}  // namespace lx
