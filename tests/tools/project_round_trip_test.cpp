// Packing and unpacking in-process: what a project means, and that a game
// survives the trip through a project folder byte for byte.
#include <gtest/gtest.h>

#include <cmath>

#include "data/game_file.h"
#include "data/sample_game.h"
#include "data/stream.h"
#include "tools/action_json.h"
#include "tools/pack_tool.h"
#include "tools/project_error.h"
#include "tools/project_reader.h"
#include "tools/project_writer.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

// Reads an in-memory project and writes it as a game file; tests compare its result with
// PackProject's, so both must give the same bytes for the same project.
std::vector<uint8_t> PackFiles(const ProjectFileMap& files) {
  GameData data;
  GameFileOptions options;
  ReadProject(MemoryProjectFiles(files), data, options);
  // The prefix is set after ReadProject, so the written file starts with the launcher stub
  // whatever reading the project put in the options.
  options.prefix = LauncherStub();
  return WriteGameFile(data, options);
}

GameData LoadGame(const std::vector<uint8_t>& file) {
  GameData data;
  GameFileOptions container;
  // Unpack-style loading also fills the container options; this helper keeps only the game data.
  LoadGameForUnpack(file, "game", data, container);
  return data;
}

TEST(ProjectRoundTrip, EveryKindProjectPacksUnpacksAndPacksToTheSameBytes) {
  const std::string project = test::FixturePath("every_kind");
  std::vector<uint8_t> game = PackProject(project);
  // Determinism is checked first, since every byte comparison below relies on it.
  EXPECT_EQ(PackProject(project), game) << "packing twice must give the same bytes";

  ProjectFileMap files = UnpackGame(game, "every_kind.lxg");
  // Unpacking must be deterministic too, because the file maps are compared as whole values.
  EXPECT_EQ(UnpackGame(game, "every_kind.lxg"), files) << "unpacking twice must agree";
  // Packing the unpacked files in memory gives the original game exactly.
  EXPECT_EQ(PackFiles(files), game);

  // Unpacking keeps the project's own layout where it can.
  for (const char* path : {"scripts/scr_add.lxs", "sprites/spr_wall.png", "sprites/spr_walk/3.png",
                           "objects/obj_player/keyboard_left.lxs", "timelines/tl_intro/0.lxs",
                           "rooms/room_level.lxs", "files/data.ini", "information.rtf"}) {
    // Each path is one the fixture project uses, so the unpacker chose the same names and
    // per-frame, per-event and per-moment files.
    EXPECT_TRUE(files.count(path)) << path;
  }
  // A blank frame gets no PNG, yet its slot survives, as the walk sprite checks below show.
  EXPECT_EQ(files.count("sprites/spr_walk/2.png"), 0u) << "frame 2 is blank";
}

