/*
 * Checks sprites: bounding boxes of the automatic, full and manual kinds, precise masks,
 * frame-number wrapping and texture ids, cutting frames from a picture, adding and merging frames,
 * alpha taken from another sprite or a background, and list operations on sprite slots. Frame
 * builds a clear bitmap with chosen solid pixels, and SpriteOf wraps frames in a sprite with no
 * textures and calls UpdateCollisionData, so the box and masks are ready before any check.
 */
#include "world/sprite.h"

#include <gtest/gtest.h>

#include "world/background.h"
#include "world/resource_ops.h"

namespace lx {
namespace {

// The top byte is alpha: kClear has alpha 0 and is ignored by the automatic box, while kSolid is
// fully opaque.
constexpr uint32_t kClear = 0x00FFFFFFu;
constexpr uint32_t kSolid = 0xFF102030u;

// A frame of w × h, clear except for the listed pixels.
CBitmap32 Frame(int32_t w, int32_t h, std::initializer_list<std::pair<int, int>> solid) {
  CBitmap32 b(w, h, kClear);
  for (auto [x, y] : solid) b.Set(x, y, kSolid);
  return b;
}

CSprite SpriteOf(int32_t w, int32_t h, std::vector<CBitmap32> frames) {
  CSprite s;
  s.width = w;
  s.height = h;
  s.frames = std::move(frames);
  // One -1 per frame, the "no texture" value the later tests expect.
  s.texture_ids.assign(s.frames.size(), -1);
  s.UpdateCollisionData();
  return s;
}

// Equality and printing let EXPECT_EQ compare whole boxes and show them on failure.
struct Box {
  int32_t left, top, right, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};
Box BoxOf(const CSprite& s) { return {s.bbox_left, s.bbox_top, s.bbox_right, s.bbox_bottom}; }
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

TEST(SpriteTest, BoundingBoxOfEveryKind) {
  // Two frames whose visible pixels together span (1, 2)-(6, 4).
  std::vector<CBitmap32> frames = {Frame(8, 6, {{2, 2}, {6, 3}}), Frame(8, 6, {{1, 4}})};
  CSprite automatic = SpriteOf(8, 6, frames);
  EXPECT_EQ(BoxOf(automatic), (Box{1, 2, 6, 4}));

  // Kind 1 spans the whole sprite: 0 to width - 1 and 0 to height - 1, which is 7 and 5 here.
  CSprite full = automatic;
  full.SetBboxKind(1);
  EXPECT_EQ(BoxOf(full), (Box{0, 0, 7, 5}));

  // A sprite that is not transparent counts every pixel, so the box is the whole image.
  CSprite opaque = automatic;
  opaque.transparent = false;
  opaque.UpdateCollisionData();
  EXPECT_EQ(BoxOf(opaque), (Box{0, 0, 7, 5}));

  CSprite manual = automatic;
  manual.SetBboxKind(2);
  manual.SetManualBox(3, 3, 4, 4);
  manual.UpdateCollisionData();
  EXPECT_EQ(BoxOf(manual), (Box{3, 3, 4, 4}));
  // Outside the manual kind the box cannot be set; unknown kinds are ignored.
  automatic.SetManualBox(0, 0, 1, 1);
  // Kind 3 is unknown and is ignored, and the earlier SetManualBox had no effect because the kind
  // is 0.
  automatic.SetBboxKind(3);
  EXPECT_EQ(automatic.bbox_kind, 0);
  EXPECT_EQ(BoxOf(automatic), (Box{1, 2, 6, 4}));

  // With no visible pixel the box stays inverted: left and top at width - 1 and height - 1, right
  // and bottom at 0.
  EXPECT_EQ(BoxOf(SpriteOf(8, 6, {Frame(8, 6, {})})), (Box{7, 5, 0, 0}));
  // With no frames at all the box is all zero.
  EXPECT_EQ(BoxOf(SpriteOf(8, 6, {})), (Box{0, 0, 0, 0}));
  // Pixels of an oversized frame beyond the sprite's size do not count.
  EXPECT_EQ(BoxOf(SpriteOf(4, 4, {Frame(8, 8, {{1, 1}, {7, 7}})})), (Box{1, 1, 1, 1}));
}

// Mask lookups outside the frame, such as (3, 1) or (-1, 0), read as clear instead of failing.
TEST(SpriteTest, MasksOnlyForPreciseTransparentSpritesWithFrames) {
  CSprite s = SpriteOf(3, 2, {Frame(3, 2, {{0, 0}}), Frame(3, 2, {{2, 1}})});
  ASSERT_TRUE(s.mask_built);
  ASSERT_EQ(s.masks.size(), 2u);
  EXPECT_TRUE(s.masks[0].At(0, 0));
  EXPECT_FALSE(s.masks[0].At(2, 1));
  EXPECT_TRUE(s.masks[1].At(2, 1));
  EXPECT_FALSE(s.masks[1].At(3, 1));  // outside
  EXPECT_FALSE(s.masks[1].At(-1, 0));

  // Turning precise off drops the masks, and turning it back on rebuilds them.
  s.SetPrecise(false);
  EXPECT_FALSE(s.mask_built);
  EXPECT_TRUE(s.masks.empty());
  s.SetPrecise(true);
  EXPECT_TRUE(s.mask_built);

  // An opaque sprite gets no masks even when they are rebuilt.
  s.transparent = false;
  s.BuildMasks();
  EXPECT_FALSE(s.mask_built);
  EXPECT_FALSE(SpriteOf(3, 2, {}).mask_built);
}

// The masks are sized to the frames and not to the 1 << 20 square, and an empty frame gives a mask
// of width 0.
TEST(SpriteTest, MasksCoverOnlyTheFramesOfAHugeSprite) {
  // The declared size is far larger than memory; the masks take only what
  // the frames hold, and read as clear beyond them.
  CSprite s = SpriteOf(1 << 20, 1 << 20, {Frame(3, 2, {{2, 1}}), CBitmap32()});
  ASSERT_TRUE(s.mask_built);
  ASSERT_EQ(s.masks.size(), 2u);
  EXPECT_TRUE(s.masks[0].At(2, 1));
  EXPECT_FALSE(s.masks[0].At(1000, 1000));
  EXPECT_EQ(s.masks[0].width(), 3);
  EXPECT_EQ(s.masks[1].width(), 0);
}

TEST(SpriteTest, FrameNumbersWrapAndTexturesDefaultToNone) {
  CSprite three = SpriteOf(2, 2, {Frame(2, 2, {}), Frame(2, 2, {}), Frame(2, 2, {})});
  three.texture_ids = {10, 11, 12};
  // Frame numbers wrap modulo the frame count, negatives included: -1 gives 2 and 4 gives 1.
  EXPECT_EQ(three.WrapFrame(-1), 2);
  EXPECT_EQ(three.WrapFrame(4), 1);
  // -4 wraps to frame 2, whose texture id is 12.
  EXPECT_EQ(three.TextureId(-4), 12);
  CSprite none;
  // Without frames, wrapping gives -1 and so does every texture lookup.
  EXPECT_EQ(none.WrapFrame(0), -1);
  EXPECT_EQ(none.TextureId(0), -1);
  EXPECT_EQ(none.TextureId(-1), -1);
}

TEST(SpriteTest, LoadFromPictureCutsFramesSideBySide) {
  CBitmap32 picture(10, 2, kClear);
  // Row 0 is opaque, and each pixel's low byte holds its column, so a frame's origin column can be
  // read back.
  for (int x = 0; x < 10; ++x) picture.Set(x, 0, 0xFF000000u | x);
  RSpriteOptions options;
  options.precise = false;
  options.xorigin = 1;
  options.yorigin = 2;
  CSprite s;
  s.bbox_kind = 2;
  // 10 pixels cut into 3 frames gives frames 3 wide (10 / 3 rounded down).
  ASSERT_TRUE(s.LoadFromPicture(picture, 3, options));
  ASSERT_EQ(s.frame_count(), 3);
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  // Frame 2 starts at column 6.
  EXPECT_EQ(s.frames[2].At(0, 0) & 0xFF, 6u);
  EXPECT_EQ(s.bbox_kind, 0);
  // Loading resets the kind to automatic; only row 0 has visible pixels, so the box is (0, 0)-(2,
  // 0), and precise is off, so no masks are built.
  EXPECT_EQ(BoxOf(s), (Box{0, 0, 2, 0}));
  EXPECT_FALSE(s.mask_built);
  EXPECT_EQ(s.xorigin, 1);
  EXPECT_EQ(s.texture_ids, (std::vector<int32_t>{-1, -1, -1}));

  // A count of 0 takes the whole 10-pixel picture as one frame.
  ASSERT_TRUE(s.LoadFromPicture(picture, 0, options));
  EXPECT_EQ(s.frame_count(), 1);
  EXPECT_EQ(s.width, 10);
  // A picture without pixels changes nothing.
  EXPECT_FALSE(s.LoadFromPicture(CBitmap32(), 1, options));
  // The failed load keeps the earlier single frame.
  EXPECT_EQ(s.frame_count(), 1);
}

TEST(SpriteTest, AddedFramesAreResizedToTheSprite) {
  CSprite s;
  // The first frame added sets the sprite's size to 2 × 2.
  s.AddFrame(Frame(2, 2, {{1, 1}}));
  EXPECT_EQ(s.width, 2);
  // Nearest neighbour: a 4 × 4 image with (2..3, 2..3) set becomes (1, 1).
  s.AddFrame(Frame(4, 4, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  ASSERT_EQ(s.frame_count(), 2);
  EXPECT_EQ(s.frames[1].width, 2);
  EXPECT_EQ(s.frames[1].At(1, 1), kSolid);
  EXPECT_EQ(s.frames[1].At(0, 0), kClear);
  // Masks exist for both frames, so adding a frame also updates them.
  EXPECT_EQ(s.masks.size(), 2u);

  // Merging the sprite with itself doubles its 2 frames to 4 and extends the texture ids to match.
  s.MergeFrames(s);
  EXPECT_EQ(s.frame_count(), 4);
  EXPECT_EQ(s.texture_ids.size(), 4u);
}

TEST(SpriteTest, AlphaFromAnotherSpriteIsCappedByBrightness) {
  CSprite target = SpriteOf(2, 1, {CBitmap32(2, 1, 0xFF0000FFu), CBitmap32(2, 1, 0x80FFFFFFu)});
  // One source frame, narrower than the target: only column 0 changes.
  CBitmap32 grey(1, 1, 0xFF303030u);
  CSprite source = SpriteOf(1, 1, {grey});
  // Each target frame takes alpha from the source's only frame: alpha becomes the lower of its own
  // alpha and the source pixel's brightness, 0x30 here, for both 0xFF and 0x80.
  target.SetAlphaFrom(source);
  EXPECT_EQ(target.frames[0].At(0, 0), 0x300000FFu);
  EXPECT_EQ(target.frames[0].At(1, 0), 0xFF0000FFu);
  EXPECT_EQ(target.frames[1].At(0, 0), 0x30FFFFFFu);
  // Brighter than the alpha: the alpha stays.
  CSprite white = SpriteOf(1, 1, {CBitmap32(1, 1, 0xFFFFFFFFu)});
  CSprite half = SpriteOf(1, 1, {CBitmap32(1, 1, 0x40000000u)});
  half.SetAlphaFrom(white);
  // White has brightness 0xFF, above 0x40, so the alpha stays.
  EXPECT_EQ(half.frames[0].At(0, 0), 0x40000000u);
  // A source without frames changes nothing.
  half.SetAlphaFrom(CSprite());
  EXPECT_EQ(half.frames[0].At(0, 0), 0x40000000u);

  CBackground back;
  ASSERT_TRUE(back.LoadFromPicture(CBitmap32(2, 2, 0xFF000000u), true, false, false));
  CBackground mask;
  mask.LoadFromPicture(CBitmap32(2, 2, 0xFF0F0F0Fu), false, false, false);
  back.SetAlphaFrom(mask);
  // The mask's brightness 0x0F becomes the alpha of the opaque black image.
  EXPECT_EQ(back.image->At(1, 1), 0x0F000000u);
}

// Slots: 0 is spr_a, 1 is an empty gap, 2 to 4 are named spr; new slots are appended at the end
// and named with the prefix plus their index.
TEST(SpriteTest, ListOperationsKeepIndicesAndNameNewSlots) {
  ResourceList<CSprite> sprites;
  sprites.Add("spr_a", std::make_unique<CSprite>(SpriteOf(2, 2, {Frame(2, 2, {{0, 0}})})));
  sprites.Add("", nullptr);
  for (int i = 0; i < 3; ++i) sprites.Add("spr", std::make_unique<CSprite>());
  sprites.Get(0)->texture_ids = {42};

  EXPECT_EQ(CreateEmptySprite(sprites), 5);
  EXPECT_EQ(sprites.Name(5), "__newsprite5");
  EXPECT_EQ(sprites.Name(1), "<undefined>");

  // The copy goes into new slot 6 with fresh -1 texture ids rather than the source's 42;
  // duplicating the empty slot 1 fails.
  int32_t copy = DuplicateResource(sprites, kNewSpritePrefix, 0);
  EXPECT_EQ(copy, 6);
  EXPECT_EQ(sprites.Name(6), "__newsprite6");
  EXPECT_EQ(sprites.Get(6)->frame_count(), 1);
  EXPECT_EQ(sprites.Get(6)->texture_ids, (std::vector<int32_t>{-1}));
  EXPECT_EQ(DuplicateResource(sprites, kNewSpritePrefix, 1), -1);
  EXPECT_EQ(sprites.Count(), 7);

  // Assigning into the gap creates the sprite there.
  EXPECT_TRUE(AssignResource(sprites, kNewSpritePrefix, 1, 0));
  // Assigning sprite 0 into the gap fills it with a copy, masks included.
  ASSERT_TRUE(sprites.Exists(1));
  EXPECT_TRUE(sprites.Get(1)->masks[0].At(0, 0));
  EXPECT_TRUE(AssignResource(sprites, kNewSpritePrefix, 2, 0));
  // Assigning into an existing slot keeps the slot's name.
  EXPECT_EQ(sprites.Name(2), "spr");
  // A target of 7, equal to the count, and a source of 99 both fail without adding slots.
  EXPECT_FALSE(AssignResource(sprites, kNewSpritePrefix, 7, 0));
  EXPECT_FALSE(AssignResource(sprites, kNewSpritePrefix, 0, 99));
  EXPECT_EQ(sprites.Count(), 7);
}

}  // namespace
}  // namespace lx
