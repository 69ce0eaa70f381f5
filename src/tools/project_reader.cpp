/*
 * Builds GameData and the container options from a project folder seen through ProjectFiles. When
 * a ProjectCode is given, it also records each piece of code with the file and JSON place it came
 * from. Reader::Run parses game.json and takes the resource name lists first, because every
 * reference elsewhere is resolved by name through names_. It then reads each kind's files in a
 * fixed order, and finally the rest of game.json. Each file a resource reads is claimed for its
 * kind, and CheckKindFolder later refuses any entry no listed resource claimed; instance and tile
 * ids are numbered only after all rooms are read.
 */
#include "tools/project_reader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tools/action_json.h"
#include "tools/code_line_breaks.h"
#include "tools/event_keys.h"
#include "tools/json_access.h"
#include "graphics/font_raster.h"
#include "graphics/png_file.h"
#include "tools/project_code.h"
#include "tools/project_error.h"
#include "tools/project_layout.h"
#include "tools/sprite_box.h"

namespace lx {

namespace {

// Explicit instance ids must lie above this value, and automatic ones count up from it, so the
// first one handed out is 100001 when no explicit id is higher.
constexpr int32_t kFirstInstanceId = 100000;
// Automatic tile ids count up from here, or from the largest explicit tile id when that is higher.
constexpr int32_t kFirstTileId = 10000000;
// Bound for filler_count_a and filler_count_b in "container".
constexpr int32_t kMaxFillerCount = 65536;
// 2^28 bytes, the largest blank glyph sheet: 16384 × 16384 fits exactly, while 16385 × 16384 does
// not.
constexpr uint64_t kMaxSheetBytes = 1u << 28;
// Highest frame number a sprite may use, both in frame file names and in "blank_frames".
constexpr int32_t kMaxFrame = 65535;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Name tables for NamedInt: a name stands for its position, so "music" is sound kind 1 and
// "reverb" is effect 4.
const std::string_view kSoundKinds[] = {"normal", "music", "3d", "multimedia"};
const std::string_view kEffectNames[] = {"chorus",    "echo",       "flanger",
                                         "gargle",    "reverb",     "compressor",
                                         "equalizer", "distortion", "room_reverb"};
const std::string_view kBoxKinds[] = {"automatic", "full", "manual"};
const std::string_view kPathKinds[] = {"straight", "smooth"};

// A string must be one of the names and gives its index; any other value is read as a plain
// integer, so numbers outside the table are not checked here.
int32_t NamedInt(const JsonRef& ref, const std::string_view* names, size_t count) {
  if (ref.IsString()) {
    std::string text = ref.Text();
    for (size_t i = 0; i < count; ++i) {
      if (names[i] == text) return static_cast<int32_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
    // The message lists every accepted name, e.g. "x" is not one of straight, smooth.
    ref.Fail(Quoted(text) + " is not one of " + known);
  }
  return ref.Int();
}

class Reader {
 public:
  Reader(const ProjectFiles& files, GameData& data, GameFileOptions& options, ProjectCode* code)
      : files_(files), data_(data), options_(options), code_(code) {}

  void Run() {
    // Both outputs are reset before reading, so nothing from an earlier project survives; a throw
    // midway leaves them partly filled.
    data_.Clear();
    options_ = GameFileOptions();
    const std::string game_file(kGameJson);
    auto bytes = files_.Read(game_file);
    if (!bytes) {
      throw ProjectError(game_file, "", "missing file: every project has a game.json");
    }
    Json game = ParseJsonText(AsText(*bytes), game_file);
    // game.json is kept so that code written directly in its fields, such as library_init_code or
    // constants, can be placed later.
    KeepFile(game_file, *bytes);
    JsonFields top(JsonRef(game, game_file, ""));

    // The line break mode is read before any code file, because CodeFile converts text according
    // to line_breaks_.
    ReadLineBreaks(top);
    // Names come before all resources: Ref, Missing and the object lookups in actions and event
    // keys all read names_.
    ReadResourceLists(top);
    ReadSounds();
    ReadSprites();
    ReadBackgrounds();
    ReadPaths();
    ReadScripts();
    ReadFonts();
    ReadTimeLines();
    ReadObjects();
    ReadRooms();
    // Runs after every kind is read, because claims are only made while reading.
    for (ResourceKind kind : kAllResourceKinds) CheckKindFolder(kind);

    data_.debug_mode = top.Bool("debug_mode", false);
    data_.game_id = top.Int("game_id", 0);
    if (auto guid = top.Take("game_guid")) ReadGuid(*guid);
    if (auto settings = top.Take("settings")) ReadSettings(*settings);
    if (auto constants = top.Take("constants")) ReadConstants(*constants);
    ReadGameInformation(top);
    if (auto code = top.Take("library_init_code")) {
      for (const JsonRef& item : code->Items()) {
        data_.library_init_code.push_back(item.Text());
        CodePiece piece;
        piece.owner = CodeOwner::kLibraryInit;
        // The action index is the code's position in library_init_code, taken after the push.
        piece.action = static_cast<int32_t>(data_.library_init_code.size()) - 1;
        AddPiece(std::move(piece), data_.library_init_code.back(), JsonSource(item));
      }
    }
    // Follows ReadRooms because the default order lists the rooms that exist in data_.rooms.
    ReadRoomOrder(top);
    // Needs every room read, since the instances and tiles to number are collected by ReadRooms.
    AssignIds(top);
    ReadContainer(top);
    // Last, after every key of game.json has been taken.
    top.Finish();
  }

 private:
  // ---- Files ----

  std::string Folder(ResourceKind kind) const { return std::string(KindInfo(kind).folder); }
  std::string Word(ResourceKind kind) const { return std::string(KindInfo(kind).word); }

  // claimed_ holds first-level entries of a kind's folder, such as "hero.png" or "hero" for the
  // folder sprites/hero/.
  void Claim(ResourceKind kind, const std::string& entry) {
    claimed_[static_cast<int>(kind)].insert(entry);
  }

  // Reads and claims `folder/name`, when it exists.
  std::optional<std::vector<uint8_t>> ReadOwnFile(ResourceKind kind, const std::string& name) {
    // Read throws for a folder, so only an existing file or nothing comes back, and only an
    // existing file is claimed.
    auto bytes = files_.Read(JoinPath(Folder(kind), name));
    if (bytes) Claim(kind, name);
    return bytes;
  }

  std::optional<Json> ReadOwnJson(ResourceKind kind, const std::string& name) {
    auto bytes = ReadOwnFile(kind, name + ".json");
    if (!bytes) return std::nullopt;
    const std::string path = JoinPath(Folder(kind), name + ".json");
    Json json = ParseJsonText(AsText(*bytes), path);
    // Kept after parsing so that code inside the JSON can be placed.
    KeepFile(path, *bytes);
    return json;
  }

  // ---- Code ----

  void ReadLineBreaks(JsonFields& top) {
    // Without the key, line_breaks_ keeps its default, kConvert.
    auto mode = top.Take("code_line_breaks");
    if (!mode) return;
    const std::string text = mode->Text();
    if (text == kConvertLineBreaks) {
      line_breaks_ = CodeLineBreaks::kConvert;
    } else if (text == kKeepLineBreaks) {
      line_breaks_ = CodeLineBreaks::kKeep;
    } else {
      mode->Fail(Quoted(text) + " is not one of " + std::string(kConvertLineBreaks) + ", " +
                 std::string(kKeepLineBreaks));
    }
  }

  // Files that hold code are kept for naming places in them.
  void KeepFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Does nothing when no ProjectCode was asked for.
    if (code_) code_->AddFile(path, AsText(bytes));
  }

  // The code in a code file, with where it came from.
  std::pair<std::string, CodeSource> CodeFile(const std::string& path,
                                              const std::vector<uint8_t>& bytes) {
    std::string text = AsText(bytes);
    CodeSource source;
    source.file = path;
    // Asked on the raw text before CodeFromFile converts it, and the answer travels with the
    // source.
    source.crlf_added = GetsToolLineBreaks(text, line_breaks_);
    KeepFile(path, bytes);
    return {CodeFromFile(std::move(text), line_breaks_), std::move(source)};
  }

  // Static so the ActionSources callback can use it without a Reader.
  static CodeSource JsonSource(const JsonRef& where) {
    CodeSource source;
    source.file = where.file();
    source.json_path = where.path();
    return source;
  }

  void AddPiece(CodePiece piece, const std::string& code, const CodeSource& source) {
    if (!code_) return;
    piece.code = code;
    // One span covers the whole code, from offset 0 to its length, with a single source.
    piece.spans.push_back({0, code.size(), source});
    code_->Add(std::move(piece));
  }

  // Collects where the texts of the actions of one event or moment come
  // from while it is read, and then adds their pieces of code.
  class ActionSources {
   public:
    using Sources = std::array<std::optional<CodeSource>, CAction::kMaxArguments + 1>;

    // Hooks into `context` for reading into `event`.
    void Watch(ActionReadContext& context, const CEvent& event) {
      per_action_.clear();
      // The action index is event.actions.size() at call time, so this relies on a text being
      // reported before its action is appended to event.
      context.on_text = [this, &event](int slot, const JsonRef& where) {
        size_t action = event.actions.size();
        if (per_action_.size() <= action) per_action_.resize(action + 1);
        // A text that came from a code file named in "file" takes that file's source; any other
        // text takes its JSON place.
        auto file = code_files_.find(where.path());
        per_action_[action][slot] =
            file != code_files_.end() ? file->second : Reader::JsonSource(where);
      };
    }
    // A code file read for the "file" field at `where`.
    void CodeFileRead(const JsonRef& where, CodeSource source) {
      // Keyed by the JSON path of the "file" field, which is the same path on_text later reports
      // for that text.
      code_files_[where.path()] = std::move(source);
    }
    void AddPieces(const CEvent& event, const CodePiece& base, ProjectCode& out) const {
      for (size_t a = 0; a < event.actions.size(); ++a) {
        CodePiece piece = base;
        piece.action = static_cast<int32_t>(a);
        // Actions with no recorded text get empty sources.
        AddActionPieces(*event.actions[a], a < per_action_.size() ? per_action_[a] : Sources{},
                        piece, out);
      }
    }

   private:
    // One Sources per action of the current event, indexed by text slot.
    std::vector<Sources> per_action_;
    // Not cleared by Watch, so it serves every event of one resource; JSON paths differ, so
    // entries do not collide.
    std::map<std::string, CodeSource> code_files_;
  };

  // Reads an action list into `event` and adds its pieces of code.
  void ReadActions(const JsonRef& value, ActionReadContext& context, ActionSources& sources,
                   CEvent& event, const CodePiece& base) {
    sources.Watch(context, event);
    ReadActionList(value, context, event);
    // The callback holds a reference to event, so it is cleared before event can go out of scope.
    context.on_text = nullptr;
    // Pieces are built after the whole list is read, when all the actions exist.
    if (code_) sources.AddPieces(event, base, *code_);
  }

  // An event or moment of one code action, from a code file.
  void AddSingleCode(const CEvent& event, const CodeSource& source, const CodePiece& base) {
    if (!code_) return;
    ActionSources::Sources sources;
    // Slot 0 of action 0, the code action made from the file just read, takes the file as its
    // source.
    sources[0] = source;
    CodePiece piece = base;
    piece.action = 0;
    AddActionPieces(*event.actions[0], sources, piece, *code_);
  }

  bool HasOwnFolder(ResourceKind kind, const std::string& name) {
    // Only a folder is claimed; a file with the bare name is left for CheckKindFolder.
    if (files_.TypeOf(JoinPath(Folder(kind), name)) != ProjectFiles::Type::kFolder) return false;
    Claim(kind, name);
    return true;
  }

  [[noreturn]] void Missing(ResourceKind kind, int32_t index, const std::string& expected) {
    // Called only for named slots, so NameOf has a value; the field is the game.json path of that
    // slot's list item.
    throw ProjectError(std::string(kGameJson), list_fields_[static_cast<int>(kind)][index],
                       "no files for " + Word(kind) + " " + Quoted(*names_.NameOf(kind, index)) +
                           ": expected " + expected);
  }

  CBitmap32 DecodeImage(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    auto png = DecodePng(bytes.data(), bytes.size(), error);
    // The decoder's message is reported against the image's path.
    if (!png) throw ProjectError(path, "", error);
    return std::move(png->image);
  }

  // A file named in a JSON field, relative to `base`.
  std::vector<uint8_t> ReferencedFile(const JsonRef& where, const std::string& base,
                                      const std::string& path) {
    // Checked before joining, so "../x", "/x" or "a\\b" never reach files_.
    if (!IsInsideProject(path)) {
      where.Fail(Quoted(path) +
                 " must be a relative path inside the project: folders separated by \"/\" (not "
                 "\"\\\"), without \".\" or \"..\" parts");
    }
    std::string full = JoinPath(base, path);
    auto bytes = files_.Read(full);
    // The path in the message includes base, e.g. sounds/music/theme.ogg.
    if (!bytes) where.Fail("missing file " + full);
    return std::move(*bytes);
  }

  int32_t Ref(const JsonRef& ref, ResourceKind kind) {
    // null means no resource, given as -1.
    if (ref.IsNull()) return -1;
    if (ref.IsString()) {
      std::string name = ref.Text();
      int32_t index = names_.Find(kind, name);
      if (index < 0) ref.Fail("there is no " + Word(kind) + " named " + Quoted(name));
      return index;
    }
    // A whole number is taken as an index as it stands.
    if (!ref.IsWholeNumber()) {
      ref.Fail("must be the name of a " + Word(kind) + ", an index or null");
    }
    return ref.Int();
  }

  int32_t RefField(JsonFields& f, std::string_view key, ResourceKind kind, int32_t fallback) {
    auto v = f.Take(key);
    // An absent key gives fallback, while a present null still gives -1.
    return v ? Ref(*v, kind) : fallback;
  }

  ActionReadContext ActionContext(const std::string& base, std::set<std::string>& used,
                                  ActionSources& sources) {
    ActionReadContext c;
    // Object names in action arguments resolve to their slot index, or -1 when no object has that
    // name.
    c.object_index = [this](std::string_view name) {
      return names_.Find(ResourceKind::kObject, name);
    };
    // base is copied, but used and sources are referenced, so both must outlive the context; each
    // caller keeps them as locals beside it.
    c.read_code_file = [this, base, &used, &sources](const JsonRef& where,
                                                     const std::string& path) {
      std::vector<uint8_t> bytes = ReferencedFile(where, base, path);
      // The path as written, relative to base, which is what CheckResourceFolder compares against.
      used.insert(path);
      auto [code, source] = CodeFile(JoinPath(base, path), bytes);
      sources.CodeFileRead(where, std::move(source));
      return code;
    };
    return c;
  }

  // Every file under `base` must be in `used`, or be a top-level code file
  // that `single` accepts (an event or moment of one code action).
  void CheckResourceFolder(const std::string& base, const std::set<std::string>& used,
                           const std::string& what_single) {
    // Walks the tree depth-first with an explicit stack of folders relative to base, starting at
    // base itself.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
      std::string dir = pending.back();
      pending.pop_back();
      for (const std::string& entry : files_.List(JoinPath(base, dir))) {
        std::string rel = JoinPath(dir, entry);
        // Hidden entries, files or folders, are skipped entirely.
        if (entry[0] == '.') continue;
        if (files_.TypeOf(JoinPath(base, rel)) == ProjectFiles::Type::kFolder) {
          pending.push_back(rel);
          continue;
        }
        // Single-code files are also in used, because callers insert them before this check.
        if (used.count(rel)) continue;
        throw ProjectError(JoinPath(base, rel), "",
                           "this file is not used: it is not " + what_single +
                               " and no action names it in \"file\"");
      }
    }
  }

