/*
 * Draws the current room each frame and keeps the view table that converts points between the
 * window region and the room. DrawRoom first calls UpdateViews, which moves following views and
 * re-registers the visible ones. It then sorts instances and tiles and, for each visible view,
 * sets the viewport and view and calls DrawContents. DrawContents clears the target, draws the
 * back layers, then tiles, instances and particle systems merged by depth, then the front layers
 * and the cursor. The coordinate functions read only g_views, so they reflect the views as of the
 * last registration. Particle drawing happens only through hooks that stay empty until assigned
 * through ParticleDrawHooks.
 */
#include "graphics/room_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "functions/real_format.h"
#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/game_window.h"
#include "graphics/textured_quad.h"
#include "platform/renderer.h"
#include "platform/window.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/game_state.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace {

// A depth meaning no particle system is left. The loop treats any p at or below -1e8 as none, so
// with no depth_below hook the merge runs on instances and tiles alone.
constexpr double kNoParticles = -1e9;

// Only entries 0 to 7 are ever filled in this file. Entries 8 to 31 are only ever reset, so they
// stay unregistered and loops over kViewMappingCount pass over them.
RViewMapping g_views[kViewMappingCount];

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Vertices only carry a depth in 3D mode.
void SetDrawingDepth(double depth) {
  RDeviceState& d = DeviceState();
  d.depth = d.mode_3d ? depth : 0.0;
}

// An area in room coordinates that tiled layers fill and that tiles are culled against.
struct Rect {
  double left, top, width, height;
};

// Layers are drawn in list order. One whose background no longer exists is skipped rather than
// drawn blank.
void DrawLayers(const CRunRoom& room, bool foreground, const Rect& area) {
  const GameData& game = GetGameData();
  for (const CBack& layer : room.backgrounds) {
    if (!layer.visible || layer.foreground != foreground) continue;
    const CBackground* b = game.backgrounds.Get(layer.background);
    if (!b) continue;
    DrawTextureTiled(b->texture_id, layer.tile_horizontally, layer.tile_vertically, 0, 0, layer.x,
                     layer.y, layer.xscale, layer.yscale, area.left, area.top, area.width,
                     area.height, layer.blend, layer.alpha);
  }
}

void DrawTile(const RTile& tile, const Rect& area) {
  const double right = area.left + area.width, bottom = area.top + area.height;
  // A tile is culled only when its scaled box lies wholly outside the area. For example, with an
  // area of left 0 and width 640, a tile at x 650 is skipped.
  if (tile.x > right || tile.y > bottom || tile.x + tile.width * tile.xscale < area.left ||
      tile.y + tile.height * tile.yscale < area.top) {
    return;
  }
  const CBackground* b = GetGameData().backgrounds.Get(tile.background);
  if (!b) return;
  DrawTexturePart(b->texture_id, tile.left, tile.top, tile.width, tile.height, tile.x, tile.y,
                  tile.xscale, tile.yscale, 0, tile.blend, tile.alpha);
}

void DrawInstance(CInstance* inst) {
  // A Draw event on the object, found through InheritedEvent, replaces the default sprite drawing
  // entirely.
  if (InheritedEvent(inst->object_index, kEventDraw, 0).event) {
    PerformEvent(inst, inst, inst->object_index, kEventDraw, 0);
    return;
  }
  const CSprite* sprite = GetGameData().sprites.Get(inst->sprite_index());
  if (!sprite) return;
  // The subimage is the floor of image_index, so an image_index of 2.7 draws subimage 2.
  const int32_t texture = sprite->TextureId(static_cast<int64_t>(std::floor(inst->image_index)));
  // The plain path is taken only when every transform and colour value is at its identity. Any
  // scale, angle, blend or alpha change goes through the transformed draw.
  if (inst->image_xscale() == 1 && inst->image_yscale() == 1 && inst->image_angle() == 0 &&
      inst->image_blend == 0xFFFFFF && inst->image_alpha == 1) {
    DrawTexturePlain(texture, inst->x() - sprite->xorigin, inst->y() - sprite->yorigin);
  } else {
    DrawTextureTransformed(texture, sprite->xorigin, sprite->yorigin, inst->x(), inst->y(),
                           inst->image_xscale(), inst->image_yscale(),
                           Radians(inst->image_angle()), inst->image_blend, inst->image_alpha);
  }
}

