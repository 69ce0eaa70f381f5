/*
 * Serialises a room record. Read and Write handle the same fields in the same order, so a field
 * added to one must be added to the other at the same place. Read rejects a wrong version and
 * layer or view counts above eight, while Write always emits all eight layers and views.
 * ApplyStretch turns each layer's stretch flag into scales once backgrounds are loaded.
 */
#include "world/room.h"

#include <cmath>

#include "data/stream.h"
#include "world/background.h"

namespace lx {

namespace {

// Reals that the record keeps as integers: rounded, and held inside the
// 32-bit range so that odd values cannot overflow.
int32_t StoredInt(double v) {
  // NaN, the only value unequal to itself, becomes 0. Out-of-range values clamp to the 32-bit
  // limits, so 1e12 gives 2147483647. Others round half away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

bool CRoom::Read(CStream& s) {
  *this = CRoom();
  // Because the object was reset first, layers and views beyond the stored counts, and fields the
  // record lacks such as scales, blend and alpha, keep their defaults. On a false return, the
  // fields read so far stay set.
  if (s.ReadInt() != kVersion) return false;
  caption = s.ReadString();
  width = s.ReadInt();
  height = s.ReadInt();
  speed = s.ReadInt();
  persistent = s.ReadBool();
  background_colour = s.ReadInt();
  draw_background_colour = s.ReadBool();
  creation_code = s.ReadString();

  int32_t layers = s.ReadInt();
  // The arrays hold exactly kLayerCount entries, so a larger count would index past them.
  if (layers < 0 || layers > kLayerCount) return false;
  for (int32_t i = 0; i < layers; ++i) {
    CBack& b = backgrounds[i];
    b.visible = s.ReadBool();
    b.foreground = s.ReadBool();
    b.background = s.ReadInt();
    b.x = s.ReadInt();
    b.y = s.ReadInt();
    b.tile_horizontally = s.ReadBool();
    b.tile_vertically = s.ReadBool();
    b.hspeed = s.ReadInt();
    b.vspeed = s.ReadInt();
    b.stretch = s.ReadBool();
  }

  views_enabled = s.ReadBool();
  int32_t view_count = s.ReadInt();
  if (view_count < 0 || view_count > kLayerCount) return false;
  for (int32_t i = 0; i < view_count; ++i) {
    CView& v = views[i];
    v.visible = s.ReadBool();
    v.view_x = s.ReadInt();
    v.view_y = s.ReadInt();
    v.view_width = s.ReadInt();
    v.view_height = s.ReadInt();
    v.port_x = s.ReadInt();
    v.port_y = s.ReadInt();
    v.port_width = s.ReadInt();
    v.port_height = s.ReadInt();
    v.hborder = s.ReadInt();
    v.vborder = s.ReadInt();
    v.hspeed = s.ReadInt();
    v.vspeed = s.ReadInt();
    v.follow = s.ReadInt();
  }

  int32_t instances = s.ReadInt();
  // A negative count reads nothing.
  for (int32_t i = 0; i < instances; ++i) {
    RRoomInstance r;
    r.x = s.ReadInt();
    r.y = s.ReadInt();
    r.object = s.ReadInt();
    r.id = s.ReadInt();
    r.creation_code = s.ReadString();
    instance_records.push_back(std::move(r));
  }

  int32_t tile_count = s.ReadInt();
  for (int32_t i = 0; i < tile_count; ++i) {
    RTile t;
    t.x = s.ReadInt();
    t.y = s.ReadInt();
    t.background = s.ReadInt();
    t.left = s.ReadInt();
    t.top = s.ReadInt();
    t.width = s.ReadInt();
    t.height = s.ReadInt();
    t.depth = s.ReadInt();
    t.id = s.ReadInt();
    tiles.push_back(t);
  }
  return true;
}

void CRoom::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteString(caption);
  s.WriteInt(width);
  s.WriteInt(height);
  s.WriteInt(speed);
  s.WriteBool(persistent);
  s.WriteInt(background_colour);
  s.WriteBool(draw_background_colour);
  s.WriteString(creation_code);

  s.WriteInt(kLayerCount);
  for (const CBack& b : backgrounds) {
    s.WriteBool(b.visible);
    s.WriteBool(b.foreground);
    s.WriteInt(b.background);
    s.WriteInt(StoredInt(b.x));
    s.WriteInt(StoredInt(b.y));
    s.WriteBool(b.tile_horizontally);
    s.WriteBool(b.tile_vertically);
    s.WriteInt(StoredInt(b.hspeed));
    s.WriteInt(StoredInt(b.vspeed));
    s.WriteBool(b.stretch);
  }

  s.WriteBool(views_enabled);
  s.WriteInt(kLayerCount);
  for (const CView& v : views) {
    s.WriteBool(v.visible);
    s.WriteInt(v.view_x);
    s.WriteInt(v.view_y);
    s.WriteInt(v.view_width);
    s.WriteInt(v.view_height);
    s.WriteInt(v.port_x);
    s.WriteInt(v.port_y);
    s.WriteInt(v.port_width);
    s.WriteInt(v.port_height);
    s.WriteInt(v.hborder);
    s.WriteInt(v.vborder);
    s.WriteInt(v.hspeed);
    s.WriteInt(v.vspeed);
    s.WriteInt(v.follow);
  }

  s.WriteInt(static_cast<int32_t>(instance_records.size()));
  for (const RRoomInstance& r : instance_records) {
    s.WriteInt(r.x);
    s.WriteInt(r.y);
    s.WriteInt(r.object);
    s.WriteInt(r.id);
    s.WriteString(r.creation_code);
  }

  s.WriteInt(static_cast<int32_t>(tiles.size()));
  for (const RTile& t : tiles) {
    // Tile scales, blend, alpha and visibility are not part of the record.
    s.WriteInt(StoredInt(t.x));
    s.WriteInt(StoredInt(t.y));
    s.WriteInt(t.background);
    s.WriteInt(t.left);
    s.WriteInt(t.top);
    s.WriteInt(t.width);
    s.WriteInt(t.height);
    s.WriteInt(StoredInt(t.depth));
    s.WriteInt(t.id);
  }
}

void CRoom::ApplyStretch(const ResourceList<CBackground>& list) {
  for (CBack& b : backgrounds) {
    // Scales are reset first so that a layer that is not stretched, or whose background is
    // missing, keeps no old scale. A room 640 wide over a background 320 wide gives xscale 2.
    b.xscale = 1;
    b.yscale = 1;
    if (!b.stretch) continue;
    const CBackground* image = list.Get(b.background);
    if (image == nullptr) continue;
    if (image->width > 0) b.xscale = static_cast<double>(width) / image->width;
    if (image->height > 0) b.yscale = static_cast<double>(height) / image->height;
  }
}

}  // namespace lx
