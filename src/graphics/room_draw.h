// Drawing the room: views that follow their instances, the background
// colour and layers, tiles, instances and particle systems in depth order,
// the foreground layers and the cursor sprite, for every visible view; and
// the view table through which window points become room points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lx {

// Draws the current room into the back buffer (nothing outside a game).
void DrawRoom();
// Sizes the game area for the current room (at room start).
void SizeGameAreaForRoom();
// The window caption for the current room: its caption with the score,
// lives and health as the game shows them.
std::string RoomWindowCaption();

// What particle systems add to the depth order (unset: none).
struct RParticleDrawHooks {
  // The highest depth of the systems that draw themselves, strictly below
  // `below`; -1e9 when there is none.
  std::function<double(double below)> depth_below;
  std::function<void(double depth)> draw_at;
};
RParticleDrawHooks& ParticleDrawHooks();

// ---- The view table ----------------------------------------------------------------

struct RViewMapping {
  bool registered = false;
  double view_x = 0, view_y = 0, view_width = 0, view_height = 0;
  double port_x = 0, port_y = 0, port_width = 0, port_height = 0;
  double angle = 0;
};
inline constexpr int kViewMappingCount = 32;
const RViewMapping& ViewMapping(int view);
// Registers the visible views of the current room (done by every drawing).
void RegisterRoomViews();
void ClearViewMappings();

// Region points to room points through one view (an unregistered view or
// one of no size leaves the region point), or through whichever view holds
// the point.
void RegionToRoom(int view, double rx, double ry, double& x, double& y);
void RegionToRoomAllViews(double rx, double ry, double& x, double& y);
// Room points to region points through one view (unregistered: the room
// point rounded).
void RoomToRegion(int view, double x, double y, int32_t& rx, int32_t& ry);
// The lowest-numbered registered view, -1 when none is.
int LowestRegisteredView();

// Follows the instances of the visible views (the start of every drawing).
void UpdateViews();

}  // namespace lx
