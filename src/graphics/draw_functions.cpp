/*
 * Maps game-code calls to drawing, view, mouse and tile operations. RegisterDrawFunctions, at the
 * end, registers each handler under its game-code name with its argument count. Handlers read
 * their arguments as reals, round them where whole numbers are needed and treat 0.5 and above as
 * true. They then call the shape routines, the textured-quad routines, the view conversions or the
 * current room's tile list. Shape calls without a colour argument use the current drawing colour,
 * while colour arguments take the current alpha. A missing sprite, background, path or tile is
 * reported, and the handler then draws or changes nothing.
 */
#include "graphics/draw_functions.h"

#include <cmath>

#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/motion_functions.h"
#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/game_window.h"
#include "graphics/room_draw.h"
#include "graphics/textured_quad.h"
#include "platform/window.h"
#include "world/game_state.h"
#include "world/instance.h"
#include "world/path_geometry.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace {

// IntArg rounds to a 32-bit whole number. FlagArg is true from 0.5 up, so 0.4 is false and 0.5 is
// true.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
bool FlagArg(const RValue& v) { return v.real() >= 0.5; }
double R(const RValue& v) { return v.real(); }
// Game code gives angles in degrees, but the textured-quad routines here receive radians.
double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

// ---- Colours and state ------------------------------------------------------------

LX_FUNCTION(DrawSetColor) { SetDrawColour(IntArg(args[0])); }
LX_FUNCTION(DrawSetAlpha) { SetDrawAlpha(R(args[0])); }
LX_FUNCTION(DrawGetColor) { result.SetReal(DrawColour()); }
LX_FUNCTION(DrawGetAlpha) { result.SetReal(DrawAlpha()); }
// Channels are rounded but not clamped, so (255, 128, 0) gives 33023 and a red of 300 carries into
// green. make_color and make_color_rgb both map to this handler.
LX_FUNCTION(MakeColor) {
  result.SetReal(static_cast<double>(RoundToInt64(R(args[0]))) +
                 static_cast<double>(RoundToInt64(R(args[1]))) * 256 +
                 static_cast<double>(RoundToInt64(R(args[2]))) * 65536);
}
LX_FUNCTION(MakeColorHsv) { result.SetReal(MakeColourHsv(R(args[0]), R(args[1]), R(args[2]))); }
// A colour's channels wrap as whole numbers: 300 has red 44.
int64_t Channel(const RValue& v, int shift) {
  const int64_t c = RoundToInt64(R(v)) >> shift;
  // Adding 256 before the second modulo brings negative values into range, so −1 gives 255 in
  // every channel.
  return ((c % 256) + 256) % 256;
}
LX_FUNCTION(ColorGetRed) { result.SetReal(static_cast<double>(Channel(args[0], 0))); }
LX_FUNCTION(ColorGetGreen) { result.SetReal(static_cast<double>(Channel(args[0], 8))); }
LX_FUNCTION(ColorGetBlue) { result.SetReal(static_cast<double>(Channel(args[0], 16))); }
// Hue, saturation and value take the colour as a 32-bit whole number and return values from 0 to
// 255.
LX_FUNCTION(ColorGetHue) { result.SetReal(ColourHue(IntArg(args[0]))); }
LX_FUNCTION(ColorGetSaturation) { result.SetReal(ColourSaturation(IntArg(args[0]))); }
LX_FUNCTION(ColorGetValue) { result.SetReal(ColourValue(IntArg(args[0]))); }
LX_FUNCTION(MergeColor) {
  result.SetReal(MergeColour(IntArg(args[0]), IntArg(args[1]), R(args[2])));
}
LX_FUNCTION(DrawSetBlendMode) { SetBlendMode(IntArg(args[0])); }
LX_FUNCTION(DrawSetBlendModeExt) { SetBlendModeExt(IntArg(args[0]), IntArg(args[1])); }
LX_FUNCTION(DrawClearFn) { DrawClear(IntArg(args[0])); }
LX_FUNCTION(DrawClearAlphaFn) { DrawClearAlpha(IntArg(args[0]), R(args[1])); }

// ---- Shapes -----------------------------------------------------------------------

uint32_t Current() { return DrawDeviceColour(); }
// A colour argument is a game colour combined with the current alpha, not an alpha of its own.
uint32_t Given(const RValue& v) { return WithDrawAlpha(IntArg(v)); }

