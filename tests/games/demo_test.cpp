// The demo game of examples/demo, packed and played to its end.
#include "games/game_project.h"

namespace lx::test {
namespace {

TEST(DemoGame, PlaysThroughItsRoomsToTheEnd) {
  ScratchFolder tmp("demo_game");
  const std::string game = tmp / "demo.lxg";
  RunResult pack =
      test::Run(LUDRIX_PACK_BIN, {std::string(LUDRIX_SOURCE_DIR) + "/examples/demo", "-o", game});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  RunResult r = test::Run(LUDRIX_BIN, {game, "--headless", "--fast"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> expected = {
      "demo: started",
      "demo: the title room is made",
      "demo: step 0, in room 0 with 0 balls",
      "demo: the field is made with 3 balls",
      "demo: step 5, in room 1 with 3 balls",
      "demo: step 10",
      "demo: step 20",
      // The solid wall puts the ball back where it was before the event.
      "demo: ball 100003 bounced off the wall at x 144",
      "demo: ball 100004 became a star at x 244",
      "demo: step 30",
      "demo: the run starts",
      "demo: step 35, in room 2 with 0 balls",
      "demo: step 40",
      "demo: step 50",
      "demo: step 60",
      "demo: step 70",
      "demo: step 80",
      "demo: step 90",
      "demo: step 100",
      "demo: step 110",
      // The view follows the runner to the end of the wide room.
      "demo: the runner turns at x 956, the view at 640",
      "demo: step 120",
      // The field is persistent: the same three balls, one of them a star.
      "demo: step 120, in room 1 with 3 balls",
      "demo: step 130",
      "demo: ball 100002 rolled out and comes back",
      "demo: step 140",
      "demo: step 150",
      "demo: done",
      "demo: 15 sparks came and went"};
  EXPECT_EQ(Lines(r.out), expected);
}

}  // namespace
}  // namespace lx::test
