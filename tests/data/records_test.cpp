// Every record reader against a record written field by field in the
// documented order, plus the version checks and write/read round trips.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "data/resource_list.h"
#include "data/stream.h"
#include "data/unscramble.h"
#include "sample_game.h"

namespace lx {
namespace {

// A record under construction: values go in as the table lists them.
struct Raw {
  // Holds the bytes under construction; each helper appends through the stream's own writer, so
  // the encoding matches what the readers expect.
  CStream s;
  Raw& I(int32_t v) {
    s.WriteInt(v);
    return *this;
  }
  Raw& R(double v) {
    s.WriteReal(v);
    return *this;
  }
  Raw& S(std::string_view v) {
    s.WriteString(v);
    return *this;
  }
  Raw& Z(std::string_view v) {
    // Stores the text's bytes as a compressed block, for fields the readers take as compressed
    // data.
    s.WriteCompressed(reinterpret_cast<const uint8_t*>(v.data()), v.size());
    return *this;
  }
  CStream& Done() {
    // Rewinds so the reader under test starts at the first field; without it reading would begin
    // at the end of the stream.
    s.Seek(0);
    return s;
  }
};

// Serialises one record into a fresh stream and hands back its bytes.
template <typename T>
std::vector<uint8_t> Written(const T& record) {
  CStream s;
  record.Write(s);
  return s.TakeData();
}

// Write, read back, write again: the bytes must not change.
template <typename T>
void ExpectStableRoundTrip(const T& record) {
  std::vector<uint8_t> first = Written(record);
  CStream s(first);
  T back;
  ASSERT_TRUE(back.Read(s));
  // The reader must consume exactly what the writer produced, leaving nothing behind.
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(Written(back), first);
}

TEST(Records, SoundInFileOrder) {
  Raw r;
  // Version 600, kind, file type, file name, a 1 saying data follows, the compressed data,
  // effects, volume, pan, preload 0. Sample is not in the record and is expected to read back as
  // -1.
  r.I(600).I(2).S(".mid").S("tune.mid").I(1).Z("MThd").I(64).R(0.25).R(-1).I(0);
  CSound sound;
  ASSERT_TRUE(sound.Read(r.Done()));
  EXPECT_EQ(sound.kind, 2);
  EXPECT_EQ(sound.file_type, ".mid");
  EXPECT_EQ(sound.file_name, "tune.mid");
  ASSERT_TRUE(sound.data);
  EXPECT_EQ(std::string(sound.data->begin(), sound.data->end()), "MThd");
  EXPECT_EQ(sound.effects, 64);
  EXPECT_EQ(sound.volume, 0.25);
  EXPECT_EQ(sound.pan, -1);
  EXPECT_FALSE(sound.preload);
  EXPECT_EQ(sound.sample, -1);
  ExpectStableRoundTrip(sound);

  Raw nodata;
  // With the data flag 0 no block follows, so the next int is effects; the remaining fields are
  // effects 0, volume 1, pan 0 and preload 1, all of which must still be consumed.
  nodata.I(600).I(0).S("").S("").I(0).I(0).R(1).R(0).I(1);
  ASSERT_TRUE(sound.Read(nodata.Done()));
  EXPECT_FALSE(sound.data);
  EXPECT_TRUE(nodata.s.AtEnd());
}

TEST(Records, SpriteInFileOrderWithBoxLeftRightBottomTop) {
  Raw r;
  // Version 542, width 2, height 1, bbox 10 to 13, transparent 0, smooth 1, preload 0, bbox kind
  // 2, precise 0, origin (-5, 6), then a frame count of 2.
  r.I(542).I(2).I(1).I(10).I(11).I(12).I(13).I(0).I(1).I(0).I(2).I(0).I(-5).I(6).I(2);
  test::Pattern(2, 1, 5).WriteRecord(r.s);
  r.I(539);  // a frame of another version: empty, nothing more read
  CSprite sprite;
  ASSERT_TRUE(sprite.Read(r.Done()));
  EXPECT_TRUE(r.s.AtEnd());
  EXPECT_EQ(sprite.width, 2);
  EXPECT_EQ(sprite.height, 1);
  EXPECT_EQ(sprite.bbox_left, 10);
  EXPECT_EQ(sprite.bbox_right, 11);
  EXPECT_EQ(sprite.bbox_bottom, 12);
  EXPECT_EQ(sprite.bbox_top, 13);
  EXPECT_FALSE(sprite.transparent);
  EXPECT_TRUE(sprite.smooth_edges);
  EXPECT_FALSE(sprite.preload_texture);
  EXPECT_EQ(sprite.bbox_kind, 2);
  EXPECT_FALSE(sprite.precise);
  EXPECT_EQ(sprite.xorigin, -5);
  EXPECT_EQ(sprite.yorigin, 6);
  ASSERT_EQ(sprite.frame_count(), 2);
  EXPECT_EQ(sprite.frames[0], test::Pattern(2, 1, 5));
  EXPECT_FALSE(sprite.frames[1].exists);
  // Texture ids are not in the record; each frame gets -1.
  EXPECT_EQ(sprite.texture_ids, (std::vector<int32_t>{-1, -1}));
}

TEST(Records, BackgroundInFileOrder) {
  Raw r;
  // Version 543, width 7, height 3, transparent 1, smooth 0, preload 1, then 1 saying an image
  // record follows.
  r.I(543).I(7).I(3).I(1).I(0).I(1).I(1);
  test::Pattern(7, 3, 9).WriteRecord(r.s);
  CBackground b;
  ASSERT_TRUE(b.Read(r.Done()));
  EXPECT_EQ(b.width, 7);
  EXPECT_EQ(b.height, 3);
  EXPECT_TRUE(b.transparent);
  EXPECT_FALSE(b.smooth_edges);
  EXPECT_TRUE(b.preload_texture);
  ASSERT_TRUE(b.image);
  EXPECT_EQ(*b.image, test::Pattern(7, 3, 9));
  EXPECT_EQ(b.texture_id, -1);

  Raw none;
  // An image flag of 0 means nothing follows and the image stays empty; the round trip checks that
  // this empty case writes back identically.
  none.I(543).I(0).I(0).I(0).I(0).I(0).I(0);
  ASSERT_TRUE(b.Read(none.Done()));
  EXPECT_FALSE(b.image);
  ExpectStableRoundTrip(b);
}

TEST(Records, PathInFileOrder) {
  Raw r;
  // Version 530, kind 1, closed 0, precision 3, two points, each given as three reals: x, y,
  // speed.
  r.I(530).I(1).I(0).I(3).I(2).R(1.5).R(2.5).R(100).R(-4).R(8).R(25);
  CPath p;
  ASSERT_TRUE(p.Read(r.Done()));
  EXPECT_EQ(p.kind, 1);
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.precision, 3);
  EXPECT_EQ(p.points, (std::vector<RPathPoint>{{1.5, 2.5, 100}, {-4, 8, 25}}));
  ExpectStableRoundTrip(p);