// The project means what the format document says, not just something that
// survives the round trip.
TEST(ProjectRoundTrip, EveryKindProjectMeansWhatItSays) {
  GameData g = LoadGame(PackProject(test::FixturePath("every_kind")));

  EXPECT_EQ(g.game_id, 7007);
  EXPECT_EQ(g.game_guid[0], 0x00);
  EXPECT_EQ(g.game_guid[15], 0xFF);
  EXPECT_EQ(g.settings.scaling, -1);
  // A project colour of #102030 therefore arrives as 0x302010.
  EXPECT_EQ(g.settings.colour_outside_room, 0x302010) << "#RRGGBB is stored as 0xBBGGRR";
  EXPECT_FALSE(g.settings.esc_ends_game);
  ASSERT_TRUE(g.settings.bar_front_image);
  EXPECT_EQ(g.settings.bar_front_image->At(0, 0), 0xFF00C800u);
  // Only the images the project gives are present; the back bar image stays absent.
  EXPECT_FALSE(g.settings.bar_back_image);
  ASSERT_TRUE(g.settings.loading_image);
  EXPECT_EQ(g.settings.loading_image->At(1, 1) >> 24, 128u);
  ASSERT_EQ(g.settings.constants.size(), 2u);
  EXPECT_EQ(g.settings.constants[1].first, "TITLE");
  EXPECT_EQ(g.settings.constants[1].second, "\"Every kind\"");

  // Sounds: the file's bytes, its type and name taken from the file.
  ASSERT_EQ(g.sounds.Count(), 4);
  // Sound ids keep their gaps: four slots, with slot 1 empty.
  EXPECT_FALSE(g.sounds.Exists(1));
  const CSound* jump = g.sounds.Get(0);
  EXPECT_EQ(jump->kind, 0);
  EXPECT_EQ(jump->file_type, ".wav");
  EXPECT_EQ(jump->file_name, "snd_jump.wav");
  EXPECT_EQ(*jump->data, test::ReadBytes(test::FixturePath("every_kind/sounds/snd_jump.wav")));
  const CSound* theme = g.sounds.Get(2);
  EXPECT_EQ(theme->kind, 1);
  // Effects are bit flags; 2 | 16 is 18.
  EXPECT_EQ(theme->effects, 2 | 16);
  EXPECT_DOUBLE_EQ(theme->pan, -0.25);
  const CSound* silence = g.sounds.Get(3);
  EXPECT_EQ(silence->kind, 3);
  // A sound may have no data yet still keep its file name.
  EXPECT_FALSE(silence->data);
  EXPECT_EQ(silence->file_name, "silence.mp3");

  // Sprites: the automatic box hugs the visible pixels; blank frames keep
  // their place.
  const CSprite* wall = g.sprites.Get(0);
  EXPECT_EQ(wall->width, 8);
  // In the 8-pixel-wide wall sprite the box runs from column 2 to 5 and row 1 to 6, the extent of
  // the visible pixels.
  EXPECT_EQ(
      std::vector<int32_t>({wall->bbox_left, wall->bbox_top, wall->bbox_right, wall->bbox_bottom}),
      std::vector<int32_t>({2, 1, 5, 6}));
  const CSprite* walk = g.sprites.Get(1);
  ASSERT_EQ(walk->frame_count(), 4);
  EXPECT_TRUE(walk->frames[1].exists);
  // Frame 2 is blank, so it has no PNG in the project, yet it still counts among the four frames.
  EXPECT_FALSE(walk->frames[2].exists);
  EXPECT_EQ(walk->xorigin, 3);
  EXPECT_FALSE(walk->precise);
  const CSprite* none = g.sprites.Get(2);
  // A sprite without frames still keeps the box settings the project gives.
  EXPECT_EQ(none->frame_count(), 0);
  EXPECT_EQ(none->bbox_kind, 2);
  EXPECT_EQ(none->bbox_right, 8);

  const CBackground* plain = g.backgrounds.Get(1);
  EXPECT_FALSE(plain->image);
  EXPECT_EQ(plain->width, 64);

  const CPath* curve = g.paths.Get(1);
  EXPECT_EQ(curve->kind, 1);
  EXPECT_FALSE(curve->closed);
  ASSERT_EQ(curve->points.size(), 2u);
  EXPECT_EQ(curve->points[0], (RPathPoint{0.5, -1.25, 100}));
  EXPECT_EQ(g.paths.Get(0)->points[2].speed, 50);

  // A script file with bare line feeds becomes CR LF in the game.
  EXPECT_EQ(g.scripts.Get(0)->source, "return argument0 + argument1;\r\n");
  EXPECT_NE(g.scripts.Get(2)->source.find("caf\xe9"), std::string::npos);

  const CFont* font = g.fonts.Get(0);
  EXPECT_EQ(font->font_name, "Liberation Sans");
  EXPECT_EQ(font->glyphs[66], (RGlyph{4, 0, 4, 4, 5, -1}));
  EXPECT_EQ(font->sheet_width, 8);
  // In an 8-pixel-wide sheet, pixel (3, 1) sits at index 1 * 8 + 3 = 11, and its value must equal
  // the PNG's grey level, 3 * 32 + 1 = 97.
  EXPECT_EQ(font->sheet[1 * 8 + 3], 3 * 32 + 1) << "the sheet is the PNG's grey levels";

  // Time lines: moments from files and JSON, in step order.
  const CTimeLine* intro = g.timelines.Get(0);
  // The moments come out sorted by step, 0 then 30, whether they came from files or from JSON.
  ASSERT_EQ(intro->moments.size(), 3u);
  EXPECT_EQ(intro->moments[0].step, 0);
  EXPECT_EQ(intro->moments[1].step, 30);
  EXPECT_EQ(intro->moments[1].event.actions[0]->kind, kActionRepeat);
  EXPECT_EQ(intro->moments[1].event.actions[0]->argument_texts[0], "3");
  EXPECT_EQ(intro->moments[2].event.actions[0]->argument_texts[0], "instance_destroy();");

  const CObject* player = g.objects.Get(1);
  EXPECT_EQ(player->sprite, 1);
  EXPECT_EQ(player->mask, 0);
  const CEvent* collision = player->FindEvent(kEventCollision, 0);
  ASSERT_TRUE(collision);
  ASSERT_EQ(collision->actions.size(), 2u);
  EXPECT_EQ(collision->actions[0]->function_name, "action_bounce");
  EXPECT_EQ(collision->actions[0]->execution_type, kExecuteFunction);
  EXPECT_EQ(collision->actions[0]->argument_count, 2);
  EXPECT_EQ(collision->actions[1]->kind, kActionVariable);
  EXPECT_TRUE(collision->actions[1]->relative);
  ASSERT_TRUE(player->FindEvent(kEventKeyboard, 37));
  EXPECT_EQ(player->FindEvent(kEventKeyboard, 37)->actions[0]->argument_texts[0], "x -= 4;");
  // An event may exist with no actions, and it is kept.
  EXPECT_EQ(player->FindEvent(kEventMouse, 4)->actions.size(), 0u);
  EXPECT_TRUE(player->FindEvent(kEventOther, 4));
  EXPECT_TRUE(player->FindEvent(kEventAlarm, 3));
  EXPECT_TRUE(player->FindEvent(kEventKeyRelease, 200));
  EXPECT_TRUE(player->FindEvent(kEventCreate, 0));
  const CEvent* press = player->FindEvent(kEventKeyPress, 32);
  ASSERT_TRUE(press);
  EXPECT_TRUE(press->actions[0]->is_question);
  EXPECT_TRUE(press->actions[0]->is_not);
  EXPECT_EQ(press->actions[3]->applies_to, 0);
  // Code files with bare line feeds are stored with the game's own CR LF.
  EXPECT_EQ(player->FindEvent(kEventStep, 2)->actions[0]->argument_texts[0],
            "if (x > room_width) x = 0;\r\n");
  // A parent is stored as the object's index.
  EXPECT_EQ(g.objects.Get(3)->parent, 1);

  // Rooms: ids are given in room order after the largest one the project
  // names; the counters follow.
  const CRoom* title = g.rooms.Get(0);
  EXPECT_EQ(title->backgrounds[0].background, 0);
  EXPECT_TRUE(title->backgrounds[0].stretch);
  EXPECT_EQ(title->instance_records[0].id, 200001);
  const CRoom* level = g.rooms.Get(1);
  EXPECT_EQ(level->creation_code, "room_caption = \"Level\";\r\n");
  EXPECT_EQ(level->backgrounds[1].y, -7);
  EXPECT_EQ(level->views[0].follow, 1);
  EXPECT_EQ(level->instance_records[0].creation_code, "lives = 3;");
  EXPECT_EQ(level->instance_records[1].id, 200003);
  EXPECT_EQ(level->instance_records[2].id, 200000);
  EXPECT_EQ(level->tiles[1].id, 10000002);
  // The counters equal the largest ids handed out, 200003 for instances and 10000002 for tiles.
  EXPECT_EQ(g.last_instance_id, 200003);
  EXPECT_EQ(g.last_tile_id, 10000002);
  // room_order need not follow the ids: room 1 comes before room 0.
  EXPECT_EQ(g.room_order, (std::vector<int32_t>{1, 0}));

  EXPECT_EQ(g.game_info.caption, "Help");
  EXPECT_EQ(g.game_info.text, "{\\rtf1 Every kind of resource.}\r\n");
  EXPECT_EQ(g.library_init_code, (std::vector<std::string>{"global.lib_ready = 1;"}));
}

