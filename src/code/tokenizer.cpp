/*
 * Turns source text into tokens, each with a kind, its text and a 1-based position. Tokenize
 * appends three blanks to the source and calls NextToken until it gets the end token or an invalid
 * one. NextToken skips blanks and comments, then tries, in this order, words (keywords before
 * identifiers), decimal numbers, "$" hex numbers, quoted strings, two-character operators and
 * single characters. NumberTokenValue later turns the text of a number token into its value.
 */
#include "code/tokenizer.h"

#include <charconv>
#include <cmath>

#include "code/code.h"
#include "code/error.h"

namespace lx {

namespace {

// The underscore counts as a letter, so an identifier may begin with "_".
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Keyword {
  const char* text;
  int32_t kind;
};
// A word matches only as a whole and with the same case, so "Begin" is an identifier.
constexpr Keyword kKeywords[] = {
    {"begin", kTokBegin},
    {"end", kTokEndBlock},
    {"if", kTokIf},
    {"then", kTokThen},
    {"else", kTokElse},
    {"while", kTokWhile},
    {"do", kTokDo},
    {"for", kTokFor},
    {"until", kTokUntil},
    {"repeat", kTokRepeat},
    {"exit", kTokExit},
    {"break", kTokBreak},
    {"continue", kTokContinue},
    {"with", kTokWith},
    {"return", kTokReturn},
    {"switch", kTokSwitch},
    {"case", kTokCase},
    {"default", kTokDefault},
    {"var", kTokVar},
    {"and", kTokAnd},
    {"or", kTokOr},
    {"not", kTokNot},
    {"div", kTokDiv},
    {"mod", kTokMod},
    {"xor", kTokXor},
};

// Tried in this order before the single characters.
constexpr Keyword kTwoCharOps[] = {
    {":=", kTokAssign},     {"+=", kTokAddAssign}, {"-=", kTokSubAssign}, {"*=", kTokMulAssign},
    {"/=", kTokDivAssign},  {"&&", kTokAnd},       {"||", kTokOr},        {"<=", kTokLessEqual},
    {"==", kTokEqual},      {"!=", kTokNotEqual},  {"<>", kTokNotEqual},  {">=", kTokGreaterEqual},
    {"|=", kTokOrAssign},   {"&=", kTokAndAssign}, {"^=", kTokXorAssign}, {"<<", kTokShiftLeft},
    {">>", kTokShiftRight}, {"^^", kTokXor},
};

int32_t SingleCharKind(char c) {
  switch (c) {
    case '!':
      return kTokNot;
    case '&':
      return kTokBitAnd;
    case '(':
      return kTokOpen;
    case ')':
      return kTokClose;
    case '*':
      return kTokTimes;
    case '+':
      return kTokPlus;
    case ',':
      return kTokComma;
    case '-':
      return kTokMinus;
    case '.':
      return kTokDot;
    case '/':
      return kTokDivide;
    case ':':
      return kTokColon;
    case ';':
      return kTokSemicolon;
    case '<':
      return kTokLess;
    case '=':
      return kTokAssign;
    case '>':
      return kTokGreater;
    case '[':
      return kTokOpenBracket;
    case ']':
      return kTokCloseBracket;
    case '^':
      return kTokBitXor;
    case '{':
      return kTokBegin;
    case '|':
      return kTokBitOr;
    case '}':
      return kTokEndBlock;
    case '~':
      return kTokBitNot;
    default:
      return kTokInvalid;
  }
}

// Reads the token at `i` of `s` (the source with three blanks appended) and
// advances `i` past it.
RToken1 NextToken(const std::string& s, size_t& i) {
  const size_t n = s.size();
  for (;;) {
    while (i < n && static_cast<unsigned char>(s[i]) <= 32) ++i;
    // The end token's position is one past the last character.
    if (i >= n) return {kTokEnd, "", static_cast<int32_t>(i + 1)};
    if (s[i] == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
      if (i < n) ++i;  // the line break itself
      continue;
    }
    if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
      // The scan starts at the opening "/", so "/*/" closes itself.
      size_t j = i;
      while (n - j >= 2 && !(s[j] == '*' && s[j + 1] == '/')) ++j;
      i = j + 2;
      continue;
    }
    break;
  }

