/*
 * Checks the built-in math functions by name through the CallFunction test helper, mostly as
 * tables of Case rows. CheckTable passes each row through Run. It compares the Describe text of
 * the result with that of the expected value, then matches the reported error by its ending or
 * requires none. Because the comparison is done on text, a NaN row can match a NaN result, which a
 * double == never would. The random tests seed the shared game generator first, since random and
 * choose both advance it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "functions/random.h"
#include "support/call_function.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;
using ::testing::EndsWith;

constexpr double kPi = std::numbers::pi;
// Used as an argument for the domain-error rows and as the expected result of the NaN minimum row.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call by function name: the argument list, the value it must give, and the tail of the
// message it must report.
struct Case {
  const char* name;
  std::vector<RValue> args;
  RValue expected;
  const char* error = "";  // the message reported, "" for none
};

// Calls with a runtime argument list (the helper takes an initializer list).
testing::CallResult Run(const Case& c) {
  // CallFunction takes an initializer list, so the vector is spelled out by its size; the tables
  // here pass at most four arguments.
  switch (c.args.size()) {
    case 0:
      return CallFunction(c.name);
    case 1:
      return CallFunction(c.name, {c.args[0]});
    case 2:
      return CallFunction(c.name, {c.args[0], c.args[1]});
    case 3:
      return CallFunction(c.name, {c.args[0], c.args[1], c.args[2]});
    case 4:
      return CallFunction(c.name, {c.args[0], c.args[1], c.args[2], c.args[3]});
    default:
      return CallFunction(c.name, {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
  }
}

void CheckTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string what = std::string(c.name) + "(";
    // Builds the call as text, e.g. arctan2(1, 0), so a failing row can be told apart from the
    // others in the table.
    for (size_t i = 0; i < c.args.size(); ++i) what += (i ? ", " : "") + Describe(c.args[i]);
    what += ")";
    SCOPED_TRACE(what);
    testing::CallResult r = Run(c);
    // Values are compared as their Describe text, so the kind counts too: a string "3" never
    // matches a real 3.
    EXPECT_EQ(Describe(r.value), Describe(c.expected));
    // An empty error field means the call must report nothing; otherwise only the message's ending
    // is checked, since the reported text may carry a prefix before it.
    if (*c.error) {
      EXPECT_THAT(r.error, EndsWith(c.error));
    } else {
      EXPECT_EQ(r.error, "");
    }
  }
}

TEST(MathFunctions, TypeTestsRoundingAndArithmetic) {
  // round halves to even (2.5 gives 2, -3.5 gives -4). For 0.49999999999999994, adding 0.5 and
  // flooring would give 1, because the double sum rounds to 1.0; the row expects 0.
  CheckTable({
      {"is_real", {3}, 1},
      {"is_real", {"3"}, 0},
      {"is_string", {"3"}, 1},
      {"is_string", {3}, 0},
      {"abs", {-2.5}, 2.5},
      {"round", {2.5}, 2},
      {"round", {3.5}, 4},
      {"round", {-2.5}, -2},
      {"round", {-3.5}, -4},
      {"round", {2.5000001}, 3},
      {"round", {0.49999999999999994}, 0},
      {"round", {1e300}, 1e300},
      {"floor", {-1.5}, -2},
      {"ceil", {-1.5}, -1},
      {"ceil", {1.2}, 2},
      {"sign", {-3}, -1},
      {"sign", {0}, 0},
      {"sign", {0.1}, 1},
      {"frac", {-1.25}, -0.25},
      {"frac", {3.75}, 0.75},
      {"sqr", {-3}, 9},
      {"sqrt", {16}, 4},
      {"sqrt", {"text"}, 0},  // a string's real part is 0
      {"degtorad", {180}, kPi},
      {"radtodeg", {kPi}, 180},
      {"sin", {0}, 0},
      {"cos", {0}, 1},
      {"tan", {0}, 0},
      {"arctan2", {1, 0}, kPi / 2},
      {"arctan2", {0, -1}, kPi},
      {"arctan2", {0, 0}, 0},
      {"power", {2, 10}, 1024},
      {"power", {-2, 3}, -8},
      {"logn", {2, 8}, 3},
      {"log2", {8}, 3},
      {"log10", {1000}, 3},
      {"ln", {1}, 0},
      {"exp", {0}, 1},
      {"exp", {-1000}, 0},  // underflow is no failure
      {"arcsin", {1}, kPi / 2},
      {"arccos", {1}, 0},
      {"arctan", {1}, kPi / 4},
  });
}

TEST(MathFunctions, DomainErrorsReportAndGiveZero) {
  // Every failing call gives a real 0 along with its message. sqrt of NaN reports the
  // negative-number message, and power overflow (10^400) counts as an error, while exp(-1000)
  // above is no error.
  CheckTable({
      {"sqrt", {-1}, 0, "Cannot apply sqrt to negative number."},
      {"sqrt", {kNaN}, 0, "Cannot apply sqrt to negative number."},
      {"exp", {1000}, 0, "Error in function exp()."},
      {"ln", {0}, 0, "Error in function ln()."},
      {"ln", {-1}, 0, "Error in function ln()."},
      {"log2", {0}, 0, "Error in function log2()."},
      {"log10", {-5}, 0, "Error in function log10()."},
      {"arcsin", {2}, 0, "Error in function arcsin()."},
      {"arccos", {-1.5}, 0, "Error in function arccos()."},
      {"arctan", {kNaN}, 0, "Error in function arctan()."},
      {"arctan2", {kNaN, 1}, 0, "Error in function arctan2()."},
      {"power", {-8, 1.0 / 3}, 0, "Error in function power()."},
      {"power", {0, -1}, 0, "Error in function power()."},
      {"power", {10, 400}, 0, "Error in function power()."},
      {"logn", {1, 5}, 0, "Error in function logn()."},
      {"logn", {10, -1}, 0, "Error in function logn()."},
  });
}

TEST(MathFunctions, MinMaxFollowTheKindOfTheCurrentResult) {
  // The current result's kind decides the comparison. In max(3, "a"), "a" reads as 0 and loses to
  // 3. In min("b", 5, -1), 5 reads as "", which sorts below "b", so 5 becomes current; then -1
  // beats it as a real.
  CheckTable({
      {"min", {}, 0},
      {"max", {}, 0},
      {"max", {3, "a"}, 3},    // "a" reads as 0 against a real
      {"min", {3, "a"}, "a"},  // ... which is smaller than 3
      {"max", {"b", "a", "c"}, "c"},
      {"min", {"b", "a", "c"}, "a"},
      {"max", {"b", 5}, "b"},  // 5 reads as "" against a string
      {"min", {"b", 5, -1}, -1},
      {"min", {1, 1.0 * 1}, 1},
      {"min", {1, kNaN, 0}, kNaN},  // NaN replaces a real minimum; nothing is below it
      {"max", {1, kNaN}, 1},
      {"min3", {3, 1, 2}, 1},
      {"max3", {3, 1, 2}, 3},
      {"max", {"B", "a"}, "a"},  // ordinal: lower case after upper case
  });
}

TEST(MathFunctions, MeanAndMedian) {
  // mean(2, "x") takes the string's real part 0: (2 + 0) / 2 = 1. For an even count, median sorts
  // 1 2 3 4 and keeps 2.
  CheckTable({
      {"mean", {}, 0},
      {"mean", {1, 2, 3, 4}, 2.5},
      {"mean", {2, "x"}, 1},
      {"median", {}, 0},
      {"median", {5}, 5},
      {"median", {1, 2, 3}, 2},
      {"median", {3, 1, 2}, 2},
      {"median", {4, 1, 3, 2}, 2},  // the lower of the two middle values
      {"median", {7, 7, 1}, 7},
      {"median", {"a", 1, 2}, 1},
      {"median", {"b", "a", "c"}, "b"},  // all read as 0: the first in order, as it is
  });
}

TEST(MathFunctions, MedianReturnsTheFirstOfEqualArguments) {
  RValue r = Call("median", {2.0, 1.0, "x", 2.0});  // real parts 2, 1, 0, 2: lower middle is 1
  EXPECT_EQ(Describe(r), "1");
  // All three real parts are 0, so the first argument is returned unchanged, kind and all.
  r = Call("median", {"first", 0.0, "second"});
  EXPECT_EQ(Describe(r), "\"first\"");
}

TEST(MathFunctions, GeometryFunctions) {
  // Directions are in degrees with y growing downward: (0,0) to (0,10) is 270, and (1,-1) is 45.
  // So lengthdir_y(10, 90) is -10.
  CheckTable({
      {"point_distance", {0, 0, 3, 4}, 5},
      {"point_distance", {1, 1, 1, 1}, 0},
      {"point_direction", {0, 0, 0, 10}, 270},
      {"point_direction", {0, 0, 0, -10}, 90},
      {"point_direction", {0, 0, -1, 0}, 180},
      {"point_direction", {0, 0, 1, 0}, 0},
      {"point_direction", {0, 0, 0, 0}, 0},
      {"point_direction", {0, 0, 1, -1}, 45},
      {"point_direction", {0, 0, 1, 1}, 315},
      {"point_direction", {5, 5, 4, 6}, 225},
      {"lengthdir_x", {10, 90}, 0},
      {"lengthdir_y", {10, 90}, -10},
      {"lengthdir_x", {10, 180}, -10},
      {"lengthdir_y", {10, 270}, 10},
      {"lengthdir_x", {10, 60}, 5},
      {"lengthdir_x", {10, 45}, std::cos(kPi / 4) * 10},
      {"lengthdir_y", {2, 30}, -1},
  });
  // Direction 0 is a positive zero, not -0.
  EXPECT_FALSE(std::signbit(Call("point_direction", {0, 0, 5, 0}).real()));
}

TEST(MathFunctions, RandomDrawsFromTheGameGenerator) {
  SeedRandom(0);
  // Seed 0 advances to 1 before the draw, so random(1) is 1 × 2^-32 and random(10) ten times that.
  EXPECT_EQ(Call("random", {1}).real(), std::ldexp(1.0, -32));
  EXPECT_EQ(RandomSeed(), 1u);
  SeedRandom(0);
  EXPECT_EQ(Call("random", {10}).real(), 10 * std::ldexp(1.0, -32));

  // choose takes the random integer in [0, count): upper half of count × seed.
  SeedRandom(0x80000000u);  // next seed 0x80000001
  // 3 × 0x80000001 = 0x180000003, whose upper 32 bits are 1, so index 1 picks "b".
  EXPECT_EQ(Describe(Call("choose", {"a", "b", "c"})), "\"b\"");
  SeedRandom(0);  // next seed 1: index 0
  EXPECT_EQ(Describe(Call("choose", {"a", "b", "c"})), "\"a\"");
  SeedRandom(134775814u);  // next seed 3698175007, 0.861 of the range
  // 3 × 3698175007 = 11094525021, which lies between 2 × 2^32 and 3 × 2^32; the upper half is 2,
  // picking "c".
  EXPECT_EQ(Describe(Call("choose", {"a", "b", "c"})), "\"c\"");
  // With no arguments, choose gives the real 0.
  EXPECT_EQ(Describe(Call("choose", {})), "0");
}

}  // namespace
}  // namespace lx
