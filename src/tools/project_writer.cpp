/*
 * Turns a GameData and its container options into a map from project paths to file bytes:
 * game.json, one JSON file per resource where needed, PNG images, raw sound data, and code files.
 * The Writer first checks and collects every resource name, then picks one line-break mode for all
 * code files, then builds game.json and writes each resource kind. Values equal to their defaults
 * are left out, so the files hold only what differs. References between resources are written by
 * name where a name exists. NormalizeForProject reshapes data the way the writer records it, and
 * FirstDifference names the first part where two games differ.
 */
#include "tools/project_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "data/stream.h"
#include "tools/action_json.h"
#include "tools/code_line_breaks.h"
#include "tools/event_keys.h"
#include "tools/json_access.h"
#include "graphics/font_raster.h"
#include "graphics/png_file.h"
#include "tools/project_error.h"
#include "tools/project_layout.h"
#include "tools/sprite_box.h"

namespace lx {

namespace {

// Base for instance ids: WriteIds treats ids as default when they run 100001, 100002, ... across
// the rooms.
constexpr int32_t kFirstInstanceId = 100000;
// Base for tile ids, counted the same way as instance ids: the first tile is expected to be
// 10000001.
constexpr int32_t kFirstTileId = 10000000;
// Indexed by CSound::kind through NamedInt; kinds outside 0..3 are written as plain numbers.
const char* const kSoundKinds[] = {"normal", "music", "3d", "multimedia"};
// Bit i of a sound's effects mask is written as kEffectNames[i]; the nine names cover mask 0x1FF.
const char* const kEffectNames[] = {"chorus",     "echo",      "flanger",    "gargle",     "reverb",
                                    "compressor", "equalizer", "distortion", "room_reverb"};
// Indexed by CSprite::bbox_kind through NamedInt.
const char* const kBoxKinds[] = {"automatic", "full", "manual"};

// Used only to build messages; quote marks inside `s` are not escaped.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Copies the characters byte for byte, with no encoding step.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Gives the table name for an in-range index, and the number otherwise; with kSoundKinds, 2 gives
// "3d", while 7 and -1 stay 7 and -1.
template <size_t N>
Json NamedInt(int32_t value, const char* const (&names)[N]) {
  if (value >= 0 && static_cast<size_t>(value) < N) return Json(names[value]);
  return Json(value);
}

// How the room record stores its reals.
int32_t StoredInt(double v) {
  // NaN is the only value not equal to itself, and it is stored as 0.
  if (!(v == v)) return 0;
  // Values out of int32 range, including the infinities, are clamped; for example 3e9 gives
  // 2147483647.
  if (v >= 2147483647.0) return 2147483647;
  // INT32_MIN is spelled -2147483647 - 1 because 2147483648 on its own does not fit in int.
  if (v <= -2147483648.0) return -2147483647 - 1;
  // lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(std::lround(v));
}

// An extension that can name the sound file on disk as it is.
bool IsPlainExtension(const std::string& type) {
  // Needs a dot followed by 1 to 16 characters. ".wav" passes, while "." and "wav" fail.
  if (type.size() < 2 || type.size() > 17 || type[0] != '.') return false;
  std::string lower;
  for (size_t i = 1; i < type.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(type[i]);
    // The cast to unsigned char keeps isalnum and tolower defined for bytes above 127. Only
    // letters, digits and '_' are allowed.
    if (!std::isalnum(c) && c != '_') return false;
    lower += static_cast<char>(std::tolower(c));
  }
  // ".json" in any case is refused because the data file name + ext would then be the same path as
  // the sound's name + ".json" metadata, and one would overwrite the other.
  return lower != "json";
}

// A bitmap counts as a picture only when it exists and both of its sizes are positive.
bool HasPixels(const CBitmap32& image) {
  return image.exists && image.width > 0 && image.height > 0;
}

// A name not yet in `used`: `base`, else base_2, base_3, ...
std::string UniqueName(std::set<std::string>& used, const std::string& base) {
  // The chosen name is added to `used`. For example, with "3" and "3_2" already taken, base "3"
  // gives "3_3".
  std::string name = base;
  for (int i = 2; used.count(name); ++i) name = base + "_" + std::to_string(i);
  used.insert(name);
  return name;
}

// Holds references to the game data and container options, which must outlive it. Run moves files_
// out at the end, so each Writer serves one Run.
class Writer {
 public:
  Writer(const GameData& data, const GameFileOptions& container)
      : data_(data), container_(container) {}

  // CollectNames must come first because RefValue and every Write* dereference names_.
  // ChooseLineBreaks must come before any PutCode. WriteIds must come before WriteRooms, which
  // reads the id flags it sets.
  ProjectFileMap Run() {
    CollectNames();
    ChooseLineBreaks();
    Json game = Json::object();
    game["game_id"] = data_.game_id;
    if (data_.game_guid != std::array<uint8_t, 16>{}) {
      static const char kHex[] = "0123456789abcdef";
      std::string guid;
      // Each byte becomes two lowercase hex digits, high nibble first; for example, byte 0x3A
      // gives "3a".
      for (uint8_t b : data_.game_guid) {
        guid += kHex[b >> 4];
        guid += kHex[b & 15];
      }
      game["game_guid"] = guid;
    }
    if (data_.debug_mode) game["debug_mode"] = true;
    game["resources"] = ResourceLists();
    WriteRoomOrder(game);
    WriteSettings(game);
    WriteGameInformation(game);
    // Each entry goes through TextValue into game.json, not into a code file.
    if (!data_.library_init_code.empty()) {
      Json list = Json::array();
      for (const std::string& code : data_.library_init_code) list.push_back(TextValue(code));
      game["library_init_code"] = list;
    }
    // The key is written only in keep mode; when it is absent, code files are in convert mode.
    if (line_breaks_ == CodeLineBreaks::kKeep) {
      game["code_line_breaks"] = std::string(kKeepLineBreaks);
    }
    WriteIds(game);
    WriteContainer(game);

    WriteSounds();
    WriteSprites();
    WriteBackgrounds();
    WritePaths();
    WriteScripts();
    WriteFonts();
    WriteTimeLines();
    WriteObjects();
    WriteRooms();
    // game.json is stored last, after every resource has added its files.
    PutJson(std::string(kGameJson), game);
    return std::move(files_);
  }

