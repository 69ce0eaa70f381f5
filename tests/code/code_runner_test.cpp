/*
 * Tests for the command-line code runner: splitting a code file at #define lines, turning line
 * breaks into CRLF, and the exit status of RunCodeMain.
 */
#include "runner/code_runner.h"

#include <gtest/gtest.h>

#include "code/code.h"
#include "code_test_util.h"
#include "platform/platform.h"

namespace lx {
namespace {

TEST(CodeRunnerTest, SplitsScriptsAtDefineLines) {
  // A name is the first word after "#define". "#definex" is not a define line, so it stays in the
  // second script's source.
  CodeFile f = SplitCodeFile(
      "a = 1\n#define first\nreturn 1\n#define  second  extra\r\nreturn 2\n#definex\n");
  EXPECT_EQ(f.main, "a = 1\n");
  ASSERT_EQ(f.scripts.size(), 2u);
  EXPECT_EQ(f.scripts[0].name, "first");
  EXPECT_EQ(f.scripts[0].source, "return 1\n");
  EXPECT_EQ(f.scripts[1].name, "second");
  EXPECT_EQ(f.scripts[1].source, "return 2\n#definex\n");
  EXPECT_TRUE(f.scripts[1].exists);
}

TEST(CodeRunnerTest, LineBreaksBecomeCarriageReturnLineFeed) {
  // A lone \n becomes \r\n, while an existing \r\n and a lone \r stay as they are.
  EXPECT_EQ(WithToolLineBreaks("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
  EXPECT_EQ(WithToolLineBreaks("\n"), "\r\n");
}

// Status 0 means success or empty code, 1 a compile error and 2 a run-time error (the unknown b).
// Stderr is captured so the reports stay out of the test output.
TEST(CodeRunnerTest, ExitStatuses) {
  struct Case {
    const char* code;
    int status;
  } cases[] = {
      {"a = 1", 0},
      {"a = ", 1},
      {"a = b", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.has_eval = true;
    o.eval_code = c.code;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunCodeMain(o), c.status) << c.code;
    ::testing::internal::GetCapturedStderr();
  }
  RunOptions missing;
  missing.exec_file = "/nonexistent/file.lx";
  ::testing::internal::CaptureStderr();
  // An unreadable file also gives 1, with "cannot read" on stderr.
  EXPECT_EQ(RunCodeMain(missing), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace lx
