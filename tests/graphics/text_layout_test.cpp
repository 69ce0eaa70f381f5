// Text measured as the font Part computes it, with fonts of known metrics
// that the tests build: line breaks, "\#", wrapping at a width, separation,
// characters outside the font's range, and texts given as reals.
#include <gtest/gtest.h>

#include "graphics/text.h"
#include "graphics/text_fixture.h"
#include "graphics/text_functions.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;
using testing::CallFunction;

// Each test starts from empty game data and text state with MeasuredFont selected. Characters are
// 6 wide, the space 3, i 2, W 11 and - 4, and every line is 14 high.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGameData().Clear();
    ResetTextState();
    font_ = GetGameData().fonts.Add("fnt_measured", testing::MeasuredFont());
    Call("draw_set_font", {font_});
  }
  void TearDown() override {
    ResetTextState();
    GetGameData().Clear();
  }

  static double Width(const RValue& text) { return Call("string_width", {text}).real(); }
  static double Height(const RValue& text) { return Call("string_height", {text}).real(); }
  static double WidthExt(const RValue& text, double sep, double w) {
    return Call("string_width_ext", {text, sep, w}).real();
  }
  static double HeightExt(const RValue& text, double sep, double w) {
    return Call("string_height_ext", {text, sep, w}).real();
  }
  // Calls TextLines directly, not through a game function. A limit of −1 means no wrapping.
  std::vector<std::string> Split(std::string_view text, int32_t limit) {
    return TextLines(*GetGameData().fonts.Get(font_), text, limit);
  }

  int32_t font_ = -1;
};

using Lines = std::vector<std::string>;

TEST_F(TextLayoutTest, WidthIsTheSumOfTheAdvancesHeightTheFirstCharactersHeight) {
  EXPECT_EQ(Width("ab"), 12);
  EXPECT_EQ(Width("Wi i"), 11 + 2 + 3 + 2);
  EXPECT_EQ(Height("ab"), 14);
}

// An empty text measures 1 by 1, even though it splits into no lines.
TEST_F(TextLayoutTest, AnEmptyStringIsOneByOne) {
  EXPECT_EQ(Width(""), 1);
  EXPECT_EQ(Height(""), 1);
  EXPECT_EQ(WidthExt("", 20, 100), 1);
  EXPECT_EQ(HeightExt("", 20, 100), 1);
  EXPECT_EQ(Split("", -1), Lines{});
}

TEST_F(TextLayoutTest, AHashBreaksTheLineAndBackslashHashShowsIt) {
  EXPECT_EQ(Split("ab#cd", -1), (Lines{"ab", "cd"}));
  EXPECT_EQ(Height("ab#cd"), 28);
  // The width is that of the widest line, "cde" at 3 × 6 = 18, and the height adds 14 per line.
  EXPECT_EQ(Width("ab#cde"), 18);
  EXPECT_EQ(Split("ab\\#cd", -1), (Lines{"ab#cd"}));
  EXPECT_EQ(Height("ab\\#cd"), 14);
  // \# becomes one # character, giving five characters of 6 on a single line of 14.
  EXPECT_EQ(Width("ab\\#cd"), 5 * 6);
  // A backslash before anything else stays.
  EXPECT_EQ(Split("a\\b", -1), (Lines{"a\\b"}));
}

TEST_F(TextLayoutTest, TwoHashesGiveAnEmptyLineOnlyWithoutALimit) {
  EXPECT_EQ(Split("ab##cd", -1), (Lines{"ab", "", "cd"}));
  EXPECT_EQ(Height("ab##cd"), 42);
  // With a limit, the empty line between the two hashes is dropped, so two lines of 14 give 28.
  EXPECT_EQ(Split("ab##cd", 1000), (Lines{"ab", "cd"}));
  EXPECT_EQ(HeightExt("ab##cd", -1, 1000), 28);
}

TEST_F(TextLayoutTest, CarriageReturnsAndLineFeedsEachEndALine) {
  // \r and \n each end a line, so \r\n leaves an empty line between. A break at the very end adds
  // no line, while one at the start adds an empty first line.
  EXPECT_EQ(Split("ab\r\ncd", -1), (Lines{"ab", "", "cd"}));
  EXPECT_EQ(Split("ab\rcd\n", -1), (Lines{"ab", "cd"}));
  EXPECT_EQ(Split("ab#", -1), (Lines{"ab"}));
  EXPECT_EQ(Split("#ab", -1), (Lines{"", "ab"}));
}

TEST_F(TextLayoutTest, SeparationSpacesTheLinesAndBelowZeroIsTheLineHeight) {
  // Separation is the step from one line's top to the next: 14 for the last line plus 20 per
  // break. A separation of 0 stacks all three lines at 14, and a single line ignores it.
  EXPECT_EQ(HeightExt("ab#cd#ef", 20, -1), 14 + 2 * 20);
  EXPECT_EQ(HeightExt("ab#cd#ef", -1, -1), 3 * 14);
  EXPECT_EQ(HeightExt("ab#cd#ef", 0, -1), 14);
  EXPECT_EQ(HeightExt("ab", 50, -1), 14);
}

