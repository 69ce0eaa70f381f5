/*
 * Reads and writes one background record: version, size, three flags, then an optional image
 * record behind a presence flag. Read and Write keep the same field order.
 */
#include "world/background.h"

#include "data/stream.h"

namespace lx {

bool CBackground::Read(CStream& s) {
  if (s.ReadInt() != kVersion) return false;
  width = s.ReadInt();
  height = s.ReadInt();
  transparent = s.ReadBool();
  smooth_edges = s.ReadBool();
  preload_texture = s.ReadBool();
  // Cleared first so that a record without an image does not keep the previous one.
  image.reset();
  if (s.ReadBool()) image = CBitmap32::ReadRecord(s);
  return true;
}

void CBackground::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(width);
  s.WriteInt(height);
  s.WriteBool(transparent);
  s.WriteBool(smooth_edges);
  s.WriteBool(preload_texture);
  s.WriteBool(image.has_value());
  if (image) image->WriteRecord(s);
}

}  // namespace lx
