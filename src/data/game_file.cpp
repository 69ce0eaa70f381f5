/*
 * Reads and writes the game container. The loader checks the header at the container offset and
 * extracts each embedded file through a temporary file and a rename. It then inflates and
 * unscrambles the inner block and fills GameData section by section, resolving action function
 * names as time lines and objects arrive. Failures inside Loader go through Fail into the
 * LoadResult, and LoadGameFile turns any exception into the corrupted-file message. Writing runs
 * the other way, so WriteGameBody and WrapGameBody must stay in step with the reader field for
 * field.
 */
#include "data/game_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "code/function_registry.h"
#include "data/stream.h"
#include "data/unscramble.h"
#include "platform/platform.h"

namespace lx {

namespace fs = std::filesystem;

// Example: "a.dll" and "..x" pass; "", "..", "sub/a" and "a\b" fail.
bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

namespace {

// Script ids follow the built-in function ids.
constexpr int32_t kScriptIdBase = 100000;

// An I/O failure while extracting; reported like any other exception.
class ExtractError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` as `folder`/`name` through a fresh temporary file that is
// then renamed into place, so an existing link is replaced, never followed.
void WriteFileInto(const fs::path& folder, const std::string& name,
                   const std::vector<uint8_t>& bytes) {
  fs::path target = folder / name;
  fs::path temp;
  std::FILE* f = nullptr;
  // Tries ".name.part0" up to ".name.part999". Mode "wbx" opens only a file that does not yet
  // exist, so a leftover file or link at that name is skipped, and any error other than EEXIST
  // ends the search.
  for (int i = 0; i < 1000 && f == nullptr; ++i) {
    temp = folder / ("." + name + ".part" + std::to_string(i));
    f = std::fopen(temp.c_str(), "wbx");
    if (f == nullptr && errno != EEXIST) break;
  }
  if (f == nullptr) throw ExtractError("Cannot create " + target.string());
  // An empty vector is never passed to fwrite. fclose runs even after a failed write so the handle
  // is released, and a failed close also counts as a failure.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  // The rename replaces an existing target, a link included, instead of writing through it; on any
  // failure the temporary file is removed before throwing.
  if (ok) fs::rename(temp, target, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    throw ExtractError("Cannot write " + target.string());
  }
}

bool EntryExists(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a link counts as present even when it dangles; with
  // the error_code overload a failed query reads as absent instead of throwing.
  return fs::exists(fs::symlink_status(p, ec));
}

// Holds the state of one load: references to the caller's options, data and result, while contents
// may be null.
struct Loader {
  const LoadOptions& options;
  GameData& data;
  GameFileContents* contents;
  LoadResult& result;

  // Records the message and returns false, so steps can write return Fail(...); LoadGameFile looks
  // only at result.ok.
  bool Fail(std::string_view message) {
    result.ok = false;
    result.message = std::string(message);
    return false;
  }

  void Progress(int percent, std::string_view text) {
    if (options.progress) options.progress(percent, text);
  }

  void ShowMessage(const std::string& text) {
    if (options.show_message) {
      options.show_message(text);
      return;
    }
    platform::MessageRequest request;
    request.text = text;
    platform::GetDialogs().ShowMessage(request);
  }

  // Example: with no override and no built-in match, a script at index 2 resolves to 100002, and
  // an unknown name gives -1.
  int32_t FindFunction(std::string_view name) {
    if (options.find_function) return options.find_function(name);
    int32_t id = FindBuiltinFunction(name);
    if (id >= 0) return id;
    int32_t script = data.scripts.Find(name);
    return script >= 0 ? kScriptIdBase + script : -1;
  }

  void ResolveActions(CEvent& event) {
    for (auto& action : event.actions) {
      // Every action starts at -1. An action with no name that is not a function call stays
      // unresolved and unmarked, and a function call whose name is not found shows a message while
      // the load goes on.
      action->function = -1;
      if (action->function_name.empty() && action->execution_type != kExecuteFunction) continue;
      action->function = FindFunction(action->function_name);
      action->function_located = true;
      if (action->function < 0 && action->execution_type == kExecuteFunction) {
        ShowMessage("Failed to locate action function " + action->function_name);
      }
    }
  }

  bool Load(std::vector<uint8_t> file) {
    const size_t offset = options.container_offset;
    // At least one int must follow the offset. Testing the size first keeps size - 4 from
    // wrapping; for example, a 3-byte file fails at once.
    if (file.size() < 4 || file.size() - 4 < offset) return Fail(kMessageNotValid);
    CStream s(std::move(file));
    s.set_max_block_size(options.max_block_size);
    s.Seek(offset);
    if (s.ReadInt() != kContainerMagic) return Fail(kMessageNotValid);
    if (s.ReadInt() != kContainerVersion) return Fail(kMessageWrongVersion);
    bool remove = s.ReadBool();
    // Stored before anything can fail, so the clean-up knows the game's choice even when the load
    // stops later.
    result.remove_extracted_files = remove;
    bool overwrite = s.ReadBool();
    int32_t folder_choice = s.ReadInt();
    if (contents) {
      contents->remove_extracted_files = remove;
      contents->overwrite_files = overwrite;
      contents->folder_choice = folder_choice;
    }

    // The first file is the graphics helper library; on this platform there
    // is nothing to load, so writing it is the check.
    std::string first_name = s.ReadString();
    std::vector<uint8_t> first = s.ReadCompressed().TakeData();
    // The name is checked only after its bytes are read; an unsafe name fails the whole load.
    if (!IsSafeFileName(first_name)) return Fail(kMessageResourceError);
    if (options.extract_files) {
      // The first file always goes to the temporary folder, whatever folder_choice says, and
      // replaces any file there. With no temporary folder, or when writing fails, the load fails
      // with the D3DX message.
      if (options.temp_folder.empty()) return Fail(kMessageD3DX);
      try {
        WriteFileInto(options.temp_folder, first_name, first);
      } catch (const ExtractError&) {
        return Fail(kMessageD3DX);
      }
    }
    if (contents) contents->first_file = {first_name, std::move(first)};

    // A folder_choice other than 0 picks the temporary folder; 0 picks current_dir, or the
    // process's current path when current_dir is empty.
    fs::path target = folder_choice != 0            ? fs::path(options.temp_folder)
                      : options.current_dir.empty() ? fs::current_path()
                                                    : fs::path(options.current_dir);
    for (;;) {
      std::string name = s.ReadString();
      // A file named exactly kEndOfFiles ends the list, which is why the writer refuses that name.
      if (name == kEndOfFiles) break;
      std::vector<uint8_t> bytes = s.ReadCompressed().TakeData();
      if (!IsSafeFileName(name)) return Fail(kMessageResourceError);
      if (options.extract_files) {
        fs::path path = target / name;
        // Without the overwrite flag an existing entry, even a link, is kept and not recorded, so
        // extracted_files lists only files written here. A write failure here is not caught
        // locally and ends as the corrupted-file message.
        if (overwrite || !EntryExists(path)) {
          WriteFileInto(target, name, bytes);
          result.extracted_files.push_back(path.string());
        }
      }
      if (contents) contents->files.push_back({std::move(name), std::move(bytes)});
    }

    // The game data replaces the file in memory.
    s = s.ReadCompressed();
    return LoadInner(s);
  }

  bool LoadInner(CStream& s) {
    if (s.ReadInt() != kInnerMagic) return Fail(kMessageNotValid);
    int32_t filler_a = s.ReadInt();
    int32_t filler_b = s.ReadInt();
    // Each filler count gives the number of 4-byte values to skip, and a count of zero or below
    // skips nothing. The int after the seed and the one after the second fillers are ignored.
    if (filler_a > 0) s.Skip(static_cast<size_t>(filler_a) * 4);
    int32_t seed = s.ReadInt();
    s.ReadInt();
    if (filler_b > 0) s.Skip(static_cast<size_t>(filler_b) * 4);
    s.ReadInt();
    // Unscrambling starts one byte past the current position, the point the writer records as
    // scrambled_from. With the writer's defaults of 3 and 5 fillers, 14 ints (56 bytes) precede
    // it, so unscrambling starts at 57.
    Unscramble(s, seed, static_cast<int64_t>(s.position()) + 1, 0);
    // Two ignored values, already unscrambled, precede the game data magic.
    s.ReadInt();
    s.ReadInt();
    if (s.ReadInt() != kGameDataMagic) return Fail(kMessageNotValid);
    if (s.ReadInt() != kGameDataVersion) return Fail(kMessageWrongVersion);
    data.debug_mode = s.ReadBool();
    data.game_id = s.ReadInt();
    s.ReadBytes(data.game_guid.data(), data.game_guid.size());

    // on_settings runs right after the settings are read, before any progress report.
    if (!data.settings.Read(s)) return Fail(kMessageResourceError);
    if (options.on_settings) options.on_settings(data.settings);
    Progress(0, "Loading");

    Progress(5, "Loading sounds");
    if (!data.sounds.ReadSection(s, kSoundSectionVersion)) return Fail(kMessageResourceError);
    Progress(10, "Loading sprites");
    if (!data.sprites.ReadSection(s, kSpriteSectionVersion)) return Fail(kMessageResourceError);
    Progress(23, "Loading backgrounds");
    if (!data.backgrounds.ReadSection(s, kBackgroundSectionVersion)) {
      return Fail(kMessageResourceError);
    }
    Progress(30, "Loading paths");
    if (!data.paths.ReadSection(s, kPathSectionVersion)) return Fail(kMessageResourceError);
    Progress(32, "Loading scripts");
    // Scripts are read before time lines and objects, so the default FindFunction can resolve
    // action names to script ids.
    if (!data.scripts.ReadSection(s, kScriptSectionVersion)) return Fail(kMessageResourceError);
    Progress(34, "Loading fonts");
    if (!data.fonts.ReadSection(s, kFontSectionVersion)) return Fail(kMessageResourceError);
    Progress(36, "Loading time lines");
    if (!data.timelines.ReadSection(s, kTimeLineSectionVersion)) {
      return Fail(kMessageResourceError);
    }
    // Empty slots give null from Get and are skipped.
    for (int32_t i = 0; i < data.timelines.Count(); ++i) {
      if (CTimeLine* t = data.timelines.Get(i)) {
        for (RMoment& m : t->moments) ResolveActions(m.event);
      }
    }
    Progress(38, "Loading objects");
    if (!data.objects.ReadSection(s, kObjectSectionVersion)) return Fail(kMessageResourceError);
    for (int32_t i = 0; i < data.objects.Count(); ++i) {
      if (CObject* o = data.objects.Get(i)) {
        for (auto& of_type : o->events) {
          for (auto& [number, event] : of_type) ResolveActions(event);
        }
      }
    }
    Progress(41, "Loading rooms");
    if (!data.rooms.ReadSection(s, kRoomSectionVersion)) return Fail(kMessageResourceError);
    data.last_instance_id = s.ReadInt();
    data.last_tile_id = s.ReadInt();
    for (int32_t i = 0; i < data.rooms.Count(); ++i) {
      // ApplyStretch uses the backgrounds, so this pass relies on the backgrounds section being
      // read earlier.
      if (CRoom* r = data.rooms.Get(i)) r->ApplyStretch(data.backgrounds);
    }
    Progress(45, "Loading help");
    if (!data.game_info.Read(s)) return Fail(kMessageResourceError);

    Progress(47, "Loading library init code");
    if (s.ReadInt() != kLibraryInitSectionVersion) return Fail(kMessageResourceError);
    int32_t count = s.ReadInt();
    // A zero or negative count adds no programs.
    for (int32_t i = 0; i < count; ++i) data.library_init_code.push_back(s.ReadString());

    Progress(49, "Loading room order");
    if (s.ReadInt() != kRoomOrderSectionVersion) return Fail(kMessageResourceError);
    count = s.ReadInt();
    // At least one room index is required, since the first is the starting room; the indices are
    // not checked against the room list here.
    if (count <= 0) return Fail(kMessageResourceError);
    for (int32_t i = 0; i < count; ++i) data.room_order.push_back(s.ReadInt());

    // ok is set only here, so a throw anywhere above leaves it false.
    result.ok = true;
    return true;
  }
};

}  // namespace

LoadResult LoadGameFile(std::vector<uint8_t> file, const LoadOptions& options, GameData& data,
                        GameFileContents* contents) {
  LoadResult result;
  // Both outputs start empty, so nothing from an earlier load survives.
  data.Clear();
  if (contents) *contents = GameFileContents();
  Loader loader{options, data, contents, result};
  try {
    loader.Load(std::move(file));
  } catch (...) {
    // A read error, a failed extraction or running out of memory: all mean
    // the file cannot be used.
    result.ok = false;
    result.message = std::string(kMessageCorrupted);
  }
  // A failed load leaves data empty but keeps extracted_files and remove_extracted_files in the
  // result for the clean-up.
  if (!result.ok) data.Clear();
  return result;
}

// ---- Writing ----

namespace {

// Values for the ignored integers: any will do, but the same every time.
class FillerSource {
 public:
  // Seeding from scramble_seed repeats the same filler values for the same options, which keeps
  // the output deterministic.
  explicit FillerSource(int32_t seed) : state_(static_cast<uint32_t>(seed) ^ 0x5A17C3E1u) {}
  int32_t Next() {
    // A linear congruential step modulo 2^32; shifting right by one keeps the result within
    // non-negative int32.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int32_t>(state_ >> 1);
  }

 private:
  uint32_t state_;
};

void CheckName(const std::string& name) {
  // kEndOfFiles is refused as well, because the loader would take it for the end of the file list.
  if (!IsSafeFileName(name) || name == kEndOfFiles) {
    throw std::invalid_argument("Embedded file name not allowed: \"" + name + "\"");
  }
}

}  // namespace

// Fields must be written in exactly the order LoadInner reads them from the game data magic
// onward; any change here needs the same change there.
void WriteGameBody(const GameData& data, CStream& s) {
  s.WriteInt(kGameDataMagic);
  s.WriteInt(kGameDataVersion);
  s.WriteBool(data.debug_mode);
  s.WriteInt(data.game_id);
  s.WriteBytes(data.game_guid.data(), data.game_guid.size());
  data.settings.Write(s);
  data.sounds.WriteSection(s, kSoundSectionVersion);
  data.sprites.WriteSection(s, kSpriteSectionVersion);
  data.backgrounds.WriteSection(s, kBackgroundSectionVersion);
  data.paths.WriteSection(s, kPathSectionVersion);
  data.scripts.WriteSection(s, kScriptSectionVersion);
  data.fonts.WriteSection(s, kFontSectionVersion);
  data.timelines.WriteSection(s, kTimeLineSectionVersion);
  data.objects.WriteSection(s, kObjectSectionVersion);
  data.rooms.WriteSection(s, kRoomSectionVersion);
  s.WriteInt(data.last_instance_id);
  s.WriteInt(data.last_tile_id);
  data.game_info.Write(s);
  s.WriteInt(kLibraryInitSectionVersion);
  s.WriteInt(static_cast<int32_t>(data.library_init_code.size()));
  for (const std::string& code : data.library_init_code) s.WriteString(code);
  s.WriteInt(kRoomOrderSectionVersion);
  s.WriteInt(static_cast<int32_t>(data.room_order.size()));
  for (int32_t room : data.room_order) s.WriteInt(room);
}

std::vector<uint8_t> WrapGameBody(const CStream& body, const GameFileOptions& o) {
  // All checks run before any bytes are built, so bad options throw without producing output.
  if (o.prefix.size() > o.container_offset) {
    throw std::invalid_argument("Program image is longer than the container offset");
  }
  if (o.filler_count_a < 0 || o.filler_count_b < 0) {
    throw std::invalid_argument("Negative filler count");
  }
  CheckName(o.first_file_name);
  for (const EmbeddedFile& f : o.files) CheckName(f.name);

  FillerSource filler(o.scramble_seed);
  CStream inner;
  inner.WriteInt(kInnerMagic);
  inner.WriteInt(o.filler_count_a);
  inner.WriteInt(o.filler_count_b);
  // The fillers are drawn in a fixed order from one generator. The loader skips them by count, so
  // their values never matter.
  for (int32_t i = 0; i < o.filler_count_a; ++i) inner.WriteInt(filler.Next());
  inner.WriteInt(o.scramble_seed);
  inner.WriteInt(filler.Next());
  for (int32_t i = 0; i < o.filler_count_b; ++i) inner.WriteInt(filler.Next());
  inner.WriteInt(filler.Next());
  // The position is taken after the seed, its companion value, the second fillers and one more
  // value, which matches where LoadInner unscrambles. The two values written next and the body are
  // scrambled.
  const size_t scrambled_from = inner.position() + 1;
  inner.WriteInt(filler.Next());
  inner.WriteInt(filler.Next());
  inner.WriteBytes(body.data().data(), body.size());
  Scramble(inner, o.scramble_seed, static_cast<int64_t>(scrambled_from), 0);

  CStream out;
  out.WriteBytes(o.prefix.data(), o.prefix.size());
  // The container begins at container_offset, where the loader seeks, so the prefix must fit
  // before it.
  out.Seek(o.container_offset);
  out.WriteInt(kContainerMagic);
  out.WriteInt(kContainerVersion);
  out.WriteBool(o.remove_extracted_files);
  out.WriteBool(o.overwrite_files);
  out.WriteInt(o.folder_choice);
  out.WriteString(o.first_file_name);
  out.WriteCompressed(o.first_file_contents.data(), o.first_file_contents.size());
  for (const EmbeddedFile& f : o.files) {
    out.WriteString(f.name);
    out.WriteCompressed(f.contents.data(), f.contents.size());
  }
  // The end marker comes next, then the scrambled inner block, compressed as the last block the
  // loader reads.
  out.WriteString(kEndOfFiles);
  out.WriteCompressed(inner);
  return out.TakeData();
}

std::vector<uint8_t> WriteGameFile(const GameData& data, const GameFileOptions& options) {
  CStream body;
  WriteGameBody(data, body);
  return WrapGameBody(body, options);
}

}  // namespace lx