  // ---- game.json "resources" ----

  void ReadResourceLists(JsonFields& top) {
    // Without "resources", every list stays empty, and ReadRoomOrder later fails for want of a
    // room.
    auto resources = top.Take("resources");
    if (!resources) return;
    JsonFields lists(*resources);
    for (ResourceKind kind : kAllResourceKinds) {
      auto list = lists.Take(KindInfo(kind).folder);
      if (!list) continue;
      auto& names = names_.List(kind);
      auto& fields = list_fields_[static_cast<int>(kind)];
      for (const JsonRef& item : list->Items()) {
        // Each item's path is stored, gaps included, so fields stays parallel to names and Missing
        // can name the item.
        fields.push_back(item.path());
        if (item.IsNull()) {
          // null keeps the slot as a gap, which preserves the indices of later names.
          names.emplace_back();
          continue;
        }
        std::string name = item.Text();
        std::string problem;
        if (!IsValidResourceName(name, problem)) item.Fail(problem);
        // Checked against the names pushed so far, so the second of two equal names fails.
        if (names_.Find(kind, name) >= 0) {
          item.Fail("there are two " + Word(kind) + "s named " + Quoted(name));
        }
        names.push_back(name);
      }
    }
    lists.Finish();
  }

  // Every entry of a kind's folder belongs to a listed resource.
  void CheckKindFolder(ResourceKind kind) {
    for (const std::string& entry : files_.List(Folder(kind))) {
      // Hidden entries are ignored; every other entry must have been claimed while a resource was
      // read.
      if (entry[0] == '.' || claimed_[static_cast<int>(kind)].count(entry)) continue;
      // The stem suggests what to list: sprites/hero.png and the folder sprites/hero both give
      // "hero".
      std::string stem = SplitExtension(entry).first;
      throw ProjectError(JoinPath(Folder(kind), entry), "",
                         "not part of any listed " + Word(kind) + " (list " + Quoted(stem) +
                             " in \"resources\" \"" + Folder(kind) + "\" of game.json)");
    }
  }