 private:
  // The ProjectError ends the whole write, so no partial map is ever returned.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw ProjectError("", "", "cannot unpack: " + problem);
  }

  // A later Put to the same path replaces the earlier bytes.
  void Put(const std::string& path, std::vector<uint8_t> bytes) { files_[path] = std::move(bytes); }
  void PutJson(const std::string& path, const Json& json) { Put(path, Bytes(DumpJson(json))); }
  // The text is converted according to line_breaks_, so this only gives the chosen form after
  // ChooseLineBreaks has run.
  void PutCode(const std::string& path, const std::string& code) {
    Put(path, Bytes(CodeToFile(code, line_breaks_)));
  }

  // Code files keep their bytes as they are only when some code the game
  // holds could not come back through the conversion of line feeds.
  void ChooseLineBreaks() {
    // A single code text that ConvertsBack rejects switches every code file to keep mode.
    auto keeps = [](const std::string& code) { return !ConvertsBack(code); };
    auto event_keeps = [&](const CEvent& event) {
      for (const auto& action : event.actions) {
        // Only code actions are checked, and argument_texts[0] is taken as their code.
        if (action->kind == kActionCode && keeps(action->argument_texts[0])) return true;
      }
      return false;
    };
    // Only code that can land in a code file is checked: scripts, time line moments, object events
    // and room creation code. Instance creation code and library init code go into JSON through
    // TextValue instead.
    bool keep = false;
    for (int32_t i = 0; i < data_.scripts.Count(); ++i) {
      if (const CScript* s = data_.scripts.Get(i)) keep = keep || keeps(s->source);
    }
    for (int32_t i = 0; i < data_.timelines.Count(); ++i) {
      if (const CTimeLine* t = data_.timelines.Get(i)) {
        for (const RMoment& m : t->moments) keep = keep || event_keeps(m.event);
      }
    }
    for (int32_t i = 0; i < data_.objects.Count(); ++i) {
      if (const CObject* o = data_.objects.Get(i)) {
        for (const auto& events : o->events) {
          for (const auto& [number, event] : events) keep = keep || event_keeps(event);
        }
      }
    }
    for (int32_t i = 0; i < data_.rooms.Count(); ++i) {
      if (const CRoom* r = data_.rooms.Get(i)) keep = keep || keeps(r->creation_code);
    }
    line_breaks_ = keep ? CodeLineBreaks::kKeep : CodeLineBreaks::kConvert;
  }

  std::string Folder(ResourceKind kind) const { return std::string(KindInfo(kind).folder); }

  // -1 becomes null. An index that NameOf names becomes that name, and any other index stays a
  // number. For example, room 3 named "start" gives "start".
  Json RefValue(ResourceKind kind, int32_t index) const {
    if (index == -1) return nullptr;
    if (auto name = names_.NameOf(kind, index)) return *name;
    return index;
  }

  // NaN and infinity have no JSON form, so they stop the write with a message.
  double Finite(double v, const std::string& what) const {
    if (!std::isfinite(v)) Fail(what + " is not a finite number");
    return v;
  }

  // Lets WriteAction refer to objects by name.
  ActionWriteContext Actions() const {
    ActionWriteContext c;
    c.object_name = [this](int32_t i) { return names_.NameOf(ResourceKind::kObject, i); };
    return c;
  }

  // Keeps one entry per slot, with an empty entry for an empty slot, so a position in names_ is
  // the resource index. Names must be unique only within a kind, since each kind has its own
  // folder.
  template <typename T>
  void CollectList(ResourceKind kind, const ResourceList<T>& list) {
    auto& names = names_.List(kind);
    std::set<std::string> seen;
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (!list.Exists(i)) {
        names.emplace_back();
        continue;
      }
      std::string name = list.Name(i);
      std::string problem;
      // A name that is not valid UTF-8 is shown as "?" in the message.
      std::string what = std::string(KindInfo(kind).word) + " " + std::to_string(i) + " " +
                         Quoted(IsValidUtf8(name) ? name : "?");
      if (!IsValidResourceName(name, problem)) Fail(what + ": " + problem);
      if (!seen.insert(name).second) {
        Fail(what + ": another " + std::string(KindInfo(kind).word) +
             " has the same name, and names become file names");
      }
      names.push_back(name);
    }
  }

  // Any failure comes from the first bad name in this kind order.
  void CollectNames() {
    CollectList(ResourceKind::kSound, data_.sounds);
    CollectList(ResourceKind::kSprite, data_.sprites);
    CollectList(ResourceKind::kBackground, data_.backgrounds);
    CollectList(ResourceKind::kPath, data_.paths);
    CollectList(ResourceKind::kScript, data_.scripts);
    CollectList(ResourceKind::kFont, data_.fonts);
    CollectList(ResourceKind::kTimeLine, data_.timelines);
    CollectList(ResourceKind::kObject, data_.objects);
    CollectList(ResourceKind::kRoom, data_.rooms);
  }

  // Kinds without slots are left out. Empty slots become null so that later names keep their
  // indices.
  Json ResourceLists() const {
    Json lists = Json::object();
    for (ResourceKind kind : kAllResourceKinds) {
      const auto& names = names_.List(kind);
      if (names.empty()) continue;
      Json list = Json::array();
      for (const auto& name : names) list.push_back(name ? Json(*name) : Json(nullptr));
      lists[std::string(KindInfo(kind).folder)] = list;
    }
    return lists;
  }

