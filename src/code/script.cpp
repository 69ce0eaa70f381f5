/*
 * Stores a script's source as a version number followed by a compressed, scrambled block that
 * holds one string.
 */
#include "code/script.h"

#include "data/stream.h"
#include "data/unscramble.h"

namespace lx {

bool CScript::Read(CStream& s) {
  if (s.ReadInt() != kVersion) return false;
  CStream block = s.ReadCompressed();
  Unscramble(block, kScriptSeed, 0, 0);
  source = block.ReadString();
  return true;
}

void CScript::Write(CStream& s) const {
  s.WriteInt(kVersion);
  CStream block;
  block.WriteString(source);
  // Scrambles before compressing, the reverse of the order in which Read decompresses and then
  // unscrambles.
  Scramble(block, kScriptSeed, 0, 0);
  s.WriteCompressed(block);
}

}  // namespace lx
