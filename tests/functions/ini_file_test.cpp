// INI files: the text format read and changed in place, numbers in INI
// text, and the ini_ functions on the current INI file.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "functions/file_fixture.h"
#include "functions/ini_file.h"

namespace lx::testing {
namespace {

// Lines may end in "\r\n", "\r" or "\n". Section and key names are trimmed and compared without
// case, and lines that start with ";" are skipped. Values are trimmed, and one matching pair of
// double or single quotes is removed, keeping the spaces inside. Of two equal keys, the first wins
// ("name=second" is never read). Only the first section of a name is searched, so "late" stays
// hidden, and keys before any section cannot be reached with "".
TEST(FileIniDocumentTest, ReadsSectionsAndKeysLikeTheProfileFunctions) {
  const IniDocument ini(
      "top=outside\r\n"
      "; a comment=not a key\n"
      "[ Game ]\r"
      "  Name = Space  Race  \n"
      "quoted=\"  kept  \"\n"
      "single='x'\n"
      "half=\"x\n"
      "empty=\n"
      "no equals sign\n"
      "name=second\n"
      "[other]\n"
      "Name=other\n"
      "[game]\n"
      "late=hidden by the first [Game]\n");
  // Only the ends of the value are trimmed, so the double space inside survives.
  EXPECT_EQ(ini.Read("game", "NAME"), "Space  Race");
  EXPECT_EQ(ini.Read("Game", "quoted"), "  kept  ");
  EXPECT_EQ(ini.Read("Game", "single"), "x");
  EXPECT_EQ(ini.Read("Game", "half"), "\"x");
  EXPECT_EQ(ini.Read("Game", "empty"), "");
  EXPECT_EQ(ini.Read("other", "name"), "other");
  EXPECT_EQ(ini.Read("Game", "no equals sign"), std::nullopt);
  EXPECT_EQ(ini.Read("Game", "late"), std::nullopt);
  EXPECT_EQ(ini.Read("", "top"), std::nullopt);
  EXPECT_EQ(ini.Read("", "; a comment"), std::nullopt);
  EXPECT_TRUE(ini.HasSection("OTHER"));
  EXPECT_FALSE(ini.HasSection("none"));
  EXPECT_TRUE(ini.HasKey("game", "empty"));
  EXPECT_FALSE(ini.HasKey("game", "missing"));
}

// Write returns whether the text changed. A changed key is rewritten as "Key=2", keeping the
// stored case of the key and dropping the spaces and the rest of the line, since ";" in mid-line
// belongs to the value. A new key goes after the last key of its section, before the blank line,
// and a new section goes at the end. Text always ends lines with "\r\n".
TEST(FileIniDocumentTest, ChangesKeepEveryOtherLine) {
  IniDocument ini(
      "; scores\n"
      "[a]\n"
      "Key = 1 ; not a comment\n"
      "\n"
      "[b]\n"
      "x=1\n");
  EXPECT_TRUE(ini.Write("A", "key", "2"));
  EXPECT_FALSE(ini.Write("a", "key", "2"));  // same text: no change
  EXPECT_TRUE(ini.Write("a", "new", "3"));
  EXPECT_TRUE(ini.Write("c", "y", "4"));
  EXPECT_EQ(ini.Text(), "; scores\r\n[a]\r\nKey=2\r\nnew=3\r\n\r\n[b]\r\nx=1\r\n[c]\r\ny=4\r\n");
  EXPECT_TRUE(ini.DeleteKey("A", "KEY"));
  EXPECT_FALSE(ini.DeleteKey("a", "key"));
  EXPECT_TRUE(ini.DeleteSection("B"));
  EXPECT_FALSE(ini.DeleteSection("b"));
  // Deleting a section removes its header and all its keys. The blank line that followed "[a]"
  // stays.
  EXPECT_EQ(ini.Text(), "; scores\r\n[a]\r\nnew=3\r\n\r\n[c]\r\ny=4\r\n");
  // What was written reads back after a round through the text.
  EXPECT_EQ(IniDocument(ini.Text()).Read("c", "y"), "4");
}

// "[unclosed" opens no section, "[]" opens the section named "", and the lone "]" is ignored.
// "[x]=1" counts as the header of section x but gives it no key. Every line, read or not, comes
// back unchanged in Text.
TEST(FileIniDocumentTest, BrokenLinesAreKeptButNeverRead) {
  IniDocument ini("[unclosed\n=no key\n[]\nk=v\n]\n[x]=1\n");
  EXPECT_EQ(ini.Read("", "k"), "v");
  EXPECT_EQ(ini.Read("", ""), std::nullopt);  // "=no key" lies before "[]"
  EXPECT_EQ(ini.Read("x", "k"), std::nullopt);
  EXPECT_TRUE(ini.HasSection("x"));
  EXPECT_EQ(IniDocument(ini.Text()).Text(), ini.Text());
}

// The leading number is read and parsing stops at the first character that does not fit ("12abc"
// gives 12, "1.2.3" gives 1.2). A comma serves as the decimal point, but only the first separator
// counts. A leading space or "+" gives 0. Each minus sign flips the sign of the part it falls in,
// wherever it stands: "--4" gives 4, "3-" gives -3, "1e--2" gives 100. Overflow gives HUGE_VAL,
// and underflow gives 0.
TEST(FileIniDocumentTest, NumbersInIniText) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5},   {"1,5", 1.5},   {"2e-3", 0.002},     {"-2E3", -2000}, {"--4", 4},
      {"3-", -3},     {"1e--2", 100}, {"12abc", 12},       {"1.2.3", 1.2},  {"1,2.3", 1.2},
      {"1e2e3", 100}, {"", 0},        {"abc", 0},          {"-", 0},        {"+5", 0},
      {".5", 0.5},    {" 7", 0},      {"1e400", HUGE_VAL}, {"1e-400", 0},   {"0.1", 0.1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniReal(c.text), c.value) << c.text;
  // "-0" yields a positive zero.
  EXPECT_FALSE(std::signbit(ParseIniReal("-0")));
}

