/*
 * Game-facing handlers for text and fonts. Each handler converts its RValue arguments: integers
 * are rounded, flags are true at 0.5 and above, reals pass through, and text goes through
 * TextArgument. It then calls the text layer or the font list. Font handlers look the font up
 * first: getters return -1 or an empty string for a missing font, while replace and delete report
 * an error and change nothing. RegisterTextFunctions binds every game name to its handler with its
 * argument count.
 */
#include "graphics/text_functions.h"

#include <cmath>
#include <cstdio>

#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/font_list.h"
#include "graphics/text.h"

namespace lx {

namespace {

// Rounds with RoundToInt32, so 2.6 selects index 3.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
// 0.4 is false and 0.5 is true.
bool FlagArg(const RValue& v) { return v.real() >= 0.5; }
double R(const RValue& v) { return v.real(); }

// ---- Text state and measuring ---------------------------------------------------------

LX_FUNCTION(DrawSetFont) { SetTextFont(IntArg(args[0])); }
LX_FUNCTION(DrawSetHalign) { SetTextHAlign(IntArg(args[0])); }
LX_FUNCTION(DrawSetValign) { SetTextVAlign(IntArg(args[0])); }
// A limit of -1 means no wrapping; StringHeight's separation of -1 is one line height.
LX_FUNCTION(StringWidth) { result.SetReal(TextWidth(CurrentFont(), TextArgument(args[0]), -1)); }
LX_FUNCTION(StringHeight) {
  result.SetReal(TextHeight(CurrentFont(), TextArgument(args[0]), -1, -1));
}
// args[1] is the separation, which has no effect on width, so only args[2] is passed as the limit.
LX_FUNCTION(StringWidthExt) {
  result.SetReal(TextWidth(CurrentFont(), TextArgument(args[0]), IntArg(args[2])));
}
LX_FUNCTION(StringHeightExt) {
  result.SetReal(
      TextHeight(CurrentFont(), TextArgument(args[0]), IntArg(args[1]), IntArg(args[2])));
}

// ---- Drawing ---------------------------------------------------------------------------

LX_FUNCTION(DrawTextFn) { DrawText(R(args[0]), R(args[1]), TextArgument(args[2]), -1, -1); }
LX_FUNCTION(DrawTextExt) {
  DrawText(R(args[0]), R(args[1]), TextArgument(args[2]), IntArg(args[3]), IntArg(args[4]));
}
LX_FUNCTION(DrawTextTransformedFn) {
  DrawTextTransformed(R(args[0]), R(args[1]), TextArgument(args[2]), -1, -1, R(args[3]),
                      R(args[4]), R(args[5]));
}
LX_FUNCTION(DrawTextExtTransformed) {
  DrawTextTransformed(R(args[0]), R(args[1]), TextArgument(args[2]), IntArg(args[3]),
                      IntArg(args[4]), R(args[5]), R(args[6]), R(args[7]));
}
// args[3] to args[6] are the corner colours c1 to c4, and args[7] is the alpha.
LX_FUNCTION(DrawTextColor) {
  DrawTextColoured(R(args[0]), R(args[1]), TextArgument(args[2]), -1, -1, IntArg(args[3]),
                   IntArg(args[4]), IntArg(args[5]), IntArg(args[6]), R(args[7]));
}
// The transformed coloured form takes the scales and angle at args[3] to args[5], then the colours
// and the alpha.
LX_FUNCTION(DrawTextTransformedColor) {
  DrawTextTransformedColoured(R(args[0]), R(args[1]), TextArgument(args[2]), -1, -1, R(args[3]),
                              R(args[4]), R(args[5]), IntArg(args[6]), IntArg(args[7]),
                              IntArg(args[8]), IntArg(args[9]), R(args[10]));
}
LX_FUNCTION(DrawTextExtColor) {
  DrawTextColoured(R(args[0]), R(args[1]), TextArgument(args[2]), IntArg(args[3]),
                   IntArg(args[4]), IntArg(args[5]), IntArg(args[6]), IntArg(args[7]),
                   IntArg(args[8]), R(args[9]));
}
LX_FUNCTION(DrawTextExtTransformedColor) {
  DrawTextTransformedColoured(R(args[0]), R(args[1]), TextArgument(args[2]), IntArg(args[3]),
                              IntArg(args[4]), R(args[5]), R(args[6]), R(args[7]),
                              IntArg(args[8]), IntArg(args[9]), IntArg(args[10]),
                              IntArg(args[11]), R(args[12]));
}

// ---- Fonts -----------------------------------------------------------------------------

const CFont* FontArg(const RValue& v) { return GetGameData().fonts.Get(IntArg(v)); }

// Returns -1 for a missing font, or the getter's value as a real.
template <typename Get>
void FontGetter(RValue* args, RValue& result, Get get) {
  const CFont* f = FontArg(args[0]);
  result.SetReal(f ? get(*f) : -1.0);
}

LX_FUNCTION(FontExists) { result.SetReal(FontArg(args[0]) ? 1 : 0); }
// The name is fetched by the same rounded index that FontArg found.
LX_FUNCTION(FontGetName) {
  result.SetString(FontArg(args[0]) ? GetGameData().fonts.Name(IntArg(args[0])) : "");
}
LX_FUNCTION(FontGetFontname) {
  const CFont* f = FontArg(args[0]);
  result.SetString(f ? f->font_name : "");
}
LX_FUNCTION(FontGetSize) { FontGetter(args, result, [](const CFont& f) { return f.size; }); }
LX_FUNCTION(FontGetBold) {
  FontGetter(args, result, [](const CFont& f) { return f.bold ? 1 : 0; });
}
LX_FUNCTION(FontGetItalic) {
  FontGetter(args, result, [](const CFont& f) { return f.italic ? 1 : 0; });
}
LX_FUNCTION(FontGetFirst) { FontGetter(args, result, [](const CFont& f) { return f.first; }); }
LX_FUNCTION(FontGetLast) { FontGetter(args, result, [](const CFont& f) { return f.last; }); }

// The index that AddSystemFont returns is passed back to the game as a real.
LX_FUNCTION(FontAdd) {
  result.SetReal(AddSystemFont(args[0].text(), IntArg(args[1]), FlagArg(args[2]),
                               FlagArg(args[3]), IntArg(args[4]), IntArg(args[5])));
}
// Checks the font's existence before ReplaceSystemFont is reached.
LX_FUNCTION(FontReplace) {
  if (!FontArg(args[0])) {
    ReportErrorInContext("Trying to replace non-existing font.", false);
    return;
  }
  ReplaceSystemFont(IntArg(args[0]), args[1].text(), IntArg(args[2]), FlagArg(args[3]),
                    FlagArg(args[4]), IntArg(args[5]), IntArg(args[6]));
}
// A missing sprite gives -1 without calling AddSpriteFont.
LX_FUNCTION(FontAddSprite) {
  if (!GetGameData().sprites.Get(IntArg(args[0]))) {
    ReportErrorInContext("Trying to create font from non-existing sprite.", false);
    result.SetReal(-1);
    return;
  }
  result.SetReal(
      AddSpriteFont(IntArg(args[0]), IntArg(args[1]), FlagArg(args[2]), IntArg(args[3])));
}
// The font is checked before the sprite, so only the first failing check is reported.
LX_FUNCTION(FontReplaceSprite) {
  if (!FontArg(args[0])) {
    ReportErrorInContext("Trying to replace non-existing font.", false);
    return;
  }
  if (!GetGameData().sprites.Get(IntArg(args[1]))) {
    ReportErrorInContext("Trying to replace font from non-existing sprite.", false);
    return;
  }
  ReplaceSpriteFont(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), FlagArg(args[3]),
                    IntArg(args[4]));
}
// The error depends only on DeleteFont's returned flag.
LX_FUNCTION(FontDelete) {
  if (!DeleteFont(IntArg(args[0]))) {
    ReportErrorInContext("Trying to delete non-existing font.", false);
  }
}

}  // namespace

