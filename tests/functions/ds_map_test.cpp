/*
 * Tests the map functions through the fixture. Keys that compare equal are all kept, side by side
 * in the order they were added, and find, replace and delete act on the earliest of them. Keys are
 * ordered reals first, then strings, and the tests walk that order with previous, next, first and
 * last. A seeded random run is checked against ReferenceMap, a plain sorted vector following the
 * same rules. Contents reads the map object directly through Maps().Get(0), since the first map
 * created takes slot 0.
 */
#include <random>
#include <vector>

#include "functions/ds_fixture.h"
#include "functions/ds_map.h"
#include "functions/value_compare.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

using DsMap = DataStructureTest;

// Lists key:value pairs in ForEach order, each followed by a space, for comparing whole states.
std::string Contents(const CDS_Map& m) {
  std::string s;
  m.ForEach([&](const RValue& k, const RValue& v) { s += Describe(k) + ":" + Describe(v) + " "; });
  return s;
}

TEST_F(DsMap, DuplicateKeysKeepTheirOrderOfAdding) {
  double m = Call("ds_map_create").real();
  Call("ds_map_add", {m, 5, "first"});
  Call("ds_map_add", {m, 5, "second"});
  Call("ds_map_add", {m, 5.000000001, "third"});  // equal within the precision
  EXPECT_EQ(Call("ds_map_size", {m}).real(), 3);
  // Of the three equal keys, the earliest added is the one found.
  EXPECT_EQ(Describe(Call("ds_map_find_value", {m, 5})), "\"first\"");
  Call("ds_map_replace", {m, 5, "changed"});
  EXPECT_EQ(Contents(*Maps().Get(0)), "5:\"changed\" 5:\"second\" 5.0000000010000001:\"third\" ");
  // Each delete removes only the earliest equal pair, so "second" becomes the one found. Three
  // deletes also remove 5.000000001, which is equal within the precision.
  Call("ds_map_delete", {m, 5});
  EXPECT_EQ(Describe(Call("ds_map_find_value", {m, 5})), "\"second\"");
  Call("ds_map_delete", {m, 5});
  Call("ds_map_delete", {m, 5});
  EXPECT_EQ(Call("ds_map_exists", {m, 5}).real(), 0);
  EXPECT_EQ(Call("ds_map_empty", {m}).real(), 1);
}

TEST_F(DsMap, KeysAreOrderedWithStringsAfterReals) {
  double m = Call("ds_map_create").real();
  for (RValue k : {RValue("a"), RValue(10), RValue("B"), RValue(-3), RValue(2.5)}) {
    Call("ds_map_add", {m, k, 0});
  }
  // "B" comes before "a", so string keys compare case by case with uppercase first.
  EXPECT_EQ(Contents(*Maps().Get(0)), "-3:0 2.5:0 10:0 \"B\":0 \"a\":0 ");
  struct Case {
    const char* function;
    RValue key;
    RValue expected;
  };
  // Keys need not be present: 2 is not a key, yet its next is 2.5. Where there is no neighbour the
  // result is 0.
  const Case cases[] = {
      {"ds_map_find_previous", 1e9, 10},  // past every real key: the largest real
      {"ds_map_find_previous", "zzz", "a"},
      {"ds_map_find_previous", 2.5, -3},
      {"ds_map_find_previous", -3, 0},  // none
      {"ds_map_find_previous", "a", "B"},
      {"ds_map_find_next", 2.5, 10},
      {"ds_map_find_next", 2, 2.5},
      {"ds_map_find_next", 10, "B"},
      {"ds_map_find_next", "a", 0},  // none
      {"ds_map_find_value", "B", 0},
      {"ds_map_exists", "B", 1},
      {"ds_map_exists", "b", 0},
      {"ds_map_exists", 2.500000001, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + Describe(c.key));
    testing::CallResult r = CallFunction(c.function, {m, c.key});
    EXPECT_EQ(Describe(r.value), Describe(c.expected));
    // Neither a missing neighbour nor a missing key raises an error.
    EXPECT_EQ(r.error, "");
  }
  EXPECT_EQ(Describe(Call("ds_map_find_first", {m})), "-3");
  EXPECT_EQ(Describe(Call("ds_map_find_last", {m})), "\"a\"");
  Call("ds_map_clear", {m});
  // On an empty map, first and last both give 0.
  EXPECT_EQ(Describe(Call("ds_map_find_first", {m})), "0");
  EXPECT_EQ(Describe(Call("ds_map_find_last", {m})), "0");
  Call("ds_map_replace", {m, 1, 1});  // absent: nothing happens
  EXPECT_EQ(Call("ds_map_size", {m}).real(), 0);
}

