/*
 * Keeps the text state (font index and two alignments) in file globals, breaks text into lines,
 * measures it and draws it. Each public draw function fills an RPaint and hands it to Paint. Paint
 * takes the current font, splits the text with TextLines, moves the start for vertical alignment
 * and then shifts each line for horizontal alignment. PaintLine walks a pen along one line and
 * calls DrawCharacter for every character in the font's range. DrawCharacter draws from the font's
 * sheet or a sprite frame, with per-corner colours when the paint is graded.
 */
#include "graphics/text.h"

#include <algorithm>
#include <cmath>

#include "data/game_data.h"
#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/draw.h"
#include "graphics/font_list.h"
#include "graphics/texture.h"
#include "graphics/textured_quad.h"

namespace lx {

namespace {

// -1 selects the default font. CurrentFont looks this index up on every call, so a font deleted
// after it was set also falls back to the default.
int32_t g_font = -1;
// The setters only ever store 0, 1 or 2 here and in g_valign.
int32_t g_halign = 0;
int32_t g_valign = 0;

// Used only to turn the degree angles of the transformed draw functions into radians.
constexpr double kPi = 3.14159265358979323846;

// How a text is painted: transformed or not, graded colours or one.
struct RPaint {
  // When false, Paint lays lines out on whole pixels without rotation, and the scale and angle
  // stay at 1, 1 and 0.
  bool transformed = false;
  double xscale = 1;
  double yscale = 1;
  double angle = 0;  // radians
  // When false, every corner takes `colour`; when true, the corners are graded from `colours`.
  bool graded = false;
  int32_t colours[4] = {0, 0, 0, 0};  // c1 .. c4
  int32_t colour = 0;
  double alpha = 1;
};

// A negative separation means one line height: with a line height of 20, -1 gives 20, while 0
// stacks the lines on top of each other.
int32_t Separation(const CFont& font, int32_t separation) {
  return separation < 0 ? font.LineHeight() : separation;
}

// Draws the character's glyph (or sprite image) with its top-left at
// (x, y). `p` is the pen's distance from the line's start, `total` the
// line's width, for graded colours.
void DrawCharacter(const CFont& font, uint8_t ch, double x, double y, const RPaint& paint,
                   int64_t p, int64_t total) {
  // An ungraded paint gives all four corners the same colour.
  int32_t corners[4] = {paint.colour, paint.colour, paint.colour, paint.colour};
  if (paint.graded) {
    const int32_t advance = font.Advance(ch);
    // t1 and t2 are the fractions of the line's width at the glyph's left and right edges. For
    // example, with total 100, p 30 and advance 10 they are 0.3 and 0.4. A zero-width line gives 0
    // and avoids dividing by zero.
    const double t1 = total != 0 ? static_cast<double>(p) / static_cast<double>(total) : 0.0;
    const double t2 =
        total != 0 ? static_cast<double>(p + advance) / static_cast<double>(total) : 0.0;
    const int32_t* c = paint.colours;
    // The top edge blends from c1 to c2 and the bottom edge from c4 to c3, so the gradient runs
    // along the line.
    corners[0] = MergeColour(c[0], c[1], t1);  // top-left
    corners[1] = MergeColour(c[0], c[1], t2);  // top-right
    corners[2] = MergeColour(c[3], c[2], t2);  // bottom-right
    corners[3] = MergeColour(c[3], c[2], t1);  // bottom-left
  }
  const double xs = paint.xscale, ys = paint.yscale, a = paint.angle;
  // A sprite font draws one sprite image per character, counted from font.first. A missing sprite
  // or a missing image draws nothing.
  if (font.sprite >= 0) {
    const CSprite* sprite = GetGameData().sprites.Get(font.sprite);
    if (!sprite) return;
    const size_t image = static_cast<size_t>(ch - font.first);
    if (image >= sprite->texture_ids.size()) return;
    const int32_t texture = sprite->texture_ids[image];
    // The graded path draws the whole texture from its corner with the four colours. The plain
    // path places it by the sprite's origin in one colour.
    if (paint.graded) {
      const RTexture* t = GetTexture(texture);
      if (!t) return;
      DrawTextureGeneral(texture, 0, 0, t->width, t->height, x, y, xs, ys, a, corners[0],
                         corners[1], corners[2], corners[3], paint.alpha);
    } else {
      DrawTextureTransformed(texture, sprite->xorigin, sprite->yorigin, x, y, xs, ys, a,
                             paint.colour, paint.alpha);
    }
    return;
  }
  // The glyph's rectangle on the font's sheet texture.
  const RGlyph& g = font.glyphs[ch];
  DrawTextureGeneral(font.texture, g.x, g.y, g.width, g.height, x, y, xs, ys, a, corners[0],
                     corners[1], corners[2], corners[3], paint.alpha);
}

// One line from its start (x, y) along the angle.
void PaintLine(const CFont& font, const std::string& line, double x, double y,
              const RPaint& paint) {
  // Untransformed text uses cos 1 and sin 0, so the pen moves straight right. Y is reduced by the
  // sine, so a positive angle turns the line counter-clockwise on a y-down screen.
  const double ca = paint.transformed ? std::cos(paint.angle) : 1.0;
  const double sa = paint.transformed ? std::sin(paint.angle) : 0.0;
  const double xs = paint.xscale;
  // The unscaled line width, which pairs with the unscaled pen position `p` for the gradient
  // fractions.
  const int64_t total = font.Width(line);
  int64_t p = 0;
  for (char c : line) {
    const uint8_t ch = static_cast<uint8_t>(c);
    const int32_t advance = font.Advance(ch);
    // Characters outside the font's range are not drawn, but the pen still moves by their Advance.
    if (font.InRange(ch)) {
      const int32_t offset = font.glyphs[ch].offset;
      // The glyph's offset is scaled and turned along the line like the pen itself.
      DrawCharacter(font, ch, x + xs * offset * ca, y - xs * offset * sa, paint, p, total);
    }
    x += advance * xs * ca;
    y -= advance * xs * sa;
    p += advance;
  }
}

void Paint(double x, double y, std::string_view text, int32_t separation, int32_t limit,
           const RPaint& paint) {
  const CFont& font = CurrentFont();
  const std::vector<std::string> lines = TextLines(font, text, limit);
  if (lines.empty()) return;
  const int64_t sep = Separation(font, separation);
  const int64_t n = static_cast<int64_t>(lines.size());
  if (!paint.transformed) {
    // Integer division: 3 lines with a separation of 20 move the start up by 30 for middle
    // alignment.
    if (g_valign == 1) y -= static_cast<double>((n * sep) / 2);
    if (g_valign == 2) y -= static_cast<double>(n * sep);
    for (const std::string& line : lines) {
      const int64_t width = font.Width(line);
      // Centring truncates: a width of 51 shifts the line by -25.
      const int64_t dx = g_halign == 1 ? -(width / 2) : g_halign == 2 ? -width : 0;
      PaintLine(font, line, x + static_cast<double>(dx), y, paint);
      y += static_cast<double>(sep);
    }
    return;
  }
  // Each next line steps by the separation scaled by yscale, perpendicular to the line's
  // direction. At 90°, lines run upward and step sep × yscale to the right.
  const double ca = std::cos(paint.angle), sa = std::sin(paint.angle);
  const double sx = static_cast<double>(sep) * paint.yscale * sa;
  const double sy = static_cast<double>(sep) * paint.yscale * ca;
  const double dn = static_cast<double>(n);
  if (g_valign == 1) {
    // Offsets are rounded half to even. At angle 0 with 3 lines, a separation of 20 and a yscale
    // of 1, middle alignment subtracts 30 from y.
    x -= RoundHalfEven(dn * sx / 2);
    y -= RoundHalfEven(dn * sy / 2);
  } else if (g_valign == 2) {
    x -= RoundHalfEven(dn * sx);
    y -= RoundHalfEven(dn * sy);
  }
  for (const std::string& line : lines) {
    const double width = font.Width(line);
    // The horizontal offset is scaled by xscale, rounded, and then turned along the line's
    // direction.
    const double dx = g_halign == 1   ? -RoundHalfEven(paint.xscale * width / 2)
                      : g_halign == 2 ? -RoundHalfEven(paint.xscale * width)
                                      : 0.0;
    PaintLine(font, line, x + dx * ca, y - dx * sa, paint);
    x += sx;
    y += sy;
  }
}

}  // namespace

// ---- State ----------------------------------------------------------------------------

void SetTextFont(int32_t index) { g_font = GetGameData().fonts.Exists(index) ? index : -1; }
int32_t TextFontIndex() { return g_font; }
void SetTextHAlign(int32_t align) { g_halign = align == 1 || align == 2 ? align : 0; }
void SetTextVAlign(int32_t align) { g_valign = align == 1 || align == 2 ? align : 0; }
int32_t TextHAlign() { return g_halign; }
int32_t TextVAlign() { return g_valign; }

void ResetTextState() {
  g_font = -1;
  g_halign = 0;
  g_valign = 0;
}

const CFont& CurrentFont() {
  if (const CFont* font = GetGameData().fonts.Get(g_font)) return *font;
  return DefaultFont();
}

// ---- Layout ---------------------------------------------------------------------------

std::vector<std::string> TextLines(const CFont& font, std::string_view text, int32_t limit) {
  // First pass: split at breaks into `raw`, keeping empty lines. Second pass, only with a limit:
  // wrap each line at words.
  std::vector<std::string> raw;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only a backslash directly before "#" is consumed; any other backslash stays as it is.
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      current += '#';
      ++i;
    } else if (c == '#' || c == '\r' || c == '\n') {
      // Every break closes the current line even when it is empty, so "a##b" gives "a", "" and
      // "b", and "\r\n" adds an empty line. Text after the last break is kept only when it is not
      // empty, so "a#" gives just "a".
      raw.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) raw.push_back(std::move(current));
  // Without a limit, empty lines stay; they count toward TextHeight and shift the drawn lines.
  if (limit < 0) return raw;