  // Out-of-range kind and precision are stored as 0 and clamped.
  Raw odd;
  // Kind 7 and precision 12, then a point count of 0, so nothing further is read.
  odd.I(530).I(7).I(1).I(12).I(0);
  ASSERT_TRUE(p.Read(odd.Done()));
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.precision, 8);
}

TEST(Records, ScriptSourceIsUnscrambledWithTheScriptSeed) {
  CStream block;
  block.WriteString("show_message('hi')");
  // The source goes in as a string, is scrambled with kScriptSeed and two zeros, then is stored as
  // a compressed block; the reader must undo both steps.
  Scramble(block, kScriptSeed, 0, 0);
  Raw r;
  r.I(400);
  r.s.WriteCompressed(block);
  CScript script;
  ASSERT_TRUE(script.Read(r.Done()));
  EXPECT_EQ(script.source, "show_message('hi')");
  ExpectStableRoundTrip(script);
}

TEST(Records, FontInFileOrder) {
  Raw r;
  // Version 540, name, size 10, bold 0, italic 1, first 32, last 127, then six ints for each of
  // 256 glyphs.
  r.I(540).S("Courier").I(10).I(0).I(1).I(32).I(127);
  // Glyph c gets c, -c, 6, 11, 7, c % 3, so glyph 200 reads back as {200, -200, 6, 11, 7, 2}
  // because 200 % 3 is 2.
  for (int c = 0; c < 256; ++c) r.I(c).I(-c).I(6).I(11).I(7).I(c % 3);
  r.I(3).I(2);
  // Sheet width 3 and height 2 go with these six bytes, one per sheet pixel.
  r.Z(std::string("\x01\x02\x03\x04\x05\x06", 6));
  CFont f;
  ASSERT_TRUE(f.Read(r.Done()));
  EXPECT_EQ(f.font_name, "Courier");
  EXPECT_EQ(f.size, 10);
  EXPECT_FALSE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.first, 32);
  EXPECT_EQ(f.last, 127);
  EXPECT_EQ(f.glyphs[200], (RGlyph{200, -200, 6, 11, 7, 2}));
  EXPECT_EQ(f.sheet_width, 3);
  EXPECT_EQ(f.sheet_height, 2);
  EXPECT_EQ(f.sheet, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(f.texture, -1);
  ExpectStableRoundTrip(f);
}

