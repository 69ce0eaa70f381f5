/*
 * Checks that Tokenize turns source text into tokens, each with a numeric kind, a text and a
 * 1-based position, and that the list ends in an end token. It also checks that Tokenize stops
 * with an invalid token and an error on characters it does not know, and that NumberTokenValue
 * converts number texts to doubles. Tokens renders a whole token list as one string, so each case
 * is a single comparison.
 */
#include "code/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "code/code.h"
#include "code/error.h"
#include "code_test_util.h"

namespace lx {
namespace {

// "kind:text@position" per token, the end token as "end@position".
std::string Tokens(const std::string& source, bool* ok = nullptr) {
  // The string is built even when Tokenize fails, so a failing case still shows how far it got; ok
  // is written only when given.
  CCode code(source, false);
  RTokenList1 list;
  bool result = Tokenize(code, list);
  if (ok) *ok = result;
  std::string s;
  for (const RToken1& t : list) {
    if (!s.empty()) s += " ";
    if (t.kind == kTokEnd) {
      s += "end@" + std::to_string(t.position);
    } else {
      s += std::to_string(t.kind) + ":" + t.text + "@" + std::to_string(t.position);
    }
  }
  return s;
}

TEST(TokenizerTest, TokenKindsTextsAndPositions) {
  struct Case {
    const char* source;
    const char* tokens;
  } cases[] = {
      {"a=b", "0:a@1 101:=@2 0:b@3 end@7"},
      {"a:=b", "0:a@1 101::=@2 0:b@4 end@8"},
      {"x<>y", "0:x@1 207:<>@2 0:y@4 end@8"},
      {"x< >y", "0:x@1 204:<@2 209:>@4 0:y@5 end@9"},
      {"/*/ x = 1", "0:x@5 101:=@7 1:1@9 end@13"},
      {"a // note", "0:a@1 end@13"},
      {"a // note\r\nb", "0:a@1 0:b@12 end@16"},
      {"a /* never closed", "0:a@1 end@22"},
      {"'it\"s'", "2:it\"s@1 end@10"},
      {"\"it's\"", "2:it's@1 end@10"},
      {"'abc", "2:abc   @1 end@8"},  // an unclosed string takes the rest
      {"123.x", "1:123.@1 0:x@5 end@9"},
      {"$1F.5", "1:$1F@1 1:.5@4 end@9"},
      {"IF if Begin begin { end } and && or || not ! xor ^^ div mod",
       "0:IF@1 13:if@4 0:Begin@7 11:begin@13 11:{@19 12:end@21 12:}@25 201:and@27 201:&&@31 "
       "202:or@34 202:||@37 203:not@40 203:!@44 216:xor@46 216:^^@50 214:div@53 215:mod@57 "
       "end@63"},
      {"then else while do for until repeat exit break continue with return switch case "
       "default var",
       "14:then@1 15:else@6 16:while@11 17:do@17 18:for@20 19:until@24 20:repeat@30 "
       "21:exit@37 22:break@42 23:continue@48 24:with@57 25:return@62 26:switch@69 "
       "27:case@76 28:default@81 29:var@89 end@95"},
      {"+= -= *= /= |= &= ^= <= == != >= << >>",
       "102:+=@1 103:-=@4 104:*=@7 105:/=@10 114:|=@13 115:&=@16 116:^=@19 205:<=@22 "
       "206:==@25 207:!=@28 208:>=@31 221:<<@34 222:>>@37 end@42"},
      {"!&()*+,-./:;< = >[]^{|}~",
       "203:!@1 218:&@2 106:(@3 107:)@4 212:*@5 210:+@6 109:,@7 211:-@8 112:.@9 213:/@10 "
       "113::@11 108:;@12 204:<@13 101:=@15 209:>@17 110:[@18 111:]@19 219:^@20 11:{@21 "
       "217:|@22 12:}@23 220:~@24 end@28"},
      {"_a1 a_b9", "0:_a1@1 0:a_b9@5 end@12"},
      {"", "end@4"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Tokens(c.source, &ok), c.tokens) << c.source;
    EXPECT_TRUE(ok) << c.source;
  }
}

TEST(TokenizerTest, InvalidCharactersStopWithUnexpectedSymbol) {
  testing::InitLanguageForTests();
  for (const char* source : {"a # b", "a ? b", "a % b", "a \\ b", "a \xC3\xA9 b"}) {
    CCode code(source, false);
    RTokenList1 list;
    EXPECT_FALSE(Tokenize(code, list)) << source;
    EXPECT_EQ(list.back().kind, kTokInvalid);
    // Each bad character sits at position 3, which is where the message points.
    EXPECT_EQ(testing::ErrorTail(RecordedMessage()), "3: Unexpected symbol.") << source;
  }
  // Inside strings and comments anything goes.
  EXPECT_EQ(Tokens("'#?%\\' /* # */"), "2:#?%\\@1 end@18");
}

// '1.2.3' gives 1.23 and '1..5' gives 1.5, so dots after the first are skipped while digits keep
// adding decimals, and '$' alone is 0. Four hundred nines overflow to HUGE_VAL, and a 1 after 400
// zeros underflows to 0.
TEST(TokenizerTest, NumberValues) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"$FF", 255},    {"$ff", 255}, {"$", 0},   {"0.25", 0.25}, {".5", 0.5}, {"1.", 1},
      {"1.2.3", 1.23}, {"0.3", 0.3}, {"12", 12}, {"$10", 16},    {"007", 7},  {"1..5", 1.5},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberTokenValue(c.text), c.value) << c.text;
  EXPECT_EQ(NumberTokenValue(std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(NumberTokenValue("0." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace
}  // namespace lx
