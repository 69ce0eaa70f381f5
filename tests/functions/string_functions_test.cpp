/*
 * Checks the string functions by name through the CallFunction test helper, mostly as tables of
 * Case rows. Run passes each row's one to three arguments and requires that no error is reported.
 * CheckTable then compares the Describe text of the result with that of the expected value. The
 * rows cover writing reals as text, parsing text as reals, 1-based positions with clamping, case
 * and character filters, replacing and counting, and the limit on result length.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "code/operators.h"
#include "functions/real_format.h"
#include "functions/string_functions.h"
#include "support/call_function.h"

namespace lx {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;
using ::testing::EndsWith;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unlike the math table, a row has no error field: every call here must report nothing, which Run
// checks.
struct Case {
  const char* name;
  std::vector<RValue> args;
  RValue expected;
};

// Missing arguments are not padded, so a row must give one to three arguments; a row with none
// would read past the vector.
RValue Run(const Case& c) {
  testing::CallResult r;
  switch (c.args.size()) {
    case 1:
      r = CallFunction(c.name, {c.args[0]});
      break;
    case 2:
      r = CallFunction(c.name, {c.args[0], c.args[1]});
      break;
    default:
      r = CallFunction(c.name, {c.args[0], c.args[1], c.args[2]});
      break;
  }
  EXPECT_EQ(r.error, "");
  return r.value;
}

void CheckTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string what = std::string(c.name) + "(";
    for (size_t i = 0; i < c.args.size(); ++i) what += (i ? ", " : "") + Describe(c.args[i]);
    // The trace shows the call as text, e.g. string_copy("abc", 0, 2), so a failing row can be
    // identified.
    SCOPED_TRACE(what + ")");
    EXPECT_EQ(Describe(Run(c)), Describe(c.expected));
  }
}

TEST(StringConversion, StringWritesWholeRealsAsIntegersAndOthersWithTwoDecimals) {
  // Whole reals up to 64 bits are written in full. Other values are first rounded to ten
  // significant digits, then to two decimals with halves away from zero; a value that rounds to
  // zero drops its sign.
  CheckTable({
      {"string", {3}, "3"},
      {"string", {-7}, "-7"},
      {"string", {-0.0}, "0"},
      {"string", {1e15}, "1000000000000000"},
      {"string", {4611686018427387904.0}, "4611686018427387904"},
      {"string", {-0.5}, "-0.50"},
      {"string", {1.0 / 3}, "0.33"},
      {"string", {2.5}, "2.50"},
      {"string", {0.1}, "0.10"},
      {"string", {0.1 + 0.2}, "0.30"},
      {"string", {-3.14159}, "-3.14"},
      {"string", {0.125}, "0.13"},                  // halves away from zero
      {"string", {123456789.125}, "123456789.10"},  // ten significant digits first
      {"string", {2.675}, "2.68"},  // 2.67499999999999982…: 2.675000000, then 2.68
      {"string", {0.015}, "0.02"},  // likewise from 0.01499999999999999944…
      {"string", {1234567890.5}, "1234567891.00"},  // an exact tie at the tenth digit
      {"string", {-1234567890.5}, "-1234567891.00"},
      {"string", {0.004}, "0.00"},
      {"string", {-0.004}, "0.00"},  // no sign on a value that rounds to zero
      {"string", {1e-300}, "0.00"},
      {"string", {5e-324}, "0.00"},
      {"string", {12345678901.5}, "1.234567890E+10"},  // integer part past ten digits
      {"string", {9999999999.5}, "1.000000000E+10"},   // ... after rounding
      {"string", {1e20}, "1.000000000E+20"},           // whole, but past 64 bits
      {"string", {kInf}, "inf"},
      {"string", {-kInf}, "-inf"},
      {"string", {kNaN}, "nan"},
      {"string", {"text"}, "text"},
  });
}

TEST(StringConversion, StringFormatPadsFixedPointText) {
  // tot is the minimum width, filled with spaces on the left. dec is capped at 18, and a negative
  // dec gives no decimals. Text arguments come back unchanged.
  CheckTable({
      {"string_format", {3.14159, 8, 3}, "   3.142"},
      {"string_format", {3.14159, 0, 0}, "3"},
      {"string_format", {2.5, 0, 0}, "3"},
      {"string_format", {-2.5, 6, 1}, "  -2.5"},
      {"string_format", {1234.5678, 2, 2}, "1234.57"},
      {"string_format", {5, 3, -1}, "  5"},
      {"string_format", {0.1, 0, 20}, "0.100000000000000006"},  // 18 digits at most
      {"string_format", {-0.001, 0, 2}, "0.00"},
      {"string_format", {1e20, 0, 2}, "1.00000000000000000E+20"},
      {"string_format", {7, 2.5, 1.5}, "7.00"},  // counts rounded: tot 2, dec 2
      {"string_format", {"abc", 10, 2}, "abc"},
  });
}

TEST(StringConversion, RealParsesDecimalText) {
  // Surrounding whitespace and control characters are trimmed, and an exponent too small to hold
  // gives 0. A real argument is returned as it is.
  CheckTable({
      {"real", {"  12.5 "}, 12.5},
      {"real", {"-3e2"}, -300},
      {"real", {"+.5"}, 0.5},
      {"real", {"5."}, 5},
      {"real", {"1E-2"}, 0.01},
      {"real", {"1e-400"}, 0},  // too small to keep: zero
      {"real", {""}, 0},
      {"real", {" \r\n\t"}, 0},  // blank after trimming control characters
      {"real", {7.25}, 7.25},
  });
}

TEST(StringConversion, RealReportsTextThatIsNoNumber) {
  // Each of these gives 0 with an error; 1e400 overflows, unlike 1e-400 above, which underflows to
  // 0.
  for (const char* text : {"1,5", "abc", "1e", "0x10", "1.2.3", "--1", "1e400", ".", "- 1"}) {
    SCOPED_TRACE(text);
    testing::CallResult r = CallFunction("real", {text});
    EXPECT_EQ(Describe(r.value), "0");
    EXPECT_THAT(r.error, EndsWith("Error in function real()."));
  }
}

TEST(StringFunctions, CharactersAndCodes) {
  // chr takes the code modulo 256: 321 - 256 = 65 and -191 + 256 = 65. ord reads its byte as
  // unsigned, so "\xff" gives 255.
  CheckTable({
      {"chr", {65}, "A"},
      {"chr", {321}, "A"},
      {"chr", {-191}, "A"},
      {"chr", {65.5}, "B"},  // halves to even: 66
      {"ord", {"ABC"}, 65},
      {"ord", {""}, 0},
      {"ord", {"\xff"}, 255},
      {"string_length", {"hello"}, 5},
      {"string_length", {5}, 0},
  });
  // 256 modulo 256 is 0, so the result is a one-character string holding a NUL, not an empty one.
  RValue nul = Call("chr", {256});
  ASSERT_TRUE(nul.is_string());
  EXPECT_EQ(nul.text(), std::string_view("\0", 1));
}

TEST(StringFunctions, PositionsCopiesDeletesAndInserts) {
  // Positions start at 1. string_pos is case-sensitive and gives 0 both for no match and for an
  // empty needle. Indexes below 1 clamp to 1 and counts past the end are cut short. Halves go to
  // even, so 2.5 and 1.5 both become 2. An insert position is clamped to between 1 and the length
  // plus 1.
  CheckTable({
      {"string_pos", {"", "abc"}, 0},
      {"string_pos", {"b", "abc"}, 2},
      {"string_pos", {"bc", "abcbc"}, 2},
      {"string_pos", {"x", "abc"}, 0},
      {"string_pos", {"B", "abc"}, 0},
      {"string_copy", {"abc", 0, 2}, "ab"},
      {"string_copy", {"abc", -5, 2}, "ab"},
      {"string_copy", {"abcdef", 3, 2}, "cd"},
      {"string_copy", {"abc", 2, 10}, "bc"},
      {"string_copy", {"abc", 4, 1}, ""},
      {"string_copy", {"abc", 1, 0}, ""},
      {"string_copy", {"abc", 1, -1}, ""},
      {"string_copy", {"abcdef", 2.5, 1.5}, "bc"},  // index 2, count 2
      {"string_char_at", {"abc", 2}, "b"},
      {"string_char_at", {"abc", 0}, "a"},
      {"string_char_at", {"abc", 4}, ""},
      {"string_delete", {"abc", 4, 1}, "abc"},
      {"string_delete", {"abc", 0, 1}, "abc"},
      {"string_delete", {"abc", 2, 0}, "abc"},
      {"string_delete", {"abcdef", 2, 3}, "aef"},
      {"string_delete", {"abc", 2, 100}, "a"},
      {"string_insert", {"XY", "abc", 1}, "XYabc"},
      {"string_insert", {"XY", "abc", 2}, "aXYbc"},
      {"string_insert", {"XY", "abc", 4}, "abcXY"},
      {"string_insert", {"XY", "abc", 0}, "XYabc"},
      {"string_insert", {"XY", "abc", 99}, "abcXY"},
  });
}

TEST(StringFunctions, CaseFiltersAndRepeats) {
  // Only ASCII letters change case; the bytes 0xC9 and 0xE9 pass through. string_repeat rounds its
  // count (2.5 gives 2), and a count of zero or less gives "".
  CheckTable({
      {"string_lower", {"AbC-Z\xC9"}, "abc-z\xC9"},  // ASCII letters only
      {"string_upper", {"aBc-z\xE9"}, "ABC-Z\xE9"},
      {"string_letters", {"a1B2 c!"}, "aBc"},
      {"string_digits", {"a1B2 c!9"}, "129"},
      {"string_lettersdigits", {"a1B2 c!"}, "a1B2c"},
      {"string_repeat", {"ab", 3}, "ababab"},
      {"string_repeat", {"ab", 0}, ""},
      {"string_repeat", {"ab", -1}, ""},
      {"string_repeat", {"ab", 2.5}, "abab"},
      {"string_repeat", {"", 5}, ""},
  });
}

TEST(StringFunctions, ReplaceAndCount) {
  // string_replace changes only the first match and is case-sensitive. Matches are taken left to
  // right without overlap: in "aaa" with "aa" replaced by "a", the first two letters become one
  // "a" and the last is kept, giving "aa". An empty needle changes nothing and counts 0.
  CheckTable({
      {"string_replace", {"abcabc", "b", "X"}, "aXcabc"},
      {"string_replace", {"ABC", "b", "x"}, "ABC"},
      {"string_replace", {"abc", "z", "y"}, "abc"},
      {"string_replace", {"abc", "", "y"}, "abc"},
      {"string_replace_all", {"abcabc", "b", "X"}, "aXcaXc"},
      {"string_replace_all", {"aaa", "a", "aa"}, "aaaaaa"},  // no re-scan of new text
      {"string_replace_all", {"aaaa", "aa", "b"}, "bb"},
      {"string_replace_all", {"aaa", "aa", "a"}, "aa"},
      {"string_replace_all", {"abc", "", "x"}, "abc"},
      {"string_count", {"aa", "aaaa"}, 2},
      {"string_count", {"aba", "ababa"}, 1},
      {"string_count", {"a", "banana"}, 3},
      {"string_count", {"", "abc"}, 0},
  });
}

TEST(StringFunctions, RunawayResultsAreAnErrorNotACutText) {
  // Past the length limit the result is "" with an error, never a text
  // shortened without a word.
  testing::CallResult c = CallFunction("string_repeat", {"abc", 1e300});
  EXPECT_EQ(c.value.text(), "");
  EXPECT_EQ(c.error, "String too long.");
  // 2^16 matches each grown by 2^14 characters: 2^30 + 2^16 in all.
  const RValue many(std::string(size_t{1} << 16, 'x'));
  const RValue wide(std::string((size_t{1} << 14) + 1, 'y'));
  c = CallFunction("string_replace_all", {many, "x", wide});
  EXPECT_EQ(c.value.text(), "");
  EXPECT_EQ(c.error, "String too long.");
  // A single replacement adds only 2^14 characters, which stays under the limit.
  c = CallFunction("string_replace", {many, "x", wide});  // one match fits
  EXPECT_EQ(c.value.text().size(), many.text().size() + wide.text().size() - 1);
  EXPECT_EQ(c.error, "");

  // A width of 1e300 is capped at kMaxFormatWidth instead of building a runaway string.
  RValue r = Call("string_format", {1, 1e300, 0});
  EXPECT_EQ(r.text().size(), static_cast<size_t>(kMaxFormatWidth));
}

}  // namespace
}  // namespace lx
