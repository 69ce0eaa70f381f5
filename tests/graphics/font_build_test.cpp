// Glyph sheets: the layout and the two drawing passes with a canvas font
// whose metrics the test gives; sprite fonts; and fonts rasterised from the
// system's fonts with FreeType (the default font, metric-compatible names,
// a font the system lacks, run-time fonts of the game functions).
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "graphics/font_build.h"
#include "graphics/font_list.h"
#include "graphics/font_raster.h"
#include "graphics/text.h"
#include "platform/system_fonts.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;
using testing::CallFunction;

// Every character has the same metrics; drawing covers its black box
// (B × height, A right of the cell's left) with `coverage`.
class FakeSource : public GlyphSource {
 public:
  // Line height, whether ABC widths succeed, the three ABC widths, the fallback width, the ink
  // value drawn, and a count of draw calls.
  int32_t h = 10;
  bool abc = true;
  int32_t a = 1, b = 4, c = 1;
  int32_t text_width = 7;
  uint8_t coverage = 255;
  int draws = 0;

  int32_t TextHeight() override { return h; }
  bool AbcWidths(uint8_t, int32_t& oa, int32_t& ob, int32_t& oc) override {
    oa = a;
    ob = b;
    oc = c;
    return abc;
  }
  int32_t TextWidth(uint8_t) override { return text_width; }
  void DrawCharacter(uint8_t, int32_t x, int32_t y, RGreyCanvas& canvas, uint8_t grey) override {
    ++draws;
    // With ABC widths the ink starts A pixels right of x and is B wide; without them it spans the
    // whole text width from x.
    const int32_t left = abc ? x + a : x;
    const int32_t w = abc ? b : text_width;
    for (int32_t row = 0; row < h; ++row) {
      for (int32_t col = 0; col < w; ++col) canvas.Blend(left + col, y + row, coverage, grey);
    }
  }
};

// A font named "Fake" covering the codes first to last.
CFont Range(int32_t first, int32_t last, bool italic = false) {
  CFont f;
  f.font_name = "Fake";
  f.first = first;
  f.last = last;
  f.italic = italic;
  return f;
}

// The sheet is row-major, one byte per pixel, sheet_width bytes to a row.
uint8_t SheetAt(const CFont& f, int32_t x, int32_t y) {
  return f.sheet[static_cast<size_t>(y) * f.sheet_width + x];
}

TEST(FontBuild, BoxesFillRowsOfTheSheetFromTheAbcWidths) {
  FakeSource source;
  CFont f = Range(32, 127);
  BuildSheet(f, source);
  // Box width B + 1 = 5, one pixel apart: 21 boxes fit a row of 128 (the
  // 22nd would start at 126, and 126 + 5 >= 128).
  EXPECT_EQ(f.glyphs[32], (RGlyph{0, 0, 5, 10, 6, 1}));
  EXPECT_EQ(f.glyphs[33], (RGlyph{6, 0, 5, 10, 6, 1}));
  EXPECT_EQ(f.glyphs[52], (RGlyph{120, 0, 5, 10, 6, 1}));
  EXPECT_EQ(f.glyphs[53], (RGlyph{0, 11, 5, 10, 6, 1}));
  // 96 codes at 21 a row put code 127 in the fifth row, at 4 × 11 = 44.
  EXPECT_EQ(f.glyphs[127].y, 44);
  EXPECT_EQ(f.sheet_width, 128);
  EXPECT_EQ(f.sheet_height, 44 + 10 + 1);
  // Codes outside the range keep an empty glyph.
  EXPECT_EQ(f.glyphs[31], RGlyph{});
  EXPECT_EQ(f.glyphs[128], RGlyph{});
  EXPECT_EQ(f.LineHeight(), 10);
}

TEST(FontBuild, OnlyCodesUpTo255HaveGlyphs) {
  FakeSource source;
  CFont f = Range(250, 400);
  BuildSheet(f, source);
  // Codes above 255 are dropped, leaving 250 to 255; 255 is the sixth box, at 5 × 6 = 30.
  EXPECT_EQ(f.glyphs[255], (RGlyph{30, 0, 5, 10, 6, 1}));
  CFont none = Range(300, 400);
  BuildSheet(none, source);
  // With no code in range every glyph stays empty, and the sheet is still one empty row: 128 wide
  // and 10 + 1 high.
  EXPECT_EQ(none.glyphs, CFont().glyphs);
  EXPECT_EQ(none.sheet_width, 128);
  EXPECT_EQ(none.sheet_height, 11);
}