void WriteRawAction(Raw& r, int32_t kinds, int32_t texts) {
  // Version 440, library 1, action 101, kind 7 (read as kActionCode), may be relative, not a
  // question, may apply to others, execution type 2 (kExecuteCode), function name, code, argument
  // count 3, then the kinds list length.
  r.I(440).I(1).I(101).I(7).I(1).I(0).I(1).I(2).S("action_move").S("x = 1").I(3).I(kinds);
  for (int i = 0; i < kinds; ++i) r.I(10 + i);
  // Applies to -2, relative 1, then the texts list length and its strings, then is_not 1.
  r.I(-2).I(1).I(texts);
  for (int i = 0; i < texts; ++i) r.S("t" + std::to_string(i));
  r.I(1);
}

TEST(Records, ActionInFileOrder) {
  Raw r;
  WriteRawAction(r, 3, 2);
  CAction a;
  ASSERT_TRUE(a.Read(r.Done()));
  EXPECT_TRUE(r.s.AtEnd());
  EXPECT_EQ(a.library_id, 1);
  EXPECT_EQ(a.action_id, 101);
  EXPECT_EQ(a.kind, kActionCode);
  EXPECT_TRUE(a.may_be_relative);
  EXPECT_FALSE(a.is_question);
  EXPECT_TRUE(a.may_apply_to_others);
  EXPECT_EQ(a.execution_type, kExecuteCode);
  EXPECT_EQ(a.function_name, "action_move");
  EXPECT_EQ(a.function, -1);
  EXPECT_EQ(a.code, "x = 1");
  EXPECT_EQ(a.argument_count, 3);
  // Only three kinds are written, so the other five slots stay zero.
  EXPECT_EQ(a.argument_kinds, (std::array<int32_t, 8>{10, 11, 12, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a.applies_to, -2);
  EXPECT_TRUE(a.relative);
  EXPECT_EQ(a.argument_texts[1], "t1");
  EXPECT_EQ(a.argument_texts[2], "");
  EXPECT_TRUE(a.is_not);
  ExpectStableRoundTrip(a);

  // Lists longer than eight are read through; the extra entries are dropped.
  Raw longer;
  WriteRawAction(longer, 10, 9);
  ASSERT_TRUE(a.Read(longer.Done()));
  EXPECT_TRUE(longer.s.AtEnd());
  // Kinds 10 to 19 are written; slot 7 keeps 17, and the last two are consumed but not stored.
  // Texts t0 to t8 behave the same way.
  EXPECT_EQ(a.argument_kinds[7], 17);
  EXPECT_EQ(a.argument_texts[7], "t7");
}

TEST(Records, ActionOfAnotherVersionIsBlankAndReadsNothingMore) {
  Raw r;
  // 441 is not the accepted 440: the read succeeds but resets the action to blanks and leaves
  // 12345 unread.
  r.I(441).I(12345);
  CAction a;
  a.kind = kActionExit;
  ASSERT_TRUE(a.Read(r.Done()));
  EXPECT_EQ(a.kind, kActionNormal);
  EXPECT_EQ(a.execution_type, kExecuteNothing);
  EXPECT_EQ(r.s.ReadInt(), 12345);
}

TEST(Records, ActionWithTooManyArgumentsFails) {
  // A count of -1 or 9 lies outside 0 to 8 and must make the read fail.
  for (int32_t count : {-1, 9}) {
    Raw r;
    r.I(440).I(1).I(1).I(0).I(0).I(0).I(0).I(1).S("f").S("").I(count).I(0).I(-1).I(0).I(0).I(0);
    CAction a;
    EXPECT_FALSE(a.Read(r.Done())) << count;
  }
}

// An event record: version, action count, actions.
void WriteRawEvent(Raw& r, int actions) {
  r.I(400).I(actions);
  for (int i = 0; i < actions; ++i) WriteRawAction(r, 0, 0);
}

TEST(Records, ObjectVersions400And430) {
  Raw v400;
  // Version 400, sprite 3, solid 1, visible 0, depth -7, persistent 1, parent 2, mask 4. Event
  // types 0 to 8 then follow, each a list of number/event pairs ended by -1.
  v400.I(400).I(3).I(1).I(0).I(-7).I(1).I(2).I(4);
  for (int type = 0; type <= 8; ++type) {
    // Type 2 gets alarm 5 with one action and alarm 0 with none; FindEvent(kEventAlarm, ...) finds
    // both later.
    if (type == 2) {
      v400.I(5);
      WriteRawEvent(v400, 1);
      v400.I(0);
      WriteRawEvent(v400, 0);
    }
    v400.I(-1);
  }
  v400.I(777);  // not part of the object: version 400 stops after type 8
  CObject o;
  ASSERT_TRUE(o.Read(v400.Done()));
  EXPECT_EQ(o.sprite, 3);
  EXPECT_TRUE(o.solid);
  EXPECT_FALSE(o.visible);
  EXPECT_EQ(o.depth, -7);
  EXPECT_TRUE(o.persistent);
  EXPECT_EQ(o.parent, 2);
  EXPECT_EQ(o.mask, 4);
  ASSERT_NE(o.FindEvent(kEventAlarm, 5), nullptr);
  EXPECT_EQ(o.FindEvent(kEventAlarm, 5)->actions.size(), 1u);
  ASSERT_NE(o.FindEvent(kEventAlarm, 0), nullptr);
  EXPECT_TRUE(o.FindEvent(kEventAlarm, 0)->actions.empty());
  // Alarm 1 was never written, so no slot exists for it.
  EXPECT_EQ(o.FindEvent(kEventAlarm, 1), nullptr);
  EXPECT_EQ(v400.s.ReadInt(), 777);

  Raw v430;
  // Version 430 adds a last event type after mask, 10 here, so the loop below covers types 0 to
  // 10.
  v430.I(430).I(-1).I(0).I(1).I(0).I(0).I(-1).I(-1).I(10);
  for (int type = 0; type <= 10; ++type) {
    if (type == kEventKeyRelease) {
      v430.I(2000000000);  // any number is fine and costs nothing
      WriteRawEvent(v430, 2);
    }
    v430.I(-1);
  }
  ASSERT_TRUE(o.Read(v430.Done()));
  EXPECT_TRUE(v430.s.AtEnd());
  EXPECT_EQ(o.FindEvent(kEventKeyRelease, 2000000000)->actions.size(), 2u);
  ExpectStableRoundTrip(o);

  Raw none;  // a last event type below 0: no event part at all
  none.I(430).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(-1).I(55);
  ASSERT_TRUE(o.Read(none.Done()));
  EXPECT_EQ(none.s.ReadInt(), 55);
}

TEST(Records, TimeLineInFileOrderSortedBySteps) {
  Raw r;
  // Version 500, two moments: step 30 with one action, then step 5 with none. The reader orders
  // them by step, so 5 comes first.
  r.I(500).I(2).I(30);
  WriteRawEvent(r, 1);
  r.I(5);
  WriteRawEvent(r, 0);
  CTimeLine t;
  ASSERT_TRUE(t.Read(r.Done()));
  ASSERT_EQ(t.moments.size(), 2u);
  EXPECT_EQ(t.moments[0].step, 5);
  EXPECT_EQ(t.moments[1].step, 30);
  EXPECT_EQ(t.moments[1].event.actions.size(), 1u);
  // The rewrite uses the sorted order, so its bytes differ from r's but stay stable on a second
  // pass.
  ExpectStableRoundTrip(t);
}

TEST(Records, RoomInFileOrder) {
  Raw r;
  // Version 541, caption, width, height, speed 45, persistent 1, colour, draw colour 0, creation
  // code, then a layer count of 2.
  r.I(541).S("Cap").I(320).I(200).I(45).I(1).I(0x112233).I(0).S("code();").I(2);
  // Ten ints per layer: visible, foreground, background, x, y, tile horizontally, tile vertically,
  // hspeed, vspeed, stretch.
  r.I(1).I(0).I(4).I(-10).I(20).I(0).I(1).I(3).I(-2).I(1);  // layer 0
  r.I(0).I(1).I(-1).I(0).I(0).I(1).I(0).I(0).I(0).I(0);     // layer 1
  // Views enabled, then a count of one view.
  r.I(1).I(1);
  // Fourteen ints per view, from visible through follow.
  r.I(1).I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(8).I(9).I(10).I(11).I(12).I(13);
  // Instance count 1: x, y, object, id and creation code.
  r.I(1).I(5).I(6).I(7).I(100009).S("hp = 3;");
  // Tile count 1: x, y, background, left, top, width, height, depth and id.
  r.I(1).I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(-8).I(10000003);
  CRoom room;
  ASSERT_TRUE(room.Read(r.Done()));
  EXPECT_TRUE(r.s.AtEnd());
  EXPECT_EQ(room.caption, "Cap");
  EXPECT_EQ(room.width, 320);
  EXPECT_EQ(room.height, 200);
  EXPECT_EQ(room.speed, 45);
  EXPECT_TRUE(room.persistent);
  EXPECT_EQ(room.background_colour, 0x112233);
  EXPECT_FALSE(room.draw_background_colour);
  EXPECT_EQ(room.creation_code, "code();");
  const CBack& b = room.backgrounds[0];
  EXPECT_TRUE(b.visible);
  EXPECT_FALSE(b.foreground);
  EXPECT_EQ(b.background, 4);
  EXPECT_EQ(b.x, -10);
  EXPECT_EQ(b.y, 20);
  EXPECT_FALSE(b.tile_horizontally);
  EXPECT_TRUE(b.tile_vertically);
  EXPECT_EQ(b.hspeed, 3);
  EXPECT_EQ(b.vspeed, -2);
  EXPECT_TRUE(b.stretch);
  // Blend, alpha, view angle and view 1's width of 640 are not in the record; they are defaults
  // left in place.
  EXPECT_EQ(b.blend, 0xFFFFFF);
  EXPECT_EQ(b.alpha, 1);
  EXPECT_TRUE(room.backgrounds[1].foreground);
  EXPECT_FALSE(room.backgrounds[2].visible);  // layers not stored keep defaults
  EXPECT_TRUE(room.views_enabled);
  const CView& v = room.views[0];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.view_x, 1);
  EXPECT_EQ(v.view_y, 2);
  EXPECT_EQ(v.view_width, 3);
  EXPECT_EQ(v.view_height, 4);
  EXPECT_EQ(v.port_x, 5);
  EXPECT_EQ(v.port_y, 6);
  EXPECT_EQ(v.port_width, 7);
  EXPECT_EQ(v.port_height, 8);
  EXPECT_EQ(v.hborder, 9);
  EXPECT_EQ(v.vborder, 10);
  EXPECT_EQ(v.hspeed, 11);
  EXPECT_EQ(v.vspeed, 12);
  EXPECT_EQ(v.follow, 13);
  EXPECT_EQ(v.angle, 0);
  EXPECT_EQ(room.views[1].view_width, 640);
  ASSERT_EQ(room.instance_records.size(), 1u);
  EXPECT_EQ(room.instance_records[0].x, 5);
  EXPECT_EQ(room.instance_records[0].y, 6);
  EXPECT_EQ(room.instance_records[0].object, 7);
  EXPECT_EQ(room.instance_records[0].id, 100009);
  EXPECT_EQ(room.instance_records[0].creation_code, "hp = 3;");
  ASSERT_EQ(room.tiles.size(), 1u);
  const RTile& t = room.tiles[0];
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 2);
  EXPECT_EQ(t.background, 3);
  EXPECT_EQ(t.left, 4);
  EXPECT_EQ(t.top, 5);
  EXPECT_EQ(t.width, 6);
  EXPECT_EQ(t.height, 7);
  EXPECT_EQ(t.depth, -8);
  EXPECT_EQ(t.id, 10000003);
  // Tile scale and visibility are not stored either.
  EXPECT_EQ(t.xscale, 1);
  EXPECT_TRUE(t.visible);
  ExpectStableRoundTrip(room);
}

