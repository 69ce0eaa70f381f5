// The text of an INI file: "[section]" lines and "key=value" lines, read
// and changed in place, so that comments, blank lines and lines of other
// shapes stay as they were. Sections and keys compare without regard to
// ASCII case; the first section or key of a name is the one used.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

class IniDocument {
 public:
  IniDocument() = default;
  // Lines may end in "\r\n", "\n" or "\r".
  explicit IniDocument(std::string_view text);

  // The value with blanks around it removed, and one pair of matching
  // quotes ("..." or '...') around it too; nothing when the key is missing.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Sets the key's value: in its line when the key is there, else as a new
  // line after the section's last line, else in a new section at the end.
  // False when nothing changed.
  bool Write(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line; false when there was none.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes the section's header and every line up to the next section.
  bool DeleteSection(std::string_view section);

  // The lines, each ending in "\r\n".
  std::string Text() const;

 private:
  // Lines [begin, end) of a section, the header at begin; nothing when missing.
  struct Range {
    size_t begin;
    size_t end;
  };
  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<size_t> FindKey(const Range& range, std::string_view key) const;

  std::vector<std::string> lines_;
};

// A number from INI text, read from the start: digits, then after one "."
// or "," the fraction, after one "E" or "e" the exponent; each "-" negates
// the exponent after the "E" and the number before it; any other character
// ends the number. Text without digits gives 0.
double ParseIniReal(std::string_view text);

}  // namespace lx
