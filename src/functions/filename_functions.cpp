// Taking file names apart as text. Names made on Windows separate folders
// with "\" and drives with ":"; names of this system use "/", so all three
// count as delimiters.
#include <string>
#include <string_view>

#include "functions/file_function_parts.h"
#include "functions/handler.h"

namespace lx {

namespace {

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }
bool IsDelimiter(char c) { return IsPathDelimiter(c) || c == ':'; }

// Position after the last delimiter (0 when there is none).
size_t AfterLastDelimiter(std::string_view name) {
  size_t i = name.size();
  while (i > 0 && !IsDelimiter(name[i - 1])) --i;
  return i;
}

// Position of the extension's dot, or npos.
size_t ExtensionDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < AfterLastDelimiter(name))
    return std::string_view::npos;
  return dot;
}

LX_FUNCTION(FilenameName) {
  result.SetString(args[0].text().substr(AfterLastDelimiter(args[0].text())));
}

LX_FUNCTION(FilenamePath) {
  result.SetString(args[0].text().substr(0, AfterLastDelimiter(args[0].text())));
}

// The path without its final separator, except where that separator
// follows a drive or another separator ("C:\", "/").
LX_FUNCTION(FilenameDir) {
  std::string_view name = args[0].text();
  size_t end = AfterLastDelimiter(name);
  if (end > 1 && IsPathDelimiter(name[end - 1]) && !IsDelimiter(name[end - 2])) --end;
  result.SetString(name.substr(0, end));
}

// "C:" of a drive name, or "\\server\share" of a network name.
LX_FUNCTION(FilenameDrive) {
  std::string_view name = args[0].text();
  if (name.size() >= 2 && name[1] == ':') {
    result.SetString(name.substr(0, 2));
  } else if (name.size() >= 2 && IsPathDelimiter(name[0]) && IsPathDelimiter(name[1])) {
    // Up to the separator after the share's name.
    size_t separators = 0, i = 2;
    for (; i < name.size(); ++i) {
      if (IsPathDelimiter(name[i]) && ++separators == 2) break;
    }
    result.SetString(name.substr(0, i));
  } else {
    result.SetString("");
  }
}

LX_FUNCTION(FilenameExt) {
  std::string_view name = args[0].text();
  const size_t dot = ExtensionDot(name);
  result.SetString(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

LX_FUNCTION(FilenameChangeExt) {
  std::string_view name = args[0].text();
  const size_t dot = ExtensionDot(name);
  std::string changed(dot == std::string_view::npos ? name : name.substr(0, dot));
  changed += args[1].text();
  result.SetString(changed);
}

}  // namespace

void RegisterFileNameFunctions() {
  RegisterFunction("filename_name", FilenameName, 1);
  RegisterFunction("filename_path", FilenamePath, 1);
  RegisterFunction("filename_dir", FilenameDir, 1);
  RegisterFunction("filename_drive", FilenameDrive, 1);
  RegisterFunction("filename_ext", FilenameExt, 1);
  RegisterFunction("filename_change_ext", FilenameChangeExt, 2);
}

}  // namespace lx
