// Where a project's game code lives: the line breaks of code files, and the
// file, line and column of any byte of any piece of code.
#include <gtest/gtest.h>

#include "tools/code_line_breaks.h"
#include "tools/json_places.h"
#include "tools/project_code.h"
#include "tools/project_reader.h"

namespace lx {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(CodeLineBreaks, LineFeedFilesGetTheGamesLineBreaksAndComeBack) {
  struct Case {
    std::string file;
    std::string code;  // as the game stores it in convert mode
  };
  const Case cases[] = {
      {"a;\nb;\n", "a;\r\nb;\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a;", "a;"},
      {"", ""},
      {"a;\r\nb;\r\n", "a;\r\nb;\r\n"},  // CR LF already
      {"a;\r\nb;\nc;", "a;\r\nb;\nc;"},  // mixed: as it is
      {"a;\rb;\n", "a;\rb;\n"},          // a lone CR: as it is
      {"s = \"x\ny\";\n", "s = \"x\r\ny\";\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeFromFile(c.file, CodeLineBreaks::kConvert), c.code) << c.file;
    EXPECT_EQ(CodeFromFile(c.file, CodeLineBreaks::kKeep), c.file);
    EXPECT_TRUE(ConvertsBack(c.code));
    // What the unpacker writes packs into the same code.
    std::string written = CodeToFile(c.code, CodeLineBreaks::kConvert);
    EXPECT_EQ(CodeFromFile(written, CodeLineBreaks::kConvert), c.code) << c.file;
  }
  EXPECT_EQ(CodeToFile("a;\r\nb;\r\n", CodeLineBreaks::kConvert), "a;\nb;\n");
  EXPECT_EQ(CodeToFile("a;\r\nb;\r\n", CodeLineBreaks::kKeep), "a;\r\nb;\r\n");
  // Code with bare line feeds only cannot come back through convert mode.
  EXPECT_FALSE(ConvertsBack("a;\nb;"));
  EXPECT_EQ(CodeToFile("a;\nb;", CodeLineBreaks::kKeep), "a;\nb;");
}

TEST(ProjectCode, LinesAndColumnsCountEveryKindOfLineBreak) {
  EXPECT_EQ(LineAndColumn("ab\ncd", 4), std::make_pair(2, 2));
  EXPECT_EQ(LineAndColumn("ab\r\ncd", 5), std::make_pair(2, 2));
  EXPECT_EQ(LineAndColumn("ab\r\ncd", 3), std::make_pair(1, 4)) << "the LF ends line 1";
  EXPECT_EQ(LineAndColumn("ab\rcd\n\nx", 7), std::make_pair(4, 1));
  EXPECT_EQ(LineAndColumn("ab", 99), std::make_pair(1, 3)) << "past the end: the end";
}

TEST(ProjectCode, JsonPlacesFollowTheReadersPaths) {
  const std::string text =
      "{\n  \"a.b\": [1, {\"c\": \"x\"}],\n  \"e\": {\"latin1\": \"\xc3\xa9t\xc3\xa9\"},\n"
      "  \"s\": \"p\\n\\u00e9q\\\"r\"\n}\n";
  JsonPlaces places(text);
  ASSERT_TRUE(places.Find("a.b[1].c"));
  EXPECT_EQ(text.substr(*places.Find("a.b[1].c"), 3), "\"x\"");
  EXPECT_EQ(text[*places.Find("e")], '{');
  EXPECT_FALSE(places.Find("a.b[2]"));

  // p \n é q " r: the bytes of "s" and the characters that give them.
  size_t quote = *places.Find("s");
  EXPECT_EQ(JsonStringOffset(text, quote, 0, false), quote + 1);
  EXPECT_EQ(JsonStringOffset(text, quote, 1, false), quote + 2) << "\\n";
  EXPECT_EQ(JsonStringOffset(text, quote, 2, false), quote + 4) << "first byte of \\u00e9";
  EXPECT_EQ(JsonStringOffset(text, quote, 3, false), quote + 4) << "second byte of \\u00e9";
  EXPECT_EQ(JsonStringOffset(text, quote, 4, false), quote + 10) << "q";
  EXPECT_EQ(JsonStringOffset(text, quote, 6, false), quote + 13) << "r";
  EXPECT_EQ(text[JsonStringOffset(text, quote, 7, false)], '"') << "the end";
  // In Latin-1 text each character is one byte of the code.
  size_t latin1 = *places.Find("e.latin1");
  EXPECT_EQ(text[JsonStringOffset(text, latin1, 1, true)], 't');
}

// A project with code in every kind of place the format allows.
ProjectFileMap CodeProject() {
  return {
      {"game.json", Bytes(R"({
  "resources": {
    "scripts": ["scr_lf", "scr_crlf"],
    "timelines": ["tl_a"],
    "objects": ["obj_a", "obj_b"],
    "rooms": ["room_a"]
  },
  "constants": {"SPEED": "4 * 2"},
  "library_init_code": ["global.x = 1;"]
}
)")},
      {"scripts/scr_lf.lxs", Bytes("var a;\na = 1;\nreturn a + b;\n")},
      {"scripts/scr_crlf.lxs", Bytes("a = 1;\r\nb = 2;\r\n")},
      {"timelines/tl_a/10.lxs", Bytes("x = 1;\n")},
      {"objects/obj_a/create.lxs", Bytes("x = 1;\ny = 2;\n")},
      {"objects/obj_b.json", Bytes(R"({
  "events": {
    "step": [
      {"code": "x += 1;\ny = \"\u00e9\" + z;"},
      {"kind": "variable", "variable": "score", "value": "score * 2", "relative": true},
      {"function": "action_move", "arguments": ["0", "speed + 1"], "argument_kinds": [1, 0]},
      {"file": "step/3.lxs"}
    ],
    "alarm_0": "instance_destroy();"
  }
}
)")},
      {"objects/obj_b/step/3.lxs", Bytes("a = 1;\n\nb = ;\n")},
      {"rooms/room_a.json",
       Bytes(
           "{\n  \"instances\": [\n    {\"object\": \"obj_a\", \"code\": \"hp = 3;\"}\n  ]\n}\n")},
      {"rooms/room_a.lxs", Bytes("room_speed = 60;\n")},
  };
}

const CodePiece* FindPiece(const ProjectCode& code, CodeOwner owner, const std::string& name,
                           int32_t action = -1, int32_t argument = -1) {
  for (const CodePiece& p : code.pieces()) {
    if (p.owner == owner && p.owner_name == name && p.action == action && p.argument == argument) {
      return &p;
    }
  }
  return nullptr;
}

TEST(ProjectCode, EveryPieceKnowsWhereItsBytesCameFrom) {
  ProjectFileMap files = CodeProject();
  GameData data;
  GameFileOptions options;
  ProjectCode code;
  ReadProject(MemoryProjectFiles(files), data, options, &code);

  struct Case {
    CodeOwner owner;
    std::string name;
    int32_t action;
    int32_t argument;
    std::string find;  // a part of the piece's code
    std::string file;
    int line;
    int column;
  };
  const Case cases[] = {
      {CodeOwner::kScript, "scr_lf", -1, -1, "b;", "scripts/scr_lf.lxs", 3, 12},
      {CodeOwner::kScript, "scr_crlf", -1, -1, "b =", "scripts/scr_crlf.lxs", 2, 1},
      {CodeOwner::kTimeLine, "tl_a", 0, -1, "1;", "timelines/tl_a/10.lxs", 1, 5},
      {CodeOwner::kObject, "obj_a", 0, -1, "y", "objects/obj_a/create.lxs", 2, 1},
      // In a JSON string: the place of the character in the file, escapes
      // and all.
      {CodeOwner::kObject, "obj_b", 0, -1, "z;", "objects/obj_b.json", 4, 43},
      // A variable action's code is the variable, the operator, the value.
      {CodeOwner::kObject, "obj_b", 1, -1, "score *", "objects/obj_b.json", 5, 59},
      {CodeOwner::kObject, "obj_b", 1, -1, "score +=", "objects/obj_b.json", 5, 41},
      {CodeOwner::kObject, "obj_b", 2, 1, "1", "objects/obj_b.json", 6, 63},
      {CodeOwner::kObject, "obj_b", 3, -1, ";", "objects/obj_b/step/3.lxs", 1, 6},
      {CodeOwner::kObject, "obj_b", 0, -1, "instance", "objects/obj_b.json", 9, 17},
      {CodeOwner::kRoom, "room_a", -1, -1, "60", "rooms/room_a.lxs", 1, 14},
      {CodeOwner::kInstance, "room_a", 0, -1, "3", "rooms/room_a.json", 3, 39},
      {CodeOwner::kConstant, "SPEED", -1, -1, "2", "game.json", 8, 31},
      {CodeOwner::kLibraryInit, "", 0, -1, "x", "game.json", 9, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.find);
    const CodePiece* piece = nullptr;
    for (const CodePiece& p : code.pieces()) {
      if (p.owner == c.owner && p.owner_name == c.name && p.action == c.action &&
          p.argument == c.argument && p.code.find(c.find) != std::string::npos) {
        piece = &p;
        break;
      }
    }
    ASSERT_TRUE(piece);
    CodePlace place = code.PlaceOf(*piece, piece->code.find(c.find));
    EXPECT_EQ(place.file, c.file);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.column, c.column);
  }

  // What each piece holds is what the game compiles.
  const CodePiece* variable = FindPiece(code, CodeOwner::kObject, "obj_b", 1);
  ASSERT_TRUE(variable);
  EXPECT_EQ(variable->code, "score += score * 2");
  const CodePiece* argument = FindPiece(code, CodeOwner::kObject, "obj_b", 2, 1);
  ASSERT_TRUE(argument);
  EXPECT_TRUE(argument->expression);
  EXPECT_FALSE(FindPiece(code, CodeOwner::kObject, "obj_b", 2, 0)) << "a text argument";
  EXPECT_EQ(FindPiece(code, CodeOwner::kScript, "scr_lf")->code,
            "var a;\r\na = 1;\r\nreturn a + b;\r\n");
  EXPECT_EQ(code.PiecesWithCode("x = 1;\r\n").size(), 1u);
}

}  // namespace
}  // namespace lx