TEST(Records, RoomStretchNeedsAnExistingSizedBackground) {
  ResourceList<CBackground> list;
  auto sized = std::make_unique<CBackground>();
  sized->width = 100;
  sized->height = 50;
  list.Add("sized", std::move(sized));
  list.Add("flat", std::make_unique<CBackground>());  // 0 by 0
  CRoom room;
  room.width = 300;
  room.height = 200;
  const std::pair<int32_t, bool> layers[] = {{0, true}, {1, true}, {9, true}, {0, false}};
  for (int i = 0; i < 4; ++i) {
    room.backgrounds[i].background = layers[i].first;
    room.backgrounds[i].stretch = layers[i].second;
  }
  // Layer 0 stretches the 100 by 50 background over a 300 by 200 room: 300 / 100 = 3 and 200 / 50
  // = 4. The flat background, a missing index 9 and an unstretched layer all keep scale 1.
  room.ApplyStretch(list);
  EXPECT_EQ(room.backgrounds[0].xscale, 3);
  EXPECT_EQ(room.backgrounds[0].yscale, 4);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(room.backgrounds[i].xscale, 1) << i;
    EXPECT_EQ(room.backgrounds[i].yscale, 1) << i;
  }
}

TEST(Records, RoomRejectsMoreThanEightLayersOrViews) {
  Raw layers;
  // A layer count of 9 is more than the eight slots, so the read fails.
  layers.I(541).S("").I(1).I(1).I(1).I(0).I(0).I(0).S("").I(9);
  CRoom room;
  EXPECT_FALSE(room.Read(layers.Done()));
  Raw views;
  // Zero layers, views off, then a view count of -1, which also fails.
  views.I(541).S("").I(1).I(1).I(1).I(0).I(0).I(0).S("").I(0).I(0).I(-1);
  EXPECT_FALSE(room.Read(views.Done()));
}

