// Text files: the numbered file_text_ slots and the single-file slot, line
// and number reading, number writing, and the messages of misuse.
#include "functions/file_fixture.h"

namespace lx::testing {
namespace {

using FileTextTest = FileFixture;

// Everything write_string and write_real produce is on disk before the close; write_real adds a
// blank before the number, and writeln adds CR LF.
TEST_F(FileTextTest, WritesLinesAndReadsThemBack) {
  const double f = Real("file_text_open_write", {"out.txt"});
  EXPECT_EQ(f, 1);
  Call("file_text_write_string", {f, "score"});
  Call("file_text_write_real", {f, 3.14159});
  Call("file_text_writeln", {f});
  Call("file_text_write_string", {f, "two words"});
  // Written at once: readable before the file is closed.
  EXPECT_EQ(ReadFile("out.txt"), "score 3.1416\r\ntwo words");
  EXPECT_EQ(ErrorOf("file_text_close", {f}), "");

  const double g = Real("file_text_open_read", {"out.txt"});
  // read_string reads to the end of the line but does not consume the CR LF.
  EXPECT_EQ(Text("file_text_read_string", {g}), "score 3.1416");
  EXPECT_EQ(Text("file_text_read_string", {g}), "");  // the line break stays
  EXPECT_EQ(Real("file_text_eof", {g}), 0);
  // readln skips the line break, so the next read starts at "two words".
  Call("file_text_readln", {g});
  EXPECT_EQ(Text("file_text_read_string", {g}), "two words");
  // The last line has no break, so reading it reaches the end of the file.
  EXPECT_EQ(Real("file_text_eof", {g}), 1);
  Call("file_text_close", {g});
}

TEST_F(FileTextTest, ReadsNumbersAcrossBlanksAndAnyLineBreaks) {
  // Numbers are found past leading blanks, CR LF, a lone LF, a tab and a lone CR.
  WriteFile("n.txt", "  12.5\r\n\n-3e2\t7\rword 4\n");
  const double f = Real("file_text_open_read", {"n.txt"});
  EXPECT_EQ(Real("file_text_read_real", {f}), 12.5);
  EXPECT_EQ(Real("file_text_read_real", {f}), -300);
  EXPECT_EQ(Real("file_text_read_real", {f}), 7);
  // The read that meets "word" fails with a message and yields 0. The next read finds 4, so the
  // failed read moved past the word.
  CallResult bad = CallFunction("file_text_read_real", {f});
  EXPECT_EQ(bad.error, "Error reading real.");
  EXPECT_EQ(bad.value.real(), 0);
  EXPECT_EQ(Real("file_text_read_real", {f}), 4);
  // At the end a number reads as 0 without a message.
  EXPECT_EQ(CallFunction("file_text_read_real", {f}).error, "");
  EXPECT_EQ(Real("file_text_eof", {f}), 1);
}

TEST_F(FileTextTest, ReadlnTakesEachKindOfLineBreak) {
  WriteFile("l.txt", "a\r\nb\nc\rd");
  const double f = Real("file_text_open_read", {"l.txt"});
  std::string lines;
  // Each pass reads a line and then skips its break; eof turns 1 after the last line, "d", which
  // has no break.
  while (Real("file_text_eof", {f}) == 0) {
    lines += Text("file_text_read_string", {f}) + "|";
    Call("file_text_readln", {f});
  }
  // A lone CR, a lone LF and CR LF each end exactly one line.
  EXPECT_EQ(lines, "a|b|c|d|");
}

TEST_F(FileTextTest, WriteRealUsesFourDecimalsOfTenSignificantDigits) {
  // Fixed form with four decimals holds up to 1234567.89, while 12345678901 turns to exponent
  // form. 0.00004 rounds to 0.0000 instead of switching to exponent form.
  const struct {
    double value;
    const char* text;
  } cases[] = {{3.14159, " 3.1416"},
               {-2, " -2.0000"},
               {0, " 0.0000"},
               {0.00004, " 0.0000"},
               {123456.789, " 123456.7890"},
               {1234567.89, " 1234567.8900"},
               {12345678901.0, " 1.234567890E+10"}};
  for (const auto& c : cases) {
    // Opening r.txt for writing replaces what it held, so the file holds only this case's number.
    const double f = Real("file_text_open_write", {"r.txt"});
    Call("file_text_write_real", {f, c.value});
    Call("file_text_close", {f});
    EXPECT_EQ(ReadFile("r.txt"), c.text) << c.value;
  }
}

TEST_F(FileTextTest, AppendKeepsWhatWasThereAndCreatesMissingFiles) {
  WriteFile("a.txt", "old");
  double f = Real("file_text_open_append", {"a.txt"});
  Call("file_text_write_string", {f, "+new"});
  Call("file_text_close", {f});
  EXPECT_EQ(ReadFile("a.txt"), "old+new");
  // Appending to a missing file creates it.
  f = Real("file_text_open_append", {"fresh.txt"});
  Call("file_text_write_string", {f, "x"});
  Call("file_text_close", {f});
  EXPECT_EQ(ReadFile("fresh.txt"), "x");
}

TEST_F(FileTextTest, MissingFileIsNotOpenedAndSilent) {
  // A missing file yields slot 0 with no message.
  CallResult open = CallFunction("file_text_open_read", {"missing.txt"});
  EXPECT_EQ(open.value.real(), 0);
  EXPECT_EQ(open.error, "");
  // The single-file open is silent as well, but later reads report that nothing is open, and the
  // two reads use different wording.
  Call("file_open_read", {"missing.txt"});
  EXPECT_EQ(ErrorOf("file_read_string"), "File not opened for reading.");
  EXPECT_EQ(ErrorOf("file_eof"), "File is not opened for reading.");
}

TEST_F(FileTextTest, SlotsInTheWrongStateGiveTheirMessages) {
  WriteFile("in.txt", "x");
  const double r = Real("file_text_open_read", {"in.txt"});
  const double w = Real("file_text_open_write", {"out.txt"});
  for (const char* read :
       {"file_text_read_string", "file_text_read_real", "file_text_readln", "file_text_eof"}) {
    // Every read rejects a slot opened for writing, and slot 0, with the same message.
    EXPECT_EQ(ErrorOf(read, {w}), "File is not opened for reading.") << read;
    EXPECT_EQ(ErrorOf(read, {0}), "File is not opened for reading.") << read;
  }
  EXPECT_EQ(ErrorOf("file_text_write_string", {r, "x"}), "File not opened for writing.");
  EXPECT_EQ(ErrorOf("file_text_write_real", {r, 1}), "File not opened for writing.");
  // Slot 33 lies past the 32 slots and gets the same message as a slot in the wrong state.
  EXPECT_EQ(ErrorOf("file_text_writeln", {33}), "File not opened for writing.");
  EXPECT_EQ(ErrorOf("file_text_close", {5}), "Trying to close unexisting text file.");
  EXPECT_EQ(ErrorOf("file_text_close", {0}), "Trying to close unexisting text file.");
  // The refused writes left in.txt unchanged.
  EXPECT_EQ(ReadFile("in.txt"), "x");
}

TEST_F(FileTextTest, TheThirtyThirdOpenFails) {
  for (int i = 1; i <= 32; ++i) {
    // Slots are handed out in order from 1 to 32. ASSERT stops at the first mismatch, so later
    // checks never run on a wrong count.
    ASSERT_EQ(Real("file_text_open_write", {"f" + std::to_string(i)}), i);
  }
  CallResult extra = CallFunction("file_text_open_write", {"f33"});
  EXPECT_EQ(extra.error, "Cannot open another file (maximum exceeded).");
  EXPECT_EQ(extra.value.real(), 0);
  // The refused open creates no file.
  EXPECT_FALSE(fs::exists("f33"));
  // The single-file slot is not one of them.
  Call("file_open_write", {"single.txt"});
  // The single-file write still works when all 32 slots are taken.
  EXPECT_EQ(ErrorOf("file_write_string", {"ok"}), "");
}

TEST_F(FileTextTest, FailedOpenKeepsTheSlotInItsState) {
  fs::create_directory("folder");
  // Opening a directory fails with a message but still returns slot 1 and keeps it taken.
  CallResult open = CallFunction("file_text_open_write", {"folder"});
  EXPECT_EQ(open.error, "Error opening file for writing.");
  EXPECT_EQ(open.value.real(), 1);
  // The slot stays in its writing state, so the write reaches the failed stream and reports a
  // write error, not a state error.
  EXPECT_EQ(ErrorOf("file_text_write_string", {1, "x"}), "Error writing string.");
  EXPECT_EQ(ErrorOf("file_text_open_append", {"folder"}), "Error opening file for appending.");
  // Closing the failed slot is silent and frees it, so the next open gets slot 1 again.
  EXPECT_EQ(ErrorOf("file_text_close", {1}), "");
  EXPECT_EQ(Real("file_text_open_write", {"ok.txt"}), 1);
}

TEST_F(FileTextTest, SingleFileFunctionsShareSlotZero) {
  Call("file_open_write", {"one.txt"});
  Call("file_write_string", {"a"});
  // file_write_real writes a leading blank as well, so the line reads "a 2.5000".
  Call("file_write_real", {2.5});
  Call("file_writeln");
  // Opening again closes the file first.
  Call("file_open_append", {"one.txt"});
  Call("file_write_string", {"b"});
  // A file opened for appending is not open for reading.
  EXPECT_EQ(ErrorOf("file_read_string"), "File not opened for reading.");
  Call("file_close");
  EXPECT_EQ(ReadFile("one.txt"), "a 2.5000\r\nb");

  Call("file_open_read", {"one.txt"});
  EXPECT_EQ(Text("file_read_string"), "a 2.5000");
  Call("file_readln");
  EXPECT_EQ(Real("file_eof"), 0);
  EXPECT_EQ(ErrorOf("file_read_real"), "Error reading real.");  // "b"
  // The failed read consumed "b", which reached the end of the file.
  EXPECT_EQ(Real("file_eof"), 1);
  EXPECT_EQ(ErrorOf("file_write_string", {"x"}), "File not opened for writing.");
  Call("file_close");
  EXPECT_EQ(ErrorOf("file_close"), "");  // closing twice says nothing
  // After the close, reads find no open file.
  EXPECT_EQ(ErrorOf("file_readln"), "File not opened for reading.");
}

}  // namespace
}  // namespace lx::testing
