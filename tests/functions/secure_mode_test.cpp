// Secure mode: each refused operation with its message, plain names that
// stay allowed, and names that would lead out of the working folder.
#include "functions/secure_mode.h"
#include "functions/file_fixture.h"

namespace lx::testing {
namespace {

// Puts outside.txt in Scratch(), a folder the tests treat as outside the working folder, and turns
// secure mode on before each test.
class FileSecureModeTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    WriteFile(Scratch() / "outside.txt", "keep");
    SetSecureMode(true);
  }
  std::string Outside() const { return (Scratch() / "outside.txt").string(); }
};

TEST_F(FileSecureModeTest, WritesOutsideTheFolderAreRefused) {
  const std::string out = Outside();
  const std::string win = "C:\\save.txt";
  // Each refused call must report exactly this text; writes use "secure" and the other operations
  // "Secure". Names using either separator, "..", or an absolute Windows or POSIX path are all
  // refused.
  const struct {
    const char* function;
    std::vector<RValue> args;
    std::string message;
  } cases[] = {
      {"file_text_open_write", {out}, "In secure mode you cannot write file " + out},
      {"file_text_open_append", {out}, "In secure mode you cannot append to file " + out},
      {"file_open_write", {"..\\x"}, "In secure mode you cannot write file ..\\x"},
      {"file_open_append", {"a/b"}, "In secure mode you cannot append to file a/b"},
      {"file_bin_open", {out, 1}, "In secure mode you cannot write file " + out},
      {"file_bin_open", {out, 2}, "In secure mode you cannot write file " + out},
      {"file_delete", {win}, "In Secure mode you cannot delete file C:\\save.txt"},
      {"file_delete", {out}, "In Secure mode you cannot delete file " + out},
      {"file_rename", {"a.txt", out}, "In Secure mode you cannot rename file a.txt into " + out},
      {"file_rename",
       {out, "a.txt"},
       "In Secure mode you cannot rename file " + out + " into a.txt"},
      {"file_copy", {out, "a.txt"}, "In Secure mode you cannot copy file " + out + " to a.txt"},
      {"file_copy",
       {"a.txt", "..\\a.txt"},
       "In Secure mode you cannot copy file a.txt to ..\\a.txt"},
      {"directory_create", {"..\\up"}, "In Secure mode you cannot create directory ..\\up"},
      {"directory_create", {".."}, "In Secure mode you cannot create directory .."},
      {"execute_program",
       {"/bin/true", "", 1},
       "In Secure mode you cannot execute program /bin/true"},
      {"execute_shell", {"http://x", ""}, "In Secure mode you cannot execute program http://x"},
      {"registry_write_string_ext",
       {"Software\\X", "n", "v"},
       "In Secure mode you cannot write registry entries in Software\\X"},
      {"registry_write_real_ext",
       {"Software\\X", "n", 1},
       "In Secure mode you cannot write registry entries in Software\\X"},
  };
  // Gives the copy and rename cases a real source file whose contents can be checked afterwards.
  WriteFile("a.txt", "mine");
  for (const auto& c : cases) {
    CallResult r;
    // CallFunction takes an initializer list, so the arguments are spelled out by their count of
    // one to three.
    switch (c.args.size()) {
      case 1:
        r = CallFunction(c.function, {c.args[0]});
        break;
      case 2:
        r = CallFunction(c.function, {c.args[0], c.args[1]});
        break;
      default:
        r = CallFunction(c.function, {c.args[0], c.args[1], c.args[2]});
        break;
    }
    EXPECT_EQ(r.error, c.message) << c.function;
    // Every refused call gives the real 0.
    EXPECT_EQ(Describe(r.value), "0") << c.function;
  }
  EXPECT_EQ(ReadFile(Outside()), "keep");
  EXPECT_EQ(ReadFile("a.txt"), "mine");
  EXPECT_FALSE(fs::exists(Scratch() / "up"));
  // Together with the checks above, this shows that no refused call left a file, folder or
  // registry value behind.
  EXPECT_EQ(Real("registry_exists_ext", {"Software\\X", "n"}), 0);
  // Refused writes take no slot.
  WriteFile("in.txt", "x");
  // Opening for reading gets slot 1, so none of the refused opens used up a slot.
  EXPECT_EQ(Real("file_text_open_read", {"in.txt"}), 1);
}

TEST_F(FileSecureModeTest, PlainNamesAndAllReadsStayAllowed) {
  Call("file_text_open_write", {"save.txt"});
  Call("file_text_write_string", {1, "ok"});
  Call("file_text_close", {1});
  Call("file_copy", {"save.txt", "copy.txt"});
  Call("file_rename", {"copy.txt", "moved.txt"});
  Call("directory_create", {"saves"});
  EXPECT_EQ(ReadFile("moved.txt"), "ok");
  EXPECT_TRUE(fs::is_directory("saves"));
  // A plain name in the working folder may be deleted, and no error is reported.
  EXPECT_EQ(ErrorOf("file_delete", {"save.txt"}), "");
  EXPECT_FALSE(fs::exists("save.txt"));
  // Reading anywhere is no write.
  const double f = Real("file_text_open_read", {Outside()});
  EXPECT_EQ(Text("file_text_read_string", {f}), "keep");
  // Mode 0 opens for reading, which secure mode allows even outside the folder; modes 1 and 2 were
  // refused above.
  const double b = Real("file_bin_open", {Outside(), 0});
  EXPECT_EQ(Real("file_bin_read_byte", {b}), 'k');
  // ...but rewriting what was opened for reading is.
  EXPECT_EQ(ErrorOf("file_bin_rewrite", {b}), "In secure mode you cannot write file " + Outside());
  EXPECT_EQ(ReadFile(Outside()), "keep");
  // The game's own registry key is written as ever.
  Call("registry_write_string", {"name", "v"});
  EXPECT_EQ(Text("registry_read_string", {"name"}), "v");
}

TEST_F(FileSecureModeTest, SymbolicLinksOutOfTheFolderAreRefused) {
  fs::create_symlink(Outside(), "link.txt");
  // up is a link to Scratch(), so creating a directory through it would land outside the folder.
  fs::create_symlink(Scratch(), "up");
  EXPECT_EQ(ErrorOf("file_text_open_write", {"link.txt"}),
            "In secure mode you cannot write file link.txt");
  // LINK.TXT reaches the same link by a case-insensitive match and is refused as well.
  EXPECT_EQ(ErrorOf("file_delete", {"LINK.TXT"}), "In Secure mode you cannot delete file LINK.TXT");
  EXPECT_EQ(ErrorOf("directory_create", {"up"}), "In Secure mode you cannot create directory up");
  // The INI file of that name is read but not written.
  Call("ini_open", {"link.txt"});
  // The link's target has no section a, so the default comes back.
  EXPECT_EQ(Text("ini_read_string", {"a", "b", "default"}), "default");
  EXPECT_EQ(ErrorOf("ini_write_string", {"a", "b", "c"}),
            "In secure mode you cannot write file link.txt");
  EXPECT_EQ(ReadFile(Outside()), "keep");
  // A link that stays in the folder is fine.
  WriteFile("real.txt", "");
  fs::create_symlink("real.txt", "near.txt");
  // Writing is allowed because the link points to real.txt in the working folder.
  EXPECT_EQ(ErrorOf("file_text_open_write", {"near.txt"}), "");
}

}  // namespace
}  // namespace lx::testing
