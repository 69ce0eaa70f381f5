/*
 * Converts code between a project file's bytes and the form the game stores. CodeFromFile turns
 * each LF into CR LF, but only when GetsToolLineBreaks allows it. CodeToFile removes carriage
 * returns only when every line break is a CR LF pair. As a result, a convert-mode file with no CR
 * comes back as its own bytes.
 */
#include "tools/code_line_breaks.h"

namespace lx {

namespace {

// At least one line break, and every one a CR LF pair.
bool OnlyToolLineBreaks(std::string_view code) {
  bool any = false;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '\r') {
      // A CR that is not followed by LF, even as the very last byte, rules out conversion.
      if (i + 1 >= code.size() || code[i + 1] != '\n') return false;
      any = true;
      ++i;
    } else if (code[i] == '\n') {
      return false;
    }
  }
  return any;
}

}  // namespace

bool GetsToolLineBreaks(std::string_view file, CodeLineBreaks mode) {
  return mode == CodeLineBreaks::kConvert && file.find('\n') != std::string_view::npos &&
         file.find('\r') == std::string_view::npos;
}

std::string CodeFromFile(std::string file, CodeLineBreaks mode) {
  if (!GetsToolLineBreaks(file, mode)) return file;
  std::string code;
  // Reserves room for one added CR per 16 bytes; a file with longer lines needs fewer.
  code.reserve(file.size() + file.size() / 16);
  for (char c : file) {
    if (c == '\n') code += '\r';
    code += c;
  }
  return code;
}

std::string CodeToFile(std::string code, CodeLineBreaks mode) {
  if (mode != CodeLineBreaks::kConvert || !OnlyToolLineBreaks(code)) return code;
  std::string file;
  file.reserve(code.size());
  for (char c : code) {
    // Because OnlyToolLineBreaks allowed this branch, every CR dropped here was the first half of
    // a CR LF pair.
    if (c != '\r') file += c;
  }
  return file;
}

bool ConvertsBack(std::string_view code) {
  return code.find('\n') == std::string_view::npos || code.find('\r') != std::string_view::npos;
}

}  // namespace lx