  template <typename T, typename Fn>
  void ForEachResource(ResourceKind kind, ResourceList<T>& list, Fn read) {
    const auto& names = names_.List(kind);
    for (size_t i = 0; i < names.size(); ++i) {
      // A gap still takes a slot, with no name and no item, so data indices match name indices.
      if (!names[i]) {
        list.Add("", nullptr);
        continue;
      }
      auto item = std::make_unique<T>();
      // The item is filled before Add takes it.
      read(static_cast<int32_t>(i), *names[i], *item);
      list.Add(*names[i], std::move(item));
    }
  }

  // ---- Sounds ----

  void ReadSounds() {
    const ResourceKind kind = ResourceKind::kSound;
    // A sound's JSON is optional; without it the fields are read from an empty object, so every
    // default applies.
    ForEachResource(kind, data_.sounds, [&](int32_t index, const std::string& name, CSound& s) {
      std::string folder = Folder(kind);
      auto json = ReadOwnJson(kind, name);
      Json empty = Json::object();
      JsonFields f(JsonRef(json ? *json : empty, JoinPath(folder, name + ".json"), ""));

      std::optional<std::string> data_file;
      // With "data", the file is named explicitly, relative to sounds/, and null means no data.
      if (auto d = f.Take("data")) {
        if (!d->IsNull()) {
          data_file = d->Text();
          s.data = ReferencedFile(*d, folder, *data_file);
          // Claims the first part of the path, so "music/theme.ogg" claims the entry "music".
          Claim(kind, data_file->substr(0, data_file->find('/')));
        }
      } else {
        // Without "data", the file is found by name: for "boom", the entry "boom.wav" matches,
        // while "boom.json", "boom" and "boom.tar.gz" do not.
        for (const std::string& entry : files_.List(folder)) {
          auto [stem, ext] = SplitExtension(entry);
          if (stem != name || ext == "json" || ext.empty()) continue;
          if (data_file) {
            throw ProjectError(JoinPath(folder, entry), "",
                               "sound " + Quoted(name) + " has two sound files: " + *data_file +
                                   " and " + entry + " (name one in \"data\")");
          }
          data_file = entry;
        }
        // ReadOwnFile claims the matched entry.
        if (data_file) s.data = ReadOwnFile(kind, *data_file);
      }
      if (!json && !data_file) {
        Missing(kind, index,
                folder + "/" + name + ".json or a sound file " + folder + "/" + name +
                    ".wav (or another extension)");
      }
      std::string base_name, extension;
      if (data_file) {
        // rfind gives npos when there is no '/', and npos + 1 wraps to 0, so the whole name is
        // kept.
        base_name = data_file->substr(data_file->rfind('/') + 1);
        std::string ext = SplitExtension(base_name).second;
        // The stored type keeps the dot: "theme.ogg" gives ".ogg".
        if (!ext.empty()) extension = "." + ext;
      }
      s.kind = 0;
      if (auto k = f.Take("kind")) s.kind = NamedInt(*k, kSoundKinds, std::size(kSoundKinds));
      // file_type and file_name default to the data file's extension and name, or to empty text
      // without a data file.
      s.file_type = f.Text("file_type", extension);
      s.file_name = f.Text("file_name", base_name);
      if (auto e = f.Take("effects")) {
        if (e->IsArray()) {
          s.effects = 0;
          for (const JsonRef& item : e->Items()) {
            if (!item.IsString()) item.Fail("list effects by name, or give all bits as one number");
            // Names become bits by position: ["echo", "reverb"] gives 1<<1 | 1<<4 = 18.
            s.effects |= 1 << NamedInt(item, kEffectNames, std::size(kEffectNames));
          }
        } else {
          // A number is taken as the whole bit set.
          s.effects = e->Int();
        }
      }
      s.volume = f.Real("volume", 1.0);
      s.pan = f.Real("pan", 0.0);
      s.preload = f.Bool("preload", true);
      f.Finish();
    });
  }

  // ---- Sprites ----

