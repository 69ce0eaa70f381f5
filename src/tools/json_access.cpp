/*
 * Reads and writes a project's JSON. ParseJsonText parses with a callback that tracks the keys of
 * each open object, so it can report the first repeated field by its dotted path. JsonRef converts
 * one value and throws ProjectError, naming its file and path, when the type or range is wrong.
 * JsonFields hands out fields by key and records each one taken; Finish then rejects any left
 * over, so it must run after all reads. For writing, TextValue and ColourValue produce the forms
 * that Text and Colour accept, and DumpJson lays values out in a fixed indented style.
 */
#include "tools/json_access.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "tools/project_error.h"

namespace lx {

namespace {

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Latin1ToUtf8(std::string_view text) {
  // Maps each byte to the code point of the same value, so 0xE9 becomes C3 A9. TextValue and
  // Utf8ToLatin1 rely on this exact form.
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// False when a character is above U+00FF.
bool Utf8ToLatin1(std::string_view text, std::string& out) {
  // Only the lead bytes C2 and C3 are accepted, covering U+0080..U+00FF. The low two bits of the
  // lead become the top bits: C3 A9 gives 0xE9. A lead byte at the very end of the text fails.
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& file) {
  // Objects being parsed: the keys seen so far and the key being read, so a
  // repeated key can be named with its place.
  struct Frame {
    std::set<std::string> keys;
    std::string key;
  };
  std::vector<Frame> frames;
  std::optional<std::string> duplicate;
  // The callback only watches the parse; returning true keeps every value.
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        frames.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!frames.empty()) frames.pop_back();
        break;
      case Json::parse_event_t::key: {
        if (frames.empty()) break;
        std::string key = parsed.get<std::string>();
        frames.back().key = key;
        // Only the first repeat is kept. It is thrown only after parsing ends, so a syntax error
        // anywhere in the text takes precedence.
        if (!frames.back().keys.insert(key).second && !duplicate) {
          std::string path;
          // The path joins the current key of each open object, so a repeated "x" inside {"a":
          // {"x": 1, "x": 2}} gives a.x. List indices are not part of it.
          for (const Frame& f : frames) path += (path.empty() ? "" : ".") + f.key;
          duplicate = path;
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  Json value;
  try {
    value = Json::parse(text.begin(), text.end(), callback);
  } catch (const Json::exception& e) {
    // Syntax errors, and numbers too large for any type.
    std::string what = e.what();
    // Drops the bracketed exception id that begins nlohmann error messages.
    size_t cut = what.find("] ");
    if (cut != std::string::npos) what = what.substr(cut + 2);
    throw ProjectError(file, "", "bad JSON: " + what);
  }
  if (duplicate) throw ProjectError(file, *duplicate, "the field is given twice");
  return value;
}

// ---- JsonRef ----

void JsonRef::Fail(const std::string& problem) const { throw ProjectError(file_, path_, problem); }

bool JsonRef::Bool() const {
  if (!value_->is_boolean()) Fail("must be true or false");
  return value_->get<bool>();
}

int32_t JsonRef::Int() const { return IntIn(INT32_MIN, INT32_MAX); }

int32_t JsonRef::IntIn(int32_t lo, int32_t hi) const {
  bool ok = false;
  int64_t v = 0;
  // Unsigned values above INT64_MAX fail outright. Other values widen to int64_t so the range
  // check sees their true value: 4294967296 fails Int() rather than wrapping to 0. Numbers with a
  // fraction or exponent, such as 3.0, are not integers and fail.
  if (value_->is_number_unsigned()) {
    uint64_t u = value_->get<uint64_t>();
    ok = u <= static_cast<uint64_t>(INT64_MAX);
    v = static_cast<int64_t>(u);
  } else if (value_->is_number_integer()) {
    ok = true;
    v = value_->get<int64_t>();
  }
  if (!ok || v < lo || v > hi) {
    Fail("must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return static_cast<int32_t>(v);
}

double JsonRef::Real() const {
  if (!value_->is_number()) Fail("must be a number");
  // Integer JSON values pass is_number and are converted to double.
  double v = value_->get<double>();
  if (!std::isfinite(v)) Fail("must be a finite number");
  return v;
}

std::string JsonRef::Text() const {
  if (value_->is_string()) return value_->get<std::string>();
  // The latin1 form is accepted only as an object with exactly that one field, holding a string.
  if (value_->is_object() && value_->size() == 1 && value_->contains("latin1") &&
      (*value_)["latin1"].is_string()) {
    std::string out;
    if (!Utf8ToLatin1((*value_)["latin1"].get_ref<const std::string&>(), out)) {
      Fail("\"latin1\" text may only hold characters up to U+00FF");
    }
    return out;
  }
  // Fail never returns, so the function needs no return after it.
  Fail("must be a string");
}

int32_t JsonRef::Colour() const {
  if (value_->is_string()) {
    const std::string& s = value_->get_ref<const std::string&>();
    unsigned r = 0, g = 0, b = 0;
    int used = 0;
    // Requires a leading # and six hex digits. The isxdigit check rejects the signs and spaces
    // that %x would otherwise skip. %n confirms that all six digits were consumed.
    if (s.size() == 7 && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }) &&
        std::sscanf(s.c_str() + 1, "%2x%2x%2x%n", &r, &g, &b, &used) == 3 && used == 6) {
      // The value is stored as 0xBBGGRR, so "#102030" gives 0x302010.
      return static_cast<int32_t>(r | (g << 8) | (b << 16));
    }
    Fail("must be a colour \"#RRGGBB\" or a whole number");
  }
  // Numbers go through Int, so negative values and values above 0xFFFFFF are accepted if they fit
  // 32 bits. ColourValue writes such values back as numbers.
  if (!value_->is_number_integer()) Fail("must be a colour \"#RRGGBB\" or a whole number");
  return Int();
}

std::vector<JsonRef> JsonRef::Items() const {
  if (!value_->is_array()) Fail("must be a list");
  std::vector<JsonRef> items;
  for (size_t i = 0; i < value_->size(); ++i) items.push_back(Item(i));
  return items;
}

JsonRef JsonRef::Item(size_t index) const {
  // Precondition: index must be below size(). Each item's path appends [index], as in
  // events.step[0].
  return JsonRef((*value_)[index], file_, path_ + "[" + std::to_string(index) + "]");
}

// ---- JsonFields ----

JsonFields::JsonFields(JsonRef object) : ref_(std::move(object)) {
  if (!ref_.IsObject()) ref_.Fail("must be an object");
}

bool JsonFields::Has(std::string_view key) const { return ref_.value().contains(key); }

// A key counts as taken as soon as it is found, even if reading its value then fails. A missing
// key is not recorded, and the caller falls back. At the top level the path is the bare key.
std::optional<JsonRef> JsonFields::Take(std::string_view key) {
  auto it = ref_.value().find(key);
  if (it == ref_.value().end()) return std::nullopt;
  taken_.emplace_back(key);
  std::string path = ref_.path().empty() ? std::string(key) : ref_.path() + "." + std::string(key);
  return JsonRef(*it, ref_.file(), std::move(path));
}

bool JsonFields::Bool(std::string_view key, bool fallback) {
  auto v = Take(key);
  return v ? v->Bool() : fallback;
}

int32_t JsonFields::Int(std::string_view key, int32_t fallback) {
  auto v = Take(key);
  return v ? v->Int() : fallback;
}

int32_t JsonFields::IntIn(std::string_view key, int32_t fallback, int32_t lo, int32_t hi) {
  auto v = Take(key);
  return v ? v->IntIn(lo, hi) : fallback;
}

double JsonFields::Real(std::string_view key, double fallback) {
  auto v = Take(key);
  return v ? v->Real() : fallback;
}

std::string JsonFields::Text(std::string_view key, const std::string& fallback) {
  auto v = Take(key);
  return v ? v->Text() : fallback;
}

int32_t JsonFields::Colour(std::string_view key, int32_t fallback) {
  auto v = Take(key);
  return v ? v->Colour() : fallback;
}

std::vector<std::string> JsonFields::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : ref_.value().items()) keys.push_back(key);
  return keys;
}

void JsonFields::Finish() const {
  for (const auto& [key, value] : ref_.value().items()) {
    // Fields are checked in file order, so the first untaken one is the one reported.
    if (std::find(taken_.begin(), taken_.end(), key) == taken_.end()) {
      Fail(key, "unknown field " + Quote(key));
    }
  }
}

void JsonFields::Fail(std::string_view key, const std::string& problem) const {
  std::string path = ref_.path().empty() ? std::string(key) : ref_.path() + "." + std::string(key);
  throw ProjectError(ref_.file(), path, problem);
}

// ---- Writing ----

bool IsValidUtf8(std::string_view text) {
  // Rejects at once the lead bytes C0, C1 and F5..FF, and any stray continuation byte. The longer
  // forms also need the range check below: for example, E0 80 80 decodes to 0 and fails as
  // overlong.
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Fails when the sequence is cut off by the end of the text.
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

Json TextValue(const std::string& text) {
  // Text that is not UTF-8 is written as {"latin1": ...}, which Text turns back into the same
  // bytes.
  if (IsValidUtf8(text)) return Json(text);
  Json object = Json::object();
  object["latin1"] = Latin1ToUtf8(text);
  return object;
}

Json ColourValue(int32_t colour) {
  // Values outside 0..0xFFFFFF cannot be written as six hex digits, so they stay numbers.
  // Otherwise the bytes are written low first: 0x302010 gives "#102030".
  if (colour < 0 || colour > 0xFFFFFF) return Json(colour);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return Json(std::string(text));
}

namespace {

// The longest line, indent included, that a compact object or list may take.
constexpr size_t kLineWidth = 110;

// One line: [1, 2] and {"a": 1}.
std::string Compact(const Json& value) {
  if (value.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Compact(value[i]);
    return out + "]";
  }
  if (value.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      // Keys are dumped through Json so they get JSON string escaping.
      out += (first ? "" : ", ") + Json(key).dump() + ": " + Compact(item);
      first = false;
    }
    return out + "}";
  }
  return value.dump();
}

bool HoldsObject(const Json& value) {
  // An empty object does not count, so a list such as [{}] can still stay on one line.
  if (value.is_object()) return !value.empty();
  if (value.is_array()) {
    for (const Json& item : value) {
      if (HoldsObject(item)) return true;
    }
  }
  return false;
}

// An object with an object somewhere inside it.
bool HoldsNestedObject(const Json& object) {
  for (const auto& [key, item] : object.items()) {
    if (HoldsObject(item)) return true;
  }
  return false;
}

// Objects one field a line, except small flat ones inside lists (an action,
// an instance); lists on one line when they hold no objects and fit.
void Pretty(const Json& value, int indent, bool in_list, std::string& out) {
  const std::string pad(indent, ' ');
  if (value.is_object() && !value.empty()) {
    // Inside a list, a flat object that fits stays on one line. The indent passed in already
    // includes the list's extra two spaces.
    if (in_list && !HoldsNestedObject(value)) {
      std::string line = Compact(value);
      if (indent + line.size() <= kLineWidth) {
        out += line;
        return;
      }
    }
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, item] : value.items()) {
      out += pad + "  " + Json(key).dump() + ": ";
      Pretty(item, indent + 2, false, out);
      out += ++i < value.size() ? ",\n" : "\n";
    }
    out += pad + "}";
    return;
  }
  if (value.is_array() && !value.empty()) {
    std::string line = Compact(value);
    // A list that holds any non-empty object always breaks into one item per line, however short
    // it is.
    if (!HoldsObject(value) && indent + line.size() <= kLineWidth) {
      out += line;
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out += pad + "  ";
      Pretty(value[i], indent + 2, true, out);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += pad + "]";
    return;
  }
  // Scalars, and empty containers as [] or {}, are written on one line.
  out += Compact(value);
}

}  // namespace

std::string DumpJson(const Json& value) {
  std::string out;
  Pretty(value, 0, false, out);
  return out + "\n";
}

}  // namespace lx
