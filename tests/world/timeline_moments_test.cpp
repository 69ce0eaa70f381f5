/*
 * Checks that adding moments keeps them sorted by step and hands back the existing moment for a
 * repeated step, that deleting reports whether the step was there, and that a position maps to the
 * index of the first moment whose step is at or after it.
 */
#include <gtest/gtest.h>

#include "world/timeline_moments.h"

namespace lx {
namespace {

TEST(TimeLineMoments, AddKeepsStepOrderAndReusesMoments) {
  CTimeLine tl;
  TimeLineAddMoment(tl, 10);
  TimeLineAddMoment(tl, 0);
  TimeLineAddMoment(tl, 5);
  RMoment& again = TimeLineAddMoment(tl, 5);
  again.event.actions.push_back(std::make_unique<CAction>());
  ASSERT_EQ(tl.moments.size(), 3u);
  EXPECT_EQ(tl.moments[0].step, 0);
  EXPECT_EQ(tl.moments[1].step, 5);
  EXPECT_EQ(tl.moments[1].event.actions.size(), 1u);
  EXPECT_EQ(tl.moments[2].step, 10);

  EXPECT_FALSE(TimeLineDeleteMoment(tl, 4));
  EXPECT_TRUE(TimeLineDeleteMoment(tl, 5));
  ASSERT_EQ(tl.moments.size(), 2u);
  EXPECT_EQ(tl.moments[1].step, 10);
}

TEST(TimeLineMoments, IndexForPosition) {
  CTimeLine tl;
  EXPECT_EQ(TimeLineMomentIndex(tl, 3), 0);
  TimeLineAddMoment(tl, 0);
  TimeLineAddMoment(tl, 10);
  struct {
    double position;
    int index;
  } cases[] = {{-1, 0}, {0, 0}, {0.5, 1}, {10, 1}, {10.01, 2}, {1e300, 2}};
  for (auto c : cases) EXPECT_EQ(TimeLineMomentIndex(tl, c.position), c.index) << c.position;
}

}  // namespace
}  // namespace lx