  void ReadSprites() {
    const ResourceKind kind = ResourceKind::kSprite;
    ForEachResource(kind, data_.sprites, [&](int32_t index, const std::string& name, CSprite& s) {
      std::string folder = Folder(kind);
      std::string json_path = JoinPath(folder, name + ".json");
      auto json = ReadOwnJson(kind, name);
      Json empty = Json::object();
      JsonFields f(JsonRef(json ? *json : empty, json_path, ""));

      std::map<int32_t, CBitmap32> frames;
      std::string single = JoinPath(folder, name + ".png");
      // Both image sources are probed, and each read claims what it finds.
      auto single_bytes = ReadOwnFile(kind, name + ".png");
      bool has_folder = HasOwnFolder(kind, name);
      // A sprite has one image file or a frame folder, never both.
      if (single_bytes && has_folder) {
        throw ProjectError(single, "",
                           "sprite " + Quoted(name) + " has both " + single + " and the folder " +
                               JoinPath(folder, name) + "/; keep one");
      }
      if (single_bytes) frames[0] = DecodeImage(single, *single_bytes);
      if (has_folder) {
        std::string dir = JoinPath(folder, name);
        for (const std::string& entry : files_.List(dir)) {
          if (entry[0] == '.') continue;
          auto [stem, ext] = SplitExtension(entry);
          // Frame files are named by number, e.g. 3.png for frame 3.
          std::optional<int32_t> n = ParseIndex(stem);
          std::string path = JoinPath(dir, entry);
          // Anything else in the folder, subfolders included, is an error rather than being
          // ignored.
          if (!n || ext != "png" || files_.TypeOf(path) != ProjectFiles::Type::kFile) {
            throw ProjectError(path, "", "not a frame: frames are named 0.png, 1.png, 2.png, ...");
          }
          if (*n > kMaxFrame) {
            throw ProjectError(path, "", "frame numbers go up to " + std::to_string(kMaxFrame));
          }
          // Read cannot come back empty here, as TypeOf just found a file.
          frames[*n] = DecodeImage(path, *files_.Read(path));
        }
      }
      if (!json && !single_bytes && !has_folder) {
        Missing(kind, index,
                single + ", the folder " + JoinPath(folder, name) + "/ or " + json_path);
      }

      std::set<int32_t> blank;
      // A blank frame has no image; its number must not also have one, nor be listed twice.
      if (auto b = f.Take("blank_frames")) {
        for (const JsonRef& item : b->Items()) {
          int32_t n = item.IntIn(0, kMaxFrame);
          if (frames.count(n) || !blank.insert(n).second) {
            item.Fail("frame " + std::to_string(n) + " already has an image or is listed twice");
          }
        }
      }
      // The count is one past the highest numbered image or blank frame: images 0 and 2 with
      // blank_frames [1] give 3 frames, but without that blank frame, frame 1 fails as missing.
      int32_t count = 0;
      if (!frames.empty()) count = frames.rbegin()->first + 1;
      if (!blank.empty()) count = std::max(count, *blank.rbegin() + 1);
      for (int32_t i = 0; i < count; ++i) {
        if (frames.count(i)) {
          s.frames.push_back(std::move(frames[i]));
        } else if (blank.count(i)) {
          // Blank frames are default-constructed bitmaps.
          s.frames.emplace_back();
        } else {
          throw ProjectError(JoinPath(folder, name) + "/" + std::to_string(i) + ".png", "",
                             "frame " + std::to_string(i) + " of sprite " + Quoted(name) +
                                 " is missing (add the image, or list it in \"blank_frames\" of " +
                                 json_path + ")");
        }
      }
      // One texture id per frame, each set to -1.
      s.texture_ids.assign(s.frames.size(), -1);

      // The size defaults to the first frame with exists set, or to 1 × 1 when there is none.
      int32_t width = 1, height = 1;
      for (const CBitmap32& frame : s.frames) {
        if (frame.exists) {
          width = frame.width;
          height = frame.height;
          break;
        }
      }
      s.width = f.Int("width", width);
      s.height = f.Int("height", height);
      s.xorigin = f.Int("xorigin", 0);
      s.yorigin = f.Int("yorigin", 0);
      if (auto k = f.Take("bbox")) s.bbox_kind = NamedInt(*k, kBoxKinds, std::size(kBoxKinds));
      s.transparent = f.Bool("transparent", true);
      s.smooth_edges = f.Bool("smooth_edges", false);
      s.preload_texture = f.Bool("preload", true);
      s.precise = f.Bool("precise", true);
      // Taken after the other fields are read, since DefaultSpriteBox is given the whole sprite.
      SpriteBox box = DefaultSpriteBox(s);
      s.bbox_left = f.Int("bbox_left", box.left);
      s.bbox_top = f.Int("bbox_top", box.top);
      s.bbox_right = f.Int("bbox_right", box.right);
      s.bbox_bottom = f.Int("bbox_bottom", box.bottom);
      f.Finish();
    });
  }

  // ---- Backgrounds ----

  void ReadBackgrounds() {
    const ResourceKind kind = ResourceKind::kBackground;
    ForEachResource(kind, data_.backgrounds,
                    [&](int32_t index, const std::string& name, CBackground& b) {
                      std::string folder = Folder(kind);
                      std::string json_path = JoinPath(folder, name + ".json");
                      auto json = ReadOwnJson(kind, name);
                      auto png = ReadOwnFile(kind, name + ".png");
                      // Either file is enough; the JSON alone gives a background without an image.
                      if (!json && !png) {
                        Missing(kind, index, JoinPath(folder, name + ".png") + " or " + json_path);
                      }
                      if (png) b.image = DecodeImage(JoinPath(folder, name + ".png"), *png);
                      Json empty = Json::object();
                      JsonFields f(JsonRef(json ? *json : empty, json_path, ""));
                      // Sizes default to the image's, or to 0 without an image.
                      b.width = f.Int("width", b.image ? b.image->width : 0);
                      b.height = f.Int("height", b.image ? b.image->height : 0);
                      b.transparent = f.Bool("transparent", false);
                      b.smooth_edges = f.Bool("smooth_edges", false);
                      b.preload_texture = f.Bool("preload", false);
                      f.Finish();
                    });
  }

  // ---- Paths ----

  void ReadPaths() {
    const ResourceKind kind = ResourceKind::kPath;
    ForEachResource(kind, data_.paths, [&](int32_t index, const std::string& name, CPath& p) {
      std::string json_path = JoinPath(Folder(kind), name + ".json");
      auto json = ReadOwnJson(kind, name);
      // A path has no other file, so its JSON is required.
      if (!json) Missing(kind, index, json_path);
      JsonFields f(JsonRef(*json, json_path, ""));
      if (auto k = f.Take("kind")) p.kind = NamedInt(*k, kPathKinds, std::size(kPathKinds));
      // Also catches integers other than 0 and 1, which NamedInt lets through.
      if (p.kind != 0 && p.kind != 1) f.Fail("kind", "must be \"straight\" or \"smooth\"");
      p.closed = f.Bool("closed", true);
      // Defaults to 4, with limits 0 and 8.
      p.precision = f.IntIn("precision", 4, 0, 8);
      if (auto points = f.Take("points")) {
        for (const JsonRef& item : points->Items()) {
          auto xy = item.Items();
          // A point has two or three numbers; without a third, speed keeps RPathPoint's default.
          if (xy.size() != 2 && xy.size() != 3) item.Fail("a point is [x, y] or [x, y, speed]");
          RPathPoint point;
          point.x = xy[0].Real();
          point.y = xy[1].Real();
          if (xy.size() == 3) point.speed = xy[2].Real();
          p.points.push_back(point);
        }
      }
      f.Finish();
    });
  }

  // ---- Scripts ----

  void ReadScripts() {
    const ResourceKind kind = ResourceKind::kScript;
    ForEachResource(kind, data_.scripts, [&](int32_t index, const std::string& name, CScript& s) {
      // A script is only its code file, NAME.lxs.
      std::string file = name + std::string(kCodeExtension);
      auto bytes = ReadOwnFile(kind, file);
      if (!bytes) Missing(kind, index, JoinPath(Folder(kind), file));
      auto [code, source] = CodeFile(JoinPath(Folder(kind), file), *bytes);
      s.source = std::move(code);
      CodePiece piece;
      piece.owner = CodeOwner::kScript;
      piece.owner_name = name;
      // The piece is the whole script, sourced to its file.
      AddPiece(std::move(piece), s.source, source);
    });
  }

  // ---- Fonts ----

