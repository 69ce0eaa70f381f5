/*
 * Collects every piece of game code together with the bytes of the files it came from, and maps a
 * byte of a piece back to a file line and column. AddActionPieces builds an action's pieces, with
 * spans that point into their sources. PlaceOf finds the span holding a byte, and FileOffset turns
 * the position within that span into a file offset. That is direct for code files and goes through
 * a per-file JsonPlaces parse for JSON files. LineAndColumn then counts lines. The parses are
 * built on first use and cached, and AddFile drops a file's cached parse when its bytes are
 * replaced.
 */
#include "tools/project_code.h"

#include <algorithm>
#include <tuple>

#include "code/actions.h"
#include "tools/json_places.h"

namespace lx {

ProjectCode::ProjectCode() = default;
ProjectCode::~ProjectCode() = default;
ProjectCode::ProjectCode(ProjectCode&&) noexcept = default;
ProjectCode& ProjectCode::operator=(ProjectCode&&) noexcept = default;

void ProjectCode::AddFile(const std::string& path, std::string bytes) {
  files_[path] = std::move(bytes);
  json_places_.erase(path);
}

void ProjectCode::Add(CodePiece piece) { pieces_.push_back(std::move(piece)); }

// Returns 0, the file's start, when the file was never added or the JSON path is not found. For a
// code file with crlf_added, each CR before `index` is subtracted. For example, code "a\r\nb" with
// index 3 gives 2, the 'b' of "a\nb". For a JSON string, JsonStringOffset walks its escapes. An
// object is searched for a ".latin1" member first, and any other value gives its own start.
size_t ProjectCode::FileOffset(const CodeSpan& span, std::string_view code, size_t index) const {
  auto file = files_.find(span.source.file);
  if (file == files_.end()) return 0;
  const std::string& text = file->second;
  if (span.source.json_path.empty()) {
    size_t offset = index;
    // Every carriage return in such a code was added before a line feed.
    if (span.source.crlf_added) {
      offset -= static_cast<size_t>(
          std::count(code.begin(), code.begin() + std::min(index, code.size()), '\r'));
    }
    return std::min(offset, text.size());
  }
  // json_places_ is mutable, so this const method can build the parse on first use and keep it.
  auto& places = json_places_[span.source.file];
  if (!places) places = std::make_unique<JsonPlaces>(text);
  std::optional<size_t> at = places->Find(span.source.json_path);
  if (!at) return 0;
  if (text[*at] == '{') {
    if (auto latin1 = places->Find(span.source.json_path + ".latin1")) {
      return JsonStringOffset(text, *latin1, index, true);
    }
    return *at;
  }
  if (text[*at] == '"') return JsonStringOffset(text, *at, index, false);
  return *at;
}

// Takes the first span whose end lies past `index`. A byte before that span's begin gets `within`
// 0, and an index past every span falls to the end of the last span. Example: "x += 1" with spans
// {0,1} and {5,1} places index 2 at the start of "1". A piece without spans gives an empty default
// place.
CodePlace ProjectCode::PlaceOf(const CodePiece& piece, size_t index) const {
  if (piece.spans.empty()) return {};
  // A byte between spans (the operator of a variable action) is placed at
  // the start of the next one.
  const CodeSpan* span = &piece.spans.back();
  size_t within = span->length;
  for (const CodeSpan& s : piece.spans) {
    if (index < s.begin + s.length) {
      span = &s;
      within = index > s.begin ? index - s.begin : 0;
      break;
    }
  }
  std::string_view code(piece.code);
  std::string_view text = code.substr(std::min(span->begin, code.size()), span->length);
  size_t offset = FileOffset(*span, text, within);
  CodePlace place;
  place.file = span->source.file;
  auto file = files_.find(place.file);
  if (file != files_.end()) {
    std::tie(place.line, place.column) = LineAndColumn(file->second, offset);
  }
  return place;
}

// The pointers point into pieces_, so a later Add can invalidate them.
std::vector<const CodePiece*> ProjectCode::PiecesWithCode(std::string_view code) const {
  std::vector<const CodePiece*> found;
  for (const CodePiece& piece : pieces_) {
    if (piece.code == code) found.push_back(&piece);
  }
  return found;
}

std::pair<int, int> LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  size_t start = 0;
  for (size_t i = 0; i < offset; ++i) {
    // The line feed of a CR LF pair ends the line; a lone CR ends one too.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      start = i + 1;
    }
  }
  return {line, static_cast<int>(offset - start) + 1};
}

// Each piece copies `base` and gets spans only for slots that have a source. A variable action's
// second span starts after the name and operator; for example, "x" and "1" with relative set make
// "x += 1", with "1" at 5. An argument that is text-or-expression counts as an expression only
// when it starts with a quote. Text, long-text and constant arguments make no piece. The argument
// count is clamped to 0..kMaxArguments.
void AddActionPieces(
    const CAction& action,
    const std::array<std::optional<CodeSource>, CAction::kMaxArguments + 1>& sources,
    const CodePiece& base, ProjectCode& out) {
  auto add = [&](int32_t argument, bool expression, std::string code,
                 std::initializer_list<std::pair<int, size_t>> parts) {
    CodePiece piece = base;
    piece.argument = argument;
    piece.expression = expression;
    piece.code = std::move(code);
    for (auto [slot, begin] : parts) {
      if (!sources[slot]) continue;
      const std::string& text = slot == kActionCodeSlot ? action.code : action.argument_texts[slot];
      piece.spans.push_back({begin, text.size(), *sources[slot]});
    }
    out.Add(std::move(piece));
  };
  const auto& texts = action.argument_texts;
  // The same choices as compiling the action makes.
  if (action.kind == kActionVariable) {
    const std::string op = action.relative ? " += " : " = ";
    add(-1, false, texts[0] + op + texts[1], {{0, 0}, {1, texts[0].size() + op.size()}});
    return;
  }
  if (action.kind == kActionCode) {
    add(-1, false, texts[0], {{0, 0}});
    return;
  }
  if (action.execution_type == kExecuteCode) add(-1, false, action.code, {{kActionCodeSlot, 0}});
  const int32_t count = std::clamp<int32_t>(action.argument_count, 0, CAction::kMaxArguments);
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = action.argument_kinds[i];
    if (kind == kArgumentTextOrExpression) {
      const bool quoted = !texts[i].empty() && (texts[i][0] == '\'' || texts[i][0] == '"');
      kind = quoted ? kArgumentExpression : kArgumentText;
    }
    if (kind == kArgumentText || kind == kArgumentLongText || kind == kArgumentConstant) continue;
    add(i, true, texts[i], {{i, 0}});
  }
}

}  // namespace lx