  // ---- game.json ----

  void WriteRoomOrder(Json& game) const {
    // The default order is every existing room by index. If room 1 is deleted from rooms 0..2, the
    // default is {0, 2}; a stored order of {2, 0} is written out as names.
    std::vector<int32_t> fallback;
    for (int32_t i = 0; i < data_.rooms.Count(); ++i) {
      if (data_.rooms.Exists(i)) fallback.push_back(i);
    }
    if (data_.room_order == fallback) return;
    Json order = Json::array();
    for (int32_t room : data_.room_order) order.push_back(RefValue(ResourceKind::kRoom, room));
    game["room_order"] = order;
  }

  // The PNG is written and its path returned only when the image has pixels.
  std::optional<std::string> SettingsImage(const std::optional<CBitmap32>& image,
                                           const std::string& path) {
    if (!image || !HasPixels(*image)) return std::nullopt;
    Put(path, EncodePng(*image));
    return path;
  }

  void WriteSettings(Json& game) {
    const GameSettings& s = data_.settings;
    // Default-constructed settings: each key is written only when the game's value differs from
    // it.
    const GameSettings d;
    Json j = Json::object();
    auto flag = [&](const char* key, bool v, bool dv) {
      if (v != dv) j[key] = v;
    };
    auto number = [&](const char* key, int32_t v, int32_t dv) {
      if (v != dv) j[key] = v;
    };
    flag("full_screen", s.full_screen, d.full_screen);
    flag("interpolate", s.interpolate, d.interpolate);
    flag("no_border", s.no_border, d.no_border);
    flag("show_cursor", s.show_cursor, d.show_cursor);
    number("scaling", s.scaling, d.scaling);
    flag("allow_resize", s.allow_resize, d.allow_resize);
    flag("always_on_top", s.always_on_top, d.always_on_top);
    if (s.colour_outside_room != d.colour_outside_room) {
      j["colour_outside_room"] = ColourValue(s.colour_outside_room);
    }
    flag("set_resolution", s.set_resolution, d.set_resolution);
    number("colour_depth", s.colour_depth, d.colour_depth);
    number("resolution", s.resolution, d.resolution);
    number("frequency", s.frequency, d.frequency);
    flag("no_caption_buttons", s.no_caption_buttons, d.no_caption_buttons);
    flag("wait_vsync", s.wait_vsync, d.wait_vsync);
    flag("f4_switches_screen_mode", s.f4_switches_screen_mode, d.f4_switches_screen_mode);
    flag("f1_shows_information", s.f1_shows_information, d.f1_shows_information);
    flag("esc_ends_game", s.esc_ends_game, d.esc_ends_game);
    flag("f5_f6_save_load", s.f5_f6_save_load, d.f5_f6_save_load);
    number("priority", s.priority, d.priority);
    flag("freeze_when_inactive", s.freeze_when_inactive, d.freeze_when_inactive);
    flag("show_loading_bar", s.show_loading_bar, d.show_loading_bar);
    // Bar images are written only while the loading bar is shown. NormalizeForProject drops them
    // otherwise, so both sides agree.
    if (s.show_loading_bar) {
      if (auto p = SettingsImage(s.bar_back_image, "loading/bar_back.png"))
        j["bar_back_image"] = *p;
      if (auto p = SettingsImage(s.bar_front_image, "loading/bar_front.png")) {
        j["bar_front_image"] = *p;
      }
    }
    if (auto p = SettingsImage(s.loading_image, "loading/image.png")) j["loading_image"] = *p;
    flag("loading_image_transparent", s.loading_image_transparent, d.loading_image_transparent);
    number("loading_image_alpha", s.loading_image_alpha, d.loading_image_alpha);
    flag("scale_bar_image", s.scale_bar_image, d.scale_bar_image);
    flag("display_errors", s.display_errors, d.display_errors);
    flag("log_errors", s.log_errors, d.log_errors);
    flag("abort_on_errors", s.abort_on_errors, d.abort_on_errors);
    flag("uninitialised_are_0", s.uninitialised_are_0, d.uninitialised_are_0);
    // When every setting is at its default, no "settings" key appears.
    if (!j.empty()) game["settings"] = j;

    if (s.constants.empty()) return;
    // An object reads best; a list keeps repeated or non-UTF-8 names.
    std::set<std::string> names;
    // A JSON object cannot hold repeated keys. For example, two constants named "A" force the list
    // form [["A","1"],["A","2"]], which keeps both and their order.
    bool as_object = true;
    for (const auto& [name, value] : s.constants) {
      if (!IsValidUtf8(name) || !names.insert(name).second) as_object = false;
    }
    Json constants = as_object ? Json::object() : Json::array();
    for (const auto& [name, value] : s.constants) {
      if (as_object) {
        constants[name] = TextValue(value);
      } else {
        constants.push_back(Json::array({TextValue(name), TextValue(value)}));
      }
    }
    game["constants"] = constants;
  }

  void WriteGameInformation(Json& game) {
    const GameInformation& g = data_.game_info;
    // Written the same way as the settings: only keys that differ from a default GameInformation
    // appear.
    const GameInformation d;
    Json j = Json::object();
    if (g.background_colour != d.background_colour) {
      j["background_colour"] = ColourValue(g.background_colour);
    }
    if (g.show_in_game_window != d.show_in_game_window) {
      j["show_in_game_window"] = g.show_in_game_window;
    }
    if (g.caption != d.caption) j["caption"] = TextValue(g.caption);
    if (g.left != d.left) j["left"] = g.left;
    if (g.top != d.top) j["top"] = g.top;
    if (g.width != d.width) j["width"] = g.width;
    if (g.height != d.height) j["height"] = g.height;
    if (g.show_border != d.show_border) j["show_border"] = g.show_border;
    if (g.sizeable != d.sizeable) j["sizeable"] = g.sizeable;
    if (g.stay_on_top != d.stay_on_top) j["stay_on_top"] = g.stay_on_top;
    if (g.freeze_game != d.freeze_game) j["freeze_game"] = g.freeze_game;
    if (!j.empty()) game["game_information"] = j;
    // The information text is stored as raw bytes in its own file, never in game.json.
    if (!g.text.empty()) Put(std::string(kInformationFile), Bytes(g.text));
  }

