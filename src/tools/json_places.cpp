/*
 * Maps JSON paths to offsets in a file's text, and maps positions inside string literals back to
 * text offsets. JsonPlaces scans the text once, keeping a stack of open lists and objects. It
 * builds each value's path the way JsonRef does and records where that value starts, stopping at
 * the first unexpected character. JsonStringOffset decodes one literal while keeping the source
 * offset of each output byte. It then counts bytes, or Latin-1 characters, to find the requested
 * one.
 */
#include "tools/json_places.h"

#include <vector>

namespace lx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at `at`, or -1.
int32_t Hex4(std::string_view text, size_t at) {
  // Returns -1 when fewer than four characters remain.
  if (at + 4 > text.size()) return -1;
  int32_t v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the string literal whose quote is at `quote`: its bytes, and for
// each the offset of the character that gave it. Returns the offset just
// past the closing quote (or the end of the text).
size_t DecodeString(std::string_view text, size_t quote, std::string& out,
                    std::vector<size_t>* offsets) {
  size_t i = quote + 1;
  // A literal with no closing quote runs to the end of the text.
  while (i < text.size() && text[i] != '"') {
    const size_t start = i;
    if (text[i] != '\\') {
      out += text[i++];
    } else if (i + 1 < text.size()) {
      char e = text[i + 1];
      i += 2;
      switch (e) {
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          int32_t cp = Hex4(text, i);
          if (cp < 0) break;
          i += 4;
          if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i] == '\\' &&
              text[i + 1] == 'u') {
            int32_t low = Hex4(text, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              i += 6;
            }
          }
          AppendUtf8(static_cast<uint32_t>(cp), out);
          break;
        }
        default:  // \" \\ \/
          out += e;
          break;
      }
    } else {
      // A backslash as the last character of the text is skipped.
      ++i;
    }
    // Every byte this character added gets its start offset, so all the bytes of an escape point
    // at its backslash.
    if (offsets) offsets->resize(out.size(), start);
  }
  // Steps past the closing quote when there is one.
  return i < text.size() ? i + 1 : i;
}

}  // namespace

JsonPlaces::JsonPlaces(std::string_view text) {
  struct Frame {
    bool object;
    std::string path;
    size_t index;
  };
  std::vector<Frame> stack;
  std::string path;
  size_t pos = 0;
  const size_t n = text.size();
  auto skip_blanks = [&] {
    while (pos < n && IsBlank(text[pos])) ++pos;
  };
  // Sets `path` for the next element of the innermost list or object,
  // reading an object's key; false on a fault.
  auto begin_element = [&]() -> bool {
    // In a list the path is the parent's plus [index]. In an object the key is read, and the path
    // becomes parent.key, or just key at the top level.
    Frame& f = stack.back();
    if (!f.object) {
      path = f.path + "[" + std::to_string(f.index) + "]";
      return true;
    }
    skip_blanks();
    if (pos >= n || text[pos] != '"') return false;
    std::string key;
    // Keys are decoded so that escaped characters in them match the keys JsonRef builds paths
    // from.
    pos = DecodeString(text, pos, key, nullptr);
    skip_blanks();
    if (pos >= n || text[pos] != ':') return false;
    ++pos;
    path = f.path.empty() ? key : f.path + "." + key;
    return true;
  };

  bool expect_value = true;
  for (;;) {
    skip_blanks();
    if (pos >= n) break;
    if (expect_value) {
      // emplace keeps the first offset recorded for a path, so a repeated key keeps the place of
      // its first value.
      places_.emplace(path, pos);
      const char c = text[pos];
      if (c == '{' || c == '[') {
        stack.push_back({c == '{', path, 0});
        ++pos;
        skip_blanks();
        // An empty container is closed at once; its own path was recorded above.
        if (pos < n && text[pos] == (c == '{' ? '}' : ']')) {
          ++pos;
          stack.pop_back();
          expect_value = false;
        } else if (!begin_element()) {
          break;
        }
        continue;
      }
      if (c == '"') {
        std::string ignored;
        pos = DecodeString(text, pos, ignored, nullptr);
      } else {
        // Numbers, true, false and null are skipped up to the next blank or delimiter.
        while (pos < n && !IsBlank(text[pos]) && text[pos] != ',' && text[pos] != ']' &&
               text[pos] != '}') {
          ++pos;
        }
      }
      expect_value = false;
      continue;
    }
    // Once the top-level value is done, any text after it is ignored.
    if (stack.empty()) break;
    const char c = text[pos];
    if (c == ',') {
      ++pos;
      ++stack.back().index;
      if (!begin_element()) break;
      expect_value = true;
    } else if (c == (stack.back().object ? '}' : ']')) {
      ++pos;
      stack.pop_back();
    } else {
      break;
    }
  }
}

std::optional<size_t> JsonPlaces::Find(const std::string& path) const {
  auto it = places_.find(path);
  if (it == places_.end()) return std::nullopt;
  return it->second;
}

size_t JsonStringOffset(std::string_view text, size_t quote, size_t index, bool latin1) {
  std::string bytes;
  std::vector<size_t> offsets;
  size_t end = DecodeString(text, quote, bytes, &offsets);
  // The closing quote's offset when the literal has one.
  size_t closing = end > quote + 1 ? end - 1 : end;
  size_t k = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // In Latin-1 text a character is one byte: continuation bytes of its
    // UTF-8 form give none.
    if (latin1 && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) continue;
    if (k++ == index) return offsets[i];
  }
  // An index past the last character maps to the closing quote.
  return closing;
}

}  // namespace lx