  void ReadFonts() {
    const ResourceKind kind = ResourceKind::kFont;
    ForEachResource(kind, data_.fonts, [&](int32_t index, const std::string& name, CFont& font) {
      std::string folder = Folder(kind);
      std::string json_path = JoinPath(folder, name + ".json");
      auto json = ReadOwnJson(kind, name);
      if (!json) Missing(kind, index, json_path);
      JsonFields f(JsonRef(*json, json_path, ""));
      font.font_name = f.Text("font_name", "Arial");
      font.size = f.Int("size", 12);
      font.bold = f.Bool("bold", false);
      font.italic = f.Bool("italic", false);
      font.first = f.Int("first", 32);
      font.last = f.Int("last", 128);
      // A rendered font ends here, because RenderFont checks the remaining fields and finishes f
      // itself.
      if (f.Bool("render", false)) {
        RenderFont(f, font, folder, name);
        return;
      }
      if (auto glyphs = f.Take("glyphs")) {
        JsonFields g(*glyphs);
        for (const std::string& key : g.Keys()) {
          auto value = g.Take(key);
          // Glyph keys are character codes written as text, e.g. "65".
          std::optional<int32_t> code = ParseIndex(key);
          if (!code || *code > 255) value->Fail("glyph keys are character codes from 0 to 255");
          auto numbers = value->Items();
          if (numbers.size() != 6) {
            value->Fail("a glyph is [x, y, width, height, shift, offset]");
          }
          RGlyph& glyph = font.glyphs[*code];
          // The six numbers are, in order: x, y, width, height, shift, offset.
          glyph = {numbers[0].Int(), numbers[1].Int(), numbers[2].Int(),
                   numbers[3].Int(), numbers[4].Int(), numbers[5].Int()};
        }
      }
      std::string sheet_path = JoinPath(folder, name + ".png");
      if (auto png_bytes = ReadOwnFile(kind, name + ".png")) {
        // With an image, the sheet size comes from the image, so giving it as well fails.
        if (f.Has("sheet_width") || f.Has("sheet_height")) {
          f.Fail(f.Has("sheet_width") ? "sheet_width" : "sheet_height",
                 "the sheet size comes from " + sheet_path + "; give it only without an image");
        }
        std::string error;
        auto png = DecodePng(png_bytes->data(), png_bytes->size(), error);
        if (!png) throw ProjectError(sheet_path, "", error);
        font.sheet_width = png->image.width;
        font.sheet_height = png->image.height;
        font.sheet.clear();
        // The sheet holds alpha values: the image's alpha, or its grey level.
        for (uint32_t px : png->image.pixels) {
          // One byte per pixel: bits 24–31 when the image has alpha, else bits 16–23.
          font.sheet.push_back(static_cast<uint8_t>(png->has_alpha ? px >> 24 : px >> 16));
        }
      } else {
        // Without an image, the sheet is all zeros at the given size.
        font.sheet_width = f.IntIn("sheet_width", 0, 0, INT32_MAX);
        font.sheet_height = f.IntIn("sheet_height", 0, 0, INT32_MAX);
        // Multiplied in 64 bits, so two large sizes cannot overflow before the limit check.
        uint64_t bytes = static_cast<uint64_t>(font.sheet_width) * font.sheet_height;
        if (bytes > kMaxSheetBytes) f.Fail("sheet_width", "the sheet is too large");
        font.sheet.assign(bytes, 0);
      }
      f.Finish();
    });
  }

  // A font description: the glyphs and the sheet come from the system font,
  // rasterised as fonts added at run time are.
  void RenderFont(JsonFields& f, CFont& font, const std::string& folder,
                  const std::string& name) {
    for (const char* field : {"glyphs", "sheet_width", "sheet_height"}) {
      if (f.Has(field)) {
        f.Fail(field, "a font with \"render\" takes its glyphs and sheet from the system font");
      }
    }
    const std::string sheet_path = JoinPath(folder, name + ".png");
    // An image found here is claimed by this read and then refused.
    if (ReadOwnFile(ResourceKind::kFont, name + ".png")) {
      throw ProjectError(sheet_path, "",
                         "a font with \"render\" has no glyph sheet image; remove the image or "
                         "\"render\"");
    }
    // Only rendered fonts range-check first and last; a font with a sheet takes them unchecked.
    if (font.first < 0 || font.first > 255) f.Fail("first", "must be from 0 to 255");
    if (font.last < 0 || font.last > 255) f.Fail("last", "must be from 0 to 255");
    if (font.size < kMinFontSize || font.size > kMaxFontSize) {
      f.Fail("size", "must be from " + std::to_string(kMinFontSize) + " to " +
                         std::to_string(kMaxFontSize));
    }
    // Fills the glyphs and sheet of font; false means the system lacks that font.
    if (!RenderSystemFontExactly(font, font.font_name, font.size, font.bold, font.italic,
                                 font.first, font.last)) {
      f.Fail("font_name", "the system has no font " + Quoted(font.font_name) +
                              " (fc-list lists the fonts it has)");
    }
    // f is finished here, since ReadFonts returns right after the call.
    f.Finish();
  }

  // ---- Time lines ----

  void ReadTimeLines() {
    const ResourceKind kind = ResourceKind::kTimeLine;
    ForEachResource(
        kind, data_.timelines, [&](int32_t index, const std::string& name, CTimeLine& t) {
          std::string folder = Folder(kind);
          std::string json_path = JoinPath(folder, name + ".json");
          std::string base = JoinPath(folder, name);
          auto json = ReadOwnJson(kind, name);
          bool has_folder = HasOwnFolder(kind, name);
          // A time line needs its JSON, its folder, or both.
          if (!json && !has_folder)
            Missing(kind, index, json_path + " or the folder " + base + "/");
          Json empty = Json::object();
          // With only the folder, the fields are read from an empty object.
          JsonFields f(JsonRef(json ? *json : empty, json_path, ""));
          std::set<std::string> used;
          ActionSources sources;
          ActionReadContext context = ActionContext(base, used, sources);
          CodePiece piece;
          piece.owner = CodeOwner::kTimeLine;
          piece.owner_name = name;
          std::map<int32_t, std::string> listed;  // step -> field, for messages
          if (auto moments = f.Take("moments")) {
            for (const JsonRef& item : moments->Items()) {
              JsonFields m(item);
              RMoment moment;
              auto step = m.Take("step");
              if (!step) item.Fail("a moment needs a \"step\"");
              moment.step = step->Int();
              auto actions = m.Take("actions");
              if (!actions) item.Fail("a moment needs \"actions\"");
              // Each moment's pieces carry its step as the event number.
              piece.event_number = moment.step;
              ReadActions(*actions, context, sources, moment.event, piece);
              m.Finish();
              // When two JSON moments share a step, the first keeps its entry here.
              listed.emplace(moment.step, item.path());
              t.moments.push_back(std::move(moment));
            }
          }
          if (has_folder) {
            for (const std::string& entry : files_.List(base)) {
              std::string path = JoinPath(base, entry);
              // Files already named through "file" are skipped, as are subfolders.
              if (used.count(entry) || files_.TypeOf(path) != ProjectFiles::Type::kFile) continue;
              auto [stem, ext] = SplitExtension(entry);
              std::optional<int32_t> step = ParseIndex(stem);
              // Only STEP.lxs files become moments, e.g. 30.lxs for step 30; other files are left
              // for CheckResourceFolder.
              if ("." + ext != kCodeExtension || !step) continue;
              // A step may come from the JSON or from a file, not both.
              if (listed.count(*step)) {
                throw ProjectError(path, "",
                                   "moment " + std::to_string(*step) + " is also given in " +
                                       json_path + " (" + listed[*step] + "); keep one");
              }
              RMoment moment;
              moment.step = *step;
              // Read cannot be empty, as TypeOf just found a file.
              auto [code, source] = CodeFile(path, *files_.Read(path));
              // A file moment is a single code action holding the file's code.
              moment.event.actions.push_back(MakeCodeAction(code));
              piece.event_number = moment.step;
              AddSingleCode(moment.event, source, piece);
              used.insert(entry);
              t.moments.push_back(std::move(moment));
            }
            // Runs after the loop, so the moment files are already in used.
            CheckResourceFolder(base, used, "a moment's code (STEP.lxs)");
          }
          // Stable, so moments with equal steps keep the order they were read in.
          std::stable_sort(t.moments.begin(), t.moments.end(),
                           [](const RMoment& a, const RMoment& b) { return a.step < b.step; });
          f.Finish();
        });
  }

  // ---- Objects ----