  // Ids are left out when they are what the packer would give anyway: 1, 2,
  // 3, ... above the base, in room order.
  void WriteIds(Json& game) {
    // The expected counters run across rooms in index order, skipping empty slots. Ids 100001,
    // 100002, 100003 keep the flag; ids 100001, 100005 clear it, and then every id is written.
    int32_t expect_instance = kFirstInstanceId, expect_tile = kFirstTileId;
    int32_t max_instance = kFirstInstanceId, max_tile = kFirstTileId;
    instance_ids_default_ = tile_ids_default_ = true;
    for (int32_t i = 0; i < data_.rooms.Count(); ++i) {
      const CRoom* r = data_.rooms.Get(i);
      if (!r) continue;
      for (const RRoomInstance& inst : r->instance_records) {
        // The INT32_MAX test stops ++ from overflowing. Once a counter reaches it, the next id is
        // treated as not default.
        if (expect_instance == INT32_MAX || inst.id != ++expect_instance) {
          instance_ids_default_ = false;
        }
        max_instance = std::max(max_instance, inst.id);
      }
      for (const RTile& tile : r->tiles) {
        if (expect_tile == INT32_MAX || tile.id != ++expect_tile) tile_ids_default_ = false;
        max_tile = std::max(max_tile, tile.id);
      }
    }
    // Each last id is written only when it differs from the largest id seen. With no instances,
    // the base 100000 counts as the largest.
    if (data_.last_instance_id != max_instance) game["last_instance_id"] = data_.last_instance_id;
    if (data_.last_tile_id != max_tile) game["last_tile_id"] = data_.last_tile_id;
  }

  void WriteContainer(Json& game) {
    const GameFileOptions& c = container_;
    const GameFileOptions d;
    Json j = Json::object();
    if (c.remove_extracted_files != d.remove_extracted_files) {
      j["remove_extracted_files"] = c.remove_extracted_files;
    }
    if (c.overwrite_files != d.overwrite_files) j["overwrite_files"] = c.overwrite_files;
    if (c.folder_choice != d.folder_choice) j["folder_choice"] = c.folder_choice;
    if (c.first_file_name != d.first_file_name) {
      if (!IsValidUtf8(c.first_file_name)) Fail("the first embedded file's name is not UTF-8");
      j["first_file_name"] = c.first_file_name;
    }
    if (c.first_file_contents != d.first_file_contents) {
      // Non-default first-file contents are stored under a fixed path, and game.json refers to
      // that path.
      std::string path = "container/first_file";
      Put(path, c.first_file_contents);
      j["first_file"] = path;
    }
    if (c.scramble_seed != d.scramble_seed) j["scramble_seed"] = c.scramble_seed;
    if (c.filler_count_a != d.filler_count_a) j["filler_count_a"] = c.filler_count_a;
    if (c.filler_count_b != d.filler_count_b) j["filler_count_b"] = c.filler_count_b;

    std::vector<std::string> names;
    bool sorted_visible = true;
    for (const EmbeddedFile& f : c.files) {
      // Each name must work as a file name, must differ from kEndOfFiles, and must be UTF-8.
      if (!IsSafeFileName(f.name) || f.name == kEndOfFiles || !IsValidUtf8(f.name)) {
        Fail("the embedded file " + Quoted(IsValidUtf8(f.name) ? f.name : "?") +
             " has a name that cannot be a file name");
      }
      // The linear search makes duplicate checking quadratic in the number of embedded files.
      if (std::find(names.begin(), names.end(), f.name) != names.end()) {
        Fail("two embedded files are named " + Quoted(f.name));
      }
      // Duplicates have already failed, so a true flag means no name starts with '.' and the names
      // are strictly increasing. Otherwise the order is kept in "files"; for example, "b" then "a"
      // gives ["b","a"].
      if (f.name[0] == '.' || (!names.empty() && names.back() > f.name)) sorted_visible = false;
      names.push_back(f.name);
      Put(JoinPath(std::string(kFilesFolder), f.name), f.contents);
    }
    if (!sorted_visible) j["files"] = names;
    if (!j.empty()) game["container"] = j;
  }

  // ---- Resources ----

  void WriteSounds() {
    const ResourceKind kind = ResourceKind::kSound;
    for (int32_t i = 0; i < data_.sounds.Count(); ++i) {
      const CSound* s = data_.sounds.Get(i);
      if (!s) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string folder = Folder(kind);
      std::string what = "sound " + Quoted(name);
      Json j = Json::object();
      std::string default_type, default_name;
      if (s->data) {
        // For sound "jump", ".WAV" gives "jump.WAV". An empty type gives "jump.bin", and since ""
        // differs from ".bin", "file_type" is then written as "".
        std::string ext = IsPlainExtension(s->file_type) ? s->file_type : ".bin";
        default_name = name + ext;
        default_type = ext;
        Put(JoinPath(folder, default_name), *s->data);
      }
      if (s->kind != 0) j["kind"] = NamedInt(s->kind, kSoundKinds);
      if (s->file_type != default_type) j["file_type"] = TextValue(s->file_type);
      if (s->file_name != default_name) j["file_name"] = TextValue(s->file_name);
      if (s->effects != 0) {
        // Only masks within bits 0..8 are listed by name. For example, 5 gives
        // ["chorus","flanger"], while 512 stays the number 512.
        bool named = (s->effects & ~0x1FF) == 0;
        Json list = Json::array();
        for (int bit = 0; bit < 9; ++bit) {
          if (s->effects & (1 << bit)) list.push_back(kEffectNames[bit]);
        }
        j["effects"] = named ? list : Json(s->effects);
      }
      // Finite runs before the comparison, so a NaN volume fails instead of being dropped. The
      // defaults are volume 1 and pan 0.
      if (Finite(s->volume, what + ": the volume") != 1.0) j["volume"] = s->volume;
      if (Finite(s->pan, what + ": the pan") != 0.0) j["pan"] = s->pan;
      if (!s->preload) j["preload"] = false;
      // The JSON is also written when it is empty if there is no data file, so the sound still
      // leaves a file behind.
      if (!j.empty() || !s->data) PutJson(JoinPath(folder, name + ".json"), j);
    }
  }

