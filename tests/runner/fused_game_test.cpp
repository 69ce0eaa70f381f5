/*
 * Checks that FuseGame appends a game to a runner image with a trailer FindFusedGame reads back,
 * and that FindFusedGame refuses images with no trailer, too short for one, or whose trailer
 * points past the file or overflows.
 */
#include "runner/fused_game.h"

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(FusedGame, FindsTheGameItCarries) {
  std::vector<uint8_t> runner(1000, 0x7f), game = {1, 2, 3, 4, 5};
  auto exe = FuseGame(runner, game);
  auto found = FindFusedGame(exe);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), game);
}

TEST(FusedGame, RejectsMissingOrLyingTrailers) {
  std::vector<uint8_t> plain(100, 0);
  EXPECT_FALSE(FindFusedGame(plain));
  EXPECT_FALSE(FindFusedGame(std::vector<uint8_t>(3, 0)));
  auto exe = FuseGame(std::vector<uint8_t>(10, 0), std::vector<uint8_t>(10, 1));
  exe[exe.size() - 24] = 0xff;  // offset beyond the file
  EXPECT_FALSE(FindFusedGame(exe));
  exe = FuseGame(std::vector<uint8_t>(10, 0), std::vector<uint8_t>(10, 1));
  exe[exe.size() - 9] = 0x80;  // size overflows
  EXPECT_FALSE(FindFusedGame(exe));
}

}  // namespace
}  // namespace lx
