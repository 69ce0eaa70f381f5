// The current INI file of game code: opened by name in the working folder,
// read from the file as it is on disk, and written back whole at every
// change.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "code/error.h"
#include "functions/atomic_file.h"
#include "functions/file_function_parts.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/ini_file.h"
#include "functions/real_format.h"
#include "functions/secure_mode.h"

namespace lx {

namespace {

struct CurrentIni {
  bool open = false;
  std::string name;  // as game code gave it
  std::string path;
  // The document as last read, and what the file looked like then.
  IniDocument document;
  bool loaded = false;
  struct stat seen {};
};

CurrentIni& Ini() {
  static CurrentIni ini;
  return ini;
}

bool SameFileState(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The document as the file holds it now; a missing file is empty. Read
// again only when the file changed since.
const IniDocument& Document() {
  CurrentIni& ini = Ini();
  struct stat now {};
  const bool exists = ::stat(ini.path.c_str(), &now) == 0 && S_ISREG(now.st_mode);
  if (!exists) {
    ini.document = IniDocument();
    ini.loaded = false;
    return ini.document;
  }
  if (ini.loaded && SameFileState(now, ini.seen)) return ini.document;
  std::ifstream in(ini.path, std::ios::binary);
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    text.clear();
  }
  ini.document = IniDocument(text);
  ini.seen = now;
  ini.loaded = true;
  return ini.document;
}

// Writes the changed document back whole, and keeps it as it will read
// from the file (a value with line breaks makes more lines there).
void Save(const IniDocument& document) {
  CurrentIni& ini = Ini();
  if (!SecureModeAllowsWriting(ini.name)) {
    ReportErrorInContext("In secure mode you cannot write file " + ini.name, false);
    return;
  }
  const std::string text = document.Text();
  if (!ReplaceFileContents(ini.path, text)) {
    ReportErrorInContext("Cannot write INI file " + ini.name, false);
    return;
  }
  ini.document = IniDocument(text);
  ini.loaded = ::stat(ini.path.c_str(), &ini.seen) == 0;
}

bool ReadyToRead() {
  if (Ini().open) return true;
  ReportErrorInContext("Trying to read from undefined INI file", false);
  return false;
}
bool ReadyToWrite() {
  if (Ini().open) return true;
  ReportErrorInContext("Trying to write to undefined INI file", false);
  return false;
}
bool ReadyToChange() {
  if (Ini().open) return true;
  ReportErrorInContext("Trying to change undefined INI file", false);
  return false;
}

void WriteValue(const RValue& section, const RValue& key, std::string_view value) {
  IniDocument document = Document();
  if (document.Write(section.text(), key.text(), value)) Save(document);
}

LX_FUNCTION(IniOpen) {
  const std::string name = args[0].str();
  if (HasFolderSeparator(name)) {
    ReportErrorInContext("INI files must be located in the same directory as the program", false);
    return;
  }
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  CurrentIni& ini = Ini();
  ini = CurrentIni{};
  ini.open = true;
  ini.name = name;
  ini.path = (here / GamePath(name)).string();
}

LX_FUNCTION(IniClose) { Ini() = CurrentIni{}; }

LX_FUNCTION(IniReadString) {
  if (!ReadyToRead()) return result.SetString("");
  std::optional<std::string> value = Document().Read(args[0].text(), args[1].text());
  result.SetString(value ? *value : args[2].str());
}

LX_FUNCTION(IniReadReal) {
  if (!ReadyToRead()) return;
  std::optional<std::string> value = Document().Read(args[0].text(), args[1].text());
  // The default goes through its text as a stored value would.
  result.SetReal(ParseIniReal(value ? *value : FormatGeneral(args[2].real())));
}

LX_FUNCTION(IniWriteString) {
  if (ReadyToWrite()) WriteValue(args[0], args[1], args[2].text());
}

LX_FUNCTION(IniWriteReal) {
  if (ReadyToWrite()) WriteValue(args[0], args[1], FormatGeneral(args[2].real()));
}

LX_FUNCTION(IniKeyExists) {
  if (ReadyToRead()) result.SetReal(Document().HasKey(args[0].text(), args[1].text()) ? 1 : 0);
}

LX_FUNCTION(IniSectionExists) {
  if (ReadyToRead()) result.SetReal(Document().HasSection(args[0].text()) ? 1 : 0);
}

LX_FUNCTION(IniKeyDelete) {
  if (!ReadyToChange()) return;
  IniDocument document = Document();
  if (document.DeleteKey(args[0].text(), args[1].text())) Save(document);
}

LX_FUNCTION(IniSectionDelete) {
  if (!ReadyToChange()) return;
  IniDocument document = Document();
  if (document.DeleteSection(args[0].text())) Save(document);
}

}  // namespace

void RegisterIniFunctions() {
  RegisterFunction("ini_open", IniOpen, 1);
  RegisterFunction("ini_close", IniClose, 0);
  RegisterFunction("ini_read_string", IniReadString, 3);
  RegisterFunction("ini_read_real", IniReadReal, 3);
  RegisterFunction("ini_write_string", IniWriteString, 3);
  RegisterFunction("ini_write_real", IniWriteReal, 3);
  RegisterFunction("ini_key_exists", IniKeyExists, 2);
  RegisterFunction("ini_section_exists", IniSectionExists, 1);
  RegisterFunction("ini_key_delete", IniKeyDelete, 2);
  RegisterFunction("ini_section_delete", IniSectionDelete, 1);
}

void ResetIniFile() { Ini() = CurrentIni{}; }

}  // namespace lx
