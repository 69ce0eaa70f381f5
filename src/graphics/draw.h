// Drawing shapes: the drawing colour and alpha, points, lines, rectangles,
// triangles, ellipses and circles, rounded rectangles, arrows, buttons,
// health bars and the free-form primitive builder. Coordinates are room
// units; every vertex gets the device's current depth as z.
#pragma once

#include <cstdint>

#include "platform/renderer.h"

namespace lx {

// ---- State ----------------------------------------------------------------------

// The colour becomes the game colour with the current alpha.
void SetDrawColour(int32_t game_colour);
// Clamped to [0, 1]; also the alpha of the current colour.
void SetDrawAlpha(double alpha);
int32_t DrawColour();
double DrawAlpha();
// The device colour shapes are drawn in.
uint32_t DrawDeviceColour();
// A game colour with the current alpha.
uint32_t WithDrawAlpha(int32_t game_colour);
// Clamped to 4..64 and rounded down to a multiple of 4.
void SetCirclePrecision(int32_t n);
int32_t CirclePrecision();
// Back to the state at program start.
void ResetDrawState();

// The whole viewport in the opaque colour, or in the colour with an alpha.
void DrawClear(int32_t game_colour);
void DrawClearAlpha(int32_t game_colour, double alpha);

// ---- Shapes (device colours, ARGB) ------------------------------------------------

void DrawPoint(double x, double y, uint32_t colour);
void DrawLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
// Corners top-left, top-right, bottom-right, bottom-left.
void DrawRectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                   uint32_t c3, uint32_t c4, bool outline);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                  uint32_t c2, uint32_t c3, bool outline);
void DrawEllipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge,
                 bool outline);
void DrawCircle(double x, double y, double r, uint32_t centre, uint32_t edge, bool outline);
void DrawRoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge,
                   bool outline);
// In the current colour.
void DrawArrow(double x1, double y1, double x2, double y2, double size);
void DrawButton(double x1, double y1, double x2, double y2, bool up);
void DrawHealthbar(double x1, double y1, double x2, double y2, double amount, int32_t back,
                   int32_t min_colour, int32_t max_colour, int32_t direction, bool show_back,
                   bool show_border);

// ---- The primitive builder ----------------------------------------------------------

inline constexpr int kMaxPrimitiveVertices = 1001;
void PrimitiveBegin(int32_t kind, int32_t texture);
// Beyond the 1001st vertex nothing is added.
void PrimitiveVertex(double x, double y, uint32_t colour, double u, double v);
void PrimitiveEnd();

// ---- Colours of game code -----------------------------------------------------------

int32_t MakeColourHsv(double hue, double saturation, double value);
int32_t ColourHue(int32_t colour);
int32_t ColourSaturation(int32_t colour);
int32_t ColourValue(int32_t colour);

// Sends vertices to the device with a texture (-1: none); nothing without a
// device.
void EmitVertices(platform::PrimitiveKind kind, const platform::RVertex* vertices, int count,
                  int32_t texture);

}  // namespace lx