// Converts a game value to display text, for example 3.0 as "3", 2.5 as "2.50" and -1.234 as
// "-1.23".
std::string TextArgument(const RValue& value) {
  if (value.is_string()) return value.str();
  const double x = value.real();
  char text[400];
  // NaN and infinities go to the "%.2f" branch. A whole finite double has at most 309 digits plus
  // a sign, so it fits in 400 chars. Every non-whole double is below 2^52 in magnitude, so it is
  // short.
  if (std::isfinite(x) && x == std::trunc(x)) {
    // Turns -0.0 into 0.0 so that it prints "0" and not "-0".
    std::snprintf(text, sizeof text, "%.0f", x == 0 ? 0.0 : x);
  } else {
    std::snprintf(text, sizeof text, "%.2f", x);
  }
  return text;
}

// The number after each handler is the argument count that its args indices rely on. font_name and
// font_get_name share one handler.
void RegisterTextFunctions() {
  RegisterFunction("draw_set_font", DrawSetFont, 1);
  RegisterFunction("draw_set_halign", DrawSetHalign, 1);
  RegisterFunction("draw_set_valign", DrawSetValign, 1);
  RegisterFunction("string_width", StringWidth, 1);
  RegisterFunction("string_height", StringHeight, 1);
  RegisterFunction("string_width_ext", StringWidthExt, 3);
  RegisterFunction("string_height_ext", StringHeightExt, 3);
  RegisterFunction("draw_text", DrawTextFn, 3);
  RegisterFunction("draw_text_ext", DrawTextExt, 5);
  RegisterFunction("draw_text_transformed", DrawTextTransformedFn, 6);
  RegisterFunction("draw_text_ext_transformed", DrawTextExtTransformed, 8);
  RegisterFunction("draw_text_color", DrawTextColor, 8);
  RegisterFunction("draw_text_transformed_color", DrawTextTransformedColor, 11);
  RegisterFunction("draw_text_ext_color", DrawTextExtColor, 10);
  RegisterFunction("draw_text_ext_transformed_color", DrawTextExtTransformedColor, 13);

  RegisterFunction("font_exists", FontExists, 1);
  RegisterFunction("font_name", FontGetName, 1);
  RegisterFunction("font_get_name", FontGetName, 1);
  RegisterFunction("font_get_fontname", FontGetFontname, 1);
  RegisterFunction("font_get_size", FontGetSize, 1);
  RegisterFunction("font_get_bold", FontGetBold, 1);
  RegisterFunction("font_get_italic", FontGetItalic, 1);
  RegisterFunction("font_get_first", FontGetFirst, 1);
  RegisterFunction("font_get_last", FontGetLast, 1);
  RegisterFunction("font_add", FontAdd, 6);
  RegisterFunction("font_replace", FontReplace, 7);
  RegisterFunction("font_add_sprite", FontAddSprite, 4);
  RegisterFunction("font_replace_sprite", FontReplaceSprite, 5);
  RegisterFunction("font_delete", FontDelete, 1);
}

}  // namespace lx