TEST(Records, GameInformationInFileOrder) {
  Raw r;
  // Version 600, colour, shown in the game window, caption, left -1, top 20, width 500, height
  // 300, border 0, sizeable 1, on top 1, freeze 0, then compressed text.
  r.I(600).I(0xABCDEF).I(1).S("Info").I(-1).I(20).I(500).I(300).I(0).I(1).I(1).I(0);
  r.Z("{\\rtf1 text}");
  GameInformation info;
  ASSERT_TRUE(info.Read(r.Done()));
  EXPECT_EQ(info.background_colour, 0xABCDEF);
  EXPECT_TRUE(info.show_in_game_window);
  EXPECT_EQ(info.caption, "Info");
  EXPECT_EQ(info.left, -1);
  EXPECT_EQ(info.top, 20);
  EXPECT_EQ(info.width, 500);
  EXPECT_EQ(info.height, 300);
  EXPECT_FALSE(info.show_border);
  EXPECT_TRUE(info.sizeable);
  EXPECT_TRUE(info.stay_on_top);
  EXPECT_FALSE(info.freeze_game);
  EXPECT_EQ(info.text, "{\\rtf1 text}");
  ExpectStableRoundTrip(info);
}

TEST(Records, WrongVersionsFail) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to these function pointers; each one reads into a fresh record.
    bool (*read)(CStream&);
  };
  const Case cases[] = {
      {"sound", [](CStream& s) { return CSound().Read(s); }},
      {"sprite", [](CStream& s) { return CSprite().Read(s); }},
      {"background", [](CStream& s) { return CBackground().Read(s); }},
      {"path", [](CStream& s) { return CPath().Read(s); }},
      {"script", [](CStream& s) { return CScript().Read(s); }},
      {"font", [](CStream& s) { return CFont().Read(s); }},
      {"time line", [](CStream& s) { return CTimeLine().Read(s); }},
      {"event", [](CStream& s) { return CEvent().Read(s); }},
      {"object", [](CStream& s) { return CObject().Read(s); }},
      {"room", [](CStream& s) { return CRoom().Read(s); }},
      {"game information", [](CStream& s) { return GameInformation().Read(s); }},
  };
  for (const Case& c : cases) {
    // Plenty of zeros behind the version so that only the version can fail.
    Raw r;
    // Version 1 is wrong for every record kind.
    r.I(1);
    for (int i = 0; i < 2000; ++i) r.I(0);
    EXPECT_FALSE(c.read(r.Done())) << c.what;
  }
  Raw object;  // a last event type above 10 is outside the format
  object.I(430).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(11).I(-1);
  EXPECT_FALSE(CObject().Read(object.Done()));
  Raw event;  // an action that fails makes its event fail
  // The action's argument count of 20 makes it fail, and the event fails with it.
  event.I(400).I(1).I(440).I(1).I(1).I(0).I(0).I(0).I(0).I(1).S("f").S("").I(20);
  EXPECT_FALSE(CEvent().Read(event.Done()));
}