TEST(FontBuild, TheSheetWidthDoublesUntilItIsAtLeastItsHeight) {
  FakeSource source;
  source.h = 100;
  CFont f = Range(32, 127);
  BuildSheet(f, source);
  // 128: 5 rows (505 high); 256: 42 a row, 3 rows (303); 512: 85 a row, 2 rows.
  EXPECT_EQ(f.sheet_width, 512);
  EXPECT_EQ(f.sheet_height, 101 + 100 + 1);
  // At 512 wide, code 32 + 85 is the first box of the second row, at y = 100 + 1.
  EXPECT_EQ(f.glyphs[32 + 85], (RGlyph{0, 101, 5, 100, 6, 1}));
}

TEST(FontBuild, WithoutAbcWidthsBoxesComeFromTheTextWidth) {
  FakeSource source;
  source.abc = false;
  CFont f = Range(65, 66);
  BuildSheet(f, source);
  // Without ABC widths the box is text width + 1 = 8, the shift is the text width 7 and the offset
  // 0.
  EXPECT_EQ(f.glyphs[65], (RGlyph{0, 0, 8, 10, 7, 0}));
  EXPECT_EQ(f.glyphs[66], (RGlyph{9, 0, 8, 10, 7, 0}));
  // Italic boxes are wider by h div 2 + 1.
  CFont italic = Range(65, 66, true);
  BuildSheet(italic, source);
  // 10 div 2 + 1 = 6 extra gives 14, so the second box starts at 14 + 1 = 15.
  EXPECT_EQ(italic.glyphs[65], (RGlyph{0, 0, 8 + 6, 10, 7, 0}));
  EXPECT_EQ(italic.glyphs[66].x, 15);
}

TEST(FontBuild, TheTwoPassesKeepTheCoverageInsideTheBoxes) {
  FakeSource source;
  source.coverage = 128;
  CFont f = Range(65, 66);
  BuildSheet(f, source);
  EXPECT_EQ(source.draws, 4);  // each character once in each pass
  // The black box is drawn at the box's x (the A width taken back).
  EXPECT_EQ(SheetAt(f, 0, 0), 128);
  EXPECT_EQ(SheetAt(f, 3, 9), 128);
  EXPECT_EQ(SheetAt(f, 4, 0), 0);
  EXPECT_EQ(SheetAt(f, 6, 5), 128);
  EXPECT_EQ(SheetAt(f, 5, 5), 0);
  EXPECT_EQ(SheetAt(f, 3, 10), 0);
  source.coverage = 255;
  // Building the same font again with full coverage shows the new value on the sheet.
  BuildSheet(f, source);
  EXPECT_EQ(SheetAt(f, 0, 0), 255);
}

TEST(FontBuild, SpriteFontsTakeTheirBoxesFromTheImages) {
  CSprite sprite;
  sprite.width = 8;
  sprite.height = 6;
  CBitmap32 narrow(8, 6, 0);
  for (int y = 1; y < 5; ++y) {
    for (int x = 2; x < 5; ++x) narrow.Set(x, y, 0xFFFFFFFF);
  }
  // Frame 0 is inked in columns 2 to 4 and rows 1 to 4. Frame 1 is blank and frame 2 is fully
  // opaque.
  sprite.frames = {narrow, CBitmap32(8, 6, 0), CBitmap32(8, 6, 0xFF00FF00)};
  CFont f;
  // The sprite index 3 is stored, and three frames from 65 make the range 65 to 67.
  BuildSpriteGlyphs(f, sprite, 3, 65, true, 2);
  EXPECT_EQ(f.sprite, 3);
  EXPECT_EQ(f.font_name, "");
  EXPECT_EQ(f.first, 65);
  EXPECT_EQ(f.last, 67);
  // Columns 2 to 4 visible: shift = 5 + 2 - 2, offset -2.
  EXPECT_EQ(f.glyphs[65], (RGlyph{2, 1, 3, 6, 5, -2}));
  // A blank image advances by the separation.
  EXPECT_EQ(f.glyphs[66].shift, 2);
  // A fully inked frame keeps its whole width, advancing 8 + 2 = 10.
  EXPECT_EQ(f.glyphs[67], (RGlyph{0, 0, 8, 6, 10, 0}));
  EXPECT_EQ(f.LineHeight(), 6);

  BuildSpriteGlyphs(f, sprite, 3, 65, false, 1);
  // With the flag false, every glyph takes the full image and advances 8 + 1.
  EXPECT_EQ(f.glyphs[65], (RGlyph{0, 0, 8, 6, 9, 0}));
  // The range is cut at 255 and the first character clamped.
  BuildSpriteGlyphs(f, sprite, 3, 254, false, 0);
  EXPECT_EQ(f.last, 255);
  // Starting at 254, three frames would reach 256 and are cut to 255. Starting at -7, the range
  // starts at 0 and ends at 2.
  BuildSpriteGlyphs(f, sprite, 3, -7, false, 0);
  EXPECT_EQ(f.first, 0);
  EXPECT_EQ(f.last, 2);
}

