/*
 * Reads and writes the game information block in one fixed field order, with the version number
 * first. Read and Write must list the fields identically, or every later field shifts.
 */
#include "runner/game_info.h"

#include "data/stream.h"

namespace lx {

bool GameInformation::Read(CStream& s) {
  // A wrong version returns false before any field is changed.
  if (s.ReadInt() != kVersion) return false;
  background_colour = s.ReadInt();
  show_in_game_window = s.ReadBool();
  caption = s.ReadString();
  left = s.ReadInt();
  top = s.ReadInt();
  width = s.ReadInt();
  height = s.ReadInt();
  show_border = s.ReadBool();
  sizeable = s.ReadBool();
  stay_on_top = s.ReadBool();
  freeze_game = s.ReadBool();
  // The text is stored compressed and copied byte for byte into the string, with no change of
  // encoding.
  std::vector<uint8_t> bytes = s.ReadCompressed().TakeData();
  text.assign(bytes.begin(), bytes.end());
  return true;
}

void GameInformation::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(background_colour);
  s.WriteBool(show_in_game_window);
  s.WriteString(caption);
  s.WriteInt(left);
  s.WriteInt(top);
  s.WriteInt(width);
  s.WriteInt(height);
  s.WriteBool(show_border);
  s.WriteBool(sizeable);
  s.WriteBool(stay_on_top);
  s.WriteBool(freeze_game);
  s.WriteCompressed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace lx
