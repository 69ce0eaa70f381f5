// Text files: 32 slots for the file_text_ functions and slot 0 for the
// single-file functions, each closed, open for reading or open for writing.
#include <fcntl.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "code/error.h"
#include "code/operators.h"
#include "functions/file_function_parts.h"
#include "functions/file_streams.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/real_format.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"

namespace lx {

namespace {

constexpr int kSlots = 32;
constexpr int kSingleFile = 0;  // the slot of file_open_read and its kin

enum class TextState { kClosed, kReading, kWriting };

struct TextSlot {
  TextState state = TextState::kClosed;
  std::FILE* file = nullptr;  // nullptr when opening failed
};

std::array<TextSlot, kSlots + 1>& Slots() {
  static std::array<TextSlot, kSlots + 1> slots;
  return slots;
}

void Fail(const char* message) { ReportErrorInContext(message, false); }

// Texts of the not-open errors, which differ between the two families.
constexpr const char* kNotForReading = "File is not opened for reading.";
constexpr const char* kSingleNotForReading = "File not opened for reading.";
constexpr const char* kNotForWriting = "File not opened for writing.";

// The slot of a file_text_ function in the state it needs; otherwise the
// message and nullptr. Only 1..32 are numbers of such slots.
TextSlot* NumberedSlot(const RValue& id, TextState state, const char* message) {
  const int64_t n = RoundToInt64(id.real());
  if (n >= 1 && n <= kSlots && Slots()[n].state == state) return &Slots()[n];
  Fail(message);
  return nullptr;
}
TextSlot* ForReading(const RValue& id) {
  return NumberedSlot(id, TextState::kReading, kNotForReading);
}
TextSlot* ForWriting(const RValue& id) {
  return NumberedSlot(id, TextState::kWriting, kNotForWriting);
}

// Slot 0 of the single-file functions, likewise.
TextSlot* SingleForReading(const char* message) {
  TextSlot& slot = Slots()[kSingleFile];
  if (slot.state == TextState::kReading) return &slot;
  Fail(message);
  return nullptr;
}
TextSlot* SingleForWriting() {
  TextSlot& slot = Slots()[kSingleFile];
  if (slot.state == TextState::kWriting) return &slot;
  Fail(kNotForWriting);
  return nullptr;
}

bool Close(TextSlot& slot) {
  const bool ok = slot.file == nullptr || std::fclose(slot.file) == 0;
  slot = TextSlot{};
  return ok;
}

// ---- Opening ------------------------------------------------------------------

enum class OpenKind { kRead, kWrite, kAppend };

// Opens `name` into `slot`. A failure still leaves the slot open in the
// requested state (game code closes it) and reports the opening error.
void OpenInto(TextSlot& slot, const std::string& name, OpenKind kind) {
  slot.state = kind == OpenKind::kRead ? TextState::kReading : TextState::kWriting;
  const std::string path = GamePath(name);
  switch (kind) {
    case OpenKind::kRead:
      slot.file = OpenFileStream(path, O_RDONLY, "rb");
      if (slot.file == nullptr) Fail("Error opening file for reading.");
      break;
    case OpenKind::kWrite:
      slot.file = OpenFileStream(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
      if (slot.file == nullptr) Fail("Error opening file for writing.");
      break;
    case OpenKind::kAppend:
      slot.file = OpenFileStream(path, O_WRONLY | O_CREAT | O_APPEND, "ab");
      if (slot.file == nullptr) Fail("Error opening file for appending.");
      break;
  }
}

// The secure-mode refusal of writes; true when refused.
bool RefusedInSecureMode(const std::string& name, OpenKind kind) {
  if (kind == OpenKind::kRead || SecureModeAllowsWriting(name)) return false;
  ReportErrorInContext((kind == OpenKind::kWrite ? "In secure mode you cannot write file "
                                                 : "In secure mode you cannot append to file ") +
                           name,
                       false);
  return true;
}

// file_text_open_*: the lowest free slot, or 0 with a message.
int OpenNumbered(const std::string& name, OpenKind kind) {
  if (RefusedInSecureMode(name, kind)) return 0;
  // A missing file is not opened for reading, silently.
  if (kind == OpenKind::kRead && !IsExistingFile(GamePath(name))) return 0;
  int n = 1;
  while (n <= kSlots && Slots()[n].state != TextState::kClosed) ++n;
  if (n > kSlots) {
    Fail("Cannot open another file (maximum exceeded).");
    return 0;
  }
  OpenInto(Slots()[n], name, kind);
  return n;
}

void OpenSingle(const std::string& name, OpenKind kind) {
  if (RefusedInSecureMode(name, kind)) return;
  TextSlot& slot = Slots()[kSingleFile];
  if (slot.state != TextState::kClosed && !Close(slot)) Fail("Error closing file.");
  if (kind == OpenKind::kRead && !IsExistingFile(GamePath(name))) return;
  OpenInto(slot, name, kind);
}

// ---- Reading ------------------------------------------------------------------

bool IsBlank(int c) { return c != EOF && c <= ' '; }

// The rest of the line, leaving the line break to readln.
void ReadString(TextSlot& slot, RValue& result) {
  std::string text;
  int c = EOF;
  if (slot.file != nullptr) {
    while (text.size() < kMaxStringLength && (c = std::getc(slot.file)) != EOF && c != '\r' &&
           c != '\n') {
      text.push_back(static_cast<char>(c));
    }
    if (c != EOF) std::ungetc(c, slot.file);
  }
  if (slot.file == nullptr || std::ferror(slot.file)) {
    if (slot.file) std::clearerr(slot.file);
    Fail("Error reading string.");
    return;
  }
  result.SetString(text);
}

// The next number: blanks and line breaks before it are skipped, and it
// ends at the next blank or line break. The end of the file gives 0.
void ReadReal(TextSlot& slot, RValue& result) {
  constexpr size_t kLongestNumber = 1024;
  std::string text;
  bool ok = slot.file != nullptr;
  if (ok) {
    int c;
    while (IsBlank(c = std::getc(slot.file))) {
    }
    while (c != EOF && !IsBlank(c) && text.size() <= kLongestNumber) {
      text.push_back(static_cast<char>(c));
      c = std::getc(slot.file);
    }
    if (c != EOF) std::ungetc(c, slot.file);
    ok = !std::ferror(slot.file);
    std::clearerr(slot.file);
  }
  double value = 0;
  if (!ok || (!text.empty() && !ParseReal(text, value))) {
    Fail("Error reading real.");
    return;
  }
  result.SetReal(value);
}

// Skips the rest of the line and its break ("\r\n", "\n" or "\r").
void ReadLine(TextSlot& slot) {
  bool ok = slot.file != nullptr;
  if (ok) {
    int c;
    while ((c = std::getc(slot.file)) != EOF && c != '\n' && c != '\r') {
    }
    if (c == '\r') {
      int next = std::getc(slot.file);
      if (next != '\n' && next != EOF) std::ungetc(next, slot.file);
    }
    ok = !std::ferror(slot.file);
    std::clearerr(slot.file);
  }
  if (!ok) Fail("Error reading line.");
}

void AtEnd(TextSlot& slot, RValue& result) {
  // A file that could not be opened has nothing left to read.
  int c = slot.file ? std::getc(slot.file) : EOF;
  if (c != EOF) std::ungetc(c, slot.file);
  if (slot.file) std::clearerr(slot.file);
  result.SetReal(c == EOF ? 1 : 0);
}

// ---- Writing ------------------------------------------------------------------

// Writes the text and flushes it to the file; a failure is reported rather
// than lost without a word.
void Write(TextSlot& slot, std::string_view text, const char* failure) {
  const bool ok = slot.file != nullptr &&
                  std::fwrite(text.data(), 1, text.size(), slot.file) == text.size() &&
                  std::fflush(slot.file) == 0;
  if (!ok) {
    if (slot.file) std::clearerr(slot.file);
    Fail(failure);
  }
}

constexpr const char* kWriteStringFailed = "Error writing string.";
constexpr const char* kWriteRealFailed = "Error writing real.";
constexpr const char* kWriteLineFailed = "Error writing line.";

// One blank, then the value with four decimals after rounding to ten
// significant digits. Always with ".": file_text_read_real reads no other
// separator.
std::string RealText(double x) { return " " + FormatSignificant(x, 10, 4); }

// ---- The file_text_ functions -------------------------------------------------------

LX_FUNCTION(FileTextOpenRead) { result.SetReal(OpenNumbered(args[0].str(), OpenKind::kRead)); }
LX_FUNCTION(FileTextOpenWrite) { result.SetReal(OpenNumbered(args[0].str(), OpenKind::kWrite)); }
LX_FUNCTION(FileTextOpenAppend) { result.SetReal(OpenNumbered(args[0].str(), OpenKind::kAppend)); }

LX_FUNCTION(FileTextClose) {
  const int64_t n = RoundToInt64(args[0].real());
  if (n < 1 || n > kSlots || Slots()[n].state == TextState::kClosed) {
    Fail("Trying to close unexisting text file.");
    return;
  }
  if (!Close(Slots()[n])) Fail("Error closing file.");
}

LX_FUNCTION(FileTextReadString) {
  if (TextSlot* slot = ForReading(args[0])) ReadString(*slot, result);
}
LX_FUNCTION(FileTextReadReal) {
  if (TextSlot* slot = ForReading(args[0])) ReadReal(*slot, result);
}
LX_FUNCTION(FileTextReadln) {
  if (TextSlot* slot = ForReading(args[0])) ReadLine(*slot);
}
LX_FUNCTION(FileTextEof) {
  if (TextSlot* slot = ForReading(args[0])) AtEnd(*slot, result);
}
LX_FUNCTION(FileTextWriteString) {
  if (TextSlot* slot = ForWriting(args[0])) Write(*slot, args[1].text(), kWriteStringFailed);
}
LX_FUNCTION(FileTextWriteReal) {
  if (TextSlot* slot = ForWriting(args[0])) {
    Write(*slot, RealText(args[1].real()), kWriteRealFailed);
  }
}
LX_FUNCTION(FileTextWriteln) {
  if (TextSlot* slot = ForWriting(args[0])) Write(*slot, "\r\n", kWriteLineFailed);
}

// ---- The single-file functions --------------------------------------------------------

LX_FUNCTION(FileOpenRead) { OpenSingle(args[0].str(), OpenKind::kRead); }
LX_FUNCTION(FileOpenWrite) { OpenSingle(args[0].str(), OpenKind::kWrite); }
LX_FUNCTION(FileOpenAppend) { OpenSingle(args[0].str(), OpenKind::kAppend); }

LX_FUNCTION(FileClose) {
  TextSlot& slot = Slots()[kSingleFile];
  if (slot.state != TextState::kClosed && !Close(slot)) Fail("Error closing file.");
}

LX_FUNCTION(FileReadString) {
  if (TextSlot* slot = SingleForReading(kSingleNotForReading)) ReadString(*slot, result);
}
LX_FUNCTION(FileReadReal) {
  if (TextSlot* slot = SingleForReading(kSingleNotForReading)) ReadReal(*slot, result);
}
LX_FUNCTION(FileReadln) {
  if (TextSlot* slot = SingleForReading(kSingleNotForReading)) ReadLine(*slot);
}
LX_FUNCTION(FileEof) {
  if (TextSlot* slot = SingleForReading(kNotForReading)) AtEnd(*slot, result);
}
LX_FUNCTION(FileWriteString) {
  if (TextSlot* slot = SingleForWriting()) Write(*slot, args[0].text(), kWriteStringFailed);
}
LX_FUNCTION(FileWriteReal) {
  if (TextSlot* slot = SingleForWriting()) Write(*slot, RealText(args[0].real()), kWriteRealFailed);
}
LX_FUNCTION(FileWriteln) {
  if (TextSlot* slot = SingleForWriting()) Write(*slot, "\r\n", kWriteLineFailed);
}

}  // namespace

void RegisterTextFileFunctions() {
  RegisterFunction("file_text_open_read", FileTextOpenRead, 1);
  RegisterFunction("file_text_open_write", FileTextOpenWrite, 1);
  RegisterFunction("file_text_open_append", FileTextOpenAppend, 1);
  RegisterFunction("file_text_close", FileTextClose, 1);
  RegisterFunction("file_text_read_string", FileTextReadString, 1);
  RegisterFunction("file_text_read_real", FileTextReadReal, 1);
  RegisterFunction("file_text_readln", FileTextReadln, 1);
  RegisterFunction("file_text_eof", FileTextEof, 1);
  RegisterFunction("file_text_write_string", FileTextWriteString, 2);
  RegisterFunction("file_text_write_real", FileTextWriteReal, 2);
  RegisterFunction("file_text_writeln", FileTextWriteln, 1);
  RegisterFunction("file_open_read", FileOpenRead, 1);
  RegisterFunction("file_open_write", FileOpenWrite, 1);
  RegisterFunction("file_open_append", FileOpenAppend, 1);
  RegisterFunction("file_close", FileClose, 0);
  RegisterFunction("file_read_string", FileReadString, 0);
  RegisterFunction("file_read_real", FileReadReal, 0);
  RegisterFunction("file_readln", FileReadln, 0);
  RegisterFunction("file_eof", FileEof, 0);
  RegisterFunction("file_write_string", FileWriteString, 1);
  RegisterFunction("file_write_real", FileWriteReal, 1);
  RegisterFunction("file_writeln", FileWriteln, 0);
}

void ResetTextFiles() {
  for (TextSlot& slot : Slots()) Close(slot);
}

}  // namespace lx