LX_FUNCTION(DrawPointFn) { DrawPoint(R(args[0]), R(args[1]), Current()); }
// With no colour arguments, both ends of the line get the current colour.
LX_FUNCTION(DrawLineFn) {
  DrawLine(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Current(), Current());
}
LX_FUNCTION(DrawRectangleFn) {
  const uint32_t c = Current();
  DrawRectangle(R(args[0]), R(args[1]), R(args[2]), R(args[3]), c, c, c, c, FlagArg(args[4]));
}
LX_FUNCTION(DrawRoundrectFn) {
  // The current colour is used for both the centre and the edge, so the fill is even.
  DrawRoundRect(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Current(), Current(),
                FlagArg(args[4]));
}
LX_FUNCTION(DrawTriangleFn) {
  const uint32_t c = Current();
  DrawTriangle(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]), c, c, c,
               FlagArg(args[6]));
}
LX_FUNCTION(DrawCircleFn) {
  DrawCircle(R(args[0]), R(args[1]), R(args[2]), Current(), Current(), FlagArg(args[3]));
}
LX_FUNCTION(DrawEllipseFn) {
  DrawEllipse(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Current(), Current(),
              FlagArg(args[4]));
}
LX_FUNCTION(DrawArrowFn) { DrawArrow(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4])); }
LX_FUNCTION(DrawButtonFn) {
  DrawButton(R(args[0]), R(args[1]), R(args[2]), R(args[3]), FlagArg(args[4]));
}
LX_FUNCTION(DrawHealthbarFn) {
  DrawHealthbar(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), IntArg(args[5]),
                IntArg(args[6]), IntArg(args[7]), IntArg(args[8]), FlagArg(args[9]),
                FlagArg(args[10]));
}
LX_FUNCTION(DrawPathFn) {
  const CPath* path = GetGameData().paths.Get(IntArg(args[0]));
  if (!path) {
    // Reports the missing path and draws nothing.
    ReportErrorInContext("Trying to drawn non-existing path.", false);
    return;
  }
  const RPathSample start = PathPointAt(*path, 0);
  // When argument 3 is true, the path is drawn where it lies. Otherwise it is shifted so that its
  // start lands on (x, y).
  const double dx = FlagArg(args[3]) ? 0 : R(args[1]) - start.x;
  const double dy = FlagArg(args[3]) ? 0 : R(args[2]) - start.y;
  // About one sample per 4 units of length, at least 1 and at most 100000. The loop visits n + 1
  // positions, so a path 400 long gives 101 vertices.
  const int64_t n = std::max<int64_t>(1, std::min<int64_t>(RoundToInt64(path->length / 4), 100000));
  PrimitiveBegin(static_cast<int32_t>(platform::PrimitiveKind::kLineStrip), -1);
  // The builder holds a limited number of vertices; longer paths go in parts.
  int64_t in_part = 0;
  for (int64_t k = 0; k <= n; ++k) {
    const RPathSample p = PathPointAt(*path, static_cast<double>(k) / n);
    PrimitiveVertex(p.x + dx, p.y + dy, Current(), 0, 0);
    // When a strip is full and samples remain, it is drawn and a new strip starts from the same
    // point, so the line stays joined. A path 8000 long gives 2001 samples: a strip of 1001, then
    // a second of 1001 that begins with the repeated sample.
    if (++in_part == kMaxPrimitiveVertices && k < n) {
      PrimitiveEnd();
      PrimitiveBegin(static_cast<int32_t>(platform::PrimitiveKind::kLineStrip), -1);
      PrimitiveVertex(p.x + dx, p.y + dy, Current(), 0, 0);
      in_part = 1;
    }
  }
  PrimitiveEnd();
}
LX_FUNCTION(DrawPointColor) { DrawPoint(R(args[0]), R(args[1]), Given(args[2])); }
LX_FUNCTION(DrawLineColor) {
  DrawLine(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Given(args[4]), Given(args[5]));
}
LX_FUNCTION(DrawRectangleColor) {
  DrawRectangle(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Given(args[4]), Given(args[5]),
                Given(args[6]), Given(args[7]), FlagArg(args[8]));
}
LX_FUNCTION(DrawRoundrectColor) {
  DrawRoundRect(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Given(args[4]), Given(args[5]),
                FlagArg(args[6]));
}
LX_FUNCTION(DrawTriangleColor) {
  DrawTriangle(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
               Given(args[6]), Given(args[7]), Given(args[8]), FlagArg(args[9]));
}
LX_FUNCTION(DrawCircleColor) {
  DrawCircle(R(args[0]), R(args[1]), R(args[2]), Given(args[3]), Given(args[4]),
             FlagArg(args[5]));
}
LX_FUNCTION(DrawEllipseColor) {
  DrawEllipse(R(args[0]), R(args[1]), R(args[2]), R(args[3]), Given(args[4]), Given(args[5]),
              FlagArg(args[6]));
}
LX_FUNCTION(DrawSetCirclePrecision) { SetCirclePrecision(IntArg(args[0])); }

// ---- Primitives -------------------------------------------------------------------

