// Where values lie in the text of a JSON file, so that messages about code
// held in a JSON string can name its line and column.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lx {

class JsonPlaces {
 public:
  // `text` is a JSON file that parsed; anything after a fault is left out.
  explicit JsonPlaces(std::string_view text);

  // The offset of the first character of the value at `path`, written as
  // JsonRef writes paths ("events.step[0].code"), or nothing.
  std::optional<size_t> Find(const std::string& path) const;

 private:
  std::map<std::string, size_t> places_;
};

// The offset in `text` of the character that gives byte `index` of the
// string whose literal starts at the quote at `quote` (an escape gives its
// bytes from its backslash); the closing quote for an index past the end.
// With `latin1`, every character is one byte (the {"latin1": "..."} form).
size_t JsonStringOffset(std::string_view text, size_t quote, size_t index, bool latin1);

}  // namespace lx