double ParticleDepthBelow(double below) {
  const RParticleDrawHooks& hooks = ParticleDrawHooks();
  return hooks.depth_below ? hooks.depth_below(below) : kNoParticles;
}

// Tiles, instances and particle systems merged by depth, deepest first; an
// instance goes before a tile of its depth, particles before both.
void DrawContents(CRunRoom& room, const Rect& area) {
  RDeviceState& device = DeviceState();
  platform::Renderer* renderer = DeviceRenderer();
  // In 3D mode this clear runs before anything else is drawn. It uses the opposite flag pair to
  // the background-colour clear below.
  if (device.mode_3d) renderer->Clear(0, false, true);
  if (room.draw_background_colour) renderer->Clear(DeviceColour(room.background_colour, 1.0), true, false);

  // Back layers sit at depth 12000, beyond the 11000 cap used for room contents, so in 3D they
  // stay behind everything else. Front layers use -12000 and the cursor uses -13000.
  SetDrawingDepth(12000);
  DrawLayers(room, false, area);

  // Instances made by Draw events wait for the next frame.
  std::vector<CInstance*> instances;
  // The merge below assumes both instances and tiles are ordered deepest first. DrawRoom sorts
  // both lists before calling this.
  instances.reserve(static_cast<size_t>(room.InstanceCount()));
  for (int32_t i = 0; i < room.InstanceCount(); ++i) instances.push_back(room.InstanceAt(i));

  // p is the depth of the next particle system to draw. Each draw asks for the next one strictly
  // below it.
  double p = ParticleDepthBelow(INFINITY);
  size_t i = 0, t = 0;
  while (i < instances.size() || t < room.tiles.size() || p > -1e8) {
    // Null, deleted and invisible instances are skipped before any depth comparison, so they never
    // hold back a tile or particle system.
    if (i < instances.size() && (!instances[i] || instances[i]->deleted || !instances[i]->visible)) {
      ++i;
      continue;
    }
    if (t < room.tiles.size() && !room.tiles[t].visible) {
      ++t;
      continue;
    }
    const bool inst_left = i < instances.size(), tile_left = t < room.tiles.size();
    // An instance or tile goes first only when it is strictly deeper than p. For example, with an
    // instance, a tile and particles all at depth 0, the particles draw first, then the instance,
    // and the tile last, because the tile wins only when strictly deeper than the instance.
    if ((inst_left && instances[i]->depth > p) || (tile_left && room.tiles[t].depth > p) ||
        p <= -1e8) {
      if (!inst_left || (tile_left && room.tiles[t].depth > instances[i]->depth)) {
        // The tile is copied, so a Draw event that changes room.tiles cannot change the tile being
        // drawn.
        const RTile tile = room.tiles[t++];
        // Depths are capped at 11000 so contents never reach the back layers at 12000.
        SetDrawingDepth(std::min(tile.depth, 11000.0));
        DrawTile(tile, area);
      } else {
        CInstance* inst = instances[i++];
        SetDrawingDepth(std::min(inst->depth, 11000.0));
        DrawInstance(inst);
      }
    } else {
      SetDrawingDepth(std::min(p, 11000.0));
      // The next depth is still fetched when draw_at is empty, so the loop always moves past p.
      if (ParticleDrawHooks().draw_at) ParticleDrawHooks().draw_at(p);
      p = ParticleDepthBelow(p);
    }
  }

  SetDrawingDepth(-12000);
  DrawLayers(room, true, area);

  SetDrawingDepth(-13000);
  const RRunState& run = RunState();
  // The cursor is drawn only when its sprite exists, at the mouse position with no transform.
  if (const CSprite* cursor = GetGameData().sprites.Get(run.cursor_sprite)) {
    const RGameValues& values = GameValues();
    DrawTextureTransformed(cursor->TextureId(run.cursor_image), cursor->xorigin, cursor->yorigin,
                           values.mouse_x, values.mouse_y, 1, 1, 0, 0xFFFFFF, 1);
  }
  // The depth goes back to 0 so drawing done after the room starts from a neutral depth in 3D.
  SetDrawingDepth(0);
}

