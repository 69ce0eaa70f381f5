// Text: the drawing state (font and alignments), breaking a text into lines
// ("#" and line ends, wrapping at a width), measuring, and drawing plain,
// transformed (scale and rotation), with colour gradients, or both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/font.h"

namespace lx {

// ---- State ----------------------------------------------------------------------

// An index without a font selects the default font (-1).
void SetTextFont(int32_t index);
int32_t TextFontIndex();
// 0 left, 1 centre, 2 right; any other value counts as 0.
void SetTextHAlign(int32_t align);
// 0 top, 1 middle, 2 bottom; any other value counts as 0.
void SetTextVAlign(int32_t align);
int32_t TextHAlign();
int32_t TextVAlign();
// The default font, left and top.
void ResetTextState();
// The current font when it (still) exists, else the default font.
const CFont& CurrentFont();

// ---- Layout ------------------------------------------------------------------------

// "#" becomes a line break and "\#" a "#"; every carriage return and every
// line feed ends a line (the rest after the last one is a line when not
// empty). Without a limit (below 0) every line is kept; with a limit each
// line is wrapped at words (up to and including a space or hyphen): a line
// takes words while it is narrower than the limit and the next word does
// not make it wider; a wider word stands alone; empty lines go.
std::vector<std::string> TextLines(const CFont& font, std::string_view text, int32_t limit);

// The widest line, at least 1.
int32_t TextWidth(const CFont& font, std::string_view text, int32_t limit);
// 1 without lines, else line height + separation × (lines − 1); a
// separation below 0 is the line height.
int32_t TextHeight(const CFont& font, std::string_view text, int32_t separation, int32_t limit);

// ---- Drawing (the current font and alignments) ---------------------------------------

// In the current colour and alpha.
void DrawText(double x, double y, std::string_view text, int32_t separation, int32_t limit);
// Angle in degrees, counter-clockwise.
void DrawTextTransformed(double x, double y, std::string_view text, int32_t separation,
                         int32_t limit, double xscale, double yscale, double angle);
// Game colours c1 (top-left), c2 (top-right), c3 (bottom-right) and c4
// (bottom-left) of each line, graded along it, and an alpha.
void DrawTextColoured(double x, double y, std::string_view text, int32_t separation,
                      int32_t limit, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                      double alpha);
void DrawTextTransformedColoured(double x, double y, std::string_view text, int32_t separation,
                                 int32_t limit, double xscale, double yscale, double angle,
                                 int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha);

}  // namespace lx