  std::vector<std::string> lines;
  std::vector<std::string> words;
  for (const std::string& line : raw) {
    if (line.empty()) continue;
    words.clear();
    std::string word;
    // A word keeps its trailing space or hyphen: "well-known fact" becomes "well-", "known " and
    // "fact". That trailing space counts toward the width.
    for (char c : line) {
      word += c;
      if (c == ' ' || c == '-') {
        words.push_back(std::move(word));
        word.clear();
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
    size_t i = 0;
    while (i < words.size()) {
      // A line always takes at least one word, so a word wider than the limit stands alone.
      std::string out = words[i];
      int64_t width = font.Width(words[i]);
      ++i;
      // With a limit of 100 and word widths 40, 50 and 20: 40 + 50 = 90 fits, 110 does not, so the
      // lines are the first two words and then the third. A line may reach exactly the limit.
      while (i < words.size() && width < limit) {
        const int64_t next = width + font.Width(words[i]);
        if (next > limit) break;
        out += words[i];
        width = next;
        ++i;
      }
      lines.push_back(std::move(out));
    }
  }
  return lines;
}

int32_t TextWidth(const CFont& font, std::string_view text, int32_t limit) {
  // Starts at 1, so empty text or only empty lines measure 1.
  int32_t width = 1;
  for (const std::string& line : TextLines(font, text, limit)) {
    width = std::max(width, font.Width(line));
  }
  return width;
}

int32_t TextHeight(const CFont& font, std::string_view text, int32_t separation, int32_t limit) {
  const std::vector<std::string> lines = TextLines(font, text, limit);
  if (lines.empty()) return 1;
  // Computed in 64 bits and clamped to int32. With a line height of 20, a separation of -1 and 3
  // lines: 20 + 20 × 2 = 60.
  const int64_t height = font.LineHeight() + static_cast<int64_t>(Separation(font, separation)) *
                                                 static_cast<int64_t>(lines.size() - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}

// ---- Drawing ---------------------------------------------------------------------------

void DrawText(double x, double y, std::string_view text, int32_t separation, int32_t limit) {
  // Untransformed and ungraded, in the current draw colour and alpha.
  RPaint paint;
  paint.colour = DrawColour();
  paint.alpha = DrawAlpha();
  Paint(x, y, text, separation, limit, paint);
}

void DrawTextTransformed(double x, double y, std::string_view text, int32_t separation,
                         int32_t limit, double xscale, double yscale, double angle) {
  RPaint paint;
  paint.transformed = true;
  paint.xscale = xscale;
  paint.yscale = yscale;
  // Degrees to radians for the cos and sin in Paint and PaintLine.
  paint.angle = angle * kPi / 180.0;
  paint.colour = DrawColour();
  paint.alpha = DrawAlpha();
  Paint(x, y, text, separation, limit, paint);
}

void DrawTextColoured(double x, double y, std::string_view text, int32_t separation,
                      int32_t limit, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                      double alpha) {
  // The graded forms ignore the current draw colour and alpha and use the given colours and alpha.
  RPaint paint;
  paint.graded = true;
  paint.colours[0] = c1;
  paint.colours[1] = c2;
  paint.colours[2] = c3;
  paint.colours[3] = c4;
  paint.alpha = alpha;
  Paint(x, y, text, separation, limit, paint);
}

void DrawTextTransformedColoured(double x, double y, std::string_view text, int32_t separation,
                                 int32_t limit, double xscale, double yscale, double angle,
                                 int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
  RPaint paint;
  paint.transformed = true;
  paint.xscale = xscale;
  paint.yscale = yscale;
  paint.angle = angle * kPi / 180.0;
  paint.graded = true;
  paint.colours[0] = c1;
  paint.colours[1] = c2;
  paint.colours[2] = c3;
  paint.colours[3] = c4;
  paint.alpha = alpha;
  Paint(x, y, text, separation, limit, paint);
}

}  // namespace lx
