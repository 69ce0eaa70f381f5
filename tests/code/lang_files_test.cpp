// Runs every tests/lang/*.lx file through `ludrix --exec` and compares what
// it prints with the expectations written in the file itself:
//   // expect: TEXT          the next line of standard output
//   // expect error: TEXT    standard error contains TEXT (in this order)
//   // expect exit: N        the exit status (default 0, or 2 with errors)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode hands \r\n endings to Parse unchanged.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Expectations {
  std::vector<std::string> out;
  std::vector<std::string> errors;
  // -1 means no "expect exit" line was seen; Parse replaces it with a default.
  int exit = -1;
};

Expectations Parse(const std::string& text) {
  Expectations e;
  std::istringstream in(text);
  std::string line;
  // The key may appear anywhere in the line, so an expectation can follow code. A trailing \r left
  // by getline on \r\n files is stripped from the value.
  auto take = [&](const std::string& key, std::string& value) {
    size_t p = line.find(key);
    if (p == std::string::npos) return false;
    value = line.substr(p + key.size());
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return true;
  };
  while (std::getline(in, line)) {
    std::string v;
    if (take("// expect error: ", v)) {
      e.errors.push_back(v);
    } else if (take("// expect exit: ", v)) {
      e.exit = std::stoi(v);
    } else if (take("// expect: ", v)) {
      e.out.push_back(v);
    }
  }
  // With no explicit status, 2 is expected when any error line exists, otherwise 0.
  if (e.exit < 0) e.exit = e.errors.empty() ? 0 : 2;
  return e;
}

TEST(LangFilesTest, EveryFilePrintsWhatItExpects) {
  const fs::path dir = fs::path(LUDRIX_SOURCE_DIR) / "tests" / "lang";
  // The process id keeps concurrent runs of this test from sharing output files.
  const fs::path tmp = fs::temp_directory_path() / ("lx_lang_" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".lx") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    Expectations want = Parse(ReadFile(entry.path()));
    const fs::path out = tmp / "out", err = tmp / "err";
    // Each path is single-quoted for the shell, and standard output and standard error go to
    // separate files.
    std::string cmd = std::string(LUDRIX_BIN) + " --exec '" + entry.path().string() + "' > '" +
                      out.string() + "' 2> '" + err.string() + "'";
    int status = std::system(cmd.c_str());
    // A child that did not exit normally counts as -1, which neither default status matches.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string stdout_text = ReadFile(out), stderr_text = ReadFile(err);
    EXPECT_EQ(code, want.exit) << name << "\n" << stderr_text;
    std::vector<std::string> lines;
    std::istringstream lines_in(stdout_text);
    for (std::string l; std::getline(lines_in, l);) lines.push_back(l);
    EXPECT_EQ(lines, want.out) << name;
    size_t from = 0;
    // Errors must appear in the listed order: each search starts just past the previous match.
    for (const std::string& e : want.errors) {
      size_t at = stderr_text.find(e, from);
      EXPECT_NE(at, std::string::npos) << name << ": missing error \"" << e << "\" in\n"
                                       << stderr_text;
      if (at != std::string::npos) from = at + e.size();
    }
    if (want.errors.empty()) {
      EXPECT_EQ(stderr_text, "") << name;
    }
  }
  fs::remove_all(tmp);
  // Fails if the directory held no .lx files, so a wrong path cannot pass vacuously.
  EXPECT_GT(files, 0);
}

}  // namespace
