/*
 * Saves and loads a CSound through a CStream; Read takes the fields in exactly Write's order, with
 * the file bytes stored as a presence flag followed by a compressed block.
 */
#include "sound/sound.h"

#include "data/stream.h"

namespace lx {

bool CSound::Read(CStream& s) {
  if (s.ReadInt() != kVersion) return false;
  kind = s.ReadInt();
  file_type = s.ReadString();
  file_name = s.ReadString();
  // Cleared first, so a sound saved without bytes keeps none from before.
  data.reset();
  if (s.ReadBool()) data = s.ReadCompressed().TakeData();
  effects = s.ReadInt();
  volume = s.ReadReal();
  pan = s.ReadReal();
  preload = s.ReadBool();
  return true;
}

void CSound::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(kind);
  s.WriteString(file_type);
  s.WriteString(file_name);
  s.WriteBool(data.has_value());
  if (data) s.WriteCompressed(data->data(), data->size());
  s.WriteInt(effects);
  s.WriteReal(volume);
  s.WriteReal(pan);
  s.WriteBool(preload);
}

}  // namespace lx