LX_FUNCTION(DrawPrimitiveBegin) { PrimitiveBegin(IntArg(args[0]), -1); }
// The texture id is passed to the builder unchanged.
LX_FUNCTION(DrawPrimitiveBeginTexture) { PrimitiveBegin(IntArg(args[0]), IntArg(args[1])); }
LX_FUNCTION(DrawPrimitiveEnd) { PrimitiveEnd(); }
LX_FUNCTION(DrawVertex) { PrimitiveVertex(R(args[0]), R(args[1]), Current(), 0, 0); }
// This colour carries its own alpha from argument 3 instead of the current alpha.
LX_FUNCTION(DrawVertexColor) {
  PrimitiveVertex(R(args[0]), R(args[1]), DeviceColour(IntArg(args[2]), R(args[3])), 0, 0);
}
LX_FUNCTION(DrawVertexTexture) {
  PrimitiveVertex(R(args[0]), R(args[1]), Current(), R(args[2]), R(args[3]));
}
// Arguments come in the order x, y, u, v, colour, alpha.
LX_FUNCTION(DrawVertexTextureColor) {
  PrimitiveVertex(R(args[0]), R(args[1]), DeviceColour(IntArg(args[4]), R(args[5])), R(args[2]),
                  R(args[3]));
}

// ---- Sprites and backgrounds ------------------------------------------------------

// The sprite's texture for an image number; below 0 the calling instance's
// image. Null (with the error reported) for a missing sprite.
const CSprite* SpriteArg(const RValue& sprite, const RValue& image, CInstance* self,
                         int32_t& texture) {
  // Reports the missing sprite and leaves texture unchanged.
  const CSprite* s = GetGameData().sprites.Get(IntArg(sprite));
  if (!s) {
    ReportErrorInContext("Trying to draw non-existing sprite.", false);
    return nullptr;
  }
  // Fractional image numbers round down. A negative one takes the calling instance's image, or
  // image 0 when there is no instance.
  double frame = std::floor(R(image));
  if (frame < 0) frame = self ? std::floor(self->image_index) : 0;
  // The clamp keeps the frame within int64 range before the cast.
  texture = s->TextureId(static_cast<int64_t>(std::clamp(frame, -1e15, 1e15)));
  return s;
}

const CBackground* BackgroundArg(const RValue& background) {
  const CBackground* b = GetGameData().backgrounds.Get(IntArg(background));
  if (!b) ReportErrorInContext("Trying to draw non-existing background.", false);
  return b;
}

// The tiled forms cover the whole room.
void RoomArea(double& w, double& h) {
  // Without a current room the area is 0 by 0.
  const CRunRoom* room = CurrentRoom();
  w = room ? room->width : 0;
  h = room ? room->height : 0;
}

LX_FUNCTION(DrawSprite) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    // Subtracting the origin puts the sprite's origin point at (x, y).
    DrawTexturePlain(t, R(args[2]) - s->xorigin, R(args[3]) - s->yorigin);
  }
}
LX_FUNCTION(DrawSpriteExt) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    // Arguments 2 to 8 are passed on in order together with the sprite origin, with the angle
    // converted to radians.
    DrawTextureTransformed(t, s->xorigin, s->yorigin, R(args[2]), R(args[3]), R(args[4]),
                           R(args[5]), Radians(R(args[6])), IntArg(args[7]), R(args[8]));
  }
}
void Stretched(const CSprite* s, int32_t t, double x, double y, double w, double h,
               int32_t colour, double alpha) {
  // Sizes that are zero, negative or NaN, or a sprite with no size, draw nothing. The scale is the
  // target size over the sprite size, so a sprite 32 wide drawn 64 wide gets a scale of 2. The
  // origin passed is 0, so the sprite origin plays no part.
  if (!(w > 0) || !(h > 0) || s->width <= 0 || s->height <= 0) return;
  DrawTextureTransformed(t, 0, 0, x, y, w / s->width, h / s->height, 0, colour, alpha);
}
LX_FUNCTION(DrawSpriteStretched) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    // The plain form draws in white at full alpha.
    Stretched(s, t, R(args[2]), R(args[3]), R(args[4]), R(args[5]), 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawSpriteStretchedExt) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    Stretched(s, t, R(args[2]), R(args[3]), R(args[4]), R(args[5]), IntArg(args[6]), R(args[7]));
  }
}
LX_FUNCTION(DrawSpritePart) {
  int32_t t = -1;
  if (SpriteArg(args[0], args[1], self, t)) {
    // Arguments 2 to 7 are passed on with scale 1, no rotation, white and alpha 1.
    DrawTexturePart(t, R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]), R(args[7]), 1,
                    1, 0, 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawSpritePartExt) {
  int32_t t = -1;
  if (SpriteArg(args[0], args[1], self, t)) {
    DrawTexturePart(t, R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]), R(args[7]),
                    R(args[8]), R(args[9]), 0, IntArg(args[10]), R(args[11]));
  }
}
LX_FUNCTION(DrawSpriteGeneral) {
  int32_t t = -1;
  if (SpriteArg(args[0], args[1], self, t)) {
    // The four corner colours come from arguments 11 to 14.
    DrawTextureGeneral(t, R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]), R(args[7]),
                       R(args[8]), R(args[9]), Radians(R(args[10])), IntArg(args[11]),
                       IntArg(args[12]), IntArg(args[13]), IntArg(args[14]), R(args[15]));
  }
}
LX_FUNCTION(DrawSpriteTiled) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    double w = 0, h = 0;
    RoomArea(w, h);
    // Tiling uses the sprite's origin and (x, y) and covers the whole room.
    DrawTextureTiled(t, true, true, s->xorigin, s->yorigin, R(args[2]), R(args[3]), 1, 1, 0, 0, w,
                     h, 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawSpriteTiledExt) {
  int32_t t = -1;
  if (const CSprite* s = SpriteArg(args[0], args[1], self, t)) {
    double w = 0, h = 0;
    RoomArea(w, h);
    DrawTextureTiled(t, true, true, s->xorigin, s->yorigin, R(args[2]), R(args[3]), R(args[4]),
                     R(args[5]), 0, 0, w, h, IntArg(args[6]), R(args[7]));
  }
}