// ---- System fonts -------------------------------------------------------------------

TEST(SystemFonts, GameFontNamesFindMetricCompatibleFonts) {
  // The names are matched without regard to case. A real bold italic file is found for Courier
  // New, so neither synthetic bold nor synthetic slant is asked for.
  const auto arial = platform::FindSystemFont("Arial", false, false);
  ASSERT_TRUE(arial.has_value());
  EXPECT_EQ(arial->family, "Liberation Sans");
  const auto times = platform::FindSystemFont("Times New Roman", false, false);
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->family, "Liberation Serif");
  const auto courier = platform::FindSystemFont("courier new", true, true);
  ASSERT_TRUE(courier.has_value());
  EXPECT_EQ(courier->family, "Liberation Mono");
  EXPECT_NE(courier->file.find("BoldItalic"), std::string::npos) << courier->file;
  EXPECT_FALSE(courier->embolden);
  EXPECT_FALSE(courier->slant);
}

TEST(SystemFonts, AFontTheSystemLacksIsNotFound) {
  // Both an unknown name and an empty one find nothing, yet a default font is always found.
  // Opening an unknown name returns null.
  EXPECT_FALSE(platform::FindSystemFont("No Such Font Ludrix", false, false).has_value());
  EXPECT_FALSE(platform::FindSystemFont("", false, false).has_value());
  EXPECT_TRUE(platform::DefaultSystemFont(false, false).has_value());
  EXPECT_EQ(OpenSystemFont("No Such Font Ludrix", 12, false, false), nullptr);
}

TEST(SystemFonts, FreeTypeGivesArialItsMetrics) {
  std::unique_ptr<GlyphSource> arial = OpenSystemFont("Arial", 12, false, false);
  ASSERT_NE(arial, nullptr);
  // 12 points are 16 pixels to the em; the line is a little taller.
  EXPECT_GE(arial->TextHeight(), 17);
  EXPECT_LE(arial->TextHeight(), 20);
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(arial->AbcWidths('W', a, b, c));
  // Advance is A + B + C; "W" must be wider than "i".
  const int32_t w_advance = a + b + c;
  ASSERT_TRUE(arial->AbcWidths('i', a, b, c));
  EXPECT_GT(w_advance, a + b + c);
  // Arial's advances at 16 pixels: "W" 15, space 4 (Liberation Sans has the same).
  EXPECT_EQ(w_advance, 15);
  EXPECT_EQ(arial->TextWidth(' '), 4);
}

class FontListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Game data and text state are cleared on both sides, so font ids and the current font start
    // fresh in each test.
    GetGameData().Clear();
    ResetTextState();
  }
  void TearDown() override {
    ResetTextState();
    GetGameData().Clear();
  }
};

