/*
 * Tests the script-facing list functions through the fixture's Call helper. The first test covers
 * adding, inserting, replacing and deleting by position, where positions outside the list are
 * ignored. The second covers lookup by value, which goes through the shared value comparison and
 * its precision setting. The third covers sorting in both directions. Contents turns a whole list
 * into one string so each state is checked by a single comparison.
 */
#include "functions/ds_list.h"
#include "functions/ds_fixture.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

using DsList = DataStructureTest;

// Reads the size once, then fetches each position with ds_list_find_value. Every description is
// followed by a space, so an empty list gives "" and a filled list ends in a space.
std::string Contents(double list) {
  std::string s;
  double n = Call("ds_list_size", {list}).real();
  for (int i = 0; i < n; ++i) s += Describe(Call("ds_list_find_value", {list, i})) + " ";
  return s;
}

TEST_F(DsList, AddInsertReplaceDeleteByPosition) {
  double l = Call("ds_list_create").real();
  Call("ds_list_add", {l, "a"});
  Call("ds_list_add", {l, "b"});
  Call("ds_list_insert", {l, 0, "start"});
  Call("ds_list_insert", {l, 3, "end"});    // pos = size appends
  Call("ds_list_insert", {l, 5, "never"});  // pos = size + 1 is ignored
  Call("ds_list_insert", {l, -1, "never"});
  EXPECT_EQ(Contents(l), "\"start\" \"a\" \"b\" \"end\" ");
  Call("ds_list_replace", {l, 1.5, 7});  // positions are rounded: 2
  Call("ds_list_replace", {l, 4, "never"});
  EXPECT_EQ(Contents(l), "\"start\" \"a\" 7 \"end\" ");
  Call("ds_list_delete", {l, 0});
  Call("ds_list_delete", {l, 3});
  Call("ds_list_delete", {l, -1});
  EXPECT_EQ(Contents(l), "\"a\" 7 \"end\" ");
  // Position 3 of a three-item list is past the end: the result is 0 and, unlike a bad id, no
  // error is raised.
  testing::CallResult r = CallFunction("ds_list_find_value", {l, 3});
  EXPECT_EQ(Describe(r.value), "0");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Call("ds_list_empty", {l}).real(), 0);
  Call("ds_list_clear", {l});
  EXPECT_EQ(Call("ds_list_empty", {l}).real(), 1);
}

TEST_F(DsList, FindIndexUsesTheValueComparison) {
  double l = Call("ds_list_create").real();
  Call("ds_list_add", {l, "0.3"});
  Call("ds_list_add", {l, 0.3});
  Call("ds_list_add", {l, 0.3});
  // 0.1 + 0.2 is not exactly 0.3 in binary, yet it matches the real at index 1 within the default
  // precision. The string "0.3" at index 0 never equals a real, and the first match wins over
  // index 2.
  EXPECT_EQ(Call("ds_list_find_index", {l, 0.1 + 0.2}).real(), 1);
  EXPECT_EQ(Call("ds_list_find_index", {l, "0.3"}).real(), 0);
  // 0.31 is 0.01 away from 0.3, which is outside the default precision but inside 0.05 once
  // ds_set_precision widens it.
  EXPECT_EQ(Call("ds_list_find_index", {l, 0.31}).real(), -1);
  Call("ds_set_precision", {0.05});
  EXPECT_EQ(Call("ds_list_find_index", {l, 0.31}).real(), 1);
}

TEST_F(DsList, SortAscendingAndDescending) {
  double l = Call("ds_list_create").real();
  for (RValue v :
       {RValue("b"), RValue(2), RValue(1), RValue("a"), RValue(1.000000001), RValue(0)}) {
    Call("ds_list_add", {l, v});
  }
  // A flag of 1 sorts ascending with reals before strings. 1 and 1.000000001 compare equal under
  // the default precision, and here they keep their order of adding.
  Call("ds_list_sort", {l, 1});
  EXPECT_EQ(Contents(l), "0 1 1.0000000010000001 2 \"a\" \"b\" ");
  Call("ds_list_sort", {l, 0.4});  // below 0.5: descending; equal values swap
  EXPECT_EQ(Contents(l), "\"b\" \"a\" 2 1.0000000010000001 1 0 ");
}

}  // namespace
}  // namespace lx