LX_FUNCTION(DrawBackground) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    // No origin is subtracted here, unlike for sprites.
    DrawTexturePlain(b->texture_id, R(args[1]), R(args[2]));
  }
}
LX_FUNCTION(DrawBackgroundExt) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    DrawTextureTransformed(b->texture_id, 0, 0, R(args[1]), R(args[2]), R(args[3]), R(args[4]),
                           Radians(R(args[5])), IntArg(args[6]), R(args[7]));
  }
}
void StretchedBackground(const CBackground* b, double x, double y, double w, double h,
                         int32_t colour, double alpha) {
  // Same checks and scaling as Stretched, using the background's size.
  if (!(w > 0) || !(h > 0) || b->width <= 0 || b->height <= 0) return;
  DrawTextureTransformed(b->texture_id, 0, 0, x, y, w / b->width, h / b->height, 0, colour,
                         alpha);
}
LX_FUNCTION(DrawBackgroundStretched) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    StretchedBackground(b, R(args[1]), R(args[2]), R(args[3]), R(args[4]), 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawBackgroundStretchedExt) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    StretchedBackground(b, R(args[1]), R(args[2]), R(args[3]), R(args[4]), IntArg(args[5]),
                        R(args[6]));
  }
}
LX_FUNCTION(DrawBackgroundPart) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    DrawTexturePart(b->texture_id, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                    R(args[6]), 1, 1, 0, 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawBackgroundPartExt) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    DrawTexturePart(b->texture_id, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                    R(args[6]), R(args[7]), R(args[8]), 0, IntArg(args[9]), R(args[10]));
  }
}
LX_FUNCTION(DrawBackgroundGeneral) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    DrawTextureGeneral(b->texture_id, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                       R(args[6]), R(args[7]), R(args[8]), Radians(R(args[9])), IntArg(args[10]),
                       IntArg(args[11]), IntArg(args[12]), IntArg(args[13]), R(args[14]));
  }
}
LX_FUNCTION(DrawBackgroundTiled) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    double w = 0, h = 0;
    RoomArea(w, h);
    // Background tiling uses origin 0, 0.
    DrawTextureTiled(b->texture_id, true, true, 0, 0, R(args[1]), R(args[2]), 1, 1, 0, 0, w, h,
                     0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawBackgroundTiledExt) {
  if (const CBackground* b = BackgroundArg(args[0])) {
    double w = 0, h = 0;
    RoomArea(w, h);
    DrawTextureTiled(b->texture_id, true, true, 0, 0, R(args[1]), R(args[2]), R(args[3]),
                     R(args[4]), 0, 0, w, h, IntArg(args[5]), R(args[6]));
  }
}

// ---- The screen -------------------------------------------------------------------

LX_FUNCTION(ScreenRedraw) {
  // Draws the whole room, then presents it.
  DrawRoom();
  // The transition kind stays for the next present.
  PresentFrame(RunState().transition_kind);
}

LX_FUNCTION(DrawGetpixel) {
  int32_t rx = 0, ry = 0;
  // The room point is converted through the current view to a region pixel, which is then read
  // back. An unreadable pixel gives 0.
  RoomToRegion(GameValues().view_current, R(args[0]), R(args[1]), rx, ry);
  result.SetReal(ReadPixel(rx, ry));
}

// ---- The mouse through the views ----------------------------------------------------

void MouseRegion(double& rx, double& ry) {
  // Without a window the desktop position stays (0, 0) and is still converted to the region.
  int dx = 0, dy = 0;
  if (platform::Window* w = GetGameWindow().window()) w->DesktopMouse(dx, dy);
  int32_t x = 0, y = 0;
  GetGameWindow().DesktopToRegion(dx, dy, x, y);
  rx = x;
  ry = y;
}

