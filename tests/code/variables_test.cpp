/*
 * Exercises the value type, per-instance variable lists, the name registry, and access through
 * instances and targets. RValue holds either a real or a string whose text is shared between
 * copies until one of them changes. CVariableList keeps one plain value per name plus rows of
 * array elements, addressed as row times 32000 plus column, and saves and loads them behind a
 * version number. The instance and target tests run against a ListWorld installed through
 * SetWorld, which the last test clears again.
 */
#include <gtest/gtest.h>

#include "code/code.h"
#include "code/variables.h"
#include "code/world_access.h"
#include "code_test_util.h"
#include "data/stream.h"
#include "world/instance.h"

namespace lx {
namespace {

using testing::ValueText;

// share_count counts the RValues holding the same text: the copy makes it 2, and the append gives
// b its own text, which drops a back to 1.
TEST(RValueTest, StringsShareTextUntilOneChanges) {
  RValue a("hello");
  RValue b = a;
  EXPECT_EQ(a.share_count(), 2u);
  b.Append(" world");
  EXPECT_EQ(a.text(), "hello");
  EXPECT_EQ(b.text(), "hello world");
  EXPECT_EQ(a.share_count(), 1u);
  // The other part reads as nothing.
  EXPECT_EQ(RValue(3.5).text(), "");
  // A string of digits still reads as 0, so there is no conversion between the two kinds.
  EXPECT_EQ(RValue("7").real(), 0);
  EXPECT_LE(sizeof(RValue), 16u);
}

TEST(RValueTest, AppendingToAnUnsharedStringKeepsEarlierCopiesIntact) {
  RValue s("");
  std::vector<RValue> snapshots;
  // Snapshot i must keep 2*(i+1) characters, e.g. snapshot 0 holds 'ab' and snapshot 49 the full
  // 100; an append that wrote into shared storage would lengthen the earlier snapshots.
  for (int i = 0; i < 50; ++i) {
    s.Append("ab");
    snapshots.push_back(s);  // shares the text, so the next append must copy
  }
  for (int i = 0; i < 50; ++i) EXPECT_EQ(snapshots[i].text().size(), size_t(2 * (i + 1)));
  EXPECT_EQ(s.text().size(), 100u);
}

class VariableListTest : public ::testing::Test {
 protected:
  // The zero-for-missing setting is global, so it is reset before and after each test to keep one
  // test from changing another.
  void SetUp() override { SetUninitialisedAreZero(false); }
  void TearDown() override { SetUninitialisedAreZero(false); }
  std::string Read(int id, int index) {
    RValue v;
    return list.Get(id, index, v) ? ValueText(v) : "<none>";
  }
  CVariableList list;
};

TEST_F(VariableListTest, OneDimensionalArrayGrowsToTheHighestIndex) {
  // Setting index 3 fills indexes 0 to 2 with 0; index 0 is the plain value, so it exists as well.
  list.Set(100, 3, RValue(5));
  EXPECT_EQ(Read(100, 0), "0");
  EXPECT_EQ(Read(100, 1), "0");
  EXPECT_EQ(Read(100, 2), "0");
  EXPECT_EQ(Read(100, 3), "5");
  EXPECT_EQ(Read(100, 4), "<none>");
  list.Set(100, 0, RValue(7));  // a[0] is the plain value
  EXPECT_EQ(Read(100, 0), "7");
  EXPECT_EQ(Read(101, 0), "<none>");
}

TEST_F(VariableListTest, TwoDimensionalArrayLeavesEarlierRowsEmpty) {
  // The index is row * 32000 + column, so 2*32000+5 is row 2, column 5. Rows 0 and 1 get no
  // elements, and row 2 is filled with zeros up to column 5.
  list.Set(100, 2 * 32000 + 5, RValue(1));
  EXPECT_EQ(Read(100, 1), "<none>");         // b[1] is row 0, which is empty
  EXPECT_EQ(Read(100, 32000), "<none>");     // b[1,0]
  EXPECT_EQ(Read(100, 2 * 32000 + 5), "1");  // b[2,5]
  EXPECT_EQ(Read(100, 2 * 32000 + 4), "0");  // b[2,4]
  EXPECT_EQ(Read(100, 2 * 32000 + 6), "<none>");
}

TEST_F(VariableListTest, UninitialisedSettingReadsMissingAsZero) {
  SetUninitialisedAreZero(true);
  EXPECT_EQ(Read(555, 0), "0");
  EXPECT_EQ(Read(555, 77), "0");
  EXPECT_EQ(list.size(), 0u);  // reading creates nothing
}

TEST_F(VariableListTest, SaveAndLoadKeepOrderShapesAndStrings) {
  list.Set(100005, 0, RValue("text"));
  // Variable 100001 ends with row 0 holding two elements (index 1) and row 1 holding three (32000
  // + 2), so the saved shape is uneven.
  list.Set(100001, 32000 + 2, RValue(2.5));
  list.Set(100001, 1, RValue("el"));
  list.Set(100009, 0, RValue(-1));
  CStream s;
  list.Save(s);
  s.Seek(0);
  CVariableList copy;
  copy.Set(42, 0, RValue(1));  // replaced by the load
  copy.Load(s);
  ASSERT_EQ(copy.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const RVariable& a = list.at(i);
    const RVariable& b = copy.at(i);
    EXPECT_EQ(a.name_id, b.name_id);
    EXPECT_EQ(ValueText(a.value), ValueText(b.value));
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r) {
      ASSERT_EQ(a.rows[r].size(), b.rows[r].size());
      for (size_t c = 0; c < a.rows[r].size(); ++c) {
        EXPECT_EQ(ValueText(a.rows[r][c]), ValueText(b.rows[r][c]));
      }
    }
  }
  // Load must consume exactly the bytes Save wrote.
  EXPECT_TRUE(s.AtEnd());
}

TEST_F(VariableListTest, LoadWithAWrongVersionGivesAnEmptyList) {
  CStream s;
  // 439 differs from the 440 written in the tests below; the load empties the list after reading
  // only the 4-byte version.
  s.WriteInt(439);
  s.WriteInt(1);
  s.Seek(0);
  list.Set(1, 0, RValue(1));
  list.Load(s);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(s.position(), 4u);  // nothing read after the version
}

TEST_F(VariableListTest, LoadOfAForgedCountFailsWithoutHugeAllocation) {
  CStream s;
  s.WriteInt(440);
  // A count of 0x7FFFFFFF is followed by a single int, so the records it claims run past the
  // stream's end, which must surface as StreamReadError.
  s.WriteInt(0x7FFFFFFF);
  s.WriteInt(100000);
  s.Seek(0);
  EXPECT_THROW(list.Load(s), StreamReadError);
}

TEST_F(VariableListTest, LoadRefusesArraysNoIndexCouldAddress) {
  // A variable whose rows (or one row) claim more than 32000 entries: the
  // claim alone would cost memory, the data behind it cannot exist.
  for (bool long_row : {false, true}) {
    CStream s;
    s.WriteInt(440);
    s.WriteInt(1);
    s.WriteInt(100000);                                // name id
    s.WriteInt(0), s.WriteReal(0), s.WriteString("");  // plain value
    s.WriteInt(long_row ? 1 : 32001);                  // rows
    if (long_row) s.WriteInt(32001);                   // elements of row 0
    for (int i = 0; i < 200; ++i) s.WriteInt(0);
    s.Seek(0);
    EXPECT_THROW(list.Load(s), StreamReadError) << long_row;
  }
}

TEST(VariableNamesTest, IdsAndNames) {
  testing::InitLanguageForTests();
  // User names get ids from kFirstUserVariableId up, and asking again for the same name returns
  // the same id.
  int a = FindOrAddVariableName("some_test_name");
  EXPECT_GE(a, kFirstUserVariableId);
  EXPECT_EQ(FindOrAddVariableName("some_test_name"), a);
  EXPECT_NE(FindOrAddVariableName("Some_test_name"), a);  // case-sensitive
  EXPECT_EQ(VariableIdName(a), "some_test_name");
  // A built-in name is never hidden by a user variable.
  int arg = FindBuiltinVariable("argument0");
  ASSERT_GE(arg, 0);
  EXPECT_EQ(LookupVariable("argument0"), arg);
  EXPECT_EQ(VariableIdName(arg), "argument0");
  // Ids that name nothing give placeholder texts, one for built-in ids and one for user ids.
  EXPECT_EQ(VariableIdName(499), "<unknown built-in variable>");
  EXPECT_EQ(VariableIdName(kFirstUserVariableId + 10000000), "<unknown variable>");
}

// A read-only and a writable built-in variable of the instance, for tests.
int g_probe = 0;
// The getter adds the element index to g_probe, so reading index 1 after setting 41 yields 42.
bool GetProbe(CInstance*, int index, RValue& out) {
  out.SetReal(g_probe + index);
  return true;
}
bool SetProbe(CInstance*, int, const RValue& v) {
  g_probe = static_cast<int>(v.real());
  return true;
}

TEST(InstanceVariableTest, BuiltinsGoThroughTheirGetterAndSetter) {
  testing::InitLanguageForTests();
  // Static locals register each name only once per process, even when the test body runs more than
  // once.
  static const int rw = RegisterBuiltinVariable("test_probe_rw", GetProbe, SetProbe, true);
  static const int ro = RegisterBuiltinVariable("test_probe_ro", GetProbe, SetProbe, false);
  CInstance inst(100001, 0);
  RValue v;
  EXPECT_TRUE(SetInstanceVariable(&inst, rw, 0, RValue(41)));
  EXPECT_EQ(g_probe, 41);
  EXPECT_TRUE(GetInstanceVariable(&inst, rw, 1, v));
  EXPECT_EQ(v.real(), 42);  // the getter gets the combined index
  EXPECT_FALSE(SetInstanceVariable(&inst, ro, 0, RValue(1)));
  EXPECT_EQ(g_probe, 41);
  // Built-in writes go only to the setter; nothing lands in the instance's own list.
  EXPECT_EQ(inst.variables.size(), 0u);
}

TEST(TargetVariableTest, ReadsFromOneWritesToAll) {
  // a and b are instances of object 3 and c of object 4; their ids are used as targets below.
  CInstance a(100010, 3), b(100011, 3), c(100012, 4);
  ListWorld world;
  world.instances = {&a, &b, &c};
  SetWorld(&world);
  int id = FindOrAddVariableName("target_test_v");
  RValue v;

  EXPECT_TRUE(SetTargetVariable(3, id, 0, RValue(7)));  // every instance of object 3
  EXPECT_EQ(testing::VarText(a, "target_test_v"), "7");
  EXPECT_EQ(testing::VarText(b, "target_test_v"), "7");
  EXPECT_EQ(testing::VarText(c, "target_test_v"), "<none>");

  b.variables.Set(id, 0, RValue(8));
  a.deleted = true;  // the first instance that is not deleted is read
  ASSERT_TRUE(GetTargetVariable(3, id, 0, v));
  EXPECT_EQ(v.real(), 8);
  ASSERT_TRUE(GetTargetVariable(-3, id, 0, v));  // all: the first of the room
  EXPECT_EQ(v.real(), 8);
  // An instance id selects that one instance: once it is deleted it cannot be read, and writing to
  // it returns true without any change.
  EXPECT_FALSE(GetTargetVariable(100010, id, 0, v));         // deleted
  EXPECT_TRUE(SetTargetVariable(100010, id, 0, RValue(9)));  // ignored, no error
  EXPECT_EQ(testing::VarText(a, "target_test_v"), "7");
  EXPECT_TRUE(SetTargetVariable(100099, id, 0, RValue(9)));  // no such id
  EXPECT_FALSE(GetTargetVariable(100099, id, 0, v));
  EXPECT_FALSE(SetTargetVariable(-4, id, 0, RValue(9)));
  EXPECT_FALSE(GetTargetVariable(-4, id, 0, v));

  EXPECT_TRUE(SetTargetVariable(-3, id, 0, RValue(1)));
  EXPECT_EQ(testing::VarText(c, "target_test_v"), "1");
  EXPECT_EQ(testing::VarText(a, "target_test_v"), "7");  // deleted ones are skipped
  SetWorld(nullptr);
}

}  // namespace
}  // namespace lx
