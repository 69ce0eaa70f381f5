/*
 * Holds an INI file as a list of lines and edits that list in place, so comments, blank lines and
 * lines it does not understand survive a write. Each query first finds the line range of the
 * section by name, then finds the key inside that range. Names are compared ignoring ASCII case
 * and surrounding spaces or tabs. Text joins the lines with CRLF, and ParseIniReal reads a number
 * leniently from the start of a value.
 */
#include "functions/ini_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lx {

namespace {

// Line ends never reach here, because the constructor splits lines on "\r" and "\n".
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The name of a "[name]" line (up to its last "]"), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  // The last "]" closes the name: "[a]b]" gives "a]b", while "[a" is not a section line.
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Position 0 holds "[", so close is at least 1 and "[]" gives an empty name.
  return Trim(line.substr(1, close - 1));
}

// A "key=value" line's key and value; comments (";") and lines without "="
// are none.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // A section line is never a key line, even with "=" inside, as in "[a=b]".
  if (trimmed.empty() || trimmed.front() == ';' || SectionName(trimmed)) return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

}  // namespace

IniDocument::IniDocument(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Lines end at "\r\n", "\r" or "\n". A final line end adds no empty line: "a\r\nb\n" gives "a"
    // and "b".
    const size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(i));
      break;
    }
    lines_.emplace_back(text.substr(i, end - i));
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::optional<std::string_view> name = SectionName(lines_[i]);
    if (!name || !SameName(*name, section)) continue;
    // The range starts at the header line and runs to the next section line or to the end of the
    // file.
    size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end])) ++end;
    // Only the first section with a given name is ever found; later sections of that name are not
    // seen.
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const Range& range, std::string_view key) const {
  // The search starts after the header, and the first key that matches is taken.
  for (size_t i = range.begin + 1; i < range.end; ++i) {
    std::optional<KeyLine> line = ParseKeyLine(lines_[i]);
    if (line && SameName(line->key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Read(std::string_view section, std::string_view key) const {
  std::optional<Range> range = FindSection(section);
  if (!range) return std::nullopt;
  std::optional<size_t> index = FindKey(*range, key);
  if (!index) return std::nullopt;
  std::string_view value = ParseKeyLine(lines_[*index])->value;
  // Matching quotes are removed: "\"x\"" reads as x, but "'x\"" is kept whole.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section).has_value();
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
  std::optional<Range> range = FindSection(section);
  return range && FindKey(*range, key);
}

bool IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::optional<Range> range = FindSection(section);
  if (!range) {
    // A new section is added at the end: its header, then the key.
    lines_.push_back("[" + std::string(Trim(section)) + "]");
    lines_.push_back(std::string(Trim(key)) + "=" + std::string(value));
    return true;
  }
  if (std::optional<size_t> index = FindKey(*range, key)) {
    // The key keeps its spelling; only the value changes.
    std::string line = std::string(ParseKeyLine(lines_[*index])->key) + "=" + std::string(value);
    // Returns false when the rewritten line equals the old one. A line written "k = v" is
    // rewritten as "k=v", so it counts as changed even when the value is the same.
    if (line == lines_[*index]) return false;
    lines_[*index] = std::move(line);
    return true;
  }
  // After the section's last line that is not blank, so that blank lines
  // before the next section stay there.
  size_t at = range->end;
  while (at > range->begin + 1 && IsBlankLine(lines_[at - 1])) --at;
  lines_.insert(lines_.begin() + static_cast<long>(at),
                std::string(Trim(key)) + "=" + std::string(value));
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  std::optional<Range> range = FindSection(section);
  if (!range) return false;
  std::optional<size_t> index = FindKey(*range, key);
  if (!index) return false;
  // Only the first key of that name is removed.
  lines_.erase(lines_.begin() + static_cast<long>(*index));
  return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
  std::optional<Range> range = FindSection(section);
  if (!range) return false;
  // Removes the header and every line up to the next section, comments included.
  lines_.erase(lines_.begin() + static_cast<long>(range->begin),
               lines_.begin() + static_cast<long>(range->end));
  return true;
}

std::string IniDocument::Text() const {
  std::string text;
  // Each line gets CRLF, the last one too; a document with no lines gives "".
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

// Reads digits, one decimal mark ("." or ","), an exponent after "e" or "E", and "-" signs,
// stopping at any other character. Each "-" flips its sign, so "--5" reads as 5. Example: "1,5e-2"
// builds "01.5e-2", which reads as 0.015.
double ParseIniReal(std::string_view text) {
  // The digits go into a plain number text for strtod, which rounds once
  // and exactly.
  constexpr long kExponentLimit = 100000;  // far beyond any finite real
  std::string mantissa;
  bool negative = false, negative_exponent = false;
  bool point = false, exponent_mark = false;
  long exponent = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (exponent_mark) {
        // The cap keeps `long` from overflowing; strtod then gives infinity or zero.
        exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
      } else {
        mantissa.push_back(c);
      }
    } else if ((c == '.' || c == ',') && !point && !exponent_mark) {
      point = true;
      mantissa.push_back('.');
    } else if ((c == 'E' || c == 'e') && !exponent_mark) {
      exponent_mark = true;
    } else if (c == '-') {
      if (exponent_mark) {
        negative_exponent = !negative_exponent;
      } else {
        negative = !negative;
      }
    } else {
      // Spaces and "+" stop the reading too, so " 5" and "+5" read as 0.
      break;
    }
  }
  // Text with no digit, such as "." or "e5", reads as 0.
  if (mantissa.find_first_of("0123456789") == std::string::npos) return 0;
  const std::string number =
      "0" + mantissa + "e" + (negative_exponent ? "-" : "") + std::to_string(exponent);
  const double value = std::strtod(number.c_str(), nullptr);
  // Adding 0.0 turns -0.0 into 0.0, so "-0" reads as plain 0.
  return (negative ? -value : value) + 0.0;
}

}  // namespace lx
