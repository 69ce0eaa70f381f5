/*
 * Exposes surfaces to game code as registered functions that take real arguments, rounding ids and
 * pixel positions to int32. Most functions first call SurfaceArg, which turns a surface id into
 * its texture and reports an error for a missing surface. They then go on only for an existing one
 * and call the surface table or the textured-quad drawing with that texture. Angles arrive in
 * degrees and are converted to radians here. RegisterSurfaceFunctions binds each name with its
 * argument count.
 */
#include "graphics/surface_functions.h"

#include <cmath>

#include "code/error.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/image_save.h"
#include "graphics/surface.h"
#include "graphics/textured_quad.h"
#include "world/room_runtime.h"

namespace lx {

namespace {

int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
double R(const RValue& v) { return v.real(); }
double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

// The surface's texture; -1, with the error reported, for a missing one.
int32_t SurfaceArg(const RValue& id) {
  // The id is rounded before lookup, so 2.4 names surface 2.
  const int32_t texture = SurfaceTexture(IntArg(id));
  if (texture < 0) ReportErrorInContext("Trying to use non-existing surface.", false);
  return texture;
}

// Game code receives -1 when no surface could be made.
LX_FUNCTION(SurfaceCreateFn) { result.SetReal(CreateSurface(IntArg(args[0]), IntArg(args[1]))); }
LX_FUNCTION(SurfaceFreeFn) {
  if (SurfaceArg(args[0]) >= 0) FreeSurface(IntArg(args[0]));
}
LX_FUNCTION(SurfaceExistsFn) { result.SetReal(SurfaceExists(IntArg(args[0]))); }
// A missing surface is reported and has the size -1.
LX_FUNCTION(SurfaceGetWidth) {
  // The lookup only reports a missing surface; the width of -1 is still returned.
  SurfaceArg(args[0]);
  result.SetReal(SurfaceWidth(IntArg(args[0])));
}
LX_FUNCTION(SurfaceGetHeight) {
  SurfaceArg(args[0]);
  result.SetReal(SurfaceHeight(IntArg(args[0])));
}
// A missing surface gives -1 after the report.
LX_FUNCTION(SurfaceGetTexture) { result.SetReal(SurfaceArg(args[0])); }
LX_FUNCTION(SurfaceSetTarget) {
  if (SurfaceArg(args[0]) >= 0) SetSurfaceTarget(IntArg(args[0]));
}
LX_FUNCTION(SurfaceResetTarget) { ResetSurfaceTarget(); }

LX_FUNCTION(DrawSurface) {
  const int32_t t = SurfaceArg(args[0]);
  if (t >= 0) DrawTexturePlain(t, R(args[1]), R(args[2]));
}
LX_FUNCTION(DrawSurfaceExt) {
  const int32_t t = SurfaceArg(args[0]);
  if (t >= 0) {
    // The origin is 0,0, so scaling and rotation are about the surface's top-left corner.
    DrawTextureTransformed(t, 0, 0, R(args[1]), R(args[2]), R(args[3]), R(args[4]),
                           Radians(R(args[5])), IntArg(args[6]), R(args[7]));
  }
}
// The scales map the surface onto the requested size; for example, a 100x50 surface stretched to
// 200x200 gets xscale 2 and yscale 4. The !(w > 0) form also rejects NaN sizes.
void Stretched(const RValue* args, int32_t colour, double alpha) {
  const int32_t id = IntArg(args[0]);
  const int32_t t = SurfaceArg(args[0]);
  const double w = R(args[3]), h = R(args[4]);
  if (t < 0 || !(w > 0) || !(h > 0) || SurfaceWidth(id) <= 0 || SurfaceHeight(id) <= 0) return;
  DrawTextureTransformed(t, 0, 0, R(args[1]), R(args[2]), w / SurfaceWidth(id),
                         h / SurfaceHeight(id), 0, colour, alpha);
}
LX_FUNCTION(DrawSurfaceStretched) { Stretched(args, 0xFFFFFF, 1); }
LX_FUNCTION(DrawSurfaceStretchedExt) { Stretched(args, IntArg(args[5]), R(args[6])); }
LX_FUNCTION(DrawSurfacePart) {
  const int32_t t = SurfaceArg(args[0]);
  if (t >= 0) {
    // The arguments are the source left, top, width and height, then the position to draw at, with
    // no scale or tint.
    DrawTexturePart(t, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]), 1,
                    1, 0, 0xFFFFFF, 1);
  }
}
LX_FUNCTION(DrawSurfacePartExt) {
  const int32_t t = SurfaceArg(args[0]);
  if (t >= 0) {
    DrawTexturePart(t, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]),
                    R(args[7]), R(args[8]), 0, IntArg(args[9]), R(args[10]));
  }
}
LX_FUNCTION(DrawSurfaceGeneral) {
  const int32_t t = SurfaceArg(args[0]);
  if (t >= 0) {
    DrawTextureGeneral(t, R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[6]),
                       R(args[7]), R(args[8]), Radians(R(args[9])), IntArg(args[10]),
                       IntArg(args[11]), IntArg(args[12]), IntArg(args[13]), R(args[14]));
  }
}
// Tiles cover the whole room from the given offset; with no current room the area is empty.
void Tiled(const RValue* args, double xs, double ys, int32_t colour, double alpha) {
  const int32_t t = SurfaceArg(args[0]);
  if (t < 0) return;
  const CRunRoom* room = CurrentRoom();
  const double w = room ? room->width : 0, h = room ? room->height : 0;
  DrawTextureTiled(t, true, true, 0, 0, R(args[1]), R(args[2]), xs, ys, 0, 0, w, h, colour,
                   alpha);
}
LX_FUNCTION(DrawSurfaceTiled) { Tiled(args, 1, 1, 0xFFFFFF, 1); }
LX_FUNCTION(DrawSurfaceTiledExt) {
  Tiled(args, R(args[3]), R(args[4]), IntArg(args[5]), R(args[6]));
}

