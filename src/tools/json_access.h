// Reading the JSON files of a project with messages that say where a value
// came from ("objects/obj_ball.json: events.step[0].kind: ..."), and the few
// helpers the unpacker needs to write values back the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lx {

// Field order matters to people reading the files, so objects keep it.
using Json = nlohmann::ordered_json;

// Parses JSON text. Bad syntax and a field given twice in one object are
// errors (ProjectError naming `file`).
Json ParseJsonText(std::string_view text, const std::string& file);

// One value of a parsed file with the place it came from.
class JsonRef {
 public:
  JsonRef(const Json& value, std::string file, std::string path)
      : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

  const Json& value() const { return *value_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }

  [[noreturn]] void Fail(const std::string& problem) const;

  bool IsNull() const { return value_->is_null(); }
  bool IsString() const { return value_->is_string(); }
  bool IsArray() const { return value_->is_array(); }
  bool IsObject() const { return value_->is_object(); }
  bool IsWholeNumber() const { return value_->is_number_integer(); }

  bool Bool() const;
  // A whole number in the 32-bit range (or the given one).
  int32_t Int() const;
  int32_t IntIn(int32_t lo, int32_t hi) const;
  double Real() const;
  // 8-bit text: a JSON string (its UTF-8 bytes as they are) or, for text
  // that is not UTF-8, {"latin1": "..."} with one character per byte.
  std::string Text() const;
  // A game colour: "#RRGGBB" or a whole number (0xBBGGRR).
  int32_t Colour() const;
  std::vector<JsonRef> Items() const;
  JsonRef Item(size_t index) const;

 private:
  const Json* value_;
  std::string file_;
  std::string path_;
};

// The fields of one JSON object. Every field must be taken by the reader;
// Finish() reports the first one that was not as an unknown field.
class JsonFields {
 public:
  explicit JsonFields(JsonRef object);

  bool Has(std::string_view key) const;
  std::optional<JsonRef> Take(std::string_view key);
  bool Bool(std::string_view key, bool fallback);
  int32_t Int(std::string_view key, int32_t fallback);
  int32_t IntIn(std::string_view key, int32_t fallback, int32_t lo, int32_t hi);
  double Real(std::string_view key, double fallback);
  std::string Text(std::string_view key, const std::string& fallback);
  int32_t Colour(std::string_view key, int32_t fallback);
  // Every field, in file order (the reader takes each one it handles).
  std::vector<std::string> Keys() const;

  void Finish() const;
  [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
  const JsonRef& ref() const { return ref_; }

 private:
  JsonRef ref_;
  std::vector<std::string> taken_;
};

// ---- Writing ----

bool IsValidUtf8(std::string_view text);
// The value Text() reads back as exactly `text`.
Json TextValue(const std::string& text);
// "#RRGGBB" for colours in range, else the number.
Json ColourValue(int32_t colour);
// Two-space indented, with a final newline.
std::string DumpJson(const Json& value);

}  // namespace lx