CInstance* Followed(CRunRoom& room, int32_t follow) {
  // Values above 99999 are taken as instance ids and matched exactly. Smaller values are object
  // indexes, and the first non-deleted instance from FamilyInstanceAt is followed.
  if (follow > 99999) {
    for (int32_t i = 0; i < room.InstanceCount(); ++i) {
      CInstance* inst = room.InstanceAt(i);
      if (inst && inst->id == follow && !inst->deleted) return inst;
    }
    return nullptr;
  }
  if (follow < 0 || !GetGameData().objects.Get(follow)) return nullptr;
  const int32_t n = room.FamilyInstanceCount(follow);
  for (int32_t i = 0; i < n; ++i) {
    CInstance* inst = room.FamilyInstanceAt(follow, i);
    if (inst && !inst->deleted) return inst;
  }
  return nullptr;
}

// One axis of following: the new view start for the instance at `at`.
int32_t Follow(int32_t start, int32_t size, int32_t border, int32_t at, int32_t room_size,
               int32_t speed) {
  int64_t v;
  // The border applies only when both borders fit inside the view; otherwise the view centres on
  // the instance. For example, with start 0, size 640, border 32 and at 700, 732 passes the right
  // edge at 640, so v becomes 700 + 32 - 640 = 92.
  if (2 * static_cast<int64_t>(border) < size) {
    if (static_cast<int64_t>(at) - border < start) {
      v = static_cast<int64_t>(at) - border;
    } else if (static_cast<int64_t>(start) + size < static_cast<int64_t>(at) + border) {
      v = static_cast<int64_t>(at) + border - size;
    } else {
      v = start;
    }
  } else {
    v = at - size / 2;
  }
  if (v < 0) v = 0;
  // The room edge is applied after the zero edge. A room narrower than the view therefore gives a
  // negative start, for example room 320 and view 640 give -320.
  if (v + size > room_size) v = static_cast<int64_t>(room_size) - size;
  // A negative speed jumps at once. Otherwise the move is limited per call, so in the example
  // above a speed of 10 turns 92 into 10.
  if (speed >= 0) v = std::clamp<int64_t>(v, static_cast<int64_t>(start) - speed,
                                          static_cast<int64_t>(start) + speed);
  // The work is done in 64 bits so that sums of borders, sizes and positions cannot overflow. The
  // result is narrowed back into the int32 range.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

RParticleDrawHooks& ParticleDrawHooks() {
  // A single function-local instance, created on first use, whose members are empty until
  // assigned.
  static RParticleDrawHooks hooks;
  return hooks;
}

// ---- Views ------------------------------------------------------------------------

const RViewMapping& ViewMapping(int view) {
  // An out-of-range view gets a shared unregistered mapping, which makes the conversion functions
  // fall back to identity or rounding.
  static const RViewMapping none;
  return view >= 0 && view < kViewMappingCount ? g_views[view] : none;
}

void ClearViewMappings() {
  for (RViewMapping& v : g_views) v = RViewMapping();
}

void RegisterRoomViews() {
  CRunRoom* room = CurrentRoom();
  // Every room view is unregistered first, so a view hidden since the last call drops out. Visible
  // views are then written in full.
  for (int v = 0; v < 8; ++v) g_views[v].registered = false;
  if (!room || !room->views_enabled) return;
  for (int v = 0; v < 8; ++v) {
    const CView& view = room->views[static_cast<size_t>(v)];
    if (!view.visible) continue;
    g_views[v] = RViewMapping{true,
                              double(view.view_x),
                              double(view.view_y),
                              double(view.view_width),
                              double(view.view_height),
                              double(view.port_x),
                              double(view.port_y),
                              double(view.port_width),
                              double(view.port_height),
                              view.angle};
  }
}

void UpdateViews() {
  CRunRoom* room = CurrentRoom();
  if (!room || !room->views_enabled) {
    for (int v = 0; v < 8; ++v) g_views[v].registered = false;
    return;
  }
  for (CView& view : room->views) {
    // A negative follow means the view does not follow anything. Views are moved before
    // RegisterRoomViews so the table holds the new positions.
    if (!view.visible || view.follow < 0) continue;
    CInstance* inst = Followed(*room, view.follow);
    if (!inst) continue;
    view.view_x = Follow(view.view_x, view.view_width, view.hborder, RoundToInt32(inst->x()),
                         room->width, view.hspeed);
    view.view_y = Follow(view.view_y, view.view_height, view.vborder, RoundToInt32(inst->y()),
                         room->height, view.vspeed);
  }
  RegisterRoomViews();
}

// This undoes the port-to-view scaling. For example, with port 0,0,320x240 and view
// 100,50,640x480, the region point (10,20) becomes (20,40) scaled and then (120,90) in the room.
void RegionToRoom(int view, double rx, double ry, double& x, double& y) {
  x = rx;
  y = ry;
  const RViewMapping& m = ViewMapping(view);
  // A zero size on either rectangle would divide by zero, so the point passes through unchanged.
  if (!m.registered || m.port_width == 0 || m.port_height == 0 || m.view_width == 0 ||
      m.view_height == 0) {
    return;
  }
  double dx = (rx - m.port_x) * m.view_width / m.port_width;
  double dy = (ry - m.port_y) * m.view_height / m.port_height;
  // Angles under 0.01 degrees count as unrotated. Otherwise the scaled offset is turned by minus
  // the angle about the view centre.
  if (std::fabs(m.angle) < 0.01) {
    x = RoundHalfEven(dx + m.view_x);
    y = RoundHalfEven(dy + m.view_y);
    return;
  }
  dx -= m.view_width / 2;
  dy -= m.view_height / 2;
  const double a = Radians(m.angle);
  const double cx = m.view_x + m.view_width / 2, cy = m.view_y + m.view_height / 2;
  x = RoundHalfEven(cx + dx * std::cos(-a) + dy * std::sin(-a));
  y = RoundHalfEven(cy - dx * std::sin(-a) + dy * std::cos(-a));
}

void RegionToRoomAllViews(double rx, double ry, double& x, double& y) {
  const int lowest = LowestRegisteredView();
  if (lowest < 0) {
    x = rx;
    y = ry;
    return;
  }
  // The highest-numbered registered view is tried first. The first one whose view rectangle holds
  // the converted point wins; if none does, the lowest registered view's conversion is kept.
  for (int v = kViewMappingCount - 1; v >= 0; --v) {
    const RViewMapping& m = g_views[v];
    if (!m.registered) continue;
    RegionToRoom(v, rx, ry, x, y);
    if (x >= m.view_x && x < m.view_x + m.view_width && y >= m.view_y &&
        y < m.view_y + m.view_height) {
      return;
    }
  }
  RegionToRoom(lowest, rx, ry, x, y);
}

// This is the inverse of RegionToRoom and is turned by plus the angle about the port centre. With
// the example mapping there, (120,90) gives (10,20).
void RoomToRegion(int view, double x, double y, int32_t& rx, int32_t& ry) {
  const RViewMapping& m = ViewMapping(view);
  // Only the view sizes are guarded here. A zero port size just scales every point onto the port
  // corner.
  if (!m.registered || m.view_width == 0 || m.view_height == 0) {
    rx = RoundToInt32(x);
    ry = RoundToInt32(y);
    return;
  }
  double sx = (x - m.view_x) * m.port_width / m.view_width;
  double sy = (y - m.view_y) * m.port_height / m.view_height;
  if (std::fabs(m.angle) < 0.01) {
    rx = RoundToInt32(m.port_x + sx);
    ry = RoundToInt32(m.port_y + sy);
    return;
  }
  sx -= m.port_width / 2;
  sy -= m.port_height / 2;
  const double a = Radians(m.angle);
  const double pcx = m.port_x + m.port_width / 2, pcy = m.port_y + m.port_height / 2;
  rx = RoundToInt32(pcx + sx * std::cos(a) + sy * std::sin(a));
  ry = RoundToInt32(pcy - sx * std::sin(a) + sy * std::cos(a));
}

int LowestRegisteredView() {
  for (int v = 0; v < kViewMappingCount; ++v) {
    if (g_views[v].registered) return v;
  }
  return -1;
}

// ---- The room -----------------------------------------------------------------------

std::string RoomWindowCaption() {
  const CRunRoom* room = CurrentRoom();
  std::string caption = room ? room->caption : std::string();
  const RGameValues& values = GameValues();
  const RRunState& run = RunState();
  // An unset score display hides a score of 0. For example, with show_score true, show_score_set
  // false and score 0, no score text is added.
  if (values.show_score && (values.show_score_set || run.score > 0)) {
    caption += " " + values.caption_score + std::to_string(run.score);
  }
  if (values.show_lives) caption += " " + values.caption_lives + std::to_string(run.lives);
  if (values.show_health) {
    // Health is rounded to an integer for the caption.
    caption += " " + values.caption_health + std::to_string(RoundToInt64(run.health));
  }
  return caption;
}

void DrawRoom() {
  CRunRoom* room = CurrentRoom();
  if (!room) return;
  // Views move and are registered before anything is sorted or drawn, so every view of this frame
  // sees the same instance positions.
  UpdateViews();
  room->SortByDepth();
  room->SortTilesByDepth();
  RGameValues& values = GameValues();
  if (HasDevice()) {
    const GameWindow& window = GetGameWindow();
    if (room->views_enabled) {
      const RDeviceState& d = DeviceState();
      SetDeviceViewport(0, 0, d.area_width, d.area_height);
      // The whole area is cleared with the window colour first, so space not covered by any port
      // shows that colour.
      DeviceRenderer()->Clear(DeviceColour(window.colour(), 1.0), true, false);
      for (int v = 0; v < 8; ++v) {
        const CView& view = room->views[static_cast<size_t>(v)];
        if (!view.visible) continue;
        // view_current tells Draw events which view is being drawn; it is reset to 0 at the end.
        values.view_current = v;
        SetDeviceViewport(view.port_x, view.port_y, view.port_width, view.port_height);
        SetDeviceView(view.view_x, view.view_y, view.view_width, view.view_height, view.angle);
        Rect area{double(view.view_x), double(view.view_y), double(view.view_width),
                  double(view.view_height)};
        if (std::fabs(view.angle) >= 0.01) {
          // Widened so that the corners of a turned port are covered.
          area.left -= view.view_height / 2;
          // For example, a turned 640x480 view moves left by 240 and top by 320, and grows to 1120
          // by 1120.
          area.width += 2 * (view.view_height / 2);
          area.top -= view.view_width / 2;
          area.height += 2 * (view.view_width / 2);
        }
        DrawContents(*room, area);
        // A Draw event may have ended the room.
        room = CurrentRoom();
        if (!room) break;
      }
      // After the views, viewport and view are set back to the whole window region for drawing
      // that follows.
      SetDeviceViewport(0, 0, window.region_width(), window.region_height());
      SetDeviceView(0, 0, window.region_width(), window.region_height(), 0);
    } else {
      values.view_current = 0;
      SetDeviceViewport(0, 0, room->width, room->height);
      SetDeviceView(0, 0, room->width, room->height, 0);
      DrawContents(*room, Rect{0, 0, double(room->width), double(room->height)});
    }
  } else {
    // Without a device Draw events still run, in depth order.
    for (int32_t i = 0; i < room->InstanceCount(); ++i) {
      CInstance* inst = room->InstanceAt(i);
      if (inst && !inst->deleted && inst->visible &&
          InheritedEvent(inst->object_index, kEventDraw, 0).event) {
        PerformEvent(inst, inst, inst->object_index, kEventDraw, 0);
      }
    }
  }
  // The caption is set only if no Draw event ended the room.
  if (CurrentRoom()) GetGameWindow().SetCaption(RoomWindowCaption());
  values.view_current = 0;
}

void SizeGameAreaForRoom() {
  const CRunRoom* room = CurrentRoom();
  if (!room) return;
  int32_t width = room->width, height = room->height;
  if (room->views_enabled) {
    // With views on, the area is the furthest extent of the visible ports, at least 8 by 8. For
    // example, ports 0,0,320x240 and 320,0,320x240 give 640 by 240.
    width = height = 8;
    for (const CView& v : room->views) {
      if (!v.visible) continue;
      width = std::max(width, v.port_x + v.port_width);
      height = std::max(height, v.port_y + v.port_height);
    }
  }
  GameWindow& window = GetGameWindow();
  if (platform::Window* w = window.window()) {
    const platform::ScreenMode desktop = w->DesktopMode();
    width = std::min(width, desktop.width);
    // The size is capped at the desktop mode when a platform window exists.
    height = std::min(height, desktop.height);
  }
  // An unchanged size skips the resize and the device area update.
  if (width == window.region_width() && height == window.region_height()) return;
  window.SetRegionSize(width, height, true);
  window.Default();
  SetDeviceAreaSize(width, height);
}

}  // namespace lx