  const size_t start = i;
  // 1-based: the first character of the source is position 1.
  const int32_t pos = static_cast<int32_t>(start + 1);
  char c = s[i];
  if (IsLetter(c)) {
    while (i < n && (IsLetter(s[i]) || IsDigit(s[i]))) ++i;
    std::string word = s.substr(start, i - start);
    for (const Keyword& k : kKeywords) {
      if (word == k.text) return {k.kind, std::move(word), pos};
    }
    return {kTokIdentifier, std::move(word), pos};
  }
  // A leading dot starts a number only when a digit follows, so ".5" is a number while the "." in
  // "x.y" is a dot token.
  if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
    while (i < n && (IsDigit(s[i]) || s[i] == '.')) ++i;
    return {kTokNumber, s.substr(start, i - start), pos};
  }
  // A "$" with no hex digits after it is still a number token, and NumberTokenValue reads it as 0.
  if (c == '$') {
    ++i;
    while (i < n && IsHexDigit(s[i])) ++i;
    return {kTokNumber, s.substr(start, i - start), pos};
  }
  if (c == '\'' || c == '"') {
    // There are no escapes: the string ends at the next quote of the same kind, so an apostrophe
    // inside double quotes is plain text.
    size_t close = s.find(c, start + 1);
    if (close == std::string::npos) {
      // Unclosed: the rest of the text, blanks included, and no error.
      i = n;
      return {kTokString, s.substr(start + 1), pos};
    }
    i = close + 1;
    return {kTokString, s.substr(start + 1, close - start - 1), pos};
  }
  // Two-character operators are tried before single characters, so "<=" is one token and a lone
  // "=" is assignment.
  if (i + 1 < n) {
    for (const Keyword& op : kTwoCharOps) {
      if (c == op.text[0] && s[i + 1] == op.text[1]) {
        i += 2;
        return {op.kind, op.text, pos};
      }
    }
  }
  ++i;
  // An unknown character becomes kTokInvalid, which Tokenize reports and stops at.
  return {SingleCharKind(c), std::string(1, c), pos};
}

}  // namespace

bool Tokenize(const CCode& code, RTokenList1& list) {
  // Cleared first so the flag reflects only errors found in this run.
  ClearCompileError();
  list.clear();
  // The three trailing blanks end up in the text of an unclosed string.
  const std::string s = code.source() + "   ";
  size_t i = 0;
  for (;;) {
    RToken1 t = NextToken(s, i);
    int32_t kind = t.kind;
    int32_t pos = t.position;
    // The invalid or end token is still pushed, so the list always ends with it.
    list.push_back(std::move(t));
    if (kind == kTokInvalid) {
      FormatCodeError(&code, pos, "Unexpected symbol.");
      return false;
    }
    if (kind == kTokEnd) return true;
  }
}

double NumberTokenValue(std::string_view text) {
  if (!text.empty() && text[0] == '$') {
    double value = 0;
    for (char c : text.substr(1)) {
      // After "$" a token from NextToken holds only hex digits, so the last branch sees 'A'..'F':
      // "$1F" gives 1 * 16 + 15 = 31.
      int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
      value = value * 16 + d;
    }
    return value;
  }
  // Digits before the first dot are the whole part, every later digit is a
  // fraction digit and further dots are ignored ("1.2.3" is 1.23). The
  // digits are converted in one go so that a literal is the double nearest
  // to its decimal value, as 0.3 must be.
  std::string digits;
  bool dot = false;
  for (char c : text) {
    if (c != '.') {
      digits += c;
    } else if (!dot) {
      dot = true;
      digits += '.';
    }
  }
  // An empty text or a lone dot carries no digits and gives 0.
  if (digits.empty() || digits == ".") return 0;
  double value = 0;
  // The rebuilt text has at most one dot: "1.2.3" is converted as "1.23".
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double, or so small that it underflows.
    size_t whole_end = digits.find('.');
    std::string_view whole(digits.data(),
                           whole_end == std::string::npos ? digits.size() : whole_end);
    // A whole part that is not all zeros means the value overflowed and gives HUGE_VAL; only zeros
    // before the dot means it underflowed and gives 0.
    return whole.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
  }
  return value;
}

}  // namespace lx
