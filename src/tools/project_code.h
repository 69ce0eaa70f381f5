// Where the game code of a project lives: every piece of code the runner
// compiles (scripts, actions' code and argument expressions, creation code,
// library initialisation code, constants), with the project files and places
// its bytes came from, so that errors can name a file, line and column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/action.h"

namespace lx {

class JsonPlaces;

// Where a run of code bytes was written.
struct CodeSource {
  std::string file;  // relative to the project folder
  // The path of the JSON string that holds the text; empty: the text is the
  // whole of a code file.
  std::string json_path;
  // A code file whose line feeds the game stores as CR LF.
  bool crlf_added = false;
};

struct CodeSpan {
  size_t begin = 0;  // in the piece's code
  size_t length = 0;
  CodeSource source;
};

// What holds a piece of code, as the runner names it in its messages.
enum class CodeOwner { kScript, kObject, kTimeLine, kRoom, kInstance, kLibraryInit, kConstant };

struct CodePiece {
  CodeOwner owner = CodeOwner::kScript;
  std::string owner_name;  // the resource, or the constant
  // Objects: the event; time lines: the moment's step in `event_number`.
  int32_t event_type = 0;
  int32_t event_number = 0;
  int32_t action = -1;    // in the event or moment
  int32_t argument = -1;  // -1: the action's own code
  bool expression = false;
  std::string code;  // as the game holds it
  std::vector<CodeSpan> spans;
};

// A place in a project file; lines and columns count from 1, columns in
// bytes, and a line ends at LF, CR LF or a lone CR.
struct CodePlace {
  std::string file;
  int line = 1;
  int column = 1;
};

class ProjectCode {
 public:
  ProjectCode();
  ~ProjectCode();
  ProjectCode(ProjectCode&&) noexcept;
  ProjectCode& operator=(ProjectCode&&) noexcept;

  // The bytes of a file that holds code (a code file or a JSON file).
  void AddFile(const std::string& path, std::string bytes);
  void Add(CodePiece piece);

  const std::vector<CodePiece>& pieces() const { return pieces_; }
  // The place of byte `index` of the piece's code (of its end when `index`
  // is past it).
  CodePlace PlaceOf(const CodePiece& piece, size_t index) const;
  // The pieces whose code is exactly `code`.
  std::vector<const CodePiece*> PiecesWithCode(std::string_view code) const;

 private:
  size_t FileOffset(const CodeSpan& span, std::string_view code, size_t index) const;

  std::vector<CodePiece> pieces_;
  std::map<std::string, std::string> files_;
  mutable std::map<std::string, std::unique_ptr<JsonPlaces>> json_places_;
};

// The line and column of the byte at `offset` of `text`.
std::pair<int, int> LineAndColumn(std::string_view text, size_t offset);

// The pieces of code that compiling `action` makes, as the action module
// compiles them: a code action's code, a variable action's assignment, the
// code of an action defined by code, and each argument that is an
// expression. `sources[0..7]` are where the argument texts came from and
// `sources[8]` where the action's code did; a piece gets the spans of the
// texts it is made of. `base` is filled in with everything but the action's
// code, spans and argument.
inline constexpr int kActionCodeSlot = CAction::kMaxArguments;
void AddActionPieces(
    const CAction& action,
    const std::array<std::optional<CodeSource>, CAction::kMaxArguments + 1>& sources,
    const CodePiece& base, ProjectCode& out);

}  // namespace lx
