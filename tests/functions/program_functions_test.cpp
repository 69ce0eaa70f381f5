// Starting programs and opening documents through the platform, the
// command line and the environment.
#include <sys/stat.h>

#include <memory>

#include "functions/file_fixture.h"
#include "functions/program_parameters.h"
#include "platform/platform.h"
#include "platform/posix/posix_system.h"

namespace lx::testing {
namespace {

// Records what the functions ask of the system; starts fail when told.
class RecordingSystem : public platform::PosixSystem {
 public:
  // One recorded call; desktop tells OpenWithDesktop calls from StartProgram calls, and wait is
  // set only by StartProgram.
  struct Request {
    std::string program;
    std::vector<std::string> args;
    std::string folder;
    bool wait = false;
    bool desktop = false;
  };
  // Not owned: it points at the fixture's requests_, which outlives this system until TearDown
  // installs a plain one.
  std::vector<Request>* requests;
  // Set to false by a test after some calls, so that later starts are recorded but report failure.
  bool succeed = true;

  explicit RecordingSystem(std::vector<Request>* log) : requests(log) {}
  bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& folder, bool wait) override {
    requests->push_back({program, args, folder, wait, false});
    return succeed;
  }
  bool OpenWithDesktop(const std::string& file, const std::vector<std::string>& args,
                       const std::string& folder) override {
    requests->push_back({file, args, folder, false, true});
    return succeed;
  }
};

class FileProgramTest : public FileFixture {
 protected:
  // PATH is restored and a plain PosixSystem is reinstalled before the base teardown, so no
  // installed system still points into this fixture once it is gone.
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    InstallSystem(std::make_unique<platform::PosixSystem>());
    SetProgramParameters("", {});
    FileFixture::TearDown();
  }
  // The returned reference is only good while this system stays installed, i.e. until the next
  // InstallSystem.
  RecordingSystem& Record() {
    auto system = std::make_unique<RecordingSystem>(&requests_);
    RecordingSystem& recording = *system;
    InstallSystem(std::move(system));
    return recording;
  }
  static void InstallSystem(std::unique_ptr<platform::System> system) {
    platform::Platform services;
    services.system = std::move(system);
    platform::Install(std::move(services));
  }
  std::vector<RecordingSystem::Request> requests_;
  // Captured when the fixture is built, before any test changes PATH, so TearDown can put it back.
  const std::string path_ = ::getenv("PATH") ? ::getenv("PATH") : "";
};

TEST_F(FileProgramTest, ProgramsGetArgumentVectorsInTheWorkingFolder) {
  RecordingSystem& system = Record();
  WriteFile(Scratch() / "bin" / "tool", "");
  fs::permissions(Scratch() / "bin" / "tool", fs::perms::owner_all);
  ::setenv("PATH", ("/nowhere:" + (Scratch() / "bin").string()).c_str(), 1);
  // The argument text is split like a Windows command line: the quoted "b c" stays one argument,
  // \" yields a literal quote, and ";" stays inside its argument. Passing 1 means wait.
  EXPECT_EQ(ErrorOf("execute_program", {"tool", "a \"b c\" d\\\"e;rm -rf x", 1}), "");
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].program, (Scratch() / "bin" / "tool").string());  // found through $PATH
  EXPECT_EQ(requests_[0].args, (std::vector<std::string>{"a", "b c", "d\"e;rm", "-rf", "x"}));
  // Programs start in the current working folder.
  EXPECT_EQ(requests_[0].folder, fs::current_path().string());
  EXPECT_TRUE(requests_[0].wait);

  // A program beside the game is found there, by any case and separator.
  WriteFile("Bin/Run.sh", "");
  Call("execute_program", {"\"bin\\run.sh\"", "", 0.4});
  EXPECT_EQ(requests_[1].program, "Bin/Run.sh");
  EXPECT_TRUE(requests_[1].args.empty());
  EXPECT_FALSE(requests_[1].wait);
  WriteFile("here", "");
  Call("execute_program", {"HERE", "", 0});
  // A name found in the working folder is passed with a ./ prefix.
  EXPECT_EQ(requests_[2].program, "./here");

  // Not to be found: reported without asking the system.
  EXPECT_EQ(ErrorOf("execute_program", {"no-such-program-anywhere", "", 0}),
            "Cannot execute no-such-program-anywhere");
  // The failed lookup added no request, so the count is still 3.
  EXPECT_EQ(requests_.size(), 3u);
  system.succeed = false;
  // A start that the system itself refuses is reported with the same message as a program that was
  // not found.
  EXPECT_EQ(ErrorOf("execute_program", {"here", "", 0}), "Cannot execute here");
}