void PlaceMouse(int32_t rx, int32_t ry) {
  int32_t dx = 0, dy = 0;
  GetGameWindow().RegionToDesktop(rx, ry, dx, dy);
  // Without a window the mouse is not moved.
  if (platform::Window* w = GetGameWindow().window()) w->SetDesktopMouse(dx, dy);
}

LX_FUNCTION(WindowViewMouseGetX) {
  double rx = 0, ry = 0, x = 0, y = 0;
  MouseRegion(rx, ry);
  // The x and y getters both convert the whole point and keep one coordinate.
  RegionToRoom(IntArg(args[0]), rx, ry, x, y);
  result.SetReal(x);
}
LX_FUNCTION(WindowViewMouseGetY) {
  double rx = 0, ry = 0, x = 0, y = 0;
  MouseRegion(rx, ry);
  RegionToRoom(IntArg(args[0]), rx, ry, x, y);
  result.SetReal(y);
}
LX_FUNCTION(WindowViewMouseSet) {
  int32_t rx = 0, ry = 0;
  RoomToRegion(IntArg(args[0]), R(args[1]), R(args[2]), rx, ry);
  PlaceMouse(rx, ry);
}
LX_FUNCTION(WindowViewsMouseGetX) {
  double rx = 0, ry = 0, x = 0, y = 0;
  MouseRegion(rx, ry);
  // Converts through all views with RegionToRoomAllViews instead of a single chosen view.
  RegionToRoomAllViews(rx, ry, x, y);
  result.SetReal(x);
}
LX_FUNCTION(WindowViewsMouseGetY) {
  double rx = 0, ry = 0, x = 0, y = 0;
  MouseRegion(rx, ry);
  RegionToRoomAllViews(rx, ry, x, y);
  result.SetReal(y);
}
LX_FUNCTION(WindowViewsMouseSet) {
  int32_t rx = 0, ry = 0;
  // The mouse is placed through the lowest registered view.
  RoomToRegion(LowestRegisteredView(), R(args[0]), R(args[1]), rx, ry);
  PlaceMouse(rx, ry);
}

// ---- Tiles --------------------------------------------------------------------------

// The tile of the current room with this id; "Tile does not exist." when none.
RTile* TileArg(const RValue& id) {
  CRunRoom* room = CurrentRoom();
  // A missing room and an unknown id both give the same error.
  const int32_t at = room ? room->FindTile(IntArg(id)) : -1;
  if (at < 0) {
    ReportErrorInContext("Tile does not exist.", false);
    return nullptr;
  }
  // Returns a pointer into room->tiles, so callers change the tile in place.
  return &room->tiles[static_cast<size_t>(at)];
}

template <typename Get>
void TileGetter(RValue* args, RValue& result, Get get, double missing = 0) {
  const RTile* t = TileArg(args[0]);
  result.SetReal(t ? get(*t) : missing);
}

LX_FUNCTION(TileGetX) { TileGetter(args, result, [](const RTile& t) { return t.x; }); }
LX_FUNCTION(TileGetY) { TileGetter(args, result, [](const RTile& t) { return t.y; }); }
LX_FUNCTION(TileGetLeft) { TileGetter(args, result, [](const RTile& t) { return double(t.left); }); }
LX_FUNCTION(TileGetTop) { TileGetter(args, result, [](const RTile& t) { return double(t.top); }); }
LX_FUNCTION(TileGetWidth) {
  TileGetter(args, result, [](const RTile& t) { return double(t.width); });
}
LX_FUNCTION(TileGetHeight) {
  TileGetter(args, result, [](const RTile& t) { return double(t.height); });
}
LX_FUNCTION(TileGetDepth) { TileGetter(args, result, [](const RTile& t) { return t.depth; }); }
LX_FUNCTION(TileGetVisible) {
  TileGetter(args, result, [](const RTile& t) { return t.visible ? 1.0 : 0.0; });
}
LX_FUNCTION(TileGetXscale) { TileGetter(args, result, [](const RTile& t) { return t.xscale; }); }
LX_FUNCTION(TileGetYscale) { TileGetter(args, result, [](const RTile& t) { return t.yscale; }); }
LX_FUNCTION(TileGetBlend) {
  TileGetter(args, result, [](const RTile& t) { return double(t.blend); });
}
LX_FUNCTION(TileGetAlpha) { TileGetter(args, result, [](const RTile& t) { return t.alpha; }); }
LX_FUNCTION(TileGetBackground) {
  TileGetter(args, result, [](const RTile& t) { return double(t.background); }, -1);
}

