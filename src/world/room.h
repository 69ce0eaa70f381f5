// CRoom as a resource: size, speed, background layers, views, the instances
// placed in it, its tiles and its creation code. The run-time side (instance
// lists, entering and leaving) is added by the room module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/resource_list.h"

namespace lx {

class CStream;
class CBackground;

// One background layer.
struct CBack {
  bool visible = false;
  bool foreground = false;
  int32_t background = -1;
  double x = 0;
  double y = 0;
  bool tile_horizontally = true;
  bool tile_vertically = true;
  double hspeed = 0;
  double vspeed = 0;
  // Stretch the image over the room; turned into the scales at load.
  bool stretch = false;
  double xscale = 1;
  double yscale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
};

struct CView {
  bool visible = false;
  int32_t view_x = 0;
  int32_t view_y = 0;
  int32_t view_width = 640;
  int32_t view_height = 480;
  int32_t port_x = 0;
  int32_t port_y = 0;
  int32_t port_width = 640;
  int32_t port_height = 480;
  double angle = 0;
  int32_t hborder = 32;
  int32_t vborder = 32;
  // -1: unlimited.
  int32_t hspeed = -1;
  int32_t vspeed = -1;
  // -1: none.
  int32_t follow = -1;
};

struct RTile {
  double x = 0;
  double y = 0;
  int32_t background = -1;
  // The part of the background image.
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Negative: a foreground tile.
  double depth = 0;
  int32_t id = 0;
  double xscale = 1;
  double yscale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
  bool visible = true;
};

// An instance as placed in the designed room; made into a real instance,
// with this id, when the room is entered.
struct RRoomInstance {
  int32_t x = 0;
  int32_t y = 0;
  int32_t object = -1;
  int32_t id = 0;
  std::string creation_code;
};

class CRoom {
 public:
  static constexpr int32_t kVersion = 541;
  static constexpr int kLayerCount = 8;

  std::string caption;
  int32_t speed = 30;
  int32_t width = 640;
  int32_t height = 480;
  bool persistent = false;
  int32_t background_colour = 0xC0C0C0;
  bool draw_background_colour = true;
  std::array<CBack, kLayerCount> backgrounds;
  bool views_enabled = false;
  std::array<CView, kLayerCount> views;
  std::string creation_code;
  std::vector<RRoomInstance> instance_records;
  std::vector<RTile> tiles;

  // False for a wrong version or more than eight layers or views;
  // truncation throws StreamReadError.
  bool Read(CStream& stream);
  // Reals of layers and tiles are stored as integers (rounded).
  void Write(CStream& stream) const;

  // Turns the stretch flags into scales: room size over the background's
  // size, for layers whose background exists and has a size above 0.
  void ApplyStretch(const ResourceList<CBackground>& backgrounds);
};

}  // namespace lx