TEST_F(FileProgramTest, ShellOpensDocumentsAndAddresses) {
  RecordingSystem& system = Record();
  WriteFile("Readme.TXT", "");
  Call("execute_shell", {"readme.txt", ""});
  // The address goes through unchanged, while its argument text is still split at the space.
  Call("execute_shell", {"https://example.org/?a=1&b=2", "x y"});
  Call("execute_shell", {"-n", ""});
  ASSERT_EQ(requests_.size(), 3u);
  EXPECT_TRUE(requests_[0].desktop);
  EXPECT_EQ(requests_[0].program, "Readme.TXT");
  EXPECT_EQ(requests_[1].program, "https://example.org/?a=1&b=2");
  EXPECT_EQ(requests_[1].args, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(requests_[2].program, "./-n");  // never taken for an option
  system.succeed = false;
  EXPECT_EQ(ErrorOf("execute_shell", {"x.doc", ""}), "Cannot execute x.doc");
}

// This test uses the default system, so /bin/sh really runs; waiting ensures out.txt exists by the
// time it is read.
TEST_F(FileProgramTest, StartsARealProgramAndWaitsForIt) {
  EXPECT_EQ(ErrorOf("execute_program", {"/bin/sh", "-c \"echo started > out.txt\"", 1}), "");
  EXPECT_EQ(ReadFile("out.txt"), "started\n");
  // A name containing spaces is taken whole, not split into a program and arguments.
  EXPECT_EQ(ErrorOf("execute_program", {"no such program here", "", 1}),
            "Cannot execute no such program here");
}

TEST_F(FileProgramTest, CommandLineAndEnvironment) {
  // The game file counts as parameter 0 and is not included in parameter_count.
  SetProgramParameters("/games/rocks.lxg", {"-level", "3 4"});
  EXPECT_EQ(Real("parameter_count"), 2);
  EXPECT_EQ(Text("parameter_string", {0}), "/games/rocks.lxg");
  EXPECT_EQ(Text("parameter_string", {1}), "-level");
  // An index of 2.4 reads as 2; indexes past either end give "".
  EXPECT_EQ(Text("parameter_string", {2.4}), "3 4");
  EXPECT_EQ(Describe(Call("parameter_string", {3})), "\"\"");
  EXPECT_EQ(Describe(Call("parameter_string", {-1})), "\"\"");
  // The program directory is the folder of parameter 0.
  EXPECT_EQ(ProgramDirectory(), "/games");

  ::setenv("LX_FILE_TEST_VALUE", "a=b", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LX_FILE_TEST_VALUE"}), "a=b");
  ::unsetenv("LX_FILE_TEST_VALUE");
  EXPECT_EQ(Describe(Call("environment_get_variable", {"LX_FILE_TEST_VALUE"})), "\"\"");
}

// Backslashes stay literal unless they precede a quote. Before a quote, each pair becomes one
// backslash, and an odd one left over makes the quote literal: a\\"b c" gives a\b c. Inside
// quotes, "" gives a single quote.
TEST(FileCommandLineTest, SplitsLikeWindowsPrograms) {
  const struct {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  a\tb  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"\"a \"\" b\"", {"a \" b"}},
      {"C:\\dir\\ \\\\", {"C:\\dir\\", "\\\\"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"unclosed \"quote here", {"unclosed", "quote here"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

}  // namespace
}  // namespace lx::testing