  void WriteSprites() {
    const ResourceKind kind = ResourceKind::kSprite;
    for (int32_t i = 0; i < data_.sprites.Count(); ++i) {
      const CSprite* s = data_.sprites.Get(i);
      if (!s) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string folder = Folder(kind);
      Json j = Json::object();
      int pictures = 0;
      for (const CBitmap32& frame : s->frames) pictures += HasPixels(frame) ? 1 : 0;
      Json blank = Json::array();
      // Only frame 0 as the sole picture is written as name.png. Frames [img, blank, img] give
      // name/0.png, name/2.png and blank_frames [1]; frames [blank, img] give name/1.png.
      bool single = pictures == 1 && HasPixels(s->frames[0]);
      // The default size is the size of the first frame with pixels, or 1x1 when there is none.
      int32_t width = 1, height = 1;
      bool have_size = false;
      for (size_t f = 0; f < s->frames.size(); ++f) {
        const CBitmap32& frame = s->frames[f];
        if (!HasPixels(frame)) {
          blank.push_back(f);
          continue;
        }
        if (!have_size) {
          width = frame.width;
          height = frame.height;
          have_size = true;
        }
        std::string path = single ? JoinPath(folder, name + ".png")
                                  : JoinPath(folder, name + "/" + std::to_string(f) + ".png");
        Put(path, EncodePng(frame));
      }
      if (s->width != width) j["width"] = s->width;
      if (s->height != height) j["height"] = s->height;
      if (s->xorigin != 0) j["xorigin"] = s->xorigin;
      if (s->yorigin != 0) j["yorigin"] = s->yorigin;
      if (s->bbox_kind != 0) j["bbox"] = NamedInt(s->bbox_kind, kBoxKinds);
      if (!s->transparent) j["transparent"] = false;
      if (s->smooth_edges) j["smooth_edges"] = true;
      if (!s->preload_texture) j["preload"] = false;
      if (!s->precise) j["precise"] = false;
      // Each side of the box is written only where it differs from what DefaultSpriteBox derives
      // for this sprite.
      SpriteBox box = DefaultSpriteBox(*s);
      if (s->bbox_left != box.left) j["bbox_left"] = s->bbox_left;
      if (s->bbox_top != box.top) j["bbox_top"] = s->bbox_top;
      if (s->bbox_right != box.right) j["bbox_right"] = s->bbox_right;
      if (s->bbox_bottom != box.bottom) j["bbox_bottom"] = s->bbox_bottom;
      if (!blank.empty()) j["blank_frames"] = blank;
      // A sprite with no pictures still gets a JSON file, even an empty one.
      if (!j.empty() || pictures == 0) PutJson(JoinPath(folder, name + ".json"), j);
    }
  }

  void WriteBackgrounds() {
    const ResourceKind kind = ResourceKind::kBackground;
    for (int32_t i = 0; i < data_.backgrounds.Count(); ++i) {
      const CBackground* b = data_.backgrounds.Get(i);
      if (!b) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string folder = Folder(kind);
      Json j = Json::object();
      bool image = b->image && HasPixels(*b->image);
      if (image) Put(JoinPath(folder, name + ".png"), EncodePng(*b->image));
      // The default size is the image's size, or 0 when there is no image.
      if (b->width != (image ? b->image->width : 0)) j["width"] = b->width;
      if (b->height != (image ? b->image->height : 0)) j["height"] = b->height;
      if (b->transparent) j["transparent"] = true;
      if (b->smooth_edges) j["smooth_edges"] = true;
      if (b->preload_texture) j["preload"] = true;
      if (!j.empty() || !image) PutJson(JoinPath(folder, name + ".json"), j);
    }
  }

  void WritePaths() {
    const ResourceKind kind = ResourceKind::kPath;
    for (int32_t i = 0; i < data_.paths.Count(); ++i) {
      const CPath* p = data_.paths.Get(i);
      if (!p) continue;
      const std::string name = *names_.NameOf(kind, i);
      std::string what = "path " + Quoted(name);
      Json j = Json::object();
      // Kind 1 is written as "smooth". The defaults are closed and precision 4.
      if (p->kind == 1) j["kind"] = "smooth";
      if (!p->closed) j["closed"] = false;
      if (p->precision != 4) j["precision"] = p->precision;
      Json points = Json::array();
      for (const RPathPoint& point : p->points) {
        Json xy =
            Json::array({Finite(point.x, what + ": a point"), Finite(point.y, what + ": a point")});
        // Each point is [x, y], with the speed added only when it is not 100. Path JSON is always
        // written because it always holds "points".
        if (Finite(point.speed, what + ": a point's speed") != 100) xy.push_back(point.speed);
        points.push_back(xy);
      }
      j["points"] = points;
      PutJson(JoinPath(Folder(kind), name + ".json"), j);
    }
  }

  void WriteScripts() {
    const ResourceKind kind = ResourceKind::kScript;
    for (int32_t i = 0; i < data_.scripts.Count(); ++i) {
      const CScript* s = data_.scripts.Get(i);
      if (!s) continue;
      const std::string name = *names_.NameOf(kind, i);
      // Each script becomes one code file, name + kCodeExtension.
      PutCode(JoinPath(Folder(kind), name + std::string(kCodeExtension)), s->source);
    }
  }

