/*
 * Serialises a font record to and from a stream and answers glyph queries on it. Write emits
 * fields in the order Read consumes them: the version first, so Read can refuse other versions,
 * and the sheet last as a compressed block. Advance, Width and LineHeight all read the glyph
 * table.
 */
#include "graphics/font.h"

#include <algorithm>
#include <cstdint>

#include "data/stream.h"

namespace lx {

bool CFont::Read(CStream& s) {
  if (s.ReadInt() != kVersion) return false;
  font_name = s.ReadString();
  size = s.ReadInt();
  bold = s.ReadBool();
  italic = s.ReadBool();
  first = s.ReadInt();
  last = s.ReadInt();
  for (RGlyph& g : glyphs) {
    g.x = s.ReadInt();
    g.y = s.ReadInt();
    g.width = s.ReadInt();
    g.height = s.ReadInt();
    g.shift = s.ReadInt();
    g.offset = s.ReadInt();
  }
  sheet_width = s.ReadInt();
  sheet_height = s.ReadInt();
  if (sheet_width < 0 || sheet_height < 0) return false;
  // Multiplying in 64 bits keeps two large sizes from wrapping before the limit check; 70000 ×
  // 70000 gives 4.9 billion, not a negative int.
  uint64_t bytes = static_cast<uint64_t>(sheet_width) * static_cast<uint64_t>(sheet_height);
  if (bytes > CStream::kMaxInflatedSize) throw StreamReadError("Font sheet too large");
  s.CheckCompressedCanHold(bytes);
  sheet.resize(bytes);
  s.ReadCompressedInto(sheet.data(), bytes);
  return true;
}

void CFont::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteString(font_name);
  s.WriteInt(size);
  s.WriteBool(bold);
  s.WriteBool(italic);
  s.WriteInt(first);
  s.WriteInt(last);
  for (const RGlyph& g : glyphs) {
    s.WriteInt(g.x);
    s.WriteInt(g.y);
    s.WriteInt(g.width);
    s.WriteInt(g.height);
    s.WriteInt(g.shift);
    s.WriteInt(g.offset);
  }
  s.WriteInt(sheet_width);
  s.WriteInt(sheet_height);
  // The sheet always holds width × height bytes; pad or cut if a caller
  // left it another size, so that the record reads back.
  std::vector<uint8_t> bytes(sheet);
  bytes.resize(static_cast<size_t>(std::max(sheet_width, 0)) *
               static_cast<size_t>(std::max(sheet_height, 0)));
  s.WriteCompressed(bytes.data(), bytes.size());
}

const RGlyph& CFont::Glyph(int32_t code) const {
  static const RGlyph kNone{};
  // Codes outside 0..255 would index past the 256-entry array, so they get a shared zero glyph
  // instead.
  return code >= 0 && code <= 255 ? glyphs[static_cast<size_t>(code)] : kNone;
}

int32_t CFont::Advance(uint8_t ch) const {
  if (InRange(ch)) return glyphs[ch].shift;
  if (InRange(' ')) return glyphs[' '].shift;
  // When first is outside 0..255, this returns the zero glyph's shift of 0.
  return Glyph(first).shift;
}

int32_t CFont::LineHeight() const { return Glyph(first).height; }

int32_t CFont::Width(std::string_view text) const {
  int64_t width = 0;
  for (char c : text) width += Advance(static_cast<uint8_t>(c));
  // The sum is kept in 64 bits and clamped, so very long text saturates at INT32_MAX rather than
  // wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

void CFont::CopyFrom(const CFont& other) {
  font_name = other.font_name;
  size = other.size;
  bold = other.bold;
  italic = other.italic;
  first = other.first;
  last = other.last;
  sprite = other.sprite;
  glyphs = other.glyphs;
  sheet_width = other.sheet_width;
  sheet_height = other.sheet_height;
  sheet = other.sheet;
  // The copy starts with no texture of its own until CreateTexture is called on it.
  texture = -1;
}

}  // namespace lx
