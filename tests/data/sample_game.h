// A small game with every kind of resource and record feature, for the game
// data tests.
#pragma once

#include <memory>

#include "data/game_data.h"
#include "data/game_file.h"
#include "data/stream.h"

namespace lx::test {

// The seed is added after the multiply, so equal sizes and seeds give equal images while different
// seeds differ in every pixel; tests use this to tell which image came back.
inline CBitmap32 Pattern(int32_t w, int32_t h, uint32_t seed) {
  CBitmap32 image(w, h);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<uint32_t>(i * 2654435761u + seed);
  }
  return image;
}

// Sets every field to a non-default value so a round trip covers them all; kinds beyond
// argument_count are filled too.
inline std::unique_ptr<CAction> MakeAction(int32_t kind, std::string code) {
  auto a = std::make_unique<CAction>();
  a->library_id = 1;
  a->action_id = 603;
  a->kind = kind;
  a->may_be_relative = true;
  a->is_question = false;
  a->may_apply_to_others = true;
  a->execution_type = kExecuteCode;
  a->code = std::move(code);
  a->argument_count = 2;
  a->argument_kinds = {1, 0, 2, 15, 0, 0, 0, 0};
  a->applies_to = -2;
  a->relative = true;
  a->argument_texts[0] = "score";
  a->argument_texts[1] = "10";
  a->is_not = true;
  return a;
}