  void ReadObjects() {
    const ResourceKind kind = ResourceKind::kObject;
    ForEachResource(kind, data_.objects, [&](int32_t index, const std::string& name, CObject& o) {
      std::string folder = Folder(kind);
      std::string json_path = JoinPath(folder, name + ".json");
      std::string base = JoinPath(folder, name);
      auto json = ReadOwnJson(kind, name);
      bool has_folder = HasOwnFolder(kind, name);
      if (!json && !has_folder) Missing(kind, index, json_path + " or the folder " + base + "/");
      Json empty = Json::object();
      JsonFields f(JsonRef(json ? *json : empty, json_path, ""));
      // References default to -1, no resource.
      o.sprite = RefField(f, "sprite", ResourceKind::kSprite, -1);
      o.solid = f.Bool("solid", false);
      o.visible = f.Bool("visible", true);
      o.depth = f.Int("depth", 0);
      o.persistent = f.Bool("persistent", false);
      o.parent = RefField(f, "parent", ResourceKind::kObject, -1);
      o.mask = RefField(f, "mask", ResourceKind::kSprite, -1);

      auto object_index = [this](std::string_view n) {
        return names_.Find(ResourceKind::kObject, n);
      };
      std::set<std::string> used;
      ActionSources sources;
      ActionReadContext context = ActionContext(base, used, sources);
      CodePiece piece;
      piece.owner = CodeOwner::kObject;
      piece.owner_name = name;
      std::map<std::pair<int32_t, int32_t>, std::string> seen;  // event -> where
      // Each (type, number) may be given once across the JSON events and the event files, and the
      // first place is kept for the message.
      auto slot = [&](EventId id, const std::string& where) -> CEvent& {
        auto [it, fresh] = seen.emplace(std::make_pair(id.type, id.number), where);
        if (!fresh) {
          throw ProjectError(where, "",
                             "the same event is also given as " + it->second + "; keep one");
        }
        // The event is made on demand in the object.
        return *o.EventSlot(id.type, id.number);
      };
      if (auto events = f.Take("events")) {
        JsonFields e(*events);
        for (const std::string& key : e.Keys()) {
          auto value = e.Take(key);
          std::string problem;
          // The key is parsed with object_index at hand for any object name it holds.
          auto id = ParseEventKey(key, object_index, problem);
          if (!id) value->Fail(problem);
          // The place joins the JSON file and the key's path, and is quoted if the same event
          // comes again.
          CEvent& event = slot(*id, json_path + " " + value->path());
          piece.event_type = id->type;
          piece.event_number = id->number;
          ReadActions(*value, context, sources, event, piece);
        }
      }
      if (has_folder) {
        for (const std::string& entry : files_.List(base)) {
          std::string path = JoinPath(base, entry);
          // Entries already named through "file" are skipped, as are subfolders.
          if (used.count(entry) || files_.TypeOf(path) != ProjectFiles::Type::kFile) continue;
          if (entry[0] == '.') continue;
          auto [stem, ext] = SplitExtension(entry);
          // Other non-hidden files are left for CheckResourceFolder, which refuses them as unused.
          if ("." + ext != kCodeExtension) continue;
          std::string problem;
          // The stem of an event file is an event key, parsed like the JSON keys.
          auto id = ParseEventKey(stem, object_index, problem);
          if (!id) throw ProjectError(path, "", problem);
          CEvent& event = slot(*id, path);
          auto [code, source] = CodeFile(path, *files_.Read(path));
          event.actions.push_back(MakeCodeAction(code));
          piece.event_type = id->type;
          piece.event_number = id->number;
          AddSingleCode(event, source, piece);
          used.insert(entry);
        }
        // Runs after the loop, so the event files are already in used.
        CheckResourceFolder(base, used, "an event's code (EVENT.lxs)");
      }
      f.Finish();
    });
  }

  // ---- Rooms ----

  void ReadRooms() {
    const ResourceKind kind = ResourceKind::kRoom;
    ForEachResource(kind, data_.rooms, [&](int32_t index, const std::string& name, CRoom& r) {
      std::string folder = Folder(kind);
      std::string json_path = JoinPath(folder, name + ".json");
      auto json = ReadOwnJson(kind, name);
      // A room needs its JSON.
      if (!json) Missing(kind, index, json_path);
      JsonFields f(JsonRef(*json, json_path, ""));
      r.caption = f.Text("caption", "");
      r.width = f.Int("width", 640);
      r.height = f.Int("height", 480);
      r.speed = f.Int("speed", 30);
      r.persistent = f.Bool("persistent", false);
      r.background_colour = f.Colour("background_colour", 0xC0C0C0);
      r.draw_background_colour = f.Bool("draw_background_colour", true);
      std::string code_file = name + std::string(kCodeExtension);
      // Read, and so claimed, even when the JSON also has creation code, so the conflict can be
      // reported.
      auto code = ReadOwnFile(kind, code_file);
      CodePiece room_piece;
      room_piece.owner = CodeOwner::kRoom;
      room_piece.owner_name = name;
      // Creation code comes from the JSON field or from NAME.lxs, not both.
      if (auto c = f.Take("creation_code")) {
        if (code) {
          c->Fail("the creation code is also in " + JoinPath(folder, code_file) + "; keep one");
        }
        r.creation_code = c->Text();
        AddPiece(room_piece, r.creation_code, JsonSource(*c));
      } else if (code) {
        auto [text, source] = CodeFile(JoinPath(folder, code_file), *code);
        r.creation_code = std::move(text);
        AddPiece(room_piece, r.creation_code, source);
      }

      if (auto layers = f.Take("backgrounds")) {
        auto items = layers->Items();
        // More layers fail, while fewer leave the rest of r.backgrounds as they were.
        if (items.size() > CRoom::kLayerCount) layers->Fail("a room has at most 8 backgrounds");
        for (size_t i = 0; i < items.size(); ++i) {
          JsonFields l(items[i]);
          CBack& b = r.backgrounds[i];
          // visible and foreground default to the layer's current values; the other fields default
          // to fixed ones.
          b.visible = l.Bool("visible", b.visible);
          b.foreground = l.Bool("foreground", b.foreground);
          b.background = RefField(l, "background", ResourceKind::kBackground, -1);
          b.x = l.Int("x", 0);
          b.y = l.Int("y", 0);
          b.tile_horizontally = l.Bool("tile_horizontally", true);
          b.tile_vertically = l.Bool("tile_vertically", true);
          b.hspeed = l.Int("hspeed", 0);
          b.vspeed = l.Int("vspeed", 0);
          b.stretch = l.Bool("stretch", false);
          l.Finish();
        }
      }
      r.views_enabled = f.Bool("views_enabled", false);
      if (auto views = f.Take("views")) {
        auto items = views->Items();
        // Views share the same limit as background layers.
        if (items.size() > CRoom::kLayerCount) views->Fail("a room has at most 8 views");
        for (size_t i = 0; i < items.size(); ++i) {
          JsonFields w(items[i]);
          CView& v = r.views[i];
          v.visible = w.Bool("visible", v.visible);
          v.view_x = w.Int("view_x", v.view_x);
          v.view_y = w.Int("view_y", v.view_y);
          v.view_width = w.Int("view_width", v.view_width);
          v.view_height = w.Int("view_height", v.view_height);
          v.port_x = w.Int("port_x", v.port_x);
          v.port_y = w.Int("port_y", v.port_y);
          v.port_width = w.Int("port_width", v.port_width);
          v.port_height = w.Int("port_height", v.port_height);
          v.hborder = w.Int("hborder", v.hborder);
          v.vborder = w.Int("vborder", v.vborder);
          v.hspeed = w.Int("hspeed", v.hspeed);
          v.vspeed = w.Int("vspeed", v.vspeed);
          // follow defaults to the view's current value; otherwise it is resolved as an object
          // reference.
          v.follow = RefField(w, "follow", ResourceKind::kObject, v.follow);
          w.Finish();
        }
      }
      if (auto instances = f.Take("instances")) {
        for (const JsonRef& item : instances->Items()) {
          JsonFields i(item);
          RRoomInstance inst;
          inst.x = i.Int("x", 0);
          inst.y = i.Int("y", 0);
          auto object = i.Take("object");
          if (!object) item.Fail("an instance needs an \"object\"");
          inst.object = Ref(*object, ResourceKind::kObject);
          std::optional<JsonRef> id = i.Take("id");
          // An explicit id is bounded below by kFirstInstanceId + 1, which is 100001.
          if (id) inst.id = id->IntIn(kFirstInstanceId + 1, INT32_MAX);
          if (auto code_ref = i.Take("code")) {
            inst.creation_code = code_ref->Text();
            CodePiece piece = room_piece;
            piece.owner = CodeOwner::kInstance;
            // The instance's position in the room is the piece's action index.
            piece.action = static_cast<int32_t>(r.instance_records.size());
            AddPiece(std::move(piece), inst.creation_code, JsonSource(*code_ref));
          }
          i.Finish();
          // Recorded for AssignIds: the room index, the position, the explicit id if any, and
          // where it was given, for messages.
          instance_ids_.push_back({index, static_cast<int32_t>(r.instance_records.size()),
                                   id ? std::optional<int32_t>(inst.id) : std::nullopt, json_path,
                                   id ? id->path() : ""});
          r.instance_records.push_back(std::move(inst));
        }
      }
      if (auto tiles = f.Take("tiles")) {
        for (const JsonRef& item : tiles->Items()) {
          JsonFields t(item);
          RTile tile;
          tile.x = t.Int("x", 0);
          tile.y = t.Int("y", 0);
          tile.background = RefField(t, "background", ResourceKind::kBackground, -1);
          tile.left = t.Int("left", 0);
          tile.top = t.Int("top", 0);
          tile.width = t.Int("width", 0);
          tile.height = t.Int("height", 0);
          tile.depth = t.Int("depth", 0);
          std::optional<JsonRef> id = t.Take("id");
          // A tile's explicit id is taken as any integer.
          if (id) tile.id = id->Int();
          t.Finish();
          tile_ids_.push_back({index, static_cast<int32_t>(r.tiles.size()),
                               id ? std::optional<int32_t>(tile.id) : std::nullopt, json_path,
                               id ? id->path() : ""});
          r.tiles.push_back(tile);
        }
      }
      f.Finish();
    });
  }

