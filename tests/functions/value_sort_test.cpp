/*
 * Tests CompareValues, the precision setting for reals, SortValues and InsertionSortReals. Because
 * comparison within a precision is not transitive, different sort algorithms could order
 * equal-but-different values differently. So each sort's output is matched exactly against
 * ReferenceSort, a plain insertion sort by adjacent swaps, in both directions. The fixture resets
 * the precision before and after each test, so a test that changes it leaves the others
 * unaffected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "functions/value_compare.h"
#include "functions/value_sort.h"
#include "support/call_function.h"

namespace lx {
namespace {

using ::lx::testing::Describe;

class ValueOrder : public ::testing::Test {
 protected:
  void SetUp() override { SetComparePrecision(kDefaultComparePrecision); }
  void TearDown() override { SetComparePrecision(kDefaultComparePrecision); }
};

TEST_F(ValueOrder, CompareRanksStringsAboveRealsAndRealsWithinThePrecision) {
  struct Case {
    RValue a, b;
    int expected;
  };
  // Any string ranks above any real, and strings compare byte by byte. At the default precision a
  // difference of 1e-8 counts as equal and 2e-8 does not; infinity equals itself.
  const Case cases[] = {
      {"a", "b", -1},
      {"b", "a", 1},
      {"abc", "abc", 0},
      {"B", "a", -1},  // bytes, not letters
      {"a", "ab", -1},
      {"\xff", "a", 1},  // bytes are unsigned
      {"", 1e300, 1},
      {-1e300, "", -1},
      {0.3, 0.1 + 0.2, 0},
      {1.0, 1.0 + 1e-8, 0},
      {1.0, 1.0 + 2e-8, -1},
      {2.0, 1.0, 1},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.a) + " vs " + Describe(c.b));
    EXPECT_EQ(CompareValues(c.a, c.b), c.expected);
  }
}

TEST_F(ValueOrder, PrecisionIsAbsoluteAndZeroMakesItRelative) {
  SetComparePrecision(-0.5);  // its size counts
  EXPECT_DOUBLE_EQ(ComparePrecision(), 0.5);
  // 1.5 - 1.0 is exactly 0.5 and counts as equal, so the bound includes its edge.
  EXPECT_EQ(CompareReals(1.0, 1.5), 0);
  EXPECT_EQ(CompareReals(1.0, 1.6), -1);

  SetComparePrecision(0);
  EXPECT_EQ(CompareReals(1e15, 1e15 + 0.5), 0);  // within 1e-12 of the smaller
  // 1e-12 of 1e15 is 1000, and 1002 exceeds it, so the second value ranks higher.
  EXPECT_EQ(CompareReals(1e15, 1e15 + 1002), -1);
  EXPECT_EQ(CompareReals(0, 5e-13), 0);  // at least 1e-12 near zero
  EXPECT_EQ(CompareReals(0, 2e-12), -1);
  // Near 1.0, 1e-11 is past the 1e-12 bound.
  EXPECT_EQ(CompareReals(1.0, 1.0 + 1e-11), -1);
}

// The sort taken literally: insertion by pairwise swaps.
void ReferenceSort(std::vector<RValue>& v, bool ascending) {
  for (size_t i = 1; i < v.size(); ++i) {
    for (size_t j = i; j > 0; --j) {
      int c = CompareValues(v[j - 1], v[j]);
      // Ascending moves an element left only while its neighbour is strictly greater, so equal
      // values keep their order. Descending moves it while the neighbour is less or equal, so
      // equal values pass each other and end up reversed.
      bool move = ascending ? c > 0 : c <= 0;
      if (!move) break;
      std::swap(v[j - 1], v[j]);
    }
  }
}

// Sorts are compared by their Describe text, so values that are equal within the precision but not
// identical still show a difference.
std::string Show(const std::vector<RValue>& v) {
  std::string s;
  for (const RValue& x : v) s += Describe(x) + " ";
  return s;
}

void ExpectSameAsReference(std::vector<RValue> values) {
  for (bool ascending : {true, false}) {
    std::vector<RValue> expected = values, actual = values;
    ReferenceSort(expected, ascending);
    SortValues(actual, ascending);
    ASSERT_EQ(Show(actual), Show(expected)) << (ascending ? "ascending" : "descending");
  }
}

TEST_F(ValueOrder, SortKeepsOrTurnsEqualValuesAsTheInsertionSortDoes) {
  // Equal under the precision but not identical, so their order is visible.
  ExpectSameAsReference({3.0, 1.0, 1.0 + 1e-9, "b", 2.0, "a", 1.0 - 1e-9, "b", 0.5, 1.0});
  // An empty input and a single value must come back unchanged in both directions.
  ExpectSameAsReference({});
  ExpectSameAsReference({"only"});
}

TEST_F(ValueOrder, SortMatchesTheInsertionSortOnRandomMixtures) {
  // A fixed seed keeps every round reproducible.
  std::mt19937 rng(7);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Rounds alternate between data the precision orders consistently and
    // data it does not: values chained within the precision, or NaN, which
    // equals every real.
    int kind = round % 4;
    std::vector<RValue> values;
    // Each round holds 1 to 60 values.
    int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      uint32_t r = rng();
      // About one value in seven is a one-letter string, "a", "b" or "c".
      if (r % 7 == 0) {
        values.emplace_back(std::string(1, static_cast<char>('a' + r % 3)));
      } else if (kind == 0) {
        values.emplace_back(static_cast<double>(r % 10));
      } else if (kind == 1) {
        values.emplace_back((r % 10) + (r % 3) * 1e-9);  // equal clusters
      } else if (kind == 2) {
        values.emplace_back((r % 40) * 0.6e-8);  // chains: neighbours equal, ends not
      } else {
        values.emplace_back(r % 11 == 0 ? nan : static_cast<double>(r % 5));
      }
    }
    ExpectSameAsReference(values);
  }
}

TEST_F(ValueOrder, SortWithRelativePrecisionMatchesTheInsertionSort) {
  SetComparePrecision(0);
  std::mt19937 rng(11);
  std::vector<RValue> values;
  // Steps of 4e-13 near 1.0 make values up to two steps apart (8e-13) equal, while three steps
  // (about 1.2e-12) are not, so chains form.
  for (int i = 0; i < 300; ++i) values.emplace_back(1.0 + (rng() % 20) * 4e-13);
  ExpectSameAsReference(values);
}

TEST_F(ValueOrder, BlockReplayHandlesLongChainsLikeTheInsertionSort) {
  // More values than one block holds, all chained within the precision.
  std::mt19937 rng(3);
  std::vector<double> reals;
  // 3000 values drawn from 2000 levels 0.3e-8 apart make neighbours equal within the precision
  // while the ends are far apart.
  for (int i = 0; i < 3000; ++i) reals.push_back((rng() % 2000) * 0.3e-8);
  for (bool ascending : {true, false}) {
    std::vector<RValue> expected(reals.begin(), reals.end());
    ReferenceSort(expected, ascending);
    std::vector<double> actual = reals;
    // InsertionSortReals sorts plain doubles; its result becomes RValues only for the comparison
    // with the reference.
    InsertionSortReals(actual, ascending);
    std::vector<RValue> got(actual.begin(), actual.end());
    ASSERT_EQ(Show(got), Show(expected));
  }
}

}  // namespace
}  // namespace lx
