// Drawing a texture as a quad: plainly, transformed (origin, scale,
// rotation, colour, alpha), a part of it, with a colour per corner, or tiled
// over an area. Sprites and backgrounds draw through these. A texture index
// that does not exist draws nothing.
#pragma once

#include <cstdint>

namespace lx {

// The whole image, unscaled, opaque white, top-left at (x, y).
void DrawTexturePlain(int32_t texture, double x, double y);
// Origin (ox, oy) at (x, y); angle in radians, counter-clockwise on screen.
void DrawTextureTransformed(int32_t texture, double ox, double oy, double x, double y,
                            double xscale, double yscale, double angle, int32_t colour,
                            double alpha);
// The image part (left, top, width, height) with its top-left at (x, y).
void DrawTexturePart(int32_t texture, double left, double top, double width, double height,
                     double x, double y, double xscale, double yscale, double angle,
                     int32_t colour, double alpha);
// As a part, with colours for the top-left, top-right, bottom-right and
// bottom-left corners.
void DrawTextureGeneral(int32_t texture, double left, double top, double width, double height,
                        double x, double y, double xscale, double yscale, double angle,
                        int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha);
// Tiles of the whole image over the area, in either direction or both.
void DrawTextureTiled(int32_t texture, bool horizontal, bool vertical, double ox, double oy,
                      double x, double y, double xscale, double yscale, double area_left,
                      double area_top, double area_width, double area_height, int32_t colour,
                      double alpha);

// Where the first tile of a row or column starts: x (rounded) within the
// tile size, moved back to the area's start.
int64_t FirstTile(double x, int64_t tile, double area_start);

}  // namespace lx