// Write errors are not reported: the game goes on without the file.
void Save(const RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (SurfaceArg(args[0]) < 0) return;
  const std::string name = args[1].str();
  // An empty name is reported, and the surface is not read.
  if (name.empty()) {
    ReportErrorInContext("Trying to save surface to empty image file name.", false);
    return;
  }
  const std::optional<CBitmap32> image = ReadSurface(IntArg(args[0]), x, y, w, h);
  // An empty clipped rectangle or a failed read leaves no file written.
  if (!image) return;
  SaveImageFile(name, *image);
}
LX_FUNCTION(SurfaceSave) {
  const int32_t id = IntArg(args[0]);
  // A missing surface yields sizes of -1 here, but Save returns before using them.
  Save(args, 0, 0, SurfaceWidth(id), SurfaceHeight(id));
}
LX_FUNCTION(SurfaceSavePart) {
  Save(args, IntArg(args[2]), IntArg(args[3]), IntArg(args[4]), IntArg(args[5]));
}
LX_FUNCTION(SurfaceGetpixel) {
  // For a missing surface the result is left as it was.
  if (SurfaceArg(args[0]) >= 0) {
    result.SetReal(SurfacePixel(IntArg(args[0]), IntArg(args[1]), IntArg(args[2])));
  }
}
LX_FUNCTION(SurfaceCopy) {
  // The checks stop at the first missing surface, so a missing destination is reported without the
  // source being checked.
  if (SurfaceArg(args[0]) < 0 || SurfaceArg(args[3]) < 0) return;
  const int32_t source = IntArg(args[3]);
  // The whole source is copied; CopySurfacePart clips it to the destination.
  CopySurfacePart(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), source, 0, 0,
                  SurfaceWidth(source), SurfaceHeight(source));
}
LX_FUNCTION(SurfaceCopyPart) {
  if (SurfaceArg(args[0]) < 0 || SurfaceArg(args[3]) < 0) return;
  CopySurfacePart(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]),
                  IntArg(args[4]), IntArg(args[5]), IntArg(args[6]), IntArg(args[7]));
}

}  // namespace

void RegisterSurfaceFunctions() {
  // Each count given here is how many arguments the function reads from args.
  RegisterFunction("surface_create", SurfaceCreateFn, 2);
  RegisterFunction("surface_free", SurfaceFreeFn, 1);
  RegisterFunction("surface_exists", SurfaceExistsFn, 1);
  RegisterFunction("surface_get_width", SurfaceGetWidth, 1);
  RegisterFunction("surface_get_height", SurfaceGetHeight, 1);
  RegisterFunction("surface_get_texture", SurfaceGetTexture, 1);
  RegisterFunction("surface_set_target", SurfaceSetTarget, 1);
  RegisterFunction("surface_reset_target", SurfaceResetTarget, 0);
  RegisterFunction("draw_surface", DrawSurface, 3);
  RegisterFunction("draw_surface_ext", DrawSurfaceExt, 8);
  RegisterFunction("draw_surface_stretched", DrawSurfaceStretched, 5);
  RegisterFunction("draw_surface_stretched_ext", DrawSurfaceStretchedExt, 7);
  RegisterFunction("draw_surface_part", DrawSurfacePart, 7);
  RegisterFunction("draw_surface_part_ext", DrawSurfacePartExt, 11);
  RegisterFunction("draw_surface_general", DrawSurfaceGeneral, 15);
  RegisterFunction("draw_surface_tiled", DrawSurfaceTiled, 3);
  RegisterFunction("draw_surface_tiled_ext", DrawSurfaceTiledExt, 7);
  RegisterFunction("surface_save", SurfaceSave, 2);
  RegisterFunction("surface_save_part", SurfaceSavePart, 6);
  RegisterFunction("surface_getpixel", SurfaceGetpixel, 3);
  RegisterFunction("surface_copy", SurfaceCopy, 4);
  RegisterFunction("surface_copy_part", SurfaceCopyPart, 8);
}

}  // namespace lx