  // The font's glyphs and sheet are exactly what rendering its description
  // from the system font gives on this machine.
  static bool IsRenderedFont(const CFont& f) {
    // Cheap tests come first and rule out fonts that take glyphs from a sprite, have no name, have
    // a range outside 0..255, a size outside the allowed range, or no sheet.
    if (f.sprite != -1 || f.font_name.empty() || f.first < 0 || f.first > 255 || f.last < 0 ||
        f.last > 255 || f.size < kMinFontSize || f.size > kMaxFontSize || f.sheet_width <= 0 ||
        f.sheet_height <= 0) {
      return false;
    }
    CFont rendered;
    // Rendering uses the fonts installed on the running machine, so the same game can get "render"
    // on one machine and explicit glyphs on another.
    if (!RenderSystemFontExactly(rendered, f.font_name, f.size, f.bold, f.italic, f.first,
                                 f.last)) {
      return false;
    }
    return rendered.glyphs == f.glyphs && rendered.sheet_width == f.sheet_width &&
           rendered.sheet_height == f.sheet_height && rendered.sheet == f.sheet;
  }

  void WriteFonts() {
    const ResourceKind kind = ResourceKind::kFont;
    for (int32_t i = 0; i < data_.fonts.Count(); ++i) {
      const CFont* f = data_.fonts.Get(i);
      if (!f) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string folder = Folder(kind);
      Json j = Json::object();
      // The defaults are "Arial", size 12 and range 32..128.
      if (f->font_name != "Arial") j["font_name"] = TextValue(f->font_name);
      if (f->size != 12) j["size"] = f->size;
      if (f->bold) j["bold"] = true;
      if (f->italic) j["italic"] = true;
      if (f->first != 32) j["first"] = f->first;
      if (f->last != 128) j["last"] = f->last;
      if (IsRenderedFont(*f)) {
        // The description is enough: packing renders the same glyphs.
        j["render"] = true;
        PutJson(JoinPath(folder, name + ".json"), j);
        continue;
      }
      Json glyphs = Json::object();
      // Glyphs equal to a default RGlyph are skipped. Each one kept is keyed by its character code
      // as a string.
      for (int c = 0; c < 256; ++c) {
        const RGlyph& g = f->glyphs[c];
        if (g == RGlyph{}) continue;
        glyphs[std::to_string(c)] = Json::array({g.x, g.y, g.width, g.height, g.shift, g.offset});
      }
      if (!glyphs.empty()) j["glyphs"] = glyphs;
      if (f->sheet_width > 0 && f->sheet_height > 0) {
        std::vector<uint8_t> sheet = f->sheet;
        // The sheet is padded with zeros or cut to exactly width*height bytes for the encoder; for
        // example, a 4x2 sheet gives 8 bytes.
        sheet.resize(static_cast<size_t>(f->sheet_width) * f->sheet_height);
        Put(JoinPath(folder, name + ".png"), EncodeGreyPng(f->sheet_width, f->sheet_height, sheet));
      } else {
        // The sheet sizes go into JSON only when no PNG carries them.
        if (f->sheet_width != 0) j["sheet_width"] = f->sheet_width;
        if (f->sheet_height != 0) j["sheet_height"] = f->sheet_height;
      }
      PutJson(JoinPath(folder, name + ".json"), j);
    }
  }

  // The actions of one event or moment in JSON, with the code of code
  // actions in files under `base`/`dir`/.
  Json ActionList(const CEvent& event, const std::string& base, const std::string& dir) {
    Json list = Json::array();
    for (size_t a = 0; a < event.actions.size(); ++a) {
      // Each action gets its own context, and its store_code captures `a` by value. The code of
      // action 2 in dir "5" goes to base/5/2 plus the extension, and the relative path is returned
      // to WriteAction.
      ActionWriteContext context = Actions();
      context.store_code = [&, a](const std::string& code) {
        std::string rel = dir + "/" + std::to_string(a) + std::string(kCodeExtension);
        PutCode(JoinPath(base, rel), code);
        return rel;
      };
      list.push_back(WriteAction(*event.actions[a], context));
    }
    return list;
  }

  // An event qualifies only when it has exactly one action and PlainCodeOf gives plain code for
  // it.
  static std::optional<std::string> SingleCode(const CEvent& event) {
    if (event.actions.size() != 1) return std::nullopt;
    return PlainCodeOf(*event.actions[0]);
  }

  void WriteTimeLines() {
    const ResourceKind kind = ResourceKind::kTimeLine;
    for (int32_t i = 0; i < data_.timelines.Count(); ++i) {
      const CTimeLine* t = data_.timelines.Get(i);
      if (!t) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string base = JoinPath(Folder(kind), name);
      // A moment gets a bare step file only when it holds just plain code and is the only moment
      // at a non-negative step. Steps 0, 0, 5 put step 5 in "5" plus the extension, and both
      // step-0 moments go to the list.
      std::map<int32_t, int> per_step;
      for (const RMoment& m : t->moments) ++per_step[m.step];
      std::set<std::string> used;
      std::vector<const RMoment*> listed;
      bool any_file = false;
      for (const RMoment& m : t->moments) {
        auto code = SingleCode(m.event);
        if (code && m.step >= 0 && per_step[m.step] == 1) {
          std::string file = std::to_string(m.step) + std::string(kCodeExtension);
          used.insert(file);
          PutCode(JoinPath(base, file), *code);
          any_file = true;
        } else {
          listed.push_back(&m);
        }
      }
      Json j = Json::object();
      if (!listed.empty()) {
        Json moments = Json::array();
        for (const RMoment* m : listed) {
          // Directory names go through UniqueName, so two listed moments at step 0 get "0" and
          // "0_2".
          std::string dir = UniqueName(used, std::to_string(m->step));
          Json moment = Json::object();
          moment["step"] = m->step;
          moment["actions"] = ActionList(m->event, base, dir);
          moments.push_back(moment);
        }
        j["moments"] = moments;
      }
      // As with the other kinds, the JSON is written when it has content or when no code file
      // represents the time line.
      if (!j.empty() || !any_file) PutJson(base + ".json", j);
    }
  }

