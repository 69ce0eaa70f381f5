// Binary files: 32 slots of files read and written a byte at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "code/error.h"
#include "functions/file_function_parts.h"
#include "functions/file_streams.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"

namespace lx {

namespace {

constexpr int kSlots = 32;

struct BinarySlot {
  bool in_use = false;
  std::string name;             // as game code gave it
  std::FILE* file = nullptr;    // nullptr when opening failed
  bool last_was_write = false;  // a read after a write must seek first, and back
};

std::array<BinarySlot, kSlots + 1>& Slots() {
  static std::array<BinarySlot, kSlots + 1> slots;  // 1..32; 0 unused
  return slots;
}

void Fail(const char* message) { ReportErrorInContext(message, false); }

// The slot game code names, when it is open; else nullptr.
BinarySlot* OpenSlot(const RValue& id) {
  int64_t n = RoundToInt64(id.real());
  if (n < 1 || n > kSlots || !Slots()[n].in_use) return nullptr;
  return &Slots()[n];
}

void CloseStream(BinarySlot& slot, bool& ok) {
  if (slot.file != nullptr && std::fclose(slot.file) != 0) ok = false;
  slot.file = nullptr;
}

// Switches the stream between reading and writing as C streams require.
bool Direction(BinarySlot& slot, bool write) {
  if (slot.last_was_write != write && std::fseek(slot.file, 0, SEEK_CUR) != 0) return false;
  slot.last_was_write = write;
  return true;
}

LX_FUNCTION(FileBinOpen) {
  const std::string name = args[0].str();
  const int64_t mode = RoundToInt64(args[1].real());
  if (mode != 0 && !SecureModeAllowsWriting(name)) {
    ReportErrorInContext("In secure mode you cannot write file " + name, false);
    return;
  }
  int n = 1;
  while (n <= kSlots && Slots()[n].in_use) ++n;
  if (n > kSlots) {
    Fail("Cannot open another file (maximum exceeded).");
    return;
  }
  BinarySlot& slot = Slots()[n];
  slot = BinarySlot{};
  slot.in_use = true;
  slot.name = name;
  // The file must exist; it is never truncated here.
  const int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  const char* stream_mode = mode == 0 ? "rb" : mode == 1 ? "wb" : "r+b";
  slot.file = OpenFileStream(GamePath(name), flags, stream_mode);
  // The slot stays taken either way: game code closes it, or rewrites it to
  // create the file.
  if (slot.file == nullptr) Fail("Error opening binary file.");
  result.SetReal(n);
}

LX_FUNCTION(FileBinRewrite) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("Trying to rewrite unopened file.");
    return;
  }
  // A slot opened for reading can be rewritten too, so this is a write.
  if (!SecureModeAllowsWriting(slot->name)) {
    ReportErrorInContext("In secure mode you cannot write file " + slot->name, false);
    return;
  }
  bool closed = true;
  CloseStream(*slot, closed);
  slot->last_was_write = false;
  slot->file = OpenFileStream(GamePath(slot->name), O_RDWR | O_CREAT | O_TRUNC, "r+b");
  if (slot->file == nullptr) Fail("Error rewriting file.");
}

LX_FUNCTION(FileBinClose) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("Trying to close unopened file.");
    return;
  }
  bool ok = true;
  CloseStream(*slot, ok);
  *slot = BinarySlot{};
  if (!ok) Fail("Error closing file.");
}

LX_FUNCTION(FileBinPosition) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("File is not opened.");
    return;
  }
  const off_t position = slot->file ? ::ftello(slot->file) : -1;
  if (position < 0) {
    Fail("Error retrieving file size.");
    return;
  }
  result.SetReal(static_cast<double>(position));
}

LX_FUNCTION(FileBinSize) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("File is not opened.");
    return;
  }
  struct stat st;
  if (slot->file == nullptr || std::fflush(slot->file) != 0 ||
      ::fstat(::fileno(slot->file), &st) != 0) {
    Fail("Error retrieving file size.");
    return;
  }
  result.SetReal(static_cast<double>(st.st_size));
}

LX_FUNCTION(FileBinSeek) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("File is not opened.");
    return;
  }
  const int64_t position = RoundToInt64(args[1].real());
  if (slot->file == nullptr || position < 0 ||
      ::fseeko(slot->file, static_cast<off_t>(position), SEEK_SET) != 0) {
    Fail("Error seeking.");
    return;
  }
  slot->last_was_write = false;
}

LX_FUNCTION(FileBinReadByte) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("File is not opened.");
    return;
  }
  // Past the end is a failed read like any other.
  const int byte = slot->file && Direction(*slot, false) ? std::fgetc(slot->file) : EOF;
  if (byte == EOF) {
    if (slot->file) std::clearerr(slot->file);
    Fail("Error reading byte.");
    return;
  }
  result.SetReal(byte);
}

LX_FUNCTION(FileBinWriteByte) {
  BinarySlot* slot = OpenSlot(args[0]);
  if (slot == nullptr) {
    Fail("File is not opened.");
    return;
  }
  const auto byte = static_cast<unsigned char>(RoundToInt64(args[1].real()) & 0xFF);
  if (slot->file == nullptr || !Direction(*slot, true) || std::fputc(byte, slot->file) == EOF) {
    if (slot->file) std::clearerr(slot->file);
    Fail("Error writing byte.");
  }
}

}  // namespace

void RegisterBinaryFileFunctions() {
  RegisterFunction("file_bin_open", FileBinOpen, 2);
  RegisterFunction("file_bin_rewrite", FileBinRewrite, 1);
  RegisterFunction("file_bin_close", FileBinClose, 1);
  RegisterFunction("file_bin_position", FileBinPosition, 1);
  RegisterFunction("file_bin_size", FileBinSize, 1);
  RegisterFunction("file_bin_seek", FileBinSeek, 2);
  RegisterFunction("file_bin_read_byte", FileBinReadByte, 1);
  RegisterFunction("file_bin_write_byte", FileBinWriteByte, 2);
}

void ResetBinaryFiles() {
  for (BinarySlot& slot : Slots()) {
    bool ok = true;
    CloseStream(slot, ok);
    slot = BinarySlot{};
  }
}

}  // namespace lx
