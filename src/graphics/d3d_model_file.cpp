/*
 * Writes and reads the model text format: a version line, a count line, then one line per command
 * holding its integer kind and all its values. Lines end in CRLF and items are separated by
 * spaces. Reading splits on whitespace and needs each token to be a strict integer or real. Any
 * bad token, wrong version, out-of-range count or missing value fails the whole parse, and text
 * after the last command is not read.
 */
#include "graphics/d3d_model_file.h"

#include <charconv>
#include <cstdint>

namespace lx {

namespace {

constexpr int64_t kModelFileVersion = 100;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // At the end of the text this returns an empty view, which both number readers reject.
  std::string_view Next() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Drops a leading "+" (the number reader takes none) and tells whether a
// "-" follows to be read with the number.
size_t SignLength(std::string_view& t) {
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    return 0;
  }
  // For example, "+5" becomes "5" and gives 0, while "-5" stays as it is and gives 1, because
  // from_chars takes "-" but not "+".
  return !t.empty() && t[0] == '-' ? 1 : 0;
}

// An optional sign and digits, nothing else.
std::optional<int64_t> ParseInteger(std::string_view t) {
  const size_t digits_from = SignLength(t);
  // An empty token, or a lone sign, has no digits.
  if (t.size() == digits_from) return std::nullopt;
  for (size_t i = digits_from; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars reports values outside int64 as an error. An example is a 20-digit token.
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// A sign, digits with at most one decimal point, an optional exponent; no
// words such as "nan" or "inf".
std::optional<double> ParseReal(std::string_view t) {
  size_t i = SignLength(t);
  size_t mantissa_digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++mantissa_digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++exponent_digits;
    // An exponent marker with no digits, as in "1e" or "1e+", fails.
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // A value outside the double range, such as "1e999", makes from_chars report an error.
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

}  // namespace

// ---- The file format ----------------------------------------------------------------

std::string ModelFileText(const std::vector<RModelCommand>& commands) {
  // The version comes first and the command count second, the order ParseModelFile checks them in.
  std::string text = std::to_string(kModelFileVersion) + "\r\n";
  text += std::to_string(commands.size()) + "\r\n";
  char number[400];
  for (const RModelCommand& c : commands) {
    text += std::to_string(c.kind);
    for (double value : c.values) {
      const auto [end, error] =
          std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 4);
      text += ' ';
      if (error == std::errc()) text.append(number, end);
    }
    text += "\r\n";
  }
  return text;
}

std::optional<std::vector<RModelCommand>> ParseModelFile(std::string_view text) {
  Tokens tokens(text);
  // A missing or unreadable token is nullopt, which also differs from the version and so fails.
  if (ParseInteger(tokens.Next()) != kModelFileVersion) return std::nullopt;
  const std::optional<int64_t> count = ParseInteger(tokens.Next());
  // The count must be between 0 and kMaxModelCommands.
  if (!count || *count < 0 || static_cast<uint64_t>(*count) > kMaxModelCommands) {
    return std::nullopt;
  }
  // No room is set aside for the count: a damaged count ends with the text.
  std::vector<RModelCommand> commands;
  for (int64_t n = 0; n < *count; ++n) {
    RModelCommand c;
    const std::optional<int64_t> kind = ParseInteger(tokens.Next());
    // The kind must fit int32, because it is stored as one.
    if (!kind || *kind < INT32_MIN || *kind > INT32_MAX) return std::nullopt;
    c.kind = static_cast<int32_t>(*kind);
    // Each command must give a real for every slot in values, in order.
    for (double& value : c.values) {
      const std::optional<double> v = ParseReal(tokens.Next());
      if (!v) return std::nullopt;
      value = *v;
    }
    commands.push_back(c);
  }
  // Anything after the last counted command is ignored.
  return commands;
}

}  // namespace lx
