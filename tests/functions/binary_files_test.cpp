// Binary files: opening modes, byte reads and writes, seeking, slot limits
// and the messages of misuse.
#include "functions/file_fixture.h"

namespace lx::testing {
namespace {

using FileBinaryTest = FileFixture;

// Mode 1 on a missing file reports an error yet still returns slot 1 and creates nothing;
// file_bin_rewrite on that slot then creates the file.
TEST_F(FileBinaryTest, MissingFileTakesSlotAndRewriteCreatesIt) {
  CallResult open = CallFunction("file_bin_open", {"data.bin", 1});
  EXPECT_EQ(open.error, "Error opening binary file.");
  EXPECT_EQ(open.value.real(), 1);
  EXPECT_FALSE(fs::exists("data.bin"));

  EXPECT_EQ(ErrorOf("file_bin_rewrite", {1}), "");
  // The low 8 bits of the rounded value (halves to even).
  for (double byte : {0.0, 255.0, 256.0, -1.0, 3.5, 65.4}) {
    // Worked: 256 keeps its low byte 0, -1 wraps to 255, 3.5 rounds to 4 and 65.4 to 65, giving
    // the bytes checked at the end.
    EXPECT_EQ(ErrorOf("file_bin_write_byte", {1, byte}), "") << byte;
  }
  EXPECT_EQ(Real("file_bin_size", {1}), 6);
  EXPECT_EQ(Real("file_bin_position", {1}), 6);
  EXPECT_EQ(ErrorOf("file_bin_close", {1}), "");
  EXPECT_EQ(ReadFile("data.bin"), std::string("\x00\xff\x00\xff\x04\x41", 6));
}

TEST_F(FileBinaryTest, ReadsSeeksAndFailsPastTheEnd) {
  WriteFile("in.bin", std::string("\x01\x02\xfe", 3));
  const double f = Real("file_bin_open", {"in.bin", 0});
  EXPECT_EQ(Real("file_bin_read_byte", {f}), 1);
  EXPECT_EQ(ErrorOf("file_bin_seek", {f, 2}), "");
  EXPECT_EQ(Real("file_bin_read_byte", {f}), 254);
  // Past the end the read fails and still returns 0.
  CallResult past = CallFunction("file_bin_read_byte", {f});
  EXPECT_EQ(past.error, "Error reading byte.");
  EXPECT_EQ(past.value.real(), 0);
  // A negative position is refused, while positions past the end are allowed, as the next test
  // shows.
  EXPECT_EQ(ErrorOf("file_bin_seek", {f, -1}), "Error seeking.");
  // Reading only: writes fail, the file is unchanged.
  EXPECT_EQ(ErrorOf("file_bin_write_byte", {f, 9}), "Error writing byte.");
  EXPECT_EQ(ErrorOf("file_bin_seek", {f, 0}), "");
  EXPECT_EQ(Real("file_bin_read_byte", {f}), 1);
  Call("file_bin_close", {f});
  EXPECT_EQ(ReadFile("in.bin"), std::string("\x01\x02\xfe", 3));
}

TEST_F(FileBinaryTest, ReadWriteModeKeepsTheRestAndMixesReadsWithWrites) {
  WriteFile("rw.bin", "abcd");
  const double f = Real("file_bin_open", {"rw.bin", 2});
  // Reads and writes share one position: reading 'a' moves to 1, the write replaces 'b', and the
  // next read gets 'c'.
  EXPECT_EQ(Real("file_bin_read_byte", {f}), 'a');
  Call("file_bin_write_byte", {f, 'X'});
  EXPECT_EQ(Real("file_bin_read_byte", {f}), 'c');
  Call("file_bin_seek", {f, 6});  // past the end: writing there fills the gap
  Call("file_bin_write_byte", {f, 'Z'});
  // Writing byte 6 of a 4-byte file turns bytes 4 and 5 into zeros and makes the size 7.
  EXPECT_EQ(Real("file_bin_size", {f}), 7);
  Call("file_bin_close", {f});
  EXPECT_EQ(ReadFile("rw.bin"), std::string("aXcd\0\0Z", 7));

  // Write-only mode opens without truncating.
  const double g = Real("file_bin_open", {"rw.bin", 1});
  // Mode 1 starts at position 0, so 'Q' replaces the first byte and the rest stays.
  Call("file_bin_write_byte", {g, 'Q'});
  EXPECT_EQ(ErrorOf("file_bin_read_byte", {g}), "Error reading byte.");
  Call("file_bin_close", {g});
  EXPECT_EQ(ReadFile("rw.bin"), std::string("QXcd\0\0Z", 7));

  // Rewriting truncates and the file stays open.
  const double h = Real("file_bin_open", {"rw.bin", 0});
  Call("file_bin_rewrite", {h});
  Call("file_bin_write_byte", {h, 7});
  EXPECT_EQ(Real("file_bin_size", {h}), 1);
  Call("file_bin_close", {h});
  EXPECT_EQ(ReadFile("rw.bin"), "\x07");
}

TEST_F(FileBinaryTest, UnopenedSlotsGiveTheirMessages) {
  WriteFile("x.bin", "x");
  Call("file_bin_open", {"x.bin", 0});
  Call("file_bin_open", {"x.bin", 0});
  Call("file_bin_close", {2});
  // 0, 33, a closed slot and a string never name an open file.
  for (RValue id : {RValue(0), RValue(33), RValue(2), RValue("1")}) {
    // Slot numbers run from 1 to 32, slot 2 was just closed, and the string "1" is not taken as
    // slot 1 even though slot 1 is open.
    SCOPED_TRACE(Describe(id));
    EXPECT_EQ(ErrorOf("file_bin_rewrite", {id}), "Trying to rewrite unopened file.");
    EXPECT_EQ(ErrorOf("file_bin_close", {id}), "Trying to close unopened file.");
    EXPECT_EQ(ErrorOf("file_bin_position", {id}), "File is not opened.");
    EXPECT_EQ(ErrorOf("file_bin_size", {id}), "File is not opened.");
    EXPECT_EQ(ErrorOf("file_bin_seek", {id, 0}), "File is not opened.");
    EXPECT_EQ(ErrorOf("file_bin_read_byte", {id}), "File is not opened.");
    EXPECT_EQ(ErrorOf("file_bin_write_byte", {id, 1}), "File is not opened.");
  }
  // Slot 1 rounds from 0.6 and 1.4.
  EXPECT_EQ(Real("file_bin_read_byte", {1.4}), 'x');
  EXPECT_EQ(ErrorOf("file_bin_close", {0.6}), "");
}

TEST_F(FileBinaryTest, FailedOpenLeavesSlotThatFailsEachUseAndCloses) {
  const double f = Real("file_bin_open", {"missing.bin", 0});
  EXPECT_EQ(ErrorOf("file_bin_read_byte", {f}), "Error reading byte.");
  EXPECT_EQ(ErrorOf("file_bin_write_byte", {f, 1}), "Error writing byte.");
  EXPECT_EQ(ErrorOf("file_bin_seek", {f, 0}), "Error seeking.");
  EXPECT_EQ(ErrorOf("file_bin_size", {f}), "Error retrieving file size.");
  // file_bin_position gives the same message as file_bin_size here.
  EXPECT_EQ(ErrorOf("file_bin_position", {f}), "Error retrieving file size.");
  EXPECT_EQ(ErrorOf("file_bin_close", {f}), "");
  EXPECT_EQ(Real("file_bin_open", {"missing.bin", 0}), f);  // free again
  // A folder is no file.
  fs::create_directory("folder");
  EXPECT_EQ(ErrorOf("file_bin_open", {"folder", 0}), "Error opening binary file.");
}

TEST_F(FileBinaryTest, ThirtyTwoSlotsEachSeparateFromTextSlots) {
  WriteFile("x.bin", "x");
  for (int i = 1; i <= 32; ++i) ASSERT_EQ(Real("file_bin_open", {"x.bin", 0}), i);
  // The 33rd open is refused with id 0, which no slot uses.
  CallResult extra = CallFunction("file_bin_open", {"x.bin", 0});
  EXPECT_EQ(extra.error, "Cannot open another file (maximum exceeded).");
  EXPECT_EQ(extra.value.real(), 0);
  // Text files count their own slots, so the first text file gets 1 even with every binary slot
  // taken.
  EXPECT_EQ(Real("file_text_open_read", {"x.bin"}), 1);
  Call("file_bin_close", {17});
  EXPECT_EQ(Real("file_bin_open", {"x.bin", 0}), 17);  // the lowest free slot
}

}  // namespace
}  // namespace lx::testing
