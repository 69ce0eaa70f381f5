// Time lines running in a game: the moments a step passes, in order, for
// every instance; and compiling the moments with their place named.
#include <gtest/gtest.h>

#include "world/timeline_moments.h"
#include "world/timeline_step.h"
#include "world_fixture.h"

namespace lx::testing {
namespace {

class TimeLineStepTest : public WorldTest {
 protected:
  int32_t AddTimeLine(const std::string& name,
                      std::vector<std::pair<int32_t, std::string>> moments) {
    auto line = std::make_unique<CTimeLine>();
    for (auto& [step, code] : moments) {
      TimeLineAddMoment(*line, step).event.actions.push_back(Code(code));
    }
    return GetGameData().timelines.Add(name, std::move(line));
  }
  // Runs `steps` time-line phases, logging the step number before each.
  void RunSteps(int steps) {
    for (int s = 1; s <= steps; ++s) {
      WorldLog() += (WorldLog().empty() ? "" : " ") + std::string("|") + std::to_string(s);
      TimeLineStep();
    }
  }
};

TEST_F(TimeLineStepTest, MomentsRunWhenThePositionPassesTheirStep) {
  int32_t tl = AddTimeLine("tl", {{10, "world_log(\"ten\")"}, {0, "world_log(\"zero\")"}});
  ASSERT_TRUE(CompileTimeLineActions());
  int32_t obj = AddObject("obj");
  CInstance* i = room.Add(obj);
  i->timeline_index = tl;
  RunSteps(11);
  EXPECT_EQ(WorldLog(), "|1 zero |2 |3 |4 |5 |6 |7 |8 |9 |10 |11 ten");
  EXPECT_EQ(i->timeline_position, 11);
}

TEST_F(TimeLineStepTest, SeveralMomentsOfOneStepEachRunTheirOwnActions) {
  // A time line's record may hold one step more than once; each moment runs.
  auto line = std::make_unique<CTimeLine>();
  for (const char* word : {"first", "second"}) {
    RMoment moment;
    moment.step = 1;
    moment.event.actions.push_back(Code(std::string("world_log(\"") + word + "\")"));
    line->moments.push_back(std::move(moment));
  }
  int32_t tl = GetGameData().timelines.Add("tl", std::move(line));
  ASSERT_TRUE(CompileTimeLineActions());
  CInstance* i = room.Add(AddObject("obj"));
  i->timeline_index = tl;
  RunSteps(2);
  EXPECT_EQ(WorldLog(), "|1 |2 first second");
}

TEST_F(TimeLineStepTest, SpeedsOrderAndSkippedInstances) {
  int32_t tl = AddTimeLine("tl", {{1, "world_log(\"a\", world_self_id() - 100000)"},
                                  {2, "world_log(\"b\", world_self_id() - 100000)"},
                                  {3, "world_log(\"c\", world_self_id() - 100000)"}});
  ASSERT_TRUE(CompileTimeLineActions());
  int32_t obj = AddObject("obj");
  SetLastInstanceId(100000);
  CInstance* fast = room.Add(obj);     // 1
  CInstance* back = room.Add(obj);     // 2
  CInstance* gone = room.Add(obj);     // 3
  CInstance* none = room.Add(obj);     // 4: no time line
  CInstance* missing = room.Add(obj);  // 5: a time line that does not exist
  fast->timeline_index = back->timeline_index = gone->timeline_index = tl;
  fast->timeline_speed = 2.5;  // passes several moments in one step
  back->timeline_position = 3;
  back->timeline_speed = -1;  // never runs a moment
  gone->deleted = true;
  none->timeline_index = -1;
  missing->timeline_index = 42;
  RunSteps(2);
  EXPECT_EQ(WorldLog(), "|1 a 1 b 1 |2 c 1");
  EXPECT_EQ(back->timeline_position, 1);
  EXPECT_EQ(gone->timeline_position, 0);
}

TEST_F(TimeLineStepTest, PendingRoomChangeStopsMoments) {
  int32_t tl = AddTimeLine("tl", {{0, "world_log(\"zero\")"}});
  ASSERT_TRUE(CompileTimeLineActions());
  CInstance* i = room.Add(AddObject("obj"));
  i->timeline_index = tl;
  SetPendingRoomCode(kPendingEndGame);
  TimeLineStep();
  EXPECT_EQ(WorldLog(), "");
  EXPECT_EQ(i->timeline_position, 1);  // the position still moves on
}

TEST_F(TimeLineStepTest, CompileErrorsNameTheTimeLineAndStep) {
  AddTimeLine("tl_ok", {{0, "world_log(1)"}});
  AddTimeLine("tl_bad", {{3, "world_log(1)"}, {7, "x = = 2"}});
  EXPECT_FALSE(CompileTimeLineActions());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("at time step 7\r\nof time line tl_bad:"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("action number 1"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace lx::testing
