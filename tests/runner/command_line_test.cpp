/*
 * Checks ParseCommandLine: one full argument list fills every option field, and each malformed
 * list gives no options and a non-empty error.
 */
#include "runner/command_line.h"

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(CommandLine, ParsesEveryOption) {
  std::string err;
  // The first bare argument is the game file; everything after -- goes to game_args as it stands.
  auto o = ParseCommandLine({"game.lxg", "--headless", "--fast", "--steps", "12", "--seed", "7",
                             "--input", "in.txt", "--record", "out.txt", "--", "a", "b"},
                            err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->game_file, "game.lxg");
  EXPECT_TRUE(o->headless);
  EXPECT_TRUE(o->fast);
  EXPECT_EQ(o->steps, 12);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->input_file, "in.txt");
  EXPECT_EQ(o->record_file, "out.txt");
  EXPECT_EQ(o->game_args, (std::vector<std::string>{"a", "b"}));
}

TEST(CommandLine, RejectsBadInput) {
  // A second bare argument, an option without its value, an unknown option, a negative or
  // non-numeric step count and a fractional seed are all refused.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--steps"}, {"--steps", "x"}, {"--steps", "-1"}, {"--seed", "1.5"},
      {"a", "b"},  {"--exec"},  {"--input"},      {"--record"},
  };
  for (const auto& args : bad) {
    std::string err;
    EXPECT_FALSE(ParseCommandLine(args, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
}  // namespace lx
