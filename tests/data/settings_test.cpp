/*
 * Tests GameSettings reading and writing. Records are assembled field by field with the stream
 * writers, then read and compared. Loading-bar images appear only when the bar flag is set. A
 * wrong version returns false, while a truncated stream throws StreamReadError. The sample game's
 * settings must write back to identical bytes.
 */
#include "data/settings.h"

#include <gtest/gtest.h>

#include "data/stream.h"
#include "sample_game.h"

namespace lx {
namespace {

// Fields 2 to 22 of the record with the given loading-bar flag.
void WriteHead(CStream& s, bool bar) {
  s.WriteInt(600);
  for (int32_t v : {1, 1, 1, 0}) s.WriteInt(v);  // full screen .. show cursor
  s.WriteInt(250);                               // scaling
  for (int32_t v : {1, 1}) s.WriteInt(v);        // resize, on top
  s.WriteInt(0x0A0B0C);                          // colour outside room
  s.WriteInt(1);                                 // set resolution
  for (int32_t v : {2, 4, 3}) s.WriteInt(v);     // depth, resolution, frequency
  // No caption buttons and wait for vsync, then the F4, F1, Esc and F5/F6 options, all off.
  for (int32_t v : {1, 1, 0, 0, 0, 0}) s.WriteInt(v);
  s.WriteInt(1);  // priority
  s.WriteInt(1);  // freeze
  // When this flag is 1, the back and front bar images come next, before the loading image.
  s.WriteInt(bar ? 1 : 0);
}

void WriteTail(CStream& s) {
  s.WriteBool(true);  // transparent loading image
  s.WriteInt(254);
  for (int32_t v : {0, 0, 1, 1, 1}) s.WriteInt(v);  // scale bar .. uninitialised
  // Constant count, then name/value string pairs.
  s.WriteInt(2);
  for (const char* t : {"A", "1", "B", "'x'"}) s.WriteString(t);
}

TEST(Settings, ReadsFieldsInOrder) {
  CBitmap32 back = test::Pattern(2, 2, 1), front = test::Pattern(3, 1, 2),
            loading = test::Pattern(1, 4, 3);
  CStream s;
  WriteHead(s, true);
  // The images must come in this order: bar back, bar front, loading.
  s.WriteImage(&back);
  s.WriteImage(&front);
  s.WriteImage(&loading);
  WriteTail(s);
  // Reading 4242 afterwards shows that the reader stopped exactly at the end of the record.
  s.WriteInt(4242);  // whatever follows

  GameSettings g;
  s.Seek(0);
  ASSERT_TRUE(g.Read(s));
  EXPECT_EQ(s.ReadInt(), 4242);
  EXPECT_TRUE(g.full_screen);
  EXPECT_TRUE(g.interpolate);
  EXPECT_TRUE(g.no_border);
  EXPECT_FALSE(g.show_cursor);
  EXPECT_EQ(g.scaling, 250);
  EXPECT_TRUE(g.allow_resize);
  EXPECT_TRUE(g.always_on_top);
  EXPECT_EQ(g.colour_outside_room, 0x0A0B0C);
  EXPECT_TRUE(g.set_resolution);
  EXPECT_EQ(g.colour_depth, 2);
  EXPECT_EQ(g.resolution, 4);
  EXPECT_EQ(g.frequency, 3);
  EXPECT_TRUE(g.no_caption_buttons);
  EXPECT_TRUE(g.wait_vsync);
  EXPECT_FALSE(g.f4_switches_screen_mode);
  EXPECT_FALSE(g.f1_shows_information);
  EXPECT_FALSE(g.esc_ends_game);
  EXPECT_FALSE(g.f5_f6_save_load);
  EXPECT_EQ(g.priority, 1);
  EXPECT_TRUE(g.freeze_when_inactive);
  EXPECT_TRUE(g.show_loading_bar);
  EXPECT_EQ(g.bar_back_image, back);
  EXPECT_EQ(g.bar_front_image, front);
  EXPECT_EQ(g.loading_image, loading);
  EXPECT_TRUE(g.loading_image_transparent);
  EXPECT_EQ(g.loading_image_alpha, 254);
  EXPECT_FALSE(g.scale_bar_image);
  EXPECT_FALSE(g.display_errors);
  EXPECT_TRUE(g.log_errors);
  EXPECT_TRUE(g.abort_on_errors);
  EXPECT_TRUE(g.uninitialised_are_0);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(g.constants, (Pairs{{"A", "1"}, {"B", "'x'"}}));
}

TEST(Settings, WithoutLoadingBarTheLoadingImageFollowsDirectly) {
  CStream s;
  WriteHead(s, false);
  // With the flag 0 no bar images are written; this one null image is the absent loading image.
  s.WriteImage(nullptr);
  WriteTail(s);
  GameSettings g;
  g.bar_back_image = test::Pattern(1, 1, 0);  // reading starts from the defaults
  s.Seek(0);
  ASSERT_TRUE(g.Read(s));
  EXPECT_TRUE(s.AtEnd());
  EXPECT_FALSE(g.bar_back_image);
  EXPECT_FALSE(g.loading_image);
  EXPECT_EQ(g.loading_image_alpha, 254);

  // Writing honours the flag too.
  CStream out;
  g.Write(out);
  // Write must also leave out the bar images, giving the same bytes.
  EXPECT_EQ(out.data(), s.data());
}

TEST(Settings, DefaultsWrongVersionAndTruncation) {
  GameSettings g;
  EXPECT_TRUE(g.show_cursor);
  EXPECT_EQ(g.scaling, 100);
  EXPECT_EQ(g.colour_outside_room, 0xFFFFFF);
  EXPECT_EQ(g.loading_image_alpha, 255);
  EXPECT_TRUE(g.display_errors);

  CStream wrong;
  // 599 is one below the accepted 600, so Read returns false without throwing.
  wrong.WriteInt(599);
  wrong.Seek(0);
  EXPECT_FALSE(g.Read(wrong));

  GameSettings full;
  full.constants = {{"K", "2"}};
  CStream s;
  full.Write(s);
  std::vector<uint8_t> cut = s.data();
  // Dropping three bytes cuts into the end of the record, so the reader runs out of data and
  // throws.
  cut.resize(cut.size() - 3);
  CStream truncated(cut);
  EXPECT_THROW(g.Read(truncated), StreamReadError);
}

TEST(Settings, RoundTrip) {
  GameData game;
  test::FillSampleGame(game);
  CStream s;
  game.settings.Write(s);
  GameSettings back;
  s.Seek(0);
  ASSERT_TRUE(back.Read(s));
  CStream again;
  back.Write(again);
  EXPECT_EQ(again.data(), s.data());
  EXPECT_EQ(back.bar_back_image, game.settings.bar_back_image);
  // The sample has no front bar image, and it stays absent.
  EXPECT_FALSE(back.bar_front_image);
}

}  // namespace
}  // namespace lx
