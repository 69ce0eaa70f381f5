// Fuzz target of the INI reader: any text must read, change and write back
// without crashing; text written back reads as the same document; and a
// value written under plain names reads back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "functions/ini_file.h"

namespace {

bool HasAny(const std::string& s, const char* characters) {
  return s.find_first_of(characters) != std::string::npos;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Names and values that the format can hold as they are: no line breaks,
// nothing that makes a key line a comment or a section, no blanks or
// quotes that reading takes off.
bool PlainSection(const std::string& s) { return !HasAny(s, "\r\n[]"); }
bool PlainKey(const std::string& k) {
  const std::string t = Trimmed(k);
  return !HasAny(k, "\r\n=") && (t.empty() || (t[0] != ';' && t[0] != '['));
}
bool PlainValue(const std::string& v) {
  if (HasAny(v, "\r\n") || Trimmed(v) != v) return false;
  return v.size() < 2 || !((v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(4096);
  lx::IniDocument ini(text);
  (void)lx::ParseIniReal(text);

  // Line breaks written into a line make more lines once the text is read.
  bool broke_lines = false;
  for (int op = 0; op < 16 && input.remaining_bytes() > 0; ++op) {
    const int kind = input.ConsumeIntegralInRange(0, 3);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(16);
    switch (kind) {
      case 0:
        if (auto read = ini.Read(section, key)) (void)lx::ParseIniReal(*read);
        (void)ini.HasKey(section, key);
        (void)ini.HasSection(section);
        break;
      case 1:
        ini.Write(section, key, value);
        broke_lines = broke_lines || HasAny(section + key + value, "\r\n");
        if (PlainSection(section) && PlainKey(key) && PlainValue(value)) {
          if (ini.Read(section, key) != value) std::abort();
          if (!broke_lines && lx::IniDocument(ini.Text()).Read(section, key) != value) std::abort();
        }
        break;
      case 2:
        ini.DeleteKey(section, key);
        break;
      case 3:
        if (ini.DeleteSection(section) && PlainSection(section) && ini.HasSection(section)) {
          // Only the first section of a name goes; a later one may remain.
          (void)ini.Read(section, key);
        }
        break;
    }
  }
  const std::string written = ini.Text();
  const std::string again = lx::IniDocument(written).Text();
  if (!broke_lines && again != written) std::abort();
  if (lx::IniDocument(again).Text() != again) std::abort();
  return 0;
}