using FileIniTest = FileFixture;

// Until the first write, the file does not exist. Each write then saves the whole file at once.
// Reals are written as "0.1", "1E20" and "-3", with no fraction shown for whole numbers.
TEST_F(FileIniTest, WritesGoToTheFileAtOnceAndReadBack) {
  Call("ini_open", {"settings.ini"});
  EXPECT_EQ(Text("ini_read_string", {"game", "name", "none"}), "none");
  EXPECT_EQ(Real("ini_read_real", {"game", "speed", 2.5}), 2.5);
  EXPECT_FALSE(fs::exists("settings.ini"));  // reading creates nothing

  Call("ini_write_string", {"game", "name", "Rocks"});
  Call("ini_write_real", {"game", "speed", 0.1});
  Call("ini_write_real", {"game", "big", 1e20});
  Call("ini_write_real", {"game", "whole", -3});
  EXPECT_EQ(ReadFile("settings.ini"),
            "[game]\r\nname=Rocks\r\nspeed=0.1\r\nbig=1E20\r\nwhole=-3\r\n");
  EXPECT_EQ(Text("ini_read_string", {"GAME", "Name", ""}), "Rocks");
  EXPECT_EQ(Real("ini_read_real", {"game", "speed", 0}), 0.1);
  EXPECT_EQ(Real("ini_read_real", {"game", "big", 0}), 1e20);
  EXPECT_EQ(Real("ini_read_real", {"game", "name", 7}), 0);  // present, not a number
  EXPECT_EQ(Real("ini_key_exists", {"game", "speed"}), 1);
  EXPECT_EQ(Real("ini_section_exists", {"Game"}), 1);

  Call("ini_key_delete", {"game", "speed"});
  EXPECT_EQ(Real("ini_key_exists", {"game", "speed"}), 0);
  Call("ini_section_delete", {"game"});
  EXPECT_EQ(Real("ini_section_exists", {"game"}), 0);
  EXPECT_EQ(ReadFile("settings.ini"), "");
  Call("ini_close");
}

TEST_F(FileIniTest, ReadsTheFileAsItIsNow) {
  WriteFile("Config.INI", "[a]\nk=1,5\n");
  Call("ini_open", {"config.ini"});  // other case finds it
  EXPECT_EQ(Real("ini_read_real", {"a", "k", 0}), 1.5);
  WriteFile("Config.INI", "[a]\nk=changed by another program\n");
  EXPECT_EQ(Text("ini_read_string", {"a", "k", ""}), "changed by another program");
  Call("ini_write_string", {"a", "j", "2"});
  EXPECT_EQ(ReadFile("Config.INI"), "[a]\r\nk=changed by another program\r\nj=2\r\n");
  EXPECT_FALSE(fs::exists("config.ini"));
}