  void WriteObjects() {
    const ResourceKind kind = ResourceKind::kObject;
    ObjectNameOf object_name = [this](int32_t index) {
      return names_.NameOf(ResourceKind::kObject, index);
    };
    for (int32_t i = 0; i < data_.objects.Count(); ++i) {
      const CObject* o = data_.objects.Get(i);
      if (!o) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string base = JoinPath(Folder(kind), name);
      Json j = Json::object();
      if (o->sprite != -1) j["sprite"] = RefValue(ResourceKind::kSprite, o->sprite);
      if (o->solid) j["solid"] = true;
      if (!o->visible) j["visible"] = false;
      if (o->depth != 0) j["depth"] = o->depth;
      if (o->persistent) j["persistent"] = true;
      if (o->parent != -1) j["parent"] = RefValue(ResourceKind::kObject, o->parent);
      if (o->mask != -1) j["mask"] = RefValue(ResourceKind::kSprite, o->mask);

      std::set<std::string> used;
      std::vector<std::pair<std::string, const CEvent*>> listed;
      bool any_file = false;
      for (int32_t type = 0; type < kEventTypeCount; ++type) {
        for (const auto& [number, event] : o->events[type]) {
          // The event's key comes from its type and number, with object references named through
          // object_name. It names both the bare code file and the listed entry.
          std::string key = EventKey({type, number}, object_name);
          if (auto code = SingleCode(event)) {
            std::string file = key + std::string(kCodeExtension);
            used.insert(file);
            PutCode(JoinPath(base, file), *code);
            any_file = true;
          } else {
            listed.emplace_back(key, &event);
          }
        }
      }
      if (!listed.empty()) {
        Json events = Json::object();
        for (const auto& [key, event] : listed) {
          // Listed events whose actions need code files get directories unique against the bare
          // code files already placed.
          events[key] = ActionList(*event, base, UniqueName(used, key));
        }
        j["events"] = events;
      }
      if (!j.empty() || !any_file) PutJson(base + ".json", j);
    }
  }

  void WriteRooms() {
    const ResourceKind kind = ResourceKind::kRoom;
    for (int32_t i = 0; i < data_.rooms.Count(); ++i) {
      const CRoom* r = data_.rooms.Get(i);
      if (!r) continue;
      const std::string name = *names_.NameOf(kind, i);
      const std::string base = JoinPath(Folder(kind), name);
      // A default-constructed room supplies the defaults that the values are compared against.
      const CRoom d;
      Json j = Json::object();
      if (r->caption != d.caption) j["caption"] = TextValue(r->caption);
      if (r->width != d.width) j["width"] = r->width;
      if (r->height != d.height) j["height"] = r->height;
      if (r->speed != d.speed) j["speed"] = r->speed;
      if (r->persistent) j["persistent"] = true;
      if (r->background_colour != d.background_colour) {
        j["background_colour"] = ColourValue(r->background_colour);
      }
      if (r->draw_background_colour != d.draw_background_colour) {
        j["draw_background_colour"] = r->draw_background_colour;
      }
      // Creation code sits beside the room JSON, as the room name plus the code extension.
      if (!r->creation_code.empty()) PutCode(base + std::string(kCodeExtension), r->creation_code);

      Json layers = Json::array();
      for (const CBack& b : r->backgrounds) {
        Json l = Json::object();
        if (b.visible) l["visible"] = true;
        if (b.foreground) l["foreground"] = true;
        if (b.background != -1) l["background"] = RefValue(ResourceKind::kBackground, b.background);
        // Positions and speeds are rounded through StoredInt; for example, x 2.6 is written as 3.
        if (StoredInt(b.x) != 0) l["x"] = StoredInt(b.x);
        if (StoredInt(b.y) != 0) l["y"] = StoredInt(b.y);
        if (!b.tile_horizontally) l["tile_horizontally"] = false;
        if (!b.tile_vertically) l["tile_vertically"] = false;
        if (StoredInt(b.hspeed) != 0) l["hspeed"] = StoredInt(b.hspeed);
        if (StoredInt(b.vspeed) != 0) l["vspeed"] = StoredInt(b.vspeed);
        if (b.stretch) l["stretch"] = true;
        layers.push_back(l);
      }
      while (!layers.empty() && layers.back().empty()) layers.erase(layers.size() - 1);
      if (!layers.empty()) j["backgrounds"] = layers;

      if (r->views_enabled) j["views_enabled"] = true;
      Json views = Json::array();
      for (const CView& v : r->views) {
        const CView dv;
        Json w = Json::object();
        auto number = [&](const char* key, int32_t value, int32_t fallback) {
          if (value != fallback) w[key] = value;
        };
        if (v.visible) w["visible"] = true;
        number("view_x", v.view_x, dv.view_x);
        number("view_y", v.view_y, dv.view_y);
        number("view_width", v.view_width, dv.view_width);
        number("view_height", v.view_height, dv.view_height);
        number("port_x", v.port_x, dv.port_x);
        number("port_y", v.port_y, dv.port_y);
        number("port_width", v.port_width, dv.port_width);
        number("port_height", v.port_height, dv.port_height);
        number("hborder", v.hborder, dv.hborder);
        number("vborder", v.vborder, dv.vborder);
        number("hspeed", v.hspeed, dv.hspeed);
        number("vspeed", v.vspeed, dv.vspeed);
        if (v.follow != -1) w["follow"] = RefValue(ResourceKind::kObject, v.follow);
        views.push_back(w);
      }
      while (!views.empty() && views.back().empty()) views.erase(views.size() - 1);
      if (!views.empty()) j["views"] = views;

      if (!r->instance_records.empty()) {
        Json instances = Json::array();
        for (const RRoomInstance& inst : r->instance_records) {
          Json e = Json::object();
          e["x"] = inst.x;
          e["y"] = inst.y;
          e["object"] = RefValue(ResourceKind::kObject, inst.object);
          // Ids appear only when WriteIds found a sequence other than the default one.
          if (!instance_ids_default_) e["id"] = inst.id;
          if (!inst.creation_code.empty()) e["code"] = TextValue(inst.creation_code);
          instances.push_back(e);
        }
        j["instances"] = instances;
      }
      if (!r->tiles.empty()) {
        Json tiles = Json::array();
        for (const RTile& tile : r->tiles) {
          Json e = Json::object();
          e["x"] = StoredInt(tile.x);
          e["y"] = StoredInt(tile.y);
          e["background"] = RefValue(ResourceKind::kBackground, tile.background);
          e["left"] = tile.left;
          e["top"] = tile.top;
          e["width"] = tile.width;
          e["height"] = tile.height;
          if (StoredInt(tile.depth) != 0) e["depth"] = StoredInt(tile.depth);
          if (!tile_ids_default_) e["id"] = tile.id;
          tiles.push_back(e);
        }
        j["tiles"] = tiles;
      }
      // Room JSON is always written, even when empty.
      PutJson(base + ".json", j);
    }
  }

