/*
 * Turns system font files into glyph sources for the sheet builder and fills CFont descriptions
 * from them. A face is located through the platform layer and opened with a FreeType library that
 * is created once per process. It is then sized by converting points to pixels. Each character
 * byte is mapped from Windows-1252 to Unicode, loaded, optionally slanted and emboldened, rendered
 * to 8-bit coverage, and cached per face. One mutex serialises the FreeType calls, including face
 * creation and destruction. MakeSystemFont falls back to the default face, while
 * RenderSystemFontExactly leaves the font untouched when the named font is absent.
 */
#include "graphics/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/system_fonts.h"

namespace lx {

namespace {

// Windows-1252 codes 128 to 159 as Unicode; the five unassigned codes stay.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only bytes 128 to 159 are remapped through the table; every other byte is its own code point, so
// 65 stays 65 and 200 stays 200.
uint32_t Unicode(uint8_t ch) {
  return ch >= 128 && ch < 160 ? kWindows1252High[ch - 128] : ch;
}

// Initialised once even across threads. A failed FT_Init_FreeType leaves nullptr, and every later
// call returns that nullptr without retrying.
FT_Library Library() {
  static std::once_flag once;
  static FT_Library library = nullptr;
  std::call_once(once, [] {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  });
  return library;
}

// FreeType's library object is shared; faces are used one at a time.
std::mutex g_freetype;

// One character as drawn: its coverage bitmap and where it lies from the
// pen at the baseline.
struct RRendered {
  int32_t left = 0;   // bitmap_left
  int32_t top = 0;    // bitmap_top (up from the baseline)
  int32_t width = 0;
  int32_t rows = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;
};

// Owns one FT_Face and destroys it under the lock. Rendered characters are cached in rendered_ by
// byte value, so each character is rasterised at most once per face. SetSize must succeed before
// glyph queries, because ascent_ and height_ come from it.
class FreeTypeFace final : public GlyphSource {
 public:
  FreeTypeFace(FT_Face face, bool embolden, bool slant)
      : face_(face), embolden_(embolden), slant_(slant) {}
  ~FreeTypeFace() override {
    std::lock_guard lock(g_freetype);
    FT_Done_Face(face_);
  }

  bool SetSize(int32_t points) {
    std::lock_guard lock(g_freetype);
    // Points at 96 pixels to the inch, as the em height.
    const int32_t pixels = std::max<int32_t>(1, (points * 96 + 36) / 72);
    FT_Error error = FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    // Scalable faces accept any pixel size; a face with only fixed strikes rejects it, hence the
    // search for the closest strike.
    if (error != 0 && face_->num_fixed_sizes > 0) {
      // A bitmap font: its strike nearest the size.
      int best = 0;
      for (int i = 1; i < face_->num_fixed_sizes; ++i) {
        // Strictly less, so on a tie the earlier strike is kept.
        if (std::abs(face_->available_sizes[i].height - pixels) <
            std::abs(face_->available_sizes[best].height - pixels)) {
          best = i;
        }
      }
      error = FT_Select_Size(face_, best);
    }
    if (error != 0) return false;
    const FT_Size_Metrics& m = face_->size->metrics;
    // FreeType metrics are 26.6 fixed point, rounded up here to whole pixels: an ascender of 961
    // (about 15.02 pixels) becomes (961 + 63) >> 6 = 16.
    ascent_ = static_cast<int32_t>((m.ascender + 63) >> 6);
    const int32_t descent = static_cast<int32_t>((-m.descender + 63) >> 6);
    // The descender is negative below the baseline and is negated here. A negative result counts
    // as 0, and the height is at least 1.
    height_ = std::max(1, ascent_ + std::max(descent, 0));
    return true;
  }

  int32_t TextHeight() override { return height_; }

  bool AbcWidths(uint8_t ch, int32_t& a, int32_t& b, int32_t& c) override {
    const RRendered& r = Render(ch);
    a = r.left;
    b = r.width;
    // C is what is left of the advance after the left bearing and the ink: advance 10, left 1 and
    // width 7 give C = 2. A character that failed to render gives 0, 0, 0 and still returns true.
    c = r.advance - r.left - r.width;
    return true;
  }

  int32_t TextWidth(uint8_t ch) override { return Render(ch).advance; }

  void DrawCharacter(uint8_t ch, int32_t x, int32_t y, RGreyCanvas& canvas,
                     uint8_t grey) override {
    const RRendered& r = Render(ch);
    const int32_t ox = x + r.left;
    // y is the top of the text line, and ascent_ minus bitmap_top gives the bitmap's first row
    // below it. For example, with ascent 16 and top 12 the bitmap starts 4 rows down.
    const int32_t oy = y + ascent_ - r.top;
    for (int32_t row = 0; row < r.rows; ++row) {
      for (int32_t col = 0; col < r.width; ++col) {
        canvas.Blend(ox + col, oy + row,
                     r.coverage[static_cast<size_t>(row) * static_cast<size_t>(r.width) + col],
                     grey);
      }
    }
  }