  // A pending id of one instance or tile: its room and position, the id if the project gave one,
  // and the file and field that gave it.
  struct IdEntry {
    int32_t room;
    int32_t position;
    std::optional<int32_t> id;
    std::string file;
    std::string field;
  };

  // Gives every instance and tile without an id the next free one, in room
  // order, and checks that no id is used twice.
  int32_t AssignIdList(std::vector<IdEntry>& entries, int32_t first, const char* what,
                       const std::function<int32_t&(const IdEntry&)>& slot) {
    int32_t last = first;
    std::map<int32_t, const IdEntry*> used;
    // The first pass checks explicit ids for repeats, and last becomes the larger of first and the
    // highest explicit id.
    for (const IdEntry& e : entries) {
      if (!e.id) continue;
      auto [it, fresh] = used.emplace(*e.id, &e);
      if (!fresh) {
        throw ProjectError(e.file, e.field,
                           std::string(what) + " id " + std::to_string(*e.id) +
                               " is already used in " + it->second->file + " " + it->second->field);
      }
      last = std::max(last, *e.id);
    }
    // Then each entry without an id takes the next number in entry order, which is room order,
    // then position: from first 100000 with explicit ids 100005 and 100002, two more instances get
    // 100006 and 100007.
    for (const IdEntry& e : entries) {
      if (e.id) continue;
      // Checked before the increment, so ++last cannot overflow.
      if (last == INT32_MAX)
        throw ProjectError(e.file, "", std::string("no ") + what + " ids left");
      slot(e) = ++last;
    }
    return last;
  }

  void AssignIds(JsonFields& top) {
    int32_t last_instance = AssignIdList(
        instance_ids_, kFirstInstanceId, "instance", [this](const IdEntry& e) -> int32_t& {
          // The entry points back into its room's records, which are no longer added to by now.
          return data_.rooms.Get(e.room)->instance_records[e.position].id;
        });
    int32_t last_tile =
        AssignIdList(tile_ids_, kFirstTileId, "tile", [this](const IdEntry& e) -> int32_t& {
          return data_.rooms.Get(e.room)->tiles[e.position].id;
        });
    data_.last_instance_id = last_instance;
    // A given last_instance_id may be larger than any id in use, but never smaller.
    if (auto v = top.Take("last_instance_id")) {
      data_.last_instance_id = v->IntIn(last_instance, INT32_MAX);
    }
    data_.last_tile_id = last_tile;
    if (auto v = top.Take("last_tile_id")) data_.last_tile_id = v->IntIn(last_tile, INT32_MAX);
  }

  // ---- game.json: the rest ----

