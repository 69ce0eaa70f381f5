/*
 * Tests the priority functions. When priorities tie for minimum or maximum, the earliest pair in
 * storage order wins. Deleting a pair moves the last pair into its slot, which changes later ties.
 * Values are found, changed and deleted through the value comparison, and priorities are compared
 * as values, so a string priority ranks above every real. Comments trace the storage order after
 * each removal.
 */
#include "functions/ds_fixture.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

using DsPriority = DataStructureTest;

TEST_F(DsPriority, MinimumAndMaximumTakeTheEarliestPairOfATie) {
  double q = Call("ds_priority_create").real();
  Call("ds_priority_add", {q, "a", 1});
  Call("ds_priority_add", {q, "b", 0});
  Call("ds_priority_add", {q, "c", 0});
  Call("ds_priority_add", {q, "d", 5});
  Call("ds_priority_add", {q, "e", 5});
  EXPECT_EQ(Call("ds_priority_size", {q}).real(), 5);
  // b and c share priority 0; b is stored first.
  EXPECT_EQ(Describe(Call("ds_priority_find_min", {q})), "\"b\"");
  // d and e share priority 5; d is stored first.
  EXPECT_EQ(Describe(Call("ds_priority_find_max", {q})), "\"d\"");
  // Removing b moves the last pair (e) into its place: a e c d.
  EXPECT_EQ(Describe(Call("ds_priority_delete_min", {q})), "\"b\"");
  // e now sits before d, so it wins the tie for the maximum.
  EXPECT_EQ(Describe(Call("ds_priority_find_max", {q})), "\"e\"");
  EXPECT_EQ(Describe(Call("ds_priority_delete_max", {q})), "\"e\"");  // d fills: a d c
  // Order is now a d c: c is the only pair with priority 0.
  EXPECT_EQ(Describe(Call("ds_priority_delete_min", {q})), "\"c\"");
  EXPECT_EQ(Call("ds_priority_size", {q}).real(), 2);
}

TEST_F(DsPriority, ValuesAreFoundChangedAndDeletedByComparison) {
  double q = Call("ds_priority_create").real();
  Call("ds_priority_add", {q, 1, 10});
  Call("ds_priority_add", {q, 2, 20});
  Call("ds_priority_add", {q, 3, 30});
  // 2.000000001 matches the value 2 within the precision.
  EXPECT_EQ(Call("ds_priority_find_priority", {q, 2.000000001}).real(), 20);
  // An absent value gives 0 without an error.
  testing::CallResult r = CallFunction("ds_priority_find_priority", {q, 9});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  // Priority -1 makes 3 the minimum.
  Call("ds_priority_change_priority", {q, 3, -1});
  EXPECT_EQ(Describe(Call("ds_priority_find_min", {q})), "3");
  Call("ds_priority_change_priority", {q, 9, -5});  // absent: nothing happens
  EXPECT_EQ(Describe(Call("ds_priority_find_min", {q})), "3");
  Call("ds_priority_delete_value", {q, 1});  // 3 moves to the front: 3 2
  // 3 and 2 both have priority 20 now.
  Call("ds_priority_change_priority", {q, 3, 20});
  EXPECT_EQ(Describe(Call("ds_priority_find_max", {q})), "3");  // tie: the earlier pair
  Call("ds_priority_clear", {q});
  EXPECT_EQ(Call("ds_priority_empty", {q}).real(), 1);
  // Removing from an empty queue gives 0 and no error.
  r = CallFunction("ds_priority_delete_min", {q});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Describe(Call("ds_priority_find_max", {q})), "0");
}

TEST_F(DsPriority, PrioritiesCompareAsValues) {
  double q = Call("ds_priority_create").real();
  Call("ds_priority_add", {q, "number", 1e9});
  Call("ds_priority_add", {q, "text", "a"});  // a string priority is above every real
  EXPECT_EQ(Describe(Call("ds_priority_find_max", {q})), "\"text\"");
  EXPECT_EQ(Describe(Call("ds_priority_find_min", {q})), "\"number\"");
}

}  // namespace
}  // namespace lx
