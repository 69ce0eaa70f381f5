// Fonts described in a project folder (name, size, style, range, "render")
// are rendered by the packing tool from the system's font with FreeType, so
// nobody draws glyph sheets by hand; unpacking writes the description back.
#include <gtest/gtest.h>

#include "data/game_file.h"
#include "graphics/font_raster.h"
#include "tools/pack_tool.h"
#include "tools/project_error.h"
#include "tools/project_reader.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A minimal project: one font described by font_json and one empty room.
ProjectFileMap Project(const std::string& font_json) {
  return {{"game.json", Bytes(R"({"resources": {"fonts": ["fnt_digits"], "rooms": ["rm"]}})")},
          {"rooms/rm.json", Bytes("{}")},
          {"fonts/fnt_digits.json", Bytes(font_json)}};
}

// Reads the project into data, then writes the game file with the launcher stub ahead of it. data
// keeps what was read, so tests can inspect the font.
std::vector<uint8_t> Pack(const ProjectFileMap& files, GameData& data) {
  GameFileOptions options;
  ReadProject(MemoryProjectFiles(files), data, options);
  options.prefix = LauncherStub();
  return WriteGameFile(data, options);
}

// The trailing newline is part of the text that unpacking must reproduce.
const char kDescription[] = R"({
  "font_name": "Courier New",
  "size": 10,
  "bold": true,
  "first": 48,
  "last": 57,
  "render": true
}
)";

TEST(FontDescription, PackingRendersTheGlyphsFromTheSystemFont) {
  GameData data;
  Pack(Project(kDescription), data);
  const CFont* f = data.fonts.Get(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->font_name, "Courier New");
  EXPECT_EQ(f->size, 10);
  EXPECT_TRUE(f->bold);
  EXPECT_EQ(f->first, 48);
  EXPECT_EQ(f->last, 57);
  EXPECT_GT(f->sheet_width, 0);
  EXPECT_GT(f->sheet_height, 0);
  // The same glyphs as the font made at run time.
  CFont runtime;
  // Makes the same font at run time; glyph metrics and sheet must match exactly.
  ASSERT_TRUE(MakeSystemFont(runtime, "Courier New", 10, true, false, 48, 57));
  EXPECT_EQ(f->glyphs, runtime.glyphs);
  EXPECT_EQ(f->sheet, runtime.sheet);
  // Digits only, all alike in a monospaced face.
  EXPECT_EQ(f->glyphs['A'], RGlyph{});
  // Characters outside 48..57, such as 'A', keep empty glyphs, and in Courier New every digit has
  // the same positive advance.
  EXPECT_GT(f->glyphs['0'].shift, 0);
  EXPECT_EQ(f->glyphs['0'].shift, f->glyphs['9'].shift);
}

TEST(FontDescription, UnpackingWritesTheDescriptionBack) {
  GameData data;
  const std::vector<uint8_t> game = Pack(Project(kDescription), data);
  const ProjectFileMap files = UnpackGame(game, "game.lxg");
  ASSERT_TRUE(files.count("fonts/fnt_digits.json"));
  // Unpacking writes the description exactly as given and no sheet image, and packing the unpacked
  // files again gives the same bytes.
  EXPECT_EQ(Text(files.at("fonts/fnt_digits.json")), kDescription);
  EXPECT_EQ(files.count("fonts/fnt_digits.png"), 0u);
  GameData again;
  EXPECT_EQ(Pack(files, again), game);
}

TEST(FontDescription, AFontWhoseSheetDiffersKeepsItsGlyphsAndSheet) {
  GameData data;
  Pack(Project(kDescription), data);
  // Flipping one bit makes the sheet differ from what rendering gives, so unpacking must keep the
  // image and leave out render.
  data.fonts.Get(0)->sheet[0] ^= 1;
  GameFileOptions options;
  options.prefix = LauncherStub();
  const ProjectFileMap files = UnpackGame(WriteGameFile(data, options), "game.lxg");
  EXPECT_EQ(files.count("fonts/fnt_digits.png"), 1u);
  EXPECT_EQ(Text(files.at("fonts/fnt_digits.json")).find("render"), std::string::npos);
}

// Passes only if packing throws a ProjectError whose message contains part; a pack that succeeds
// is a failure.
void ExpectError(const std::string& font_json, const std::string& part) {
  GameData data;
  try {
    Pack(Project(font_json), data);
    ADD_FAILURE() << "packed: " << font_json;
  } catch (const ProjectError& e) {
    EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
  }
}

TEST(FontDescription, WhatCannotBeRenderedIsAnError) {
  ExpectError(R"({"font_name": "No Such Font Ludrix", "render": true})",
              "the system has no font \"No Such Font Ludrix\"");
  // render cannot go with stored glyphs, a sheet size or an image, and a last of 300 or a size of
  // 0 is refused; each message names the field.
  ExpectError(R"({"render": true, "glyphs": {}})", "glyphs");
  ExpectError(R"({"render": true, "sheet_width": 4})", "sheet_width");
  ExpectError(R"({"render": true, "last": 300})", "last");
  ExpectError(R"({"render": true, "size": 0})", "size");
  ProjectFileMap with_image = Project(R"({"render": true})");
  with_image["fonts/fnt_digits.png"] = {1, 2, 3};
  GameData data;
  EXPECT_THROW(Pack(with_image, data), ProjectError);
}

TEST(FontDescription, DefaultsDescribeArialTwelve) {
  GameData data;
  Pack(Project(R"({"render": true})"), data);
  const CFont* f = data.fonts.Get(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->font_name, "Arial");
  EXPECT_EQ(f->size, 12);
  EXPECT_EQ(f->last, 128);
  // Unset fields default to Arial at size 12 with last 128, and 'W' advances 15.
  EXPECT_EQ(f->glyphs['W'].shift, 15);
}

}  // namespace
}  // namespace lx