TEST(ProjectRoundTrip, ContainerOptionsComeFromTheProject) {
  std::vector<uint8_t> game = PackProject(test::FixturePath("every_kind"));
  GameData data;
  GameFileOptions container;
  LoadGameForUnpack(game, "game", data, container);
  // The seed, overwrite flag and bundled files are container options, read back here from the
  // packed game.
  EXPECT_EQ(container.scramble_seed, 424242);
  EXPECT_TRUE(container.overwrite_files);
  ASSERT_EQ(container.files.size(), 2u);
  // Bundled files keep the project's order, readme.txt before data.ini, not name order.
  EXPECT_EQ(container.files[0].name, "readme.txt");
  EXPECT_EQ(container.files[1].name, "data.ini");
  // The game file opens with a shell script line, the launcher that makes it runnable.
  EXPECT_EQ(std::string(game.begin(), game.begin() + 10), "#!/bin/sh\n");
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Compares file by file, showing contents as text.
void ExpectSameFiles(const ProjectFileMap& actual, const ProjectFileMap& expected) {
  // Collects the map's keys in iteration order, so the two name lists can be compared directly.
  auto names = [](const ProjectFileMap& files) {
    std::vector<std::string> list;
    for (const auto& [path, bytes] : files) list.push_back(path);
    return list;
  };
  // Comparing the names first reports missing and extra files together.
  EXPECT_EQ(names(actual), names(expected));
  for (const auto& [path, bytes] : expected) {
    auto it = actual.find(path);
    // A missing file was already reported by the name comparison, so it is skipped here.
    if (it == actual.end()) continue;
    // Contents are compared as strings, so a failure prints readable text.
    EXPECT_EQ(std::string(it->second.begin(), it->second.end()),
              std::string(bytes.begin(), bytes.end()))
        << path;
  }
}

// A project written the way the unpacker writes one, its code files with
// bare line feeds as editors on Linux save them.
TEST(ProjectRoundTrip, PackedThenUnpackedProjectIsUnchanged) {
  // Code files use bare line feeds, one has no final line break, and room_main.lxs mixes CR LF, a
  // lone CR and LF; all must come back unchanged.
  const ProjectFileMap project = {
      {"game.json", Bytes(R"({
  "game_id": 5,
  "resources": {
    "scripts": ["scr_twice"],
    "timelines": ["tl_waves"],
    "objects": ["obj_ball", "obj_wall"],
    "rooms": ["room_main"]
  }
}
)")},
      {"scripts/scr_twice.lxs", Bytes("// doubles\nreturn argument0 * 2;\n")},
      {"timelines/tl_waves/30.lxs", Bytes("instance_create(0, 0, obj_ball);\n")},
      {"objects/obj_ball/create.lxs", Bytes("speed = 4;\n\ndirection = 45;\n")},
      {"objects/obj_ball/collision_obj_wall.lxs", Bytes("move_bounce_all(false);")},
      {"objects/obj_wall.json", Bytes(R"({
  "solid": true,
  "events": {
    "step": [
      {"kind": "variable", "variable": "hits", "value": "1", "relative": true},
      {"kind": "code", "file": "step/1.lxs"}
    ]
  }
}
)")},
      {"objects/obj_wall/step/1.lxs", Bytes("if (hits > 3) {\n  instance_destroy();\n}\n")},
      {"rooms/room_main.json", Bytes(R"({
  "instances": [
    {"x": 32, "y": 32, "object": "obj_ball", "code": "speed = 2;"}
  ]
}
)")},
      {"rooms/room_main.lxs", Bytes("room_caption = \"Main\";\r\nroom_speed = 60;\rx = 1;\n")},
  };
  std::vector<uint8_t> game = PackFiles(project);
  // Packing and then unpacking must return exactly the files written.
  ExpectSameFiles(UnpackGame(game, "game.lxg"), project);
  // The game holds the game's own line breaks, so its messages count lines
  // as the editor does.
  EXPECT_EQ(LoadGame(game).scripts.Get(0)->source, "// doubles\r\nreturn argument0 * 2;\r\n");

  // Every project the unpacker writes comes back the same.
  ProjectFileMap every_kind = UnpackGame(PackProject(test::FixturePath("every_kind")), "game");
  // A second round trip of the fixture's unpacked project must leave it unchanged.
  ExpectSameFiles(UnpackGame(PackFiles(every_kind), "game"), every_kind);
}

// Games whose code has bare line feeds (packed before they were converted)
// unpack into a project that keeps code files byte for byte.
TEST(ProjectRoundTrip, BareLineFeedsInAGameAreKept) {
  GameData g;
  // The game is built in memory with one script using bare line feeds and one using CR LF.
  g.scripts.Add("scr_lf", std::make_unique<CScript>());
  g.scripts.Get(0)->source = "a = 1;\nb = 2;\n";
  g.scripts.Add("scr_crlf", std::make_unique<CScript>());
  g.scripts.Get(1)->source = "a = 1;\r\n";
  // A room and its place in the room order complete the game.
  g.rooms.Add("room_a", std::make_unique<CRoom>());
  g.room_order = {0};
  GameFileOptions options;
  // The same launcher prefix as PackFiles, so the repacked file can be compared byte for byte.
  options.prefix = LauncherStub();
  std::vector<uint8_t> game = WriteGameFile(g, options);

  ProjectFileMap files = UnpackGame(game, "old.lxg");
  // Neither script is converted: the bare line feeds stay bare and the CR LF stays.
  EXPECT_EQ(files["scripts/scr_lf.lxs"], Bytes("a = 1;\nb = 2;\n"));
  EXPECT_EQ(files["scripts/scr_crlf.lxs"], Bytes("a = 1;\r\n"));
  std::string game_json(files["game.json"].begin(), files["game.json"].end());
  // The unpacker records keep mode in game.json, so packing again does not turn the line feeds
  // into CR LF.
  EXPECT_NE(game_json.find("\"code_line_breaks\": \"keep\""), std::string::npos) << game_json;
  // The project packs back into the very same game file.
  EXPECT_EQ(PackFiles(files), game);
  ExpectSameFiles(UnpackGame(PackFiles(files), "old.lxg"), files);
}

// A game made in memory with every odd corner the records allow unpacks into
// a project that packs back into the very same file.
TEST(ProjectRoundTrip, SampleGameSurvivesUnpackingExactly) {
  GameData g;
  test::FillSampleGame(g);
  // A constant whose name and value are not UTF-8.
  g.settings.constants.emplace_back("caf\xe9", "\"\xff\"");  // not UTF-8
  g.settings.constants.emplace_back("MAX_LIVES", "4");       // a name twice
  g.rooms.Get(0)->caption = "Level \xe9";
  CAction odd;
  odd.kind = 42;
  odd.execution_type = 1;  // a function with no name
  odd.argument_count = 2;
  odd.argument_texts[5] = "beyond the count";
  odd.applies_to = 12345;  // no such object
  // Event number 300 of the other kind carries the odd action.
  g.objects.Get(1)->EventSlot(kEventOther, 300)->actions.push_back(std::make_unique<CAction>(odd));

  GameFileOptions options;
  options.prefix = LauncherStub();
  // Container options at unusual values: a negative seed, no fillers of one kind, extracted files
  // kept, and bundled files not in name order, one of them empty.
  options.scramble_seed = -77;
  options.filler_count_a = 0;
  options.filler_count_b = 9;
  options.remove_extracted_files = false;
  options.folder_choice = 0;
  options.first_file_contents = {1, 2, 3, 4, 5};
  options.files = {{"zeta.txt", {'z'}}, {".hidden", {}}, {"alpha.dat", {0, 1}}};
  std::vector<uint8_t> game = WriteGameFile(g, options);

  ProjectFileMap files = UnpackGame(game, "sample.lxg");
  // The unpacked project must carry all of these to reproduce the file byte for byte.
  EXPECT_EQ(PackFiles(files), game);
}

TEST(ProjectRoundTrip, OddActionsReadBackExactly) {
  std::vector<CAction> actions;
  // Each action below is a shape the short JSON forms could lose: templates altered, counts that
  // disagree with the kind, a negative kind.
  actions.push_back(ActionTemplate(kActionCode));
  CAction code_with_extra = ActionTemplate(kActionCode);
  // A code action with text in a second argument slot.
  code_with_extra.argument_texts[1] = "second";
  actions.push_back(code_with_extra);
  CAction variable = ActionTemplate(kActionVariable);
  variable.argument_count = 5;
  actions.push_back(variable);
  CAction normal;
  normal.function_name = "action_sound";
  normal.execution_type = kExecuteNothing;  // against what the name implies
  actions.push_back(normal);
  CAction code_text;
  code_text.code = "return 1;";
  code_text.argument_kinds = {0, 0, 0, 0, 0, 0, 0, 9};
  actions.push_back(code_text);
  CAction repeat = ActionTemplate(kActionRepeat);
  repeat.argument_count = 0;
  actions.push_back(repeat);
  CAction negative;
  negative.kind = -3;
  negative.argument_count = 8;
  // Every argument slot holds the single byte 0x80, which is not valid UTF-8 alone.
  for (auto& t : negative.argument_texts) t = "\x80";
  actions.push_back(negative);

  ActionWriteContext write;
  // Object 0 is named "self", so the writer must keep it apart from a keyword with the same
  // spelling.
  write.object_name = [](int32_t i) -> std::optional<std::string> {
    if (i == 0) return "self";  // an object that shadows the keyword
    return std::nullopt;
  };
  ActionReadContext read;
  // The read side maps the name "self" back to 0 and any other name to -1.
  read.object_index = [](std::string_view name) { return name == "self" ? 0 : -1; };
  for (size_t i = 0; i < actions.size(); ++i) {
    // Each action is tried with four targets; 7 has no name in the write context.
    for (int32_t target : {-1, -2, 0, 7}) {
      actions[i].applies_to = target;
      Json j = WriteAction(actions[i], write);
      auto back = ReadAction(JsonRef(j, "", ""), read);
      // On a mismatch the JSON text is printed with the action index and the target.
      EXPECT_TRUE(SameAction(*back, actions[i])) << i << " " << target << " " << j.dump();
    }
  }
  // The common cases stay short.
  EXPECT_EQ(WriteAction(*MakeCodeAction("x = 1;"), write).dump(),
            R"({"kind":"code","code":"x = 1;"})");
}

TEST(ProjectRoundTrip, UnpackRefusesWhatAProjectCannotHold) {
  struct Case {
    const char* what;
    // spoil alters a valid sample game into one the project format cannot express.
    std::function<void(GameData&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"name with a slash", [](GameData& g) { g.sprites.Add("a/b", std::make_unique<CSprite>()); },
       "cannot hold '/'"},
      {"name used twice",
       [](GameData& g) { g.scripts.Add("scr_inc", std::make_unique<CScript>()); }, "same name"},
      {"name of digits", [](GameData& g) { g.rooms.Add("123", std::make_unique<CRoom>()); },
       "only digits"},
      {"empty name", [](GameData& g) { g.paths.Add("", std::make_unique<CPath>()); },
       "cannot be empty"},
      {"infinite point", [](GameData& g) { g.paths.Get(0)->points[0].x = INFINITY; },
       "not a finite number"},
  };
  for (const Case& c : cases) {
    GameData g;
    test::FillSampleGame(g);
    c.spoil(g);
    // Written with default options, with no launcher prefix.
    std::vector<uint8_t> game = WriteGameFile(g, GameFileOptions());
    try {
      // UnpackGame must throw; returning at all counts as a failure.
      UnpackGame(game, "odd.lxg");
      ADD_FAILURE() << c.what << ": unpacked";
    } catch (const ProjectError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
      // The error names the game file as given to UnpackGame.
      EXPECT_EQ(e.file(), "odd.lxg");
    }
  }
}

TEST(ProjectRoundTrip, NormalizingKeepsTheMeaning) {
  GameData g;
  test::FillSampleGame(g);
  // NormalizeForProject must turn this record without pixels into an absent image.
  g.backgrounds.Get(1)->image = CBitmap32();  // a record without pixels
  // A frame built as CBitmap32(0, 5) must end up marked as not existing.
  g.sprites.Get(1)->frames[0] = CBitmap32(0, 5);
  // With the bar hidden, its images are dropped.
  g.settings.show_loading_bar = false;  // the bar images are not stored then
  NormalizeForProject(g);
  EXPECT_FALSE(g.backgrounds.Get(1)->image);
  EXPECT_FALSE(g.sprites.Get(1)->frames[0].exists);
  EXPECT_FALSE(g.settings.bar_back_image);
  // The loading image does not depend on the bar setting and is kept.
  EXPECT_TRUE(g.settings.loading_image) << "the loading image is stored either way";
}

}  // namespace
}  // namespace lx
