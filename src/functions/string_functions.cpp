/*
 * Registers the string and conversion functions of game code. Each handler reads args and writes
 * result. Positions and counts are rounded half-even, and positions are 1-based. A result that
 * would exceed kMaxStringLength is reported and becomes "" instead. Some handlers return early on
 * empty or blank input without setting result.
 */
#include "functions/string_functions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code/error.h"
#include "code/operators.h"
#include "functions/handler.h"
#include "functions/real_format.h"
#include "functions/rounding.h"

namespace lx {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Functions build strings up to the limit the operators keep. A result that
// would pass it is an error and gives "", never a silently shortened text.
void ReportTooLong() { ReportErrorInContext("String too long.", false); }
// Callers add sizes in 64 bits before this check, so a sum of two lengths cannot wrap before it is
// compared.
bool FitsOrReport(uint64_t length) {
  if (length <= kMaxStringLength) return true;
  ReportTooLong();
  return false;
}

LX_FUNCTION(Real) {
  // A real passes through unchanged. Only string arguments are parsed.
  if (args[0].is_real()) {
    result = args[0];
    return;
  }
  std::string_view s = args[0].text();
  // Every byte at or below space counts as blank, and "" is blank too. Such input leaves result
  // unset, with no error.
  bool blank = std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
  if (blank) return;
  double v = 0;
  // ParseReal trims only spaces, so "12\t" is not blank here yet fails to parse and reports the
  // error.
  if (!ParseReal(s, v)) {
    ReportErrorInContext("Error in function real().", false);
    return;
  }
  result.SetReal(v);
}

LX_FUNCTION(String) {
  // A string argument comes back as it is, with no reformatting.
  if (args[0].is_string()) {
    result = args[0];
    return;
  }
  result.SetString(RealToString(args[0].real()));
}

LX_FUNCTION(StringFormat) {
  if (args[0].is_string()) {
    result = args[0];
    return;
  }
  result.SetString(
      FormatReal(args[0].real(), RoundToInt64(args[1].real()), RoundToInt64(args[2].real())));
}

LX_FUNCTION(Chr) {
  // The % operator keeps the sign of the left side: -1 % 256 is -1, and adding 256 gives 255. 300
  // gives 44.
  int64_t code = RoundToInt64(args[0].real()) % 256;
  char c = static_cast<char>(static_cast<unsigned char>(code < 0 ? code + 256 : code));
  result.SetString(std::string_view(&c, 1));
}

LX_FUNCTION(Ord) {
  std::string_view s = args[0].text();
  // The byte is read as unsigned, so codes 128 to 255 come out positive.
  result.SetReal(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

LX_FUNCTION(StringLength) { result.SetReal(static_cast<double>(args[0].text().size())); }

LX_FUNCTION(StringPos) {
  std::string_view sub = args[0].text(), s = args[1].text();
  // An empty substring returns without a result. Otherwise the position is 1-based and 0 means not
  // found: "b" in "abc" gives 2.
  if (sub.empty()) return;
  size_t p = s.find(sub);
  result.SetReal(p == std::string_view::npos ? 0 : static_cast<double>(p + 1));
}

// The part of `s` from 1-based `index` for `count` characters, as
// string_copy cuts it.
std::string_view Copy(std::string_view s, int64_t index, int64_t count) {
  // An index below 1 moves to 1 without shortening count, so ("abc", 0, 2) gives "ab". substr caps
  // the count at the end: ("abc", 2, 10) gives "bc".
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int64_t>(s.size())) return {};
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

LX_FUNCTION(StringCopy) {
  result.SetString(
      Copy(args[0].text(), RoundToInt64(args[1].real()), RoundToInt64(args[2].real())));
}

LX_FUNCTION(StringCharAt) {
  result.SetString(Copy(args[0].text(), RoundToInt64(args[1].real()), 1));
}

LX_FUNCTION(StringDelete) {
  std::string_view s = args[0].text();
  int64_t index = RoundToInt64(args[1].real()), count = RoundToInt64(args[2].real());
  // An index outside 1..length or a non-positive count leaves the string unchanged. Below, erase
  // caps count at the end.
  if (index < 1 || index > static_cast<int64_t>(s.size()) || count <= 0) {
    result.SetString(s);
    return;
  }
  std::string out(s);
  out.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  result.SetString(out);
}

LX_FUNCTION(StringInsert) {
  std::string_view sub = args[0].text(), s = args[1].text();
  int64_t index = RoundToInt64(args[2].real());
  // The index is clamped to 1..length+1, so 0 inserts at the front and any larger index appends.
  index = std::clamp<int64_t>(index, 1, static_cast<int64_t>(s.size()) + 1);
  if (!FitsOrReport(uint64_t{s.size()} + sub.size())) {
    result.SetString({});
    return;
  }
  std::string out(s.substr(0, static_cast<size_t>(index - 1)));
  out.append(sub);
  out.append(s.substr(static_cast<size_t>(index - 1)));
  result.SetString(out);
}

template <char kFrom, char kTo>
void ChangeCase(RValue& result, const RValue& arg) {
  std::string out(arg.text());
  for (char& c : out) {
    // Only the 26 ASCII letters change. Bytes above 127 are left as they are.
    if (c >= kFrom && c <= kFrom + 25) c = static_cast<char>(c - kFrom + kTo);
  }
  result.SetString(out);
}
LX_FUNCTION(StringLower) { ChangeCase<'A', 'a'>(result, args[0]); }
LX_FUNCTION(StringUpper) { ChangeCase<'a', 'A'>(result, args[0]); }

LX_FUNCTION(StringRepeat) {
  std::string_view s = args[0].text();
  int64_t count = RoundToInt64(args[1].real());
  std::string out;
  if (!s.empty() && count > 0) {
    // Comparing count with the limit divided by the length avoids overflowing the product s.size()
    // * count.
    if (count > static_cast<int64_t>(kMaxStringLength / s.size())) {
      ReportTooLong();
      result.SetString(out);
      return;
    }
    size_t total = s.size() * static_cast<size_t>(count);
    out.reserve(total);
    // Starts with one copy, then doubles by appending its own prefix: "ab" repeated 5 times has
    // total 10, and out grows 2, 4, 8, 10.
    out.append(s.substr(0, total));
    while (out.size() < total) out.append(out, 0, std::min(out.size(), total - out.size()));
  }
  result.SetString(out);
}

template <bool (*kKeep)(unsigned char)>
void Filter(RValue& result, const RValue& arg) {
  std::string out;
  for (char c : arg.text()) {
    if (kKeep(static_cast<unsigned char>(c))) out.push_back(c);
  }
  result.SetString(out);
}
bool IsLetterOrDigit(unsigned char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
LX_FUNCTION(StringLetters) { Filter<IsAsciiLetter>(result, args[0]); }
LX_FUNCTION(StringDigits) { Filter<IsAsciiDigit>(result, args[0]); }
LX_FUNCTION(StringLettersDigits) { Filter<IsLetterOrDigit>(result, args[0]); }

// Replaces the first (or every) occurrence of `sub`, scanning left to right
// and never looking into replaced text. An empty `sub` changes nothing.
void Replace(RValue& result, RValue* args, bool all) {
  std::string_view s = args[0].text(), sub = args[1].text(), with = args[2].text();
  if (sub.empty()) {
    result = args[0];
    return;
  }
  // Where the matches are, then whether the result fits, then the result.
  std::vector<size_t> at;
  // Each search resumes after the previous match, so matches never overlap: "aa" in "aaaa" is
  // found at 0 and 2.
  for (size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + sub.size())) {
    at.push_back(p);
    if (!all) break;
  }
  // The final length is checked before anything is built. For example, 10 characters with two
  // 3-character matches replaced by 5 characters each gives 14.
  if (!FitsOrReport(uint64_t{s.size()} - at.size() * sub.size() + at.size() * with.size())) {
    result.SetString({});
    return;
  }
  std::string out;
  out.reserve(s.size() - at.size() * sub.size() + at.size() * with.size());
  size_t from = 0;
  for (size_t p : at) {
    out.append(s.substr(from, p - from));
    out.append(with);
    from = p + sub.size();
  }
  out.append(s.substr(from));
  result.SetString(out);
}
LX_FUNCTION(StringReplace) { Replace(result, args, false); }
LX_FUNCTION(StringReplaceAll) { Replace(result, args, true); }

LX_FUNCTION(StringCount) {
  std::string_view sub = args[0].text(), s = args[1].text();
  if (sub.empty()) return;
  double n = 0;
  // Counts non-overlapping matches the same way as Replace: "aa" in "aaa" counts 1. An empty
  // substring above leaves result unset.
  for (size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + sub.size())) ++n;
  result.SetReal(n);
}

}  // namespace

void RegisterStringFunctions() {
  // The static guard makes a second call do nothing, so no function is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFunction("real", Real, 1);
  RegisterFunction("string", String, 1);
  RegisterFunction("string_format", StringFormat, 3);
  RegisterFunction("chr", Chr, 1);
  RegisterFunction("ord", Ord, 1);
  RegisterFunction("string_length", StringLength, 1);
  RegisterFunction("string_pos", StringPos, 2);
  RegisterFunction("string_copy", StringCopy, 3);
  RegisterFunction("string_char_at", StringCharAt, 2);
  RegisterFunction("string_delete", StringDelete, 3);
  RegisterFunction("string_insert", StringInsert, 3);
  RegisterFunction("string_lower", StringLower, 1);
  RegisterFunction("string_upper", StringUpper, 1);
  RegisterFunction("string_repeat", StringRepeat, 2);
  RegisterFunction("string_letters", StringLetters, 1);
  RegisterFunction("string_digits", StringDigits, 1);
  RegisterFunction("string_lettersdigits", StringLettersDigits, 1);
  RegisterFunction("string_replace", StringReplace, 3);
  RegisterFunction("string_replace_all", StringReplaceAll, 3);
  RegisterFunction("string_count", StringCount, 2);
}

}  // namespace lx