inline void FillSampleGame(GameData& g) {
  // Clearing first makes the result independent of what the game held before.
  g.Clear();
  g.debug_mode = true;
  g.game_id = 424242;
  // Sixteen distinct bytes, so a GUID lost or reordered in the round trip shows up.
  for (int i = 0; i < 16; ++i) g.game_guid[i] = static_cast<uint8_t>(0xA0 + i);

  GameSettings& st = g.settings;
  st.full_screen = true;
  st.scaling = -1;
  st.colour_outside_room = 0x123456;
  st.set_resolution = true;
  st.colour_depth = 2;
  st.resolution = 3;
  st.frequency = 5;
  st.esc_ends_game = false;
  st.priority = 2;
  st.bar_back_image = Pattern(4, 2, 1);
  // The missing front bar image covers the absent-image case, which must stay absent after
  // reading.
  st.bar_front_image = std::nullopt;
  st.loading_image = Pattern(3, 3, 2);
  st.loading_image_alpha = 254;
  st.uninitialised_are_0 = true;
  st.constants = {{"MAX_LIVES", "3"}, {"GREETING", "\"hi\""}};

  auto sound = std::make_unique<CSound>();
  sound->kind = 1;
  sound->file_type = ".wav";
  sound->file_name = "boom.wav";
  sound->data = std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 1, 2};
  sound->effects = 16 | 2;
  sound->volume = 0.75;
  sound->pan = -0.5;
  sound->preload = false;
  g.sounds.Add("snd_boom", std::move(sound));
  // A null, nameless entry leaves a gap in the list; sprites, scripts and rooms have one too.
  g.sounds.Add("", nullptr);
  auto silent = std::make_unique<CSound>();
  silent->kind = 3;
  g.sounds.Add("snd_none", std::move(silent));

  auto sprite = std::make_unique<CSprite>();
  sprite->width = 8;
  sprite->height = 6;
  sprite->bbox_left = 1;
  sprite->bbox_right = 6;
  sprite->bbox_bottom = 5;
  sprite->bbox_top = 2;
  sprite->bbox_kind = 2;
  sprite->precise = false;
  sprite->transparent = false;
  sprite->smooth_edges = true;
  sprite->xorigin = 4;
  sprite->yorigin = -3;
  // The empty middle frame covers a frame that does not exist, between two real frames.
  sprite->frames = {Pattern(8, 6, 10), CBitmap32(), Pattern(8, 6, 11)};
  sprite->texture_ids = {-1, -1, -1};
  g.sprites.Add("", nullptr);
  g.sprites.Add("spr_player", std::move(sprite));
  g.sprites.Add("spr_empty", std::make_unique<CSprite>());

  auto back = std::make_unique<CBackground>();
  back->width = 5;
  back->height = 4;
  back->transparent = true;
  back->preload_texture = true;
  back->image = Pattern(5, 4, 20);
  g.backgrounds.Add("bg_sky", std::move(back));
  auto noimage = std::make_unique<CBackground>();
  // A width with no image covers a background that has no pixels.
  noimage->width = 10;
  g.backgrounds.Add("bg_none", std::move(noimage));

  auto path = std::make_unique<CPath>();
  path->kind = 1;
  path->closed = false;
  path->precision = 6;
  path->points = {{0, 0, 100}, {10.5, -3.25, 50}, {20, 20, 200}};
  g.paths.Add("path_loop", std::move(path));

  auto script = std::make_unique<CScript>();
  // The byte above 0x7F and the newline check that the source is carried byte for byte.
  script->source = "return argument0 + 1; // \xe9\n";
  g.scripts.Add("scr_inc", std::move(script));
  g.scripts.Add("", nullptr);
  g.scripts.Add("scr_empty", std::make_unique<CScript>());

  auto font = std::make_unique<CFont>();
  font->font_name = "Arial";
  font->size = 14;
  font->bold = true;
  font->first = 40;
  font->last = 90;
  for (int i = 0; i < 256; ++i) font->glyphs[i] = {i, i + 1, 3, 9, 4, -1};
  font->sheet_width = 16;
  font->sheet_height = 8;
  // 16 by 8 gives 128 bytes, one per sheet pixel.
  font->sheet.resize(128);
  for (size_t i = 0; i < font->sheet.size(); ++i) font->sheet[i] = static_cast<uint8_t>(i * 3);
  g.fonts.Add("fnt_main", std::move(font));

  auto timeline = std::make_unique<CTimeLine>();
  RMoment m0;
  m0.step = 0;
  m0.event.actions.push_back(MakeAction(kActionCode, ""));
  RMoment m10;
  m10.step = 10;
  timeline->moments.push_back(std::move(m0));
  timeline->moments.push_back(std::move(m10));
  g.timelines.Add("tl_intro", std::move(timeline));

  auto parent = std::make_unique<CObject>();
  parent->EventSlot(kEventCreate, 0)->actions.push_back(MakeAction(kActionVariable, ""));
  g.objects.Add("obj_parent", std::move(parent));
  auto object = std::make_unique<CObject>();
  object->sprite = 1;
  object->solid = true;
  object->visible = false;
  object->depth = -100;
  object->persistent = true;
  // Parent 0 is obj_parent, the first object added.
  object->parent = 0;
  object->mask = 2;
  object->EventSlot(kEventAlarm, 11)->actions.push_back(MakeAction(kActionBeginBlock, "x = 1"));
  object->EventSlot(kEventCollision, 0)->actions.push_back(MakeAction(kActionCode, "y += 2"));
  object->EventSlot(kEventKeyRelease, 37);  // a slot without actions
  object->EventSlot(kEventKeyboard, 1)->actions.push_back(MakeAction(kActionElse, ""));
  g.objects.Add("obj_player", std::move(object));

  auto room = std::make_unique<CRoom>();
  room->caption = "Level 1";
  room->width = 800;
  room->height = 600;
  room->speed = 60;
  room->persistent = true;
  room->background_colour = 0x00FF00;
  room->draw_background_colour = false;
  room->creation_code = "global.level = 1;";
  room->backgrounds[0].visible = true;
  room->backgrounds[0].background = 0;
  room->backgrounds[0].x = 3;
  room->backgrounds[0].y = -4;
  room->backgrounds[0].hspeed = 2;
  room->backgrounds[0].vspeed = -1;
  room->backgrounds[0].tile_vertically = false;
  // The stretch is over bg_sky (5 by 4), which is why the round-trip test expects an xscale of 800
  // / 5 = 160.
  room->backgrounds[0].stretch = true;
  room->backgrounds[7].foreground = true;
  room->views_enabled = true;
  room->views[1].visible = true;
  room->views[1].view_x = 10;
  room->views[1].port_width = 320;
  room->views[1].hborder = 64;
  room->views[1].vspeed = 8;
  room->views[1].follow = 1;
  // Each record is x, y, object, id, creation code.
  room->instance_records = {{16, 32, 1, 100001, "speed = 3;"}, {48, 32, 0, 100002, ""}};
  RTile tile;
  tile.x = 64;
  tile.y = 96;
  tile.background = 0;
  tile.left = 1;
  tile.top = 2;
  tile.width = 3;
  tile.height = 4;
  tile.depth = -5;
  tile.id = 10000001;
  room->tiles = {tile};
  g.rooms.Add("room_first", std::move(room));
  g.rooms.Add("", nullptr);
  g.rooms.Add("room_second", std::make_unique<CRoom>());
  // These match the highest instance and tile ids used above.
  g.last_instance_id = 100002;
  g.last_tile_id = 10000001;

  g.game_info.background_colour = 0xE0FFFF;
  g.game_info.show_in_game_window = true;
  g.game_info.caption = "Help me";
  g.game_info.left = 10;
  g.game_info.width = 320;
  g.game_info.stay_on_top = true;
  g.game_info.freeze_game = false;
  g.game_info.text = "{\\rtf1 Hello}";

  g.library_init_code = {"global.lib = 1;", ""};
  // Rooms 2 and 0, skipping the null slot 1.
  g.room_order = {2, 0};
}

// The body bytes of a game: equal bytes mean equal data.
inline std::vector<uint8_t> BodyBytes(const GameData& g) {
  CStream s;
  WriteGameBody(g, s);
  return s.TakeData();
}

}  // namespace lx::test