TEST(Records, WholeGameRoundTrip) {
  GameData game;
  test::FillSampleGame(game);
  std::vector<uint8_t> bytes = test::BodyBytes(game);
  std::vector<uint8_t> file = WrapGameBody(CStream(bytes), GameFileOptions());
  GameData back;
  LoadOptions options;
  // File extraction is off, and every function name resolves to 0, so no function table is needed.
  options.extract_files = false;
  options.find_function = [](std::string_view) { return 0; };
  LoadResult result = LoadGameFile(file, options, back);
  ASSERT_TRUE(result.ok) << result.message;
  // Equal body bytes show that every field loaded back unchanged.
  EXPECT_EQ(test::BodyBytes(back), bytes);
  // Slot 0 was added as a null, nameless entry; once loaded, it reports "<undefined>".
  EXPECT_EQ(back.sprites.Name(0), "<undefined>");
  EXPECT_EQ(back.sprites.Find("spr_player"), 1);
  EXPECT_EQ(back.sprites.Get(1)->frames[2], test::Pattern(8, 6, 11));
  // room_first stretches bg_sky, 5 pixels wide, over an 800-wide room, and loading applies the
  // stretch.
  EXPECT_EQ(back.rooms.Get(0)->backgrounds[0].xscale, 800.0 / 5);
  EXPECT_EQ(back.settings.constants, game.settings.constants);
  EXPECT_EQ(back.game_guid, game.game_guid);
}

}  // namespace
}  // namespace lx