// The map as one sorted array searched from the start: the plain reading of
// its rules, to hold the chunked map against.
struct ReferenceMap {
  std::vector<std::pair<RValue, RValue>> pairs;
  // A linear scan for the earliest equal key. It returns pairs.size() when there is none, which
  // callers treat as absent.
  size_t FirstEqual(const RValue& k) const {
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (CompareValues(pairs[i].first, k) == 0) return i;
    }
    return pairs.size();
  }
  void Add(const RValue& k, const RValue& v) {
    // Inserts after every key that is less than or equal to k, so equal keys stay in adding order,
    // as ds_map_add does.
    size_t i = 0;
    while (i < pairs.size() && CompareValues(pairs[i].first, k) <= 0) ++i;
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(i), {k, v});
  }
  // Removes only the earliest equal pair. An absent key changes nothing.
  void Delete(const RValue& k) {
    size_t i = FirstEqual(k);
    if (i < pairs.size()) pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Because pairs are sorted, the last key that is strictly smaller is the largest one. An empty
  // RValue, shown as 0, means there is none.
  RValue Previous(const RValue& k) const {
    RValue r;
    for (const auto& p : pairs) {
      if (CompareValues(p.first, k) < 0) r = p.first;
    }
    return r;
  }
  // Returns the first key that is strictly greater, or an empty RValue.
  RValue Next(const RValue& k) const {
    for (const auto& p : pairs) {
      if (CompareValues(p.first, k) > 0) return p.first;
    }
    return RValue();
  }
};

TEST_F(DsMap, ManyAddsAndDeletesMatchTheSortedArray) {
  // The fixed seed makes every run take the same steps.
  std::mt19937 rng(5);
  double m = Call("ds_map_create").real();
  ReferenceMap ref;
  // About one key in ten is a letter; because r is then a multiple of 10 and so even, only every
  // other letter appears. Other keys are quarter steps, for example r = 4005 gives 1005 / 4 =
  // 251.25. Only 3000 such values exist, so repeats and deletes of present keys are common.
  auto key = [&]() -> RValue {
    uint32_t r = rng();
    if (r % 10 == 0) return std::string(1, static_cast<char>('a' + r % 26));
    return static_cast<double>(r % 3000) / 4;
  };
  for (int i = 0; i < 6000; ++i) {
    RValue k = key();
    // About a third of the steps delete; deleting an absent key must leave both maps as they were.
    if (rng() % 3 == 0) {
      Call("ds_map_delete", {m, k});
      ref.Delete(k);
    } else {
      Call("ds_map_add", {m, k, i});
      ref.Add(k, i);
    }
    // Compares the whole contents on step 0 and every 500th step after it, and stops at the first
    // mismatch.
    if (i % 500 == 0) {
      std::string expected;
      for (const auto& p : ref.pairs)
        expected += Describe(p.first) + ":" + Describe(p.second) + " ";
      ASSERT_EQ(Contents(*Maps().Get(0)), expected) << "after step " << i;
    }
  }
  ASSERT_EQ(Call("ds_map_size", {m}).real(), static_cast<double>(ref.pairs.size()));
  for (int i = 0; i < 300; ++i) {
    RValue k = key();
    SCOPED_TRACE(Describe(k));
    size_t at = ref.FirstEqual(k);
    // Expects the value of the earliest equal key, or an empty RValue when the key is absent.
    RValue value = at < ref.pairs.size() ? ref.pairs[at].second : RValue();
    EXPECT_EQ(Describe(Call("ds_map_find_value", {m, k})), Describe(value));
    EXPECT_EQ(Describe(Call("ds_map_find_previous", {m, k})), Describe(ref.Previous(k)));
    EXPECT_EQ(Describe(Call("ds_map_find_next", {m, k})), Describe(ref.Next(k)));
  }
}

}  // namespace
}  // namespace lx
