/*
 * Reads and writes a sprite record: version, size, bounding box, flags, origin and frames, in one
 * fixed order that Read and Write must both keep. Read fills the fields in place and resets every
 * texture id to -1. It does not recompute the box or the masks.
 */
#include "world/sprite.h"

#include <algorithm>

#include "data/stream.h"

namespace lx {

bool CSprite::Read(CStream& s) {
  // A wrong version returns false before any field changes, so the sprite keeps its earlier
  // values.
  if (s.ReadInt() != kVersion) return false;
  width = s.ReadInt();
  height = s.ReadInt();
  // The box is stored left, right, bottom, top.
  bbox_left = s.ReadInt();
  bbox_right = s.ReadInt();
  bbox_bottom = s.ReadInt();
  bbox_top = s.ReadInt();
  transparent = s.ReadBool();
  smooth_edges = s.ReadBool();
  preload_texture = s.ReadBool();
  bbox_kind = s.ReadInt();
  precise = s.ReadBool();
  xorigin = s.ReadInt();
  yorigin = s.ReadInt();
  int32_t count = s.ReadInt();
  frames.clear();
  // Each frame takes at least its version, so no more can follow than this.
  if (count > 0) frames.reserve(std::min<size_t>(count, s.remaining() / 4));
  for (int32_t i = 0; i < count; ++i) frames.push_back(CBitmap32::ReadRecord(s));
  texture_ids.assign(frames.size(), -1);
  return true;
}

void CSprite::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(width);
  s.WriteInt(height);
  s.WriteInt(bbox_left);
  s.WriteInt(bbox_right);
  s.WriteInt(bbox_bottom);
  s.WriteInt(bbox_top);
  s.WriteBool(transparent);
  s.WriteBool(smooth_edges);
  s.WriteBool(preload_texture);
  s.WriteInt(bbox_kind);
  s.WriteBool(precise);
  s.WriteInt(xorigin);
  s.WriteInt(yorigin);
  // The count comes from the frames vector itself, so it always matches the records that follow.
  s.WriteInt(frame_count());
  for (const CBitmap32& frame : frames) frame.WriteRecord(s);
}

}  // namespace lx