TEST_F(TextLayoutTest, WrappingTakesWordsWhileTheLineIsNarrowerThanTheLimit) {
  // "aa " is 15 wide, "aa bb " 30.
  EXPECT_EQ(Split("aa bb cc", 30), (Lines{"aa bb ", "cc"}));
  EXPECT_EQ(WidthExt("aa bb cc", -1, 30), 30);
  EXPECT_EQ(HeightExt("aa bb cc", -1, 30), 28);
  // At 29 the 30-wide "aa bb " no longer fits, but "bb cc" (6 + 6 + 3 + 6 + 6 = 27) does. At 26 it
  // does not.
  EXPECT_EQ(Split("aa bb cc", 29), (Lines{"aa ", "bb cc"}));
  EXPECT_EQ(Split("aa bb cc", 26), (Lines{"aa ", "bb ", "cc"}));
  EXPECT_EQ(Split("aa bb cc", 100), (Lines{"aa bb cc"}));
  // A hyphen ends a word too, and stays with it.
  EXPECT_EQ(Split("ab-cd", 13), (Lines{"ab-", "cd"}));
  EXPECT_EQ(Split("ab-cd", 28), (Lines{"ab-cd"}));
  // Each input line is wrapped by itself.
  EXPECT_EQ(Split("aa bb#cc", 1000), (Lines{"aa bb", "cc"}));
}

TEST_F(TextLayoutTest, ALimitOfZeroPutsEveryWordOnItsOwnLine) {
  EXPECT_EQ(Split("aa bb cc", 0), (Lines{"aa ", "bb ", "cc"}));
  // The widest line is "aa " at 15, and three lines give 3 × 14 = 42.
  EXPECT_EQ(WidthExt("aa bb cc", -1, 0), 15);
  EXPECT_EQ(HeightExt("aa bb cc", -1, 0), 42);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLimitIsNotBroken) {
  EXPECT_EQ(Split("abcdefgh", 10), (Lines{"abcdefgh"}));
  EXPECT_EQ(WidthExt("abcdefgh", -1, 10), 48);
  EXPECT_EQ(Split("ab abcdefgh ab", 20), (Lines{"ab ", "abcdefgh ", "ab"}));
}

TEST_F(TextLayoutTest, CharactersOutsideTheRangeAdvanceByTheSpace) {
  EXPECT_EQ(Width(std::string("a\x01" "a")), 6 + 3 + 6);
  // \xC9 also lies outside 32 to 127, so it advances 3.
  EXPECT_EQ(Width(std::string("a\xC9")), 6 + 3);
  // Without the space in range, by the first character.
  CFont* f = GetGameData().fonts.Get(font_);
  f->first = 'a';
  f->glyphs['a'].shift = 7;
  // With first set to 'a', the space is out of range too, so both characters advance by the 7 of
  // 'a'.
  EXPECT_EQ(Width(std::string("\x01 ")), 14);
  EXPECT_EQ(Height("x"), 14);
}

TEST_F(TextLayoutTest, RealsAreTextWithTwoDecimalsUnlessWhole) {
  EXPECT_EQ(TextArgument(3.5), "3.50");
  EXPECT_EQ(TextArgument(3.0), "3");
  EXPECT_EQ(TextArgument(-0.25), "-0.25");
  EXPECT_EQ(TextArgument(-0.0), "0");
  EXPECT_EQ(TextArgument(1234567.0), "1234567");
  EXPECT_EQ(TextArgument(RValue("#")), "#");
  EXPECT_EQ(Width(3.5), Width("3.50"));
  EXPECT_EQ(Width(3.0), 6);
}

TEST_F(TextLayoutTest, SettingAFontWithoutAFontSelectsTheDefault) {
  EXPECT_EQ(TextFontIndex(), font_);
  Call("draw_set_font", {font_ + 5});
  EXPECT_EQ(TextFontIndex(), -1);
  Call("draw_set_font", {font_});
  // After the deletion, CurrentFont returns the same object on each call and measures "ab"
  // differently from MeasuredFont.
  GetGameData().fonts.Delete(font_);
  // A deleted font draws and measures with the default font.
  EXPECT_EQ(&CurrentFont(), &CurrentFont());
  EXPECT_NE(Width("ab"), 12);
}

TEST_F(TextLayoutTest, AlignmentsOtherThanOneOrTwoAreZero) {
  Call("draw_set_halign", {2});
  Call("draw_set_valign", {1});
  EXPECT_EQ(TextHAlign(), 2);
  EXPECT_EQ(TextVAlign(), 1);
  Call("draw_set_halign", {3});
  Call("draw_set_valign", {-1});
  EXPECT_EQ(TextHAlign(), 0);
  EXPECT_EQ(TextVAlign(), 0);
  // 0.6 is taken as 1, so the alignment is not cut toward zero.
  Call("draw_set_halign", {0.6});
  EXPECT_EQ(TextHAlign(), 1);
}

}  // namespace
}  // namespace lx