LX_FUNCTION(TileSetVisible) {
  if (RTile* t = TileArg(args[0])) t->visible = FlagArg(args[1]);
}
LX_FUNCTION(TileSetBackground) {
  RTile* t = TileArg(args[0]);
  if (!t) return;
  // The background must exist. Otherwise the tile keeps its current background.
  if (!GetGameData().backgrounds.Get(IntArg(args[1]))) {
    ReportErrorInContext("Background does not exist.", false);
    return;
  }
  t->background = IntArg(args[1]);
}
LX_FUNCTION(TileSetRegion) {
  if (RTile* t = TileArg(args[0])) {
    // The region is stored without checking it against the background's size.
    t->left = IntArg(args[1]);
    t->top = IntArg(args[2]);
    t->width = IntArg(args[3]);
    t->height = IntArg(args[4]);
  }
}
LX_FUNCTION(TileSetPosition) {
  if (RTile* t = TileArg(args[0])) {
    t->x = R(args[1]);
    t->y = R(args[2]);
  }
}
LX_FUNCTION(TileSetDepth) {
  if (RTile* t = TileArg(args[0])) t->depth = R(args[1]);
}
LX_FUNCTION(TileSetScale) {
  if (RTile* t = TileArg(args[0])) {
    t->xscale = R(args[1]);
    t->yscale = R(args[2]);
  }
}
LX_FUNCTION(TileSetBlend) {
  if (RTile* t = TileArg(args[0])) t->blend = IntArg(args[1]);
}
LX_FUNCTION(TileSetAlpha) {
  if (RTile* t = TileArg(args[0])) t->alpha = R(args[1]);
}
LX_FUNCTION(TileAdd) {
  CRunRoom* room = CurrentRoom();
  // No current room gives the same error and result −1 as a missing background.
  if (!room || !GetGameData().backgrounds.Get(IntArg(args[0]))) {
    ReportErrorInContext("Background does not exist.", false);
    result.SetReal(-1);
    return;
  }
  // Only the given fields are set. Visibility, scale, blend and alpha keep RTile's defaults.
  RTile tile;
  tile.background = IntArg(args[0]);
  tile.left = IntArg(args[1]);
  tile.top = IntArg(args[2]);
  tile.width = IntArg(args[3]);
  tile.height = IntArg(args[4]);
  tile.x = R(args[5]);
  tile.y = R(args[6]);
  tile.depth = R(args[7]);
  result.SetReal(room->AddTile(tile));
}
LX_FUNCTION(TileFind) {
  CRunRoom* room = CurrentRoom();
  if (!room) {
    result.SetReal(-1);
    return;
  }
  // The sort comes first so that TileAtPoint searches in depth order and the index it returns
  // matches the sorted list. The result is the tile's id, not that index.
  room->SortTilesByDepth();
  const int32_t at = room->TileAtPoint(R(args[0]), R(args[1]), FlagArg(args[2]));
  result.SetReal(at < 0 ? -1 : room->tiles[static_cast<size_t>(at)].id);
}
LX_FUNCTION(TileExists) {
  CRunRoom* room = CurrentRoom();
  // The comparison gives 1 or 0.
  result.SetReal(room && room->FindTile(IntArg(args[0])) >= 0);
}
LX_FUNCTION(TileDelete) {
  CRunRoom* room = CurrentRoom();
  const int32_t at = room ? room->FindTile(IntArg(args[0])) : -1;
  if (at < 0) {
    ReportErrorInContext("Tile does not exist.", false);
    return;
  }
  room->DeleteTileAt(at);
}
LX_FUNCTION(TileDeleteAt) {
  // A missing room does nothing and reports no error.
  if (CRunRoom* room = CurrentRoom()) room->DeleteTilesAtPoint(R(args[0]), R(args[1]), FlagArg(args[2]));
}
LX_FUNCTION(TileLayerHide) {
  if (CRunRoom* room = CurrentRoom()) room->SetTilesVisibleAtDepth(R(args[0]), false);
}
LX_FUNCTION(TileLayerShow) {
  if (CRunRoom* room = CurrentRoom()) room->SetTilesVisibleAtDepth(R(args[0]), true);
}
LX_FUNCTION(TileLayerDelete) {
  if (CRunRoom* room = CurrentRoom()) room->DeleteTilesAtDepth(R(args[0]));
}
LX_FUNCTION(TileLayerShift) {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  for (RTile& t : room->tiles) {
    // Depths must be exactly equal to match. Both offsets are added to the tile's position.
    if (t.depth == R(args[0])) {
      t.x += R(args[1]);
      t.y += R(args[2]);
    }
  }
}
// The first tile of the layer, in depth order, whose area holds the point.
int32_t LayerTileAt(CRunRoom& room, double depth, double x, double y) {
  // Sorting first gives depth order and makes the returned index match the sorted list.
  room.SortTilesByDepth();
  for (size_t i = 0; i < room.tiles.size(); ++i) {
    const RTile& t = room.tiles[i];
    // The box is half-open and unscaled. A tile at x 32 with width 16 covers x from 32 up to but
    // not including 48, whatever its xscale.
    if (t.depth == depth && x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
LX_FUNCTION(TileLayerFind) {
  CRunRoom* room = CurrentRoom();
  const int32_t at = room ? LayerTileAt(*room, R(args[0]), R(args[1]), R(args[2])) : -1;
  // Gives the tile's id, or −1 when no tile covers the point or there is no room.
  result.SetReal(at < 0 ? -1 : room->tiles[static_cast<size_t>(at)].id);
}
LX_FUNCTION(TileLayerDeleteAt) {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  const int32_t at = LayerTileAt(*room, R(args[0]), R(args[1]), R(args[2]));
  // Unlike TileDelete, reports no error when no tile is found there.
  if (at >= 0) room->DeleteTileAt(at);
}
LX_FUNCTION(TileLayerDepth) {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  for (RTile& t : room->tiles) {
    // Moves every tile at one depth to another depth.
    if (t.depth == R(args[0])) t.depth = R(args[1]);
  }
}

}  // namespace

// Each entry gives the game-code name, the handler and the argument count. make_color_rgb shares
// the MakeColor handler.
void RegisterDrawFunctions() {
  RegisterFunction("screen_redraw", ScreenRedraw, 0);
  RegisterFunction("draw_getpixel", DrawGetpixel, 2);

  RegisterFunction("window_view_mouse_get_x", WindowViewMouseGetX, 1);
  RegisterFunction("window_view_mouse_get_y", WindowViewMouseGetY, 1);
  RegisterFunction("window_view_mouse_set", WindowViewMouseSet, 3);
  RegisterFunction("window_views_mouse_get_x", WindowViewsMouseGetX, 0);
  RegisterFunction("window_views_mouse_get_y", WindowViewsMouseGetY, 0);
  RegisterFunction("window_views_mouse_set", WindowViewsMouseSet, 2);

  RegisterFunction("draw_set_color", DrawSetColor, 1);
  RegisterFunction("draw_set_alpha", DrawSetAlpha, 1);
  RegisterFunction("draw_get_color", DrawGetColor, 0);
  RegisterFunction("draw_get_alpha", DrawGetAlpha, 0);
  RegisterFunction("make_color", MakeColor, 3);
  RegisterFunction("make_color_rgb", MakeColor, 3);
  RegisterFunction("make_color_hsv", MakeColorHsv, 3);
  RegisterFunction("color_get_red", ColorGetRed, 1);
  RegisterFunction("color_get_green", ColorGetGreen, 1);
  RegisterFunction("color_get_blue", ColorGetBlue, 1);
  RegisterFunction("color_get_hue", ColorGetHue, 1);
  RegisterFunction("color_get_saturation", ColorGetSaturation, 1);
  RegisterFunction("color_get_value", ColorGetValue, 1);
  RegisterFunction("merge_color", MergeColor, 3);
  RegisterFunction("draw_set_blend_mode", DrawSetBlendMode, 1);
  RegisterFunction("draw_set_blend_mode_ext", DrawSetBlendModeExt, 2);
  RegisterFunction("draw_clear", DrawClearFn, 1);
  RegisterFunction("draw_clear_alpha", DrawClearAlphaFn, 2);

  RegisterFunction("draw_point", DrawPointFn, 2);
  RegisterFunction("draw_line", DrawLineFn, 4);
  RegisterFunction("draw_rectangle", DrawRectangleFn, 5);
  RegisterFunction("draw_roundrect", DrawRoundrectFn, 5);
  RegisterFunction("draw_triangle", DrawTriangleFn, 7);
  RegisterFunction("draw_circle", DrawCircleFn, 4);
  RegisterFunction("draw_ellipse", DrawEllipseFn, 5);
  RegisterFunction("draw_arrow", DrawArrowFn, 5);
  RegisterFunction("draw_button", DrawButtonFn, 5);
  RegisterFunction("draw_healthbar", DrawHealthbarFn, 11);
  RegisterFunction("draw_path", DrawPathFn, 4);
  RegisterFunction("draw_point_color", DrawPointColor, 3);
  RegisterFunction("draw_line_color", DrawLineColor, 6);
  RegisterFunction("draw_rectangle_color", DrawRectangleColor, 9);
  RegisterFunction("draw_roundrect_color", DrawRoundrectColor, 7);
  RegisterFunction("draw_triangle_color", DrawTriangleColor, 10);
  RegisterFunction("draw_circle_color", DrawCircleColor, 6);
  RegisterFunction("draw_ellipse_color", DrawEllipseColor, 7);
  RegisterFunction("draw_set_circle_precision", DrawSetCirclePrecision, 1);

  RegisterFunction("draw_primitive_begin", DrawPrimitiveBegin, 1);
  RegisterFunction("draw_primitive_begin_texture", DrawPrimitiveBeginTexture, 2);
  RegisterFunction("draw_primitive_end", DrawPrimitiveEnd, 0);
  RegisterFunction("draw_vertex", DrawVertex, 2);
  RegisterFunction("draw_vertex_color", DrawVertexColor, 4);
  RegisterFunction("draw_vertex_texture", DrawVertexTexture, 4);
  RegisterFunction("draw_vertex_texture_color", DrawVertexTextureColor, 6);

  RegisterFunction("draw_sprite", DrawSprite, 4);
  RegisterFunction("draw_sprite_ext", DrawSpriteExt, 9);
  RegisterFunction("draw_sprite_stretched", DrawSpriteStretched, 6);
  RegisterFunction("draw_sprite_stretched_ext", DrawSpriteStretchedExt, 8);
  RegisterFunction("draw_sprite_part", DrawSpritePart, 8);
  RegisterFunction("draw_sprite_part_ext", DrawSpritePartExt, 12);
  RegisterFunction("draw_sprite_general", DrawSpriteGeneral, 16);
  RegisterFunction("draw_sprite_tiled", DrawSpriteTiled, 4);
  RegisterFunction("draw_sprite_tiled_ext", DrawSpriteTiledExt, 8);
  RegisterFunction("draw_background", DrawBackground, 3);
  RegisterFunction("draw_background_ext", DrawBackgroundExt, 8);
  RegisterFunction("draw_background_stretched", DrawBackgroundStretched, 5);
  RegisterFunction("draw_background_stretched_ext", DrawBackgroundStretchedExt, 7);
  RegisterFunction("draw_background_part", DrawBackgroundPart, 7);
  RegisterFunction("draw_background_part_ext", DrawBackgroundPartExt, 11);
  RegisterFunction("draw_background_general", DrawBackgroundGeneral, 15);
  RegisterFunction("draw_background_tiled", DrawBackgroundTiled, 3);
  RegisterFunction("draw_background_tiled_ext", DrawBackgroundTiledExt, 7);

  RegisterFunction("tile_get_x", TileGetX, 1);
  RegisterFunction("tile_get_y", TileGetY, 1);
  RegisterFunction("tile_get_left", TileGetLeft, 1);
  RegisterFunction("tile_get_top", TileGetTop, 1);
  RegisterFunction("tile_get_width", TileGetWidth, 1);
  RegisterFunction("tile_get_height", TileGetHeight, 1);
  RegisterFunction("tile_get_depth", TileGetDepth, 1);
  RegisterFunction("tile_get_visible", TileGetVisible, 1);
  RegisterFunction("tile_get_xscale", TileGetXscale, 1);
  RegisterFunction("tile_get_yscale", TileGetYscale, 1);
  RegisterFunction("tile_get_blend", TileGetBlend, 1);
  RegisterFunction("tile_get_alpha", TileGetAlpha, 1);
  RegisterFunction("tile_get_background", TileGetBackground, 1);
  RegisterFunction("tile_set_visible", TileSetVisible, 2);
  RegisterFunction("tile_set_background", TileSetBackground, 2);
  RegisterFunction("tile_set_region", TileSetRegion, 5);
  RegisterFunction("tile_set_position", TileSetPosition, 3);
  RegisterFunction("tile_set_depth", TileSetDepth, 2);
  RegisterFunction("tile_set_scale", TileSetScale, 3);
  RegisterFunction("tile_set_blend", TileSetBlend, 2);
  RegisterFunction("tile_set_alpha", TileSetAlpha, 2);
  RegisterFunction("tile_add", TileAdd, 8);
  RegisterFunction("tile_find", TileFind, 3);
  RegisterFunction("tile_exists", TileExists, 1);
  RegisterFunction("tile_delete", TileDelete, 1);
  RegisterFunction("tile_delete_at", TileDeleteAt, 3);
  RegisterFunction("tile_layer_hide", TileLayerHide, 1);
  RegisterFunction("tile_layer_show", TileLayerShow, 1);
  RegisterFunction("tile_layer_delete", TileLayerDelete, 1);
  RegisterFunction("tile_layer_shift", TileLayerShift, 3);
  RegisterFunction("tile_layer_find", TileLayerFind, 3);
  RegisterFunction("tile_layer_delete_at", TileLayerDeleteAt, 3);
  RegisterFunction("tile_layer_depth", TileLayerDepth, 2);

  // mp_grid_draw fills its cells through the shapes.
  SetGridRectangleDrawer([](double x1, double y1, double x2, double y2, int32_t colour) {
    // Grid cells are filled in the given colour with the current alpha.
    const uint32_t c = WithDrawAlpha(colour);
    DrawRectangle(x1, y1, x2, y2, c, c, c, c, false);
  });
}

}  // namespace lx