TEST_F(FontListTest, TheDefaultFontIsArialTwelveFromSpaceToDelete) {
  const CFont& f = DefaultFont();
  // The same object is returned on each call.
  EXPECT_EQ(&f, &DefaultFont()) << "made once and kept";
  EXPECT_EQ(f.font_name, "Arial");
  EXPECT_EQ(f.size, 12);
  EXPECT_FALSE(f.bold);
  EXPECT_FALSE(f.italic);
  EXPECT_EQ(f.first, 32);
  EXPECT_EQ(f.last, 127);
  EXPECT_GT(f.LineHeight(), 0);
  EXPECT_EQ(f.Advance('W'), 15);
  EXPECT_GT(f.sheet_width, 0);
  EXPECT_GE(f.sheet_width, f.sheet_height);
  // Some ink on the sheet inside the box of "W", none in the space's box.
  const RGlyph& w = f.glyphs['W'];
  int ink = 0;
  for (int y = w.y; y < w.y + w.height; ++y) {
    for (int x = w.x; x < w.x + w.width; ++x) ink += f.sheet[size_t(y) * f.sheet_width + x];
  }
  // At least 20 fully inked pixels' worth of coverage in the box of "W".
  EXPECT_GT(ink, 255 * 20);
  // Measuring without a font set uses it.
  EXPECT_EQ(Call("string_width", {"WW"}).real(), 30);
  // "#" starts a new line, so the height is two lines.
  EXPECT_EQ(Call("string_height", {"W#W"}).real(), 2 * f.LineHeight());
}

TEST_F(FontListTest, FontAddRasterisesASystemFont) {
  // Courier New at size 10, bold, not italic. The range -5 to 300 is clamped to 0 to 255, and the
  // font's name is made from its id.
  const int32_t id = static_cast<int32_t>(Call("font_add", {"Courier New", 10, 1, 0, -5, 300}).real());
  EXPECT_EQ(id, 0);
  EXPECT_EQ(Call("font_exists", {id}).real(), 1);
  EXPECT_EQ(Call("font_get_name", {id}).text(), "__newfont0");
  EXPECT_EQ(Call("font_name", {id}).text(), "__newfont0");
  EXPECT_EQ(Call("font_get_fontname", {id}).text(), "Courier New");
  EXPECT_EQ(Call("font_get_size", {id}).real(), 10);
  EXPECT_EQ(Call("font_get_bold", {id}).real(), 1);
  EXPECT_EQ(Call("font_get_italic", {id}).real(), 0);
  EXPECT_EQ(Call("font_get_first", {id}).real(), 0);
  EXPECT_EQ(Call("font_get_last", {id}).real(), 255);
  // A monospaced face: every printable character advances alike.
  const CFont& f = *GetGameData().fonts.Get(id);
  // Monospaced: each printable code advances as far as the space.
  for (int c = 33; c < 127; ++c) EXPECT_EQ(f.Advance(uint8_t(c)), f.Advance(' ')) << c;
  Call("draw_set_font", {id});
  EXPECT_EQ(Call("string_width", {"abcd"}).real(), 4 * f.Advance(' '));
  // Ids are not reused: the next font is 1.
  EXPECT_EQ(Call("font_add", {"Times New Roman", 12, 0, 1, 32, 127}).real(), 1);
  // Times New Roman gets glyphs of its own, not the default font's.
  EXPECT_NE(GetGameData().fonts.Get(1)->glyphs, DefaultFont().glyphs);
}

TEST_F(FontListTest, AFontTheSystemLacksFallsBackToTheDefaultFont) {
  // The requested name is kept, but the glyphs and sheet are the default font's.
  const int32_t id =
      static_cast<int32_t>(Call("font_add", {"No Such Font Ludrix", 12, 0, 0, 32, 127}).real());
  ASSERT_TRUE(GetGameData().fonts.Exists(id));
  const CFont& f = *GetGameData().fonts.Get(id);
  EXPECT_EQ(f.font_name, "No Such Font Ludrix");
  EXPECT_EQ(f.glyphs, DefaultFont().glyphs);
  EXPECT_EQ(f.sheet, DefaultFont().sheet);
  Call("draw_set_font", {id});
  EXPECT_EQ(Call("string_width", {"Hello"}).real(), DefaultFont().Width("Hello"));
}