 private:
  const RRendered& Render(uint8_t ch) {
    // The slot is filled before rendering, so a character that fails to load or render is cached
    // as empty and not tried again.
    std::optional<RRendered>& slot = rendered_[ch];
    if (slot) return *slot;
    slot.emplace();
    RRendered& r = *slot;
    // The lock is only taken on a cache miss; cached characters are returned without it.
    std::lock_guard lock(g_freetype);
    const FT_UInt index = FT_Get_Char_Index(face_, Unicode(ch));
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return r;
    FT_GlyphSlot glyph = face_->glyph;
    // Slanting applies only to outline glyphs, so bitmap strikes stay upright but can still be
    // emboldened.
    if (slant_ && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(glyph);
    if (embolden_) FT_GlyphSlot_Embolden(glyph);
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return r;
    // The advance is rounded to the nearest pixel: 600 in 26.6 (9.375 pixels) gives (600 + 32) >>
    // 6 = 9.
    r.advance = static_cast<int32_t>((glyph->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = glyph->bitmap;
    r.left = glyph->bitmap_left;
    r.top = glyph->bitmap_top;
    r.width = static_cast<int32_t>(bitmap.width);
    r.rows = static_cast<int32_t>(bitmap.rows);
    r.coverage.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.rows), 0);
    for (int32_t row = 0; row < r.rows; ++row) {
      // Rows are pitch bytes apart, which can be more than the width because of padding.
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int32_t col = 0; col < r.width; ++col) {
        uint8_t v = 0;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
          // Other grey depths are stretched to 0..255: with 16 levels, a value of 15 becomes 255.
          v = bitmap.num_grays == 256
                  ? line[col]
                  : static_cast<uint8_t>(line[col] * 255 / std::max(1, bitmap.num_grays - 1));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          // Mono rows pack eight pixels per byte, most significant bit first. Column 10 reads mask
          // 0x20 of byte 1. Pixel modes other than grey and mono leave the coverage at 0.
          v = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
        }
        r.coverage[static_cast<size_t>(row) * static_cast<size_t>(r.width) + col] = v;
      }
    }
    return r;
  }

  FT_Face face_;
  bool embolden_;
  bool slant_;
  int32_t ascent_ = 0;
  int32_t height_ = 1;
  std::array<std::optional<RRendered>, 256> rendered_;
};

void SetDescription(CFont& font, std::string_view name, int32_t size, bool bold, bool italic,
                    int32_t first, int32_t last) {
  font.font_name = std::string(name);
  font.size = size;
  font.bold = bold;
  font.italic = italic;
  font.first = std::max(first, 0);
  font.last = std::min(last, 255);
  // A sprite of -1 marks a system font, which CreateTexture requires before it makes a texture.
  font.sprite = -1;
}

void ClearGlyphs(CFont& font) {
  // Emptying the sheet makes a later CreateTexture skip this font.
  font.glyphs.fill(RGlyph{});
  font.sheet_width = 0;
  font.sheet_height = 0;
  font.sheet.clear();
}

}  // namespace

std::unique_ptr<GlyphSource> OpenFontFace(const platform::SystemFontFace& face, int32_t size) {
  FT_Library library = Library();
  if (!library) return nullptr;
  FT_Face ft = nullptr;
  {
    std::lock_guard lock(g_freetype);
    if (FT_New_Face(library, face.file.c_str(), face.index, &ft) != 0) return nullptr;
  }
  auto source = std::make_unique<FreeTypeFace>(ft, face.embolden, face.slant);
  // The size is clamped to 1..256 points before conversion, so a request for 500 points renders as
  // 256. If sizing fails, nullptr is returned and the face is released by the source's destructor.
  if (!source->SetSize(std::clamp(size, kMinFontSize, kMaxFontSize))) return nullptr;
  return source;
}

std::unique_ptr<GlyphSource> OpenSystemFont(std::string_view name, int32_t size, bool bold,
                                            bool italic) {
  const std::optional<platform::SystemFontFace> face =
      platform::FindSystemFont(name, bold, italic);
  return face ? OpenFontFace(*face, size) : nullptr;
}

std::unique_ptr<GlyphSource> OpenDefaultFace(int32_t size, bool bold, bool italic) {
  if (auto source = OpenSystemFont("Arial", size, bold, italic)) return source;
  const std::optional<platform::SystemFontFace> face = platform::DefaultSystemFont(bold, italic);
  return face ? OpenFontFace(*face, size) : nullptr;
}

bool MakeSystemFont(CFont& font, std::string_view name, int32_t size, bool bold, bool italic,
                    int32_t first, int32_t last) {
  SetDescription(font, name, size, bold, italic, first, last);
  std::unique_ptr<GlyphSource> source = OpenSystemFont(name, size, bold, italic);
  // An unknown name is still drawn, from the default face, at the requested size and style.
  if (!source) source = OpenDefaultFace(size, bold, italic);
  if (!source) {
    ClearGlyphs(font);
    return false;
  }
  BuildSheet(font, *source);
  return true;
}

bool RenderSystemFontExactly(CFont& font, std::string_view name, int32_t size, bool bold,
                             bool italic, int32_t first, int32_t last) {
  // The font is opened before SetDescription, so a missing font leaves every field of the CFont
  // unchanged.
  std::unique_ptr<GlyphSource> source = OpenSystemFont(name, size, bold, italic);
  if (!source) return false;
  SetDescription(font, name, size, bold, italic, first, last);
  BuildSheet(font, *source);
  return true;
}

}  // namespace lx
