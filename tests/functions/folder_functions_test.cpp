// Files and folders as wholes, the file search and attributes, and names
// written the Windows way ("\" and any case).
#include <sys/stat.h>

#include "functions/file_fixture.h"
#include "functions/game_paths.h"

namespace lx::testing {
namespace {

using FileFolderTest = FileFixture;

// A name written with "\" and in any case resolves to the entry that exists: "data\\LEVEL1.TXT"
// gives "Data/Level1.txt". A part with no matching entry keeps its letters as written, and a
// trailing "\" comes back as "/".
TEST_F(FileFolderTest, BackslashesAndOtherCaseFindWhatIsThere) {
  WriteFile("Data/Level1.txt", "level");
  EXPECT_EQ(GamePath("data\\LEVEL1.TXT"), "Data/Level1.txt");
  EXPECT_EQ(GamePath("DATA\\new\\x.txt"), "Data/new/x.txt");  // the missing part stays
  EXPECT_EQ(GamePath("data\\"), "Data/");
  EXPECT_EQ(Real("file_exists", {"data\\level1.TXT"}), 1);
  EXPECT_EQ(Real("directory_exists", {"DATA"}), 1);
  const double f = Real("file_text_open_read", {"DATA\\LEVEL1.TXT"});
  EXPECT_EQ(Text("file_text_read_string", {f}), "level");
  // A new file goes into the folder that is there.
  Call("file_copy", {"data\\level1.txt", "data\\Copy.txt"});
  EXPECT_EQ(ReadFile("Data/Copy.txt"), "level");
  // The name as written wins over one that differs by case.
  WriteFile("Data/level1.txt", "exact");
  EXPECT_EQ(GamePath("Data\\level1.txt"), "Data/level1.txt");
}

TEST_F(FileFolderTest, ExistsDeleteRenameCopy) {
  WriteFile("a.txt", "A");
  fs::create_directory("dir");
  EXPECT_EQ(Real("file_exists", {"a.txt"}), 1);
  EXPECT_EQ(Real("file_exists", {"dir"}), 0);  // folders are not files
  EXPECT_EQ(Real("file_exists", {"nothing"}), 0);
  EXPECT_EQ(Real("directory_exists", {"a.txt"}), 0);

  Call("file_copy", {"a.txt", "b.txt"});
  Call("file_rename", {"b.txt", "c.txt"});
  EXPECT_FALSE(fs::exists("b.txt"));
  EXPECT_EQ(ReadFile("c.txt"), "A");
  // Renaming never replaces a file; copying does.
  WriteFile("d.txt", "D");
  Call("file_rename", {"d.txt", "c.txt"});
  EXPECT_EQ(ReadFile("c.txt"), "A");
  EXPECT_EQ(ReadFile("d.txt"), "D");
  Call("file_copy", {"d.txt", "c.txt"});
  EXPECT_EQ(ReadFile("c.txt"), "D");
  Call("file_copy", {"c.txt", "c.txt"});  // onto itself: nothing lost
  EXPECT_EQ(ReadFile("c.txt"), "D");
  // Only the case of the name changes.
  Call("file_rename", {"c.txt", "C.TXT"});
  EXPECT_EQ(ReadFile("C.TXT"), "D");

  Call("file_delete", {"C.TXT"});
  Call("file_delete", {"dir"});  // folders are not deleted as files
  EXPECT_FALSE(fs::exists("C.TXT"));
  EXPECT_TRUE(fs::is_directory("dir"));
  // No temporary files are left behind.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // The expected listing holds "a.txt" because it was only a copy source, and "d.txt" because the
  // rename onto "c.txt" was refused. "C.TXT" is gone because it was deleted, and "dir" is still
  // there.
  EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "d.txt", "dir"}));
}

// The second call writes "SAVES\\Slot1" but reuses the existing "saves/slot1" through the
// case-blind lookup, which is why the check looks under the lower-case path.
TEST_F(FileFolderTest, DirectoryCreateMakesEveryMissingParent) {
  Call("directory_create", {"saves\\slot1\\deep"});
  EXPECT_TRUE(fs::is_directory("saves/slot1/deep"));
  Call("directory_create", {"SAVES\\Slot1\\other"});
  EXPECT_TRUE(fs::is_directory("saves/slot1/other"));
}

// The attribute bits, as the cases show: 0 lists plain files only, 2 adds names that start with a
// dot, and 16 adds folders, including "." and ".." for "*.*". Masks ignore case, and results come
// sorted without regard to case. "*." matches only names with no dot, and "?" matches exactly one
// character.
TEST_F(FileFolderTest, FindListsMatchesByAttributes) {
  for (const char* name : {"b.TXT", "a.txt", "c.dat", ".secret.txt", "noext"}) WriteFile(name, "");
  fs::create_directory("Sub.txt");
  WriteFile("Sub.txt/inner.txt", "");

  // Takes the first match, then calls file_find_next until it returns "", and joins every name
  // with commas.
  auto all = [&](const char* mask, int attributes) {
    std::string found = Text("file_find_first", {mask, attributes});
    for (std::string next = found; !next.empty();) {
      next = Text("file_find_next");
      if (!next.empty()) found += "," + next;
    }
    return found;
  };
  EXPECT_EQ(all("*.txt", 0), "a.txt,b.TXT");
  EXPECT_EQ(all("*.TXT", 2), ".secret.txt,a.txt,b.TXT");
  EXPECT_EQ(all("*.txt", 16), "a.txt,b.TXT,Sub.txt");
  EXPECT_EQ(all("*.*", 16), ".,..,a.txt,b.TXT,c.dat,noext,Sub.txt");
  EXPECT_EQ(all("*.", 0), "noext");
  EXPECT_EQ(all("?.*", 0), "a.txt,b.TXT,c.dat");
  // The folder part of a mask is found whatever its case, and the results are bare names without
  // that folder.
  EXPECT_EQ(all("sub.txt\\*", 0), "inner.txt");
  EXPECT_EQ(all("missing\\*", 16), "");
  EXPECT_EQ(all("", 0), "");

  // After file_find_close, file_find_next returns "" even though this search still had matches
  // left.
  Text("file_find_first", {"*", 0});
  Call("file_find_close");
  EXPECT_EQ(Text("file_find_next"), "");
}

// file_attributes returns -1 for a missing entry, and otherwise 1 if the entry has any of the
// given bits. The bits are 1 for owner-read-only, 2 for a leading dot, 16 for a folder and 32 for
// a plain file. So "plain.txt" with 19 (1|2|16) gives 0.
TEST_F(FileFolderTest, AttributesMapOntoTheEntry) {
  WriteFile("plain.txt", "");
  WriteFile(".hidden", "");
  WriteFile("locked.txt", "");
  fs::permissions("locked.txt", fs::perms::owner_read);
  fs::create_directory("dir");
  const struct {
    const char* name;
    int attributes;
    double expected;
  } cases[] = {
      {"missing", 63, -1},  {"plain.txt", 32, 1}, {"plain.txt", 1 | 2 | 16, 0},
      {"locked.txt", 1, 1}, {".hidden", 2, 1},    {"dir", 16, 1},
      {"dir", 32, 0},       {"DIR", 16, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Real("file_attributes", {c.name, c.attributes}), c.expected)
        << c.name << " " << c.attributes;
  }
}

}  // namespace
}  // namespace lx::testing
