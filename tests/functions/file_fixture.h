// A scratch world for the file functions: the working folder is a fresh
// folder "work" inside a scratch folder (whose other entries lie outside
// it), the key-value store lives in the scratch folder's "data" (never the
// user's own), and every slot, search, INI file and flag starts afresh.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "data/game_data.h"
#include "functions/file_functions.h"
#include "platform/key_value_store.h"
#include "support/call_function.h"
#include "world/game_state.h"

namespace lx::testing {

namespace fs = std::filesystem;

class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = fs::current_path();
    std::string base = (fs::temp_directory_path() / "lx_files_XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    scratch_ = base;
    fs::create_directory(scratch_ / "work");
    fs::current_path(scratch_ / "work");
    if (const char* old = ::getenv("XDG_DATA_HOME")) previous_data_home_ = old;
    ::setenv("XDG_DATA_HOME", (scratch_ / "data").c_str(), 1);
    platform::InstallKeyValueStore(nullptr);
    ResetFileFunctions();
    SetSecureMode(false);
  }

  void TearDown() override {
    ResetFileFunctions();
    SetSecureMode(false);
    platform::InstallKeyValueStore(nullptr);
    if (previous_data_home_) {
      ::setenv("XDG_DATA_HOME", previous_data_home_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    fs::current_path(previous_folder_);
    std::error_code error;
    fs::permissions(scratch_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(scratch_, error);
  }

  // The working folder of the test.
  fs::path Work() const { return scratch_ / "work"; }
  const fs::path& Scratch() const { return scratch_; }

  static void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The error a call reported ("" for none), for one-line checks.
  static std::string ErrorOf(std::string_view name, std::initializer_list<RValue> args = {}) {
    return CallFunction(name, args).error;
  }
  static std::string Text(std::string_view name, std::initializer_list<RValue> args = {}) {
    return Call(name, args).str();
  }
  static double Real(std::string_view name, std::initializer_list<RValue> args = {}) {
    return Call(name, args).real();
  }

 private:
  fs::path previous_folder_;
  fs::path scratch_;
  std::optional<std::string> previous_data_home_;
};

}  // namespace lx::testing