TEST_F(FontListTest, ArialAddedAtRunTimeIsTheDefaultFont) {
  // Arial at size 12, not bold, from 32 to 127, matches the default font, so it shares the default
  // glyphs and sheet.
  const int32_t id = static_cast<int32_t>(Call("font_add", {"Arial", 12, 0, 0, 32, 127}).real());
  const CFont& f = *GetGameData().fonts.Get(id);
  EXPECT_EQ(f.glyphs, DefaultFont().glyphs);
  EXPECT_EQ(f.sheet, DefaultFont().sheet);
  // Bold is wider.
  const int32_t bold = static_cast<int32_t>(Call("font_add", {"Arial", 12, 1, 0, 32, 127}).real());
  EXPECT_GT(GetGameData().fonts.Get(bold)->Width("Hello world"), f.Width("Hello world"));
}

TEST_F(FontListTest, ReplacingAndDeletingFonts) {
  Call("font_add", {"Arial", 12, 0, 0, 32, 127});
  // Replacing changes the system font and the range but keeps the generated name.
  Call("font_replace", {0, "Courier New", 20, 0, 0, 48, 57});
  EXPECT_EQ(Call("font_get_fontname", {0}).text(), "Courier New");
  EXPECT_EQ(Call("font_get_first", {0}).real(), 48);
  EXPECT_EQ(Call("font_get_name", {0}).text(), "__newfont0");
  EXPECT_EQ(CallFunction("font_replace", {3, "Arial", 12, 0, 0, 32, 127}).error,
            "Trying to replace non-existing font.");
  Call("font_delete", {0});
  EXPECT_EQ(Call("font_exists", {0}).real(), 0);
  // A deleted id reads back as an empty name and size -1. Deleting or replacing it again reports
  // an error.
  EXPECT_EQ(Call("font_get_name", {0}).text(), "");
  EXPECT_EQ(Call("font_get_size", {0}).real(), -1);
  EXPECT_EQ(CallFunction("font_delete", {0}).error, "Trying to delete non-existing font.");
  EXPECT_EQ(CallFunction("font_replace", {0, "Arial", 12, 0, 0, 32, 127}).error,
            "Trying to replace non-existing font.");
  // A new font takes a new slot after the deleted one.
  EXPECT_EQ(Call("font_add", {"Arial", 12, 0, 0, 32, 127}).real(), 1);
}

TEST_F(FontListTest, SpriteFontsOfTheGameFunctions) {
  auto sprite = std::make_unique<CSprite>();
  sprite->width = 4;
  sprite->height = 5;
  sprite->frames = {CBitmap32(4, 5, 0xFFFFFFFF), CBitmap32(4, 5, 0xFFFFFFFF)};
  // The first sprite added takes index 0, so index 3 does not exist.
  GetGameData().sprites.Add("spr_font", std::move(sprite));
  EXPECT_EQ(CallFunction("font_add_sprite", {3, 65, 1, 1}).error,
            "Trying to create font from non-existing sprite.");
  // The error is reported and -1 is returned.
  EXPECT_EQ(Call("font_add_sprite", {3, 65, 1, 1}).real(), -1);
  const int32_t id = static_cast<int32_t>(Call("font_add_sprite", {0, 65, 1, 1}).real());
  EXPECT_EQ(id, 0);
  EXPECT_EQ(Call("font_get_first", {id}).real(), 65);
  EXPECT_EQ(Call("font_get_last", {id}).real(), 66);
  EXPECT_EQ(Call("font_get_fontname", {id}).text(), "");
  Call("draw_set_font", {id});
  // Both frames are fully opaque and 4 wide; with separation 1 each letter advances 5. Each "#"
  // line adds the 5-pixel height.
  EXPECT_EQ(Call("string_width", {"ABBA"}).real(), 4 * 5);
  EXPECT_EQ(Call("string_height", {"AB#A"}).real(), 10);
  EXPECT_EQ(CallFunction("font_replace_sprite", {id, 7, 65, 1, 1}).error,
            "Trying to replace font from non-existing sprite.");
  EXPECT_EQ(CallFunction("font_replace_sprite", {5, 0, 65, 1, 1}).error,
            "Trying to replace non-existing font.");
  // Now from "a", with the flag 0 and separation 3: each glyph advances 4 + 3 = 7.
  Call("font_replace_sprite", {id, 0, 97, 0, 3});
  EXPECT_EQ(Call("font_get_first", {id}).real(), 97);
  EXPECT_EQ(Call("string_width", {"ab"}).real(), 2 * 7);
}

}  // namespace
}  // namespace lx