  // References, not copies: the game data and options must stay alive for the Writer's lifetime.
  const GameData& data_;
  const GameFileOptions& container_;
  // Filled by CollectNames and indexed by kind and resource index.
  ResourceNames names_;
  ProjectFileMap files_;
  // Set by ChooseLineBreaks and used by every PutCode.
  CodeLineBreaks line_breaks_ = CodeLineBreaks::kConvert;
  // Set by WriteIds and read by WriteRooms.
  bool instance_ids_default_ = true;
  bool tile_ids_default_ = true;
};

// Serialises the item with its own Write, so two items compare equal exactly when they write the
// same bytes.
template <typename T>
std::vector<uint8_t> RecordBytes(const T& item) {
  CStream s;
  item.Write(s);
  return s.TakeData();
}

// Reports the first slot that differs in existence, name or written bytes, and returns "" when the
// lists match. For example, lists of different lengths give "the number of sounds".
template <typename T>
std::string ListDifference(const char* word, const ResourceList<T>& a, const ResourceList<T>& b) {
  if (a.Count() != b.Count()) return std::string("the number of ") + word + "s";
  for (int32_t i = 0; i < a.Count(); ++i) {
    bool same = a.Exists(i) == b.Exists(i) && a.Name(i) == b.Name(i) &&
                (!a.Exists(i) || RecordBytes(*a.Get(i)) == RecordBytes(*b.Get(i)));
    if (!same) return std::string(word) + " " + std::to_string(i) + " " + Quoted(a.Name(i));
  }
  return "";
}

}  // namespace

// Frames, background images and settings images without pixels become empty, and bar images are
// dropped while the bar is hidden. These are the cases the writer records nothing for.
void NormalizeForProject(GameData& data) {
  for (int32_t i = 0; i < data.sprites.Count(); ++i) {
    if (CSprite* s = data.sprites.Get(i)) {
      for (CBitmap32& frame : s->frames) {
        if (!HasPixels(frame)) frame = CBitmap32();
      }
    }
  }
  for (int32_t i = 0; i < data.backgrounds.Count(); ++i) {
    if (CBackground* b = data.backgrounds.Get(i)) {
      if (b->image && !HasPixels(*b->image)) b->image.reset();
    }
  }
  GameSettings& s = data.settings;
  for (auto* image : {&s.bar_back_image, &s.bar_front_image, &s.loading_image}) {
    if (*image && !HasPixels(**image)) image->reset();
  }
  if (!s.show_loading_bar) {
    s.bar_back_image.reset();
    s.bar_front_image.reset();
  }
}

// Throws ProjectError on the first name, number or embedded file that cannot be written.
ProjectFileMap WriteProject(const GameData& data, const GameFileOptions& container) {
  return Writer(data, container).Run();
}

// Compares parts in a fixed order and names the first one that differs, or returns "" when the
// games match. Settings and game information are compared by their written bytes.
std::string FirstDifference(const GameData& a, const GameData& b) {
  if (a.debug_mode != b.debug_mode || a.game_id != b.game_id || a.game_guid != b.game_guid) {
    return "the game id, GUID or debug flag";
  }
  if (RecordBytes(a.settings) != RecordBytes(b.settings)) return "settings";
  std::string d;
  if (!(d = ListDifference("sound", a.sounds, b.sounds)).empty()) return d;
  if (!(d = ListDifference("sprite", a.sprites, b.sprites)).empty()) return d;
  if (!(d = ListDifference("background", a.backgrounds, b.backgrounds)).empty()) return d;
  if (!(d = ListDifference("path", a.paths, b.paths)).empty()) return d;
  if (!(d = ListDifference("script", a.scripts, b.scripts)).empty()) return d;
  if (!(d = ListDifference("font", a.fonts, b.fonts)).empty()) return d;
  if (!(d = ListDifference("time line", a.timelines, b.timelines)).empty()) return d;
  if (!(d = ListDifference("object", a.objects, b.objects)).empty()) return d;
  if (!(d = ListDifference("room", a.rooms, b.rooms)).empty()) return d;
  if (a.last_instance_id != b.last_instance_id || a.last_tile_id != b.last_tile_id) {
    return "the last instance or tile id";
  }
  if (RecordBytes(a.game_info) != RecordBytes(b.game_info)) return "game information";
  if (a.library_init_code != b.library_init_code) return "library initialisation code";
  if (a.room_order != b.room_order) return "room order";
  return "";
}

}  // namespace lx