// The write goes through the symbolic link into its target. The link stays a link, the target
// keeps its 0600 permissions, and the scratch folder gains no other entry.
TEST_F(FileIniTest, SaveKeepsPermissionsLinksAndNoTemporaryFiles) {
  WriteFile(Scratch() / "real.ini", "[a]\nx=1\n");
  fs::create_symlink(Scratch() / "real.ini", "link.ini");
  fs::permissions(Scratch() / "real.ini", fs::perms::owner_read | fs::perms::owner_write);
  Call("ini_open", {"link.ini"});
  Call("ini_write_string", {"a", "y", "2"});
  EXPECT_TRUE(fs::is_symlink("link.ini"));
  EXPECT_EQ(ReadFile(Scratch() / "real.ini"), "[a]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(fs::status(Scratch() / "real.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // No temporary file is left beside the file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Scratch()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"real.ini", "work"}));
}

// A failed write reports an error naming the file and leaves both the file and what later reads
// return unchanged.
TEST_F(FileIniTest, ReadOnlyFileIsNotChanged) {
  WriteFile("fixed.ini", "[a]\nx=1\n");
  fs::permissions("fixed.ini", fs::perms::owner_read);
  Call("ini_open", {"fixed.ini"});
  EXPECT_EQ(ErrorOf("ini_write_string", {"a", "x", "2"}), "Cannot write INI file fixed.ini");
  EXPECT_EQ(Text("ini_read_string", {"a", "x", ""}), "1");
  EXPECT_EQ(ReadFile("fixed.ini"), "[a]\nx=1\n");
  // Nor is it copied over.
  WriteFile("other.ini", "other");
  Call("file_copy", {"other.ini", "fixed.ini"});
  EXPECT_EQ(ReadFile("fixed.ini"), "[a]\nx=1\n");
}

// With no INI file open, each function reports an error that names it as a read, a write or a
// change, and ini_read_string returns "" rather than its default. ini_open rejects any name with a
// folder part, whether it uses "\", "/" or is absolute. A rejected open leaves no file current, as
// the later write error shows.
TEST_F(FileIniTest, MessagesWithoutAnIniFileAndForFolders) {
  EXPECT_EQ(ErrorOf("ini_read_string", {"a", "b", "c"}), "Trying to read from undefined INI file");
  EXPECT_EQ(Describe(Call("ini_read_string", {"a", "b", "c"})), "\"\"");
  EXPECT_EQ(ErrorOf("ini_read_real", {"a", "b", 1}), "Trying to read from undefined INI file");
  EXPECT_EQ(ErrorOf("ini_key_exists", {"a", "b"}), "Trying to read from undefined INI file");
  EXPECT_EQ(ErrorOf("ini_section_exists", {"a"}), "Trying to read from undefined INI file");
  EXPECT_EQ(ErrorOf("ini_write_string", {"a", "b", "c"}), "Trying to write to undefined INI file");
  EXPECT_EQ(ErrorOf("ini_write_real", {"a", "b", 1}), "Trying to write to undefined INI file");
  EXPECT_EQ(ErrorOf("ini_key_delete", {"a", "b"}), "Trying to change undefined INI file");
  EXPECT_EQ(ErrorOf("ini_section_delete", {"a"}), "Trying to change undefined INI file");

  for (const char* name : {"sub\\x.ini", "sub/x.ini", "/tmp/x.ini"}) {
    EXPECT_EQ(ErrorOf("ini_open", {name}),
              "INI files must be located in the same directory as the program");
  }
  EXPECT_EQ(ErrorOf("ini_write_string", {"a", "b", "c"}), "Trying to write to undefined INI file");
  // Closing ends it.
  Call("ini_open", {"x.ini"});
  Call("ini_close");
  EXPECT_EQ(ErrorOf("ini_key_exists", {"a", "b"}), "Trying to read from undefined INI file");
}

}  // namespace
}  // namespace lx::testing
