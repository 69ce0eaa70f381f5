/*
 * Checks TempFolder against a per-process base folder that the fixture empties before and removes
 * after each test. Create takes the first usable base from a list and makes a prefixed folder
 * there, FreshFileName hands out unused names inside it, and destroying the object removes the
 * folder with its files.
 */
#include "runner/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace lx {
namespace {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("lx_test_base_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST_F(TempFolderTest, MakesPrefixedFolderAndRemovesItWithItsFiles) {
  std::string path;
  {
    TempFolder t;
    ASSERT_TRUE(t.Create({base_.string()}));
    path = t.path();
    EXPECT_EQ(fs::path(path).parent_path(), base_);
    // rfind with a start of 0 can only match at the beginning, so this checks the prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("lx_ttt_", 0), 0u);
    std::string fresh = t.FreshFileName(".wav");
    EXPECT_EQ(fs::path(fresh).parent_path(), fs::path(path));
    EXPECT_EQ(fs::path(fresh).extension(), ".wav");
    EXPECT_EQ(fs::path(fresh).filename().string()[0], 'a');
    std::ofstream(fresh) << "x";
    EXPECT_NE(t.FreshFileName(".wav"), fresh);  // that name is taken now
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFolderTest, FallsBackToLaterBases) {
  TempFolder t;
  fs::path file = base_ / "not_a_folder";
  std::ofstream(file) << "x";
  // The first base is a regular file and the second lies under it, so both fail and the third is
  // used.
  ASSERT_TRUE(t.Create({file.string(), (file / "sub").string(), base_.string()}));
  EXPECT_EQ(t.base(), base_.string());
}

TEST_F(TempFolderTest, BasesFollowEnvironmentOrder) {
  setenv("TMPDIR", "/a", 1);
  setenv("TEMP", "/b", 1);
  unsetenv("TMP");
  auto bases = TempFolderBases();
  ASSERT_GE(bases.size(), 3u);
  EXPECT_EQ(bases[0], "/a");
  EXPECT_EQ(bases[1], "/b");
  unsetenv("TMPDIR");
  unsetenv("TEMP");
  // Each set variable adds one entry ahead of a fixed last one, so with none set only that entry
  // is left.
  EXPECT_EQ(TempFolderBases().size(), 1u);
}

}  // namespace
}  // namespace lx