  void ReadGuid(const JsonRef& ref) {
    std::string text = ref.Text();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // 32 digits make 16 bytes, high digit first: "0a" gives byte 10.
    bool ok = text.size() == 32;
    for (size_t i = 0; ok && i < 16; ++i) {
      int hi = hex(text[2 * i]), lo = hex(text[2 * i + 1]);
      ok = hi >= 0 && lo >= 0;
      if (ok) data_.game_guid[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (!ok) ref.Fail("must be 32 hexadecimal digits");
  }

  std::optional<CBitmap32> SettingsImage(JsonFields& f, std::string_view key) {
    auto v = f.Take(key);
    // Absent or null means no image; a path is relative to the project folder.
    if (!v || v->IsNull()) return std::nullopt;
    std::string path = v->Text();
    std::vector<uint8_t> bytes = ReferencedFile(*v, "", path);
    return DecodeImage(path, bytes);
  }

  void ReadSettings(const JsonRef& ref) {
    JsonFields f(ref);
    GameSettings& s = data_.settings;
    // Each setting defaults to its current value in data_.settings, as left by Clear.
    s.full_screen = f.Bool("full_screen", s.full_screen);
    s.interpolate = f.Bool("interpolate", s.interpolate);
    s.no_border = f.Bool("no_border", s.no_border);
    s.show_cursor = f.Bool("show_cursor", s.show_cursor);
    s.scaling = f.Int("scaling", s.scaling);
    s.allow_resize = f.Bool("allow_resize", s.allow_resize);
    s.always_on_top = f.Bool("always_on_top", s.always_on_top);
    s.colour_outside_room = f.Colour("colour_outside_room", s.colour_outside_room);
    s.set_resolution = f.Bool("set_resolution", s.set_resolution);
    s.colour_depth = f.Int("colour_depth", s.colour_depth);
    s.resolution = f.Int("resolution", s.resolution);
    s.frequency = f.Int("frequency", s.frequency);
    s.no_caption_buttons = f.Bool("no_caption_buttons", s.no_caption_buttons);
    s.wait_vsync = f.Bool("wait_vsync", s.wait_vsync);
    s.f4_switches_screen_mode = f.Bool("f4_switches_screen_mode", s.f4_switches_screen_mode);
    s.f1_shows_information = f.Bool("f1_shows_information", s.f1_shows_information);
    s.esc_ends_game = f.Bool("esc_ends_game", s.esc_ends_game);
    s.f5_f6_save_load = f.Bool("f5_f6_save_load", s.f5_f6_save_load);
    s.priority = f.Int("priority", s.priority);
    s.freeze_when_inactive = f.Bool("freeze_when_inactive", s.freeze_when_inactive);
    s.show_loading_bar = f.Bool("show_loading_bar", s.show_loading_bar);
    for (std::string_view key : {"bar_back_image", "bar_front_image"}) {
      // Checked after show_loading_bar is read, since the bar images are refused without it.
      if (!s.show_loading_bar && f.Has(key)) {
        f.Fail(key, "the bar images are only stored when \"show_loading_bar\" is true");
      }
    }
    s.bar_back_image = SettingsImage(f, "bar_back_image");
    s.bar_front_image = SettingsImage(f, "bar_front_image");
    s.loading_image = SettingsImage(f, "loading_image");
    s.loading_image_transparent = f.Bool("loading_image_transparent", s.loading_image_transparent);
    s.loading_image_alpha = f.Int("loading_image_alpha", s.loading_image_alpha);
    s.scale_bar_image = f.Bool("scale_bar_image", s.scale_bar_image);
    s.display_errors = f.Bool("display_errors", s.display_errors);
    s.log_errors = f.Bool("log_errors", s.log_errors);
    s.abort_on_errors = f.Bool("abort_on_errors", s.abort_on_errors);
    s.uninitialised_are_0 = f.Bool("uninitialised_are_0", s.uninitialised_are_0);
    f.Finish();
  }

  void ReadConstants(const JsonRef& ref) {
    auto& constants = data_.settings.constants;
    // Two forms are accepted: an object of name to value, or a list of [name, value] pairs.
    if (ref.IsObject()) {
      JsonFields f(ref);
      for (const std::string& key : f.Keys()) {
        auto value = f.Take(key);
        constants.emplace_back(key, value->Text());
        AddConstant(key, *value);
      }
      return;
    }
    if (!ref.IsArray()) ref.Fail("must be an object of NAME: VALUE, or a list of [NAME, VALUE]");
    for (const JsonRef& item : ref.Items()) {
      auto pair = item.Items();
      if (pair.size() != 2) item.Fail("a constant is [NAME, VALUE]");
      constants.emplace_back(pair[0].Text(), pair[1].Text());
      // AddConstant reads constants.back(), so it must follow the emplace_back directly.
      AddConstant(constants.back().first, pair[1]);
    }
  }

  void AddConstant(const std::string& name, const JsonRef& value) {
    CodePiece piece;
    piece.owner = CodeOwner::kConstant;
    piece.owner_name = name;
    // Constants are marked as expressions in their pieces.
    piece.expression = true;
    AddPiece(std::move(piece), data_.settings.constants.back().second, JsonSource(value));
  }

  void ReadGameInformation(JsonFields& top) {
    GameInformation& g = data_.game_info;
    const std::string info_file(kInformationFile);
    // information.rtf is read even when game.json has no "game_information".
    auto text = files_.Read(info_file);
    if (text) g.text = AsText(*text);
    auto ref = top.Take("game_information");
    if (!ref) return;
    JsonFields f(*ref);
    g.background_colour = f.Colour("background_colour", g.background_colour);
    g.show_in_game_window = f.Bool("show_in_game_window", g.show_in_game_window);
    g.caption = f.Text("caption", g.caption);
    g.left = f.Int("left", g.left);
    g.top = f.Int("top", g.top);
    g.width = f.Int("width", g.width);
    g.height = f.Int("height", g.height);
    g.show_border = f.Bool("show_border", g.show_border);
    g.sizeable = f.Bool("sizeable", g.sizeable);
    g.stay_on_top = f.Bool("stay_on_top", g.stay_on_top);
    g.freeze_game = f.Bool("freeze_game", g.freeze_game);
    if (auto t = f.Take("text")) {
      // The text lives in the file or in the field, not both.
      if (text) t->Fail("the text is also in " + info_file + "; keep one");
      g.text = t->Text();
    }
    f.Finish();
  }

  void ReadRoomOrder(JsonFields& top) {
    if (auto order = top.Take("room_order")) {
      for (const JsonRef& item : order->Items()) {
        // Each item is a room name, an index or null.
        data_.room_order.push_back(Ref(item, ResourceKind::kRoom));
      }
      if (data_.room_order.empty()) order->Fail("a game needs at least one room in its order");
      return;
    }
    // Without "room_order", the order is every existing room in index order, skipping gaps.
    for (int32_t i = 0; i < data_.rooms.Count(); ++i) {
      if (data_.rooms.Exists(i)) data_.room_order.push_back(i);
    }
    if (data_.room_order.empty()) {
      throw ProjectError(std::string(kGameJson), "resources.rooms",
                         "a game needs at least one room");
    }
  }

  void ReadContainer(JsonFields& top) {
    const std::string files_folder(kFilesFolder);
    std::optional<JsonRef> container = top.Take("container");
    Json empty = Json::object();
    // Without "container", an empty object labelled as game.json's "container" is read, so every
    // option keeps its default.
    JsonFields f(container ? *container : JsonRef(empty, std::string(kGameJson), "container"));
    GameFileOptions& o = options_;
    o.remove_extracted_files = f.Bool("remove_extracted_files", o.remove_extracted_files);
    o.overwrite_files = f.Bool("overwrite_files", o.overwrite_files);
    o.folder_choice = f.Int("folder_choice", o.folder_choice);
    if (auto name = f.Take("first_file_name")) {
      o.first_file_name = name->Text();
      if (!IsSafeFileName(o.first_file_name) || o.first_file_name == kEndOfFiles) {
        name->Fail("not a usable file name");
      }
    }
    if (auto file = f.Take("first_file")) {
      // The path is relative to the project folder.
      o.first_file_contents = ReferencedFile(*file, "", file->Text());
    }
    o.scramble_seed = f.Int("scramble_seed", o.scramble_seed);
    o.filler_count_a = f.IntIn("filler_count_a", o.filler_count_a, 0, kMaxFillerCount);
    o.filler_count_b = f.IntIn("filler_count_b", o.filler_count_b, 0, kMaxFillerCount);

    // Hidden files are only embedded when "files" names them.
    std::vector<std::string> on_disk;
    std::vector<std::string> order;
    // A missing files folder lists nothing.
    for (const std::string& entry : files_.List(files_folder)) {
      std::string path = JoinPath(files_folder, entry);
      if (files_.TypeOf(path) != ProjectFiles::Type::kFile) {
        // Hidden subfolders are ignored; any other subfolder fails.
        if (entry[0] == '.') continue;
        throw ProjectError(path, "", "the files folder holds files only");
      }
      on_disk.push_back(entry);
      // Without "files", every non-hidden file is embedded in sorted name order.
      if (entry[0] != '.') order.push_back(entry);
    }
    if (auto list = f.Take("files")) {
      order.clear();
      std::set<std::string> seen;
      for (const JsonRef& item : list->Items()) {
        std::string name = item.Text();
        // binary_search is valid because List returns sorted names.
        if (!std::binary_search(on_disk.begin(), on_disk.end(), name)) {
          item.Fail("missing file " + JoinPath(files_folder, name));
        }
        if (!seen.insert(name).second) item.Fail(Quoted(name) + " is listed twice");
        order.push_back(name);
      }
      for (const std::string& name : on_disk) {
        // Every non-hidden file must be listed, while hidden ones are embedded only when listed.
        if (!seen.count(name) && name[0] != '.') {
          throw ProjectError(JoinPath(files_folder, name), "",
                             "not listed in \"container\" \"files\" of game.json");
        }
      }
    }
    // Every name is checked before any file is read.
    for (const std::string& name : order) {
      if (!IsSafeFileName(name) || name == kEndOfFiles) {
        throw ProjectError(JoinPath(files_folder, name), "",
                           "this name cannot be used for an embedded file");
      }
    }
    for (const std::string& name : order) {
      // Read cannot be empty, since each name was found in the folder.
      o.files.push_back({name, *files_.Read(JoinPath(files_folder, name))});
    }
    f.Finish();
  }

  const ProjectFiles& files_;
  GameData& data_;
  GameFileOptions& options_;
  ProjectCode* code_;
  // Code line breaks are converted until game.json says otherwise.
  CodeLineBreaks line_breaks_ = CodeLineBreaks::kConvert;
  ResourceNames names_;
  // For each kind, the game.json path of each list slot, parallel to names_.
  std::array<std::vector<std::string>, kResourceKindCount> list_fields_;
  // For each kind, the folder entries read so far.
  std::array<std::set<std::string>, kResourceKindCount> claimed_;
  // Filled by ReadRooms and numbered by AssignIds.
  std::vector<IdEntry> instance_ids_;
  std::vector<IdEntry> tile_ids_;
};

}  // namespace

void ReadProject(const ProjectFiles& files, GameData& data, GameFileOptions& options,
                 ProjectCode* code) {
  // A fresh Reader per call, so no state carries over between projects; code may be null to skip
  // code tracking.
  Reader(files, data, options, code).Run();
}

}  // namespace lx
