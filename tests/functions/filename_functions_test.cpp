// Taking file names apart: Windows names with drives, network shares and
// "\", and names of this system with "/".
#include <gtest/gtest.h>

#include "support/call_function.h"

namespace lx::testing {
namespace {

// Each row gives one name and what each of the five filename_ functions must return for it. The
// path keeps its last separator, while the dir drops it unless only a root would be left ("C:\\"
// and "/" stay as they are). For a network share, the drive is "\\\\server\\share". Names written
// with "/" have no drive. The extension is taken only from the last part of the name, so
// "dir.d\\noext" has none.
TEST(FileNameTest, PartsOfNames) {
  const struct {
    const char* name;
    const char* file_name;
    const char* path;
    const char* dir;
    const char* drive;
    const char* ext;
  } cases[] = {
      {"C:\\games\\level.dat", "level.dat", "C:\\games\\", "C:\\games", "C:", ".dat"},
      {"C:\\level.dat", "level.dat", "C:\\", "C:\\", "C:", ".dat"},
      {"C:level", "level", "C:", "C:", "C:", ""},
      {"\\\\server\\share\\dir\\a.b.c", "a.b.c", "\\\\server\\share\\dir\\",
       "\\\\server\\share\\dir", "\\\\server\\share", ".c"},
      {"/home/me/save.txt", "save.txt", "/home/me/", "/home/me", "", ".txt"},
      {"/save", "save", "/", "/", "", ""},
      {"dir.d\\noext", "noext", "dir.d\\", "dir.d", "", ""},
      {"plain", "plain", "", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call("filename_name", {c.name}).str(), c.file_name);
    EXPECT_EQ(Call("filename_path", {c.name}).str(), c.path);
    EXPECT_EQ(Call("filename_dir", {c.name}).str(), c.dir);
    EXPECT_EQ(Call("filename_drive", {c.name}).str(), c.drive);
    EXPECT_EQ(Call("filename_ext", {c.name}).str(), c.ext);
  }
}

// Only the last extension is replaced: "a.tar.gz" with "" gives "a.tar". A dot in a folder name is
// not an extension, so in "dir.d\\save" the new one is added to the end instead.
TEST(FileNameTest, ChangeExtension) {
  EXPECT_EQ(Call("filename_change_ext", {"C:\\a\\save.dat", ".bak"}).str(), "C:\\a\\save.bak");
  EXPECT_EQ(Call("filename_change_ext", {"dir.d\\save", ".bak"}).str(), "dir.d\\save.bak");
  EXPECT_EQ(Call("filename_change_ext", {"a.tar.gz", ""}).str(), "a.tar");
}

}  // namespace
}  // namespace lx::testing
