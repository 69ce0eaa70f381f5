/*
 * Saves and loads a whole game: the run state, the global variables, each run-time room slot with
 * its layers, views, active and inactive instances and tiles, and finally the last instance and
 * tile ids. A save is built completely in a memory stream and then written through a temporary
 * file that replaces the old save only once it is on disk. A load first parses the file into an
 * RSavedGame. Only when the version, the game id and the current room all check out does
 * RestoreSavedGame install it. Each Read function mirrors its Write function field by field, so
 * the two must change together.
 */
#include "world/saved_game.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "code/error.h"
#include "data/game_data.h"
#include "data/stream.h"
#include "world/collision_broadphase.h"
#include "world/game_state.h"
#include "world/instance.h"
#include "world/main_loop.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace fs = std::filesystem;

namespace {

// A saved room always holds exactly this many layers and views.
constexpr int32_t kSavedLayerCount = 8;
// Save files are small; anything larger is not one of ours and is not worth
// reading into memory.
constexpr uintmax_t kMaxSaveFileSize = uintmax_t{1} << 30;

// ReadSavedGame catches this and returns kDamaged, so any failed check ends the whole read at
// once.
[[noreturn]] void Unsound(const char* what) { throw StreamReadError(what); }

// A record count: negative counts are never written.
int32_t ReadCount(CStream& s) {
  // Counts are never written negative, so a negative one can only come from a damaged file;
  // stopping here keeps the loops from quietly reading nothing.
  const int32_t count = s.ReadInt();
  if (count < 0) Unsound("negative count in a saved game");
  return count;
}

// The variable list's own reader quietly yields an empty list on a wrong
// version and would then read the rest of the file out of step.
void ReadVariables(CStream& s, CVariableList& list) {
  // Peeks at the version: the position is remembered so the list can still be loaded from its
  // first byte.
  const size_t at = s.position();
  if (s.ReadInt() != kVariableListVersion) Unsound("variable list of another version");
  // Back to the version field, so Load reads the list exactly as it was written.
  s.Seek(at);
  list.Load(s);
}

// The field order is the file layout that ReadLayer reads back; stretch is not written.
void WriteLayer(CStream& s, const CBack& b) {
  s.WriteBool(b.visible);
  s.WriteBool(b.foreground);
  s.WriteInt(b.background);
  s.WriteReal(b.x);
  s.WriteReal(b.y);
  s.WriteBool(b.tile_horizontally);
  s.WriteBool(b.tile_vertically);
  s.WriteReal(b.xscale);
  s.WriteReal(b.yscale);
  s.WriteReal(b.hspeed);
  s.WriteReal(b.vspeed);
  s.WriteInt(b.blend);
  s.WriteReal(b.alpha);
}

void ReadLayer(CStream& s, CBack& b) {
  b.visible = s.ReadBool();
  b.foreground = s.ReadBool();
  b.background = s.ReadInt();
  b.x = s.ReadReal();
  b.y = s.ReadReal();
  b.tile_horizontally = s.ReadBool();
  b.tile_vertically = s.ReadBool();
  b.xscale = s.ReadReal();
  b.yscale = s.ReadReal();
  b.hspeed = s.ReadReal();
  b.vspeed = s.ReadReal();
  b.blend = s.ReadInt();
  b.alpha = s.ReadReal();
  // The scales already hold any stretching.
  b.stretch = false;
}

// Field order must match ReadView; angle is the only real among the integers.
void WriteView(CStream& s, const CView& v) {
  s.WriteBool(v.visible);
  s.WriteInt(v.view_x);
  s.WriteInt(v.view_y);
  s.WriteInt(v.view_width);
  s.WriteInt(v.view_height);
  s.WriteInt(v.port_x);
  s.WriteInt(v.port_y);
  s.WriteInt(v.port_width);
  s.WriteInt(v.port_height);
  s.WriteReal(v.angle);
  s.WriteInt(v.hborder);
  s.WriteInt(v.vborder);
  s.WriteInt(v.hspeed);
  s.WriteInt(v.vspeed);
  s.WriteInt(v.follow);
}

void ReadView(CStream& s, CView& v) {
  v.visible = s.ReadBool();
  v.view_x = s.ReadInt();
  v.view_y = s.ReadInt();
  v.view_width = s.ReadInt();
  v.view_height = s.ReadInt();
  v.port_x = s.ReadInt();
  v.port_y = s.ReadInt();
  v.port_width = s.ReadInt();
  v.port_height = s.ReadInt();
  v.angle = s.ReadReal();
  v.hborder = s.ReadInt();
  v.vborder = s.ReadInt();
  v.hspeed = s.ReadInt();
  v.vspeed = s.ReadInt();
  v.follow = s.ReadInt();
}

// The tile id is saved too, so ids the game holds still find their tiles after a load.
void WriteTile(CStream& s, const RTile& t) {
  s.WriteReal(t.x);
  s.WriteReal(t.y);
  s.WriteInt(t.background);
  s.WriteInt(t.left);
  s.WriteInt(t.top);
  s.WriteInt(t.width);
  s.WriteInt(t.height);
  s.WriteReal(t.depth);
  s.WriteInt(t.id);
  s.WriteReal(t.xscale);
  s.WriteReal(t.yscale);
  s.WriteInt(t.blend);
  s.WriteReal(t.alpha);
  s.WriteBool(t.visible);
}

RTile ReadTile(CStream& s) {
  RTile t;
  t.x = s.ReadReal();
  t.y = s.ReadReal();
  t.background = s.ReadInt();
  t.left = s.ReadInt();
  t.top = s.ReadInt();
  t.width = s.ReadInt();
  t.height = s.ReadInt();
  t.depth = s.ReadReal();
  t.id = s.ReadInt();
  t.xscale = s.ReadReal();
  t.yscale = s.ReadReal();
  t.blend = s.ReadInt();
  t.alpha = s.ReadReal();
  t.visible = s.ReadBool();
  return t;
}

// Writes `bytes` as `name` through a new file beside it that is flushed to
// the disk and then renamed over `name`: whatever happens meanwhile, `name`
// holds either the old save or the whole new one.
bool WriteFileReplacing(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Tries name.part0, name.part1 and so on. O_EXCL never reuses an existing file, so a leftover
  // part file only moves to the next number; any error other than EEXIST gives up at once.
  std::string temp;
  int fd = -1;
  for (int i = 0; i < 1000 && fd < 0; ++i) {
    temp = name + ".part" + std::to_string(i);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from `done`. EINTR retries, while a
  // zero or any other error fails.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
    }
  }
  // The data must reach the disk before the rename points `name` at it; otherwise a crash could
  // leave a complete name over incomplete data.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the expression so the descriptor is closed even when an earlier step
  // already failed.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), name.c_str()) == 0;
  // On any failure the part file is removed and `name` still holds the old save.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself last; a failure here loses nothing already saved.
  std::string folder = fs::path(name).parent_path().string();
  // A bare name such as "save.sav" has an empty parent, so the current folder is the one synced.
  if (folder.empty()) folder = ".";
  // Failing to open or sync the folder is ignored; the file itself is already complete.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out) {
  // istreambuf_iterator reads to the end. Reaching the end is expected, so only badbit counts as a
  // read error.
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// ---- Instances ---------------------------------------------------------------------

void WriteSavedInstance(CStream& s, const CInstance& inst) {
  // The record layout that ReadSavedInstance reads, field for field. There are kAlarmCount alarms,
  // then the marks, path, timeline, creation code, and the variables last.
  s.WriteInt(inst.id);
  s.WriteInt(inst.sprite_index());
  s.WriteReal(inst.image_index);
  s.WriteReal(inst.image_speed);
  s.WriteReal(inst.image_xscale());
  s.WriteReal(inst.image_yscale());
  s.WriteReal(inst.image_angle());
  s.WriteReal(inst.image_alpha);
  s.WriteInt(inst.image_blend);
  s.WriteInt(inst.mask_index());
  s.WriteReal(inst.depth);
  s.WriteBool(inst.precise());
  s.WriteReal(inst.x());
  s.WriteReal(inst.y());
  s.WriteReal(inst.xstart);
  s.WriteReal(inst.ystart);
  s.WriteReal(inst.xprevious);
  s.WriteReal(inst.yprevious);
  s.WriteReal(inst.direction());
  s.WriteReal(inst.speed());
  s.WriteReal(inst.friction);
  s.WriteReal(inst.gravity_direction);
  s.WriteReal(inst.gravity);
  s.WriteReal(inst.hspeed());
  s.WriteReal(inst.vspeed());
  s.WriteInt(inst.bbox_left());
  s.WriteInt(inst.bbox_right());
  s.WriteInt(inst.bbox_top());
  s.WriteInt(inst.bbox_bottom());
  s.WriteBool(inst.visible);
  s.WriteBool(inst.solid);
  s.WriteBool(inst.persistent);
  s.WriteInt(inst.object_index);
  for (int i = 0; i < CInstance::kAlarmCount; ++i) s.WriteInt(inst.GetAlarm(i));
  s.WriteBool(inst.deleted);
  s.WriteBool(inst.deactivated);
  s.WriteInt(inst.path_index);
  s.WriteReal(inst.path_position());
  s.WriteReal(inst.path_positionprevious());
  s.WriteReal(inst.path_speed);
  s.WriteReal(inst.path_scale);
  s.WriteReal(inst.path_orientation);
  s.WriteInt(inst.path_endaction);
  s.WriteReal(inst.path_xstart);
  s.WriteReal(inst.path_ystart);
  s.WriteInt(inst.timeline_index);
  s.WriteReal(inst.timeline_position);
  s.WriteReal(inst.timeline_speed);
  s.WriteString(inst.creation_code);
  inst.variables.Save(s);
}

std::unique_ptr<CInstance> ReadSavedInstance(CStream& s) {
  // The fields are read into locals first because the constructor needs the id and the object, and
  // the object index comes only after the flags.
  const int32_t id = s.ReadInt();
  const int32_t sprite = s.ReadInt();
  const double image_index = s.ReadReal();
  const double image_speed = s.ReadReal();
  const double xscale = s.ReadReal();
  const double yscale = s.ReadReal();
  const double angle = s.ReadReal();
  const double alpha = s.ReadReal();
  const int32_t blend = s.ReadInt();
  const int32_t mask = s.ReadInt();
  const double depth = s.ReadReal();
  const bool precise = s.ReadBool();
  const double x = s.ReadReal();
  const double y = s.ReadReal();
  const double xstart = s.ReadReal();
  const double ystart = s.ReadReal();
  const double xprevious = s.ReadReal();
  const double yprevious = s.ReadReal();
  const double direction = s.ReadReal();
  const double speed = s.ReadReal();
  const double friction = s.ReadReal();
  const double gravity_direction = s.ReadReal();
  const double gravity = s.ReadReal();
  const double hspeed = s.ReadReal();
  const double vspeed = s.ReadReal();
  const int32_t left = s.ReadInt();
  const int32_t right = s.ReadInt();
  const int32_t top = s.ReadInt();
  const int32_t bottom = s.ReadInt();
  const bool visible = s.ReadBool();
  const bool solid = s.ReadBool();
  const bool persistent = s.ReadBool();
  const int32_t object = s.ReadInt();

  // The object reference follows from the index; nothing of the object is
  // taken over, the record holds every field.
  auto inst = std::make_unique<CInstance>(id, object);
  // The sprite first: it may reset the frame, which the record then sets.
  inst->SetSprite(sprite);
  inst->image_index = image_index;
  inst->image_speed = image_speed;
  inst->SetImageXscale(xscale);
  inst->SetImageYscale(yscale);
  inst->SetImageAngle(angle);
  inst->image_alpha = alpha;
  inst->image_blend = blend;
  inst->SetMask(mask);
  inst->depth = depth;
  // The position is set before the start and previous positions, which are then overwritten with
  // the saved values.
  inst->SetPosition(x, y);
  inst->xstart = xstart;
  inst->ystart = ystart;
  inst->xprevious = xprevious;
  inst->yprevious = yprevious;
  inst->SetMotionRaw(direction, speed, hspeed, vspeed);
  inst->friction = friction;
  inst->gravity_direction = gravity_direction;
  inst->gravity = gravity;
  // As saved, whatever the sprites say now.
  inst->SetBoundingBox(left, top, right, bottom, precise);
  inst->visible = visible;
  inst->solid = solid;
  inst->persistent = persistent;

  // Everything after the object index is read straight into the instance, in write order.
  for (int i = 0; i < CInstance::kAlarmCount; ++i) inst->SetAlarm(i, s.ReadInt());
  // The deleted and deactivated marks come back as saved, so a later Purge or ApplyActivationMoves
  // treats these instances as it would have before the save.
  inst->deleted = s.ReadBool();
  inst->deactivated = s.ReadBool();
  inst->path_index = s.ReadInt();
  inst->SetPathPosition(s.ReadReal());
  inst->SetPathPositionPrevious(s.ReadReal());
  inst->path_speed = s.ReadReal();
  inst->path_scale = s.ReadReal();
  inst->path_orientation = s.ReadReal();
  inst->path_endaction = s.ReadInt();
  inst->path_xstart = s.ReadReal();
  inst->path_ystart = s.ReadReal();
  inst->timeline_index = s.ReadInt();
  inst->timeline_position = s.ReadReal();
  inst->timeline_speed = s.ReadReal();
  inst->creation_code = s.ReadString();
  // Fails on a variable list of another version instead of reading on out of step.
  ReadVariables(s, inst->variables);
  return inst;
}

// ---- Rooms -------------------------------------------------------------------------------

void WriteSavedRoom(CStream& s, CRunRoom& room) {
  // Each room record carries its own version. The layer and view counts are written so the reader
  // can check them against its fixed eight.
  s.WriteInt(kSavedGameVersion);
  s.WriteString(room.caption);
  s.WriteInt(room.width);
  s.WriteInt(room.height);
  s.WriteInt(room.speed);
  s.WriteBool(room.persistent);
  s.WriteInt(room.background_colour);
  s.WriteBool(room.draw_background_colour);
  s.WriteString(room.creation_code);
  s.WriteInt(kSavedLayerCount);
  for (const CBack& b : room.backgrounds) WriteLayer(s, b);
  s.WriteBool(room.views_enabled);
  s.WriteInt(kSavedLayerCount);
  for (const CView& v : room.views) WriteView(s, v);

  const int32_t active = room.InstanceCount();
  s.WriteInt(active);
  // The active list in its order, instances marked deleted included; the mark is saved with each
  // one.
  for (int32_t i = 0; i < active; ++i) WriteSavedInstance(s, *room.InstanceAt(i));
  const int32_t inactive = room.InactiveCount();
  s.WriteInt(inactive);
  for (int32_t i = 0; i < inactive; ++i) WriteSavedInstance(s, *room.InactiveAt(i));

  // Tiles are saved in list order with their depths, so their draw order survives.
  s.WriteInt(static_cast<int32_t>(room.tiles.size()));
  for (const RTile& t : room.tiles) WriteTile(s, t);
}

std::unique_ptr<CRunRoom> ReadSavedRoom(CStream& s) {
  // A mismatch throws and makes the whole file count as damaged.
  if (s.ReadInt() != kSavedGameVersion) Unsound("saved room of another version");
  auto room = std::make_unique<CRunRoom>();
  room->caption = s.ReadString();
  room->width = s.ReadInt();
  room->height = s.ReadInt();
  room->speed = s.ReadInt();
  room->persistent = s.ReadBool();
  room->background_colour = s.ReadInt();
  room->draw_background_colour = s.ReadBool();
  room->creation_code = s.ReadString();
  // The room's layer and view arrays have a fixed size of eight, so any other count cannot be read
  // into them.
  if (s.ReadInt() != kSavedLayerCount) Unsound("saved room without eight layers");
  for (CBack& b : room->backgrounds) ReadLayer(s, b);
  room->views_enabled = s.ReadBool();
  if (s.ReadInt() != kSavedLayerCount) Unsound("saved room without eight views");
  for (CView& v : room->views) ReadView(s, v);

  // Counts are not trusted for reserving: a forged one fails as soon as the
  // data runs out.
  const int32_t active = ReadCount(s);
  // AppendInstance keeps the saved id and order; it does not hand out new ids.
  for (int32_t i = 0; i < active; ++i) room->AppendInstance(ReadSavedInstance(s));
  const int32_t inactive = ReadCount(s);
  for (int32_t i = 0; i < inactive; ++i) room->AppendInactive(ReadSavedInstance(s));
  const int32_t tiles = ReadCount(s);
  // Pushed directly rather than through AddTile, so the tile ids stay as saved and the last tile
  // id is not advanced; it is restored separately.
  for (int32_t i = 0; i < tiles; ++i) room->tiles.push_back(ReadTile(s));
  return room;
}

// ---- The whole file ----------------------------------------------------------------------

void WriteSavedGame(CStream& s) {
  // The version and the game id come first, so a reader can reject a file before parsing the rest.
  const RRunState& run = RunState();
  s.WriteInt(kSavedGameVersion);
  s.WriteInt(GetGameData().game_id);
  // Never -1 here, because SaveGame refuses to save outside a game.
  s.WriteInt(CurrentRoomIndex());
  // running, paused, fps, cursor_image and pending_load_file are not saved; a load leaves their
  // current values in place.
  s.WriteInt(run.transition_kind);
  s.WriteInt(run.score);
  s.WriteInt(run.lives);
  s.WriteReal(run.health);
  s.WriteInt(run.cursor_sprite);
  s.WriteInt(run.step_counter);
  s.WriteBool(run.automatic_drawing);
  GlobalVariables().Save(s);
  const int32_t slots = RunRoomSlotCount();
  s.WriteInt(slots);
  // Every slot gets a presence flag; a room follows only when the slot holds one.
  for (int32_t i = 0; i < slots; ++i) {
    CRunRoom* room = RunRoomSlot(i);
    s.WriteBool(room != nullptr);
    if (room) WriteSavedRoom(s, *room);
  }
  // Saved so that ids handed out after a load continue after the saved ones.
  s.WriteInt(LastInstanceId());
  s.WriteInt(LastTileId());
}

SavedGameRead ReadSavedGame(CStream& s, int32_t game_id, RSavedGame& out) {
  try {
    // Returns before reading further; `out` may be partly filled, and the caller discards it.
    if (s.ReadInt() != kSavedGameVersion) return SavedGameRead::kOtherVersion;
    out.game_id = s.ReadInt();
    if (out.game_id != game_id) return SavedGameRead::kOtherGame;
    out.room_index = s.ReadInt();
    out.transition_kind = s.ReadInt();
    out.score = s.ReadInt();
    out.lives = s.ReadInt();
    out.health = s.ReadReal();
    out.cursor_sprite = s.ReadInt();
    out.step_counter = s.ReadInt();
    out.automatic_drawing = s.ReadBool();
    ReadVariables(s, out.globals);
    const int32_t slots = ReadCount(s);
    // Cleared so that reusing `out` never mixes in rooms from an earlier read.
    out.rooms.clear();
    for (int32_t i = 0; i < slots; ++i) {
      out.rooms.push_back(s.ReadBool() ? ReadSavedRoom(s) : nullptr);
    }
    out.last_instance_id = s.ReadInt();
    out.last_tile_id = s.ReadInt();
    // The game goes on in the current room, which must be among the rooms.
    if (out.room_index < 0 || out.room_index >= slots || !out.rooms[out.room_index]) {
      return SavedGameRead::kDamaged;
    }
    return SavedGameRead::kOk;
  } catch (const StreamReadError&) {
    return SavedGameRead::kDamaged;
  }
}

// Expects a read that returned kOk. The run state goes first, then the globals and the rooms,
// whose replacement frees the old ones, then the id counters.
void RestoreSavedGame(RSavedGame&& saved) {
  RRunState& run = RunState();
  run.transition_kind = saved.transition_kind;
  run.score = saved.score;
  // Stored as they are: restoring the lives or the health is no event.
  run.lives = saved.lives;
  run.health = saved.health;
  run.cursor_sprite = saved.cursor_sprite;
  run.step_counter = saved.step_counter;
  run.automatic_drawing = saved.automatic_drawing;
  GlobalVariables() = std::move(saved.globals);
  ReplaceRunRooms(std::move(saved.rooms), saved.room_index);
  SetLastInstanceId(saved.last_instance_id);
  SetLastTileId(saved.last_tile_id);
  // The old rooms' instances are gone, so the collision grid must drop whatever it held for them.
  CollisionListsChanged();
  // An unset hook is skipped, as with every room hook.
  if (const auto& size_game_area = GetRoomHooks().size_game_area) size_game_area();
}

// ---- Files ----------------------------------------------------------------------------

bool SaveGame(const std::string& file_name) {
  // In secure mode any slash or backslash is refused, so a save can only be a bare name in the
  // working folder. For example, "a.sav" is allowed and "saves/a.sav" is not.
  if (GameValues().secure_mode && file_name.find_first_of("\\/") != std::string::npos) {
    ReportErrorInContext(kSaveSecureMessage + file_name, false);
    return false;
  }
  // Outside a game there is nothing a load could go on from.
  if (!CurrentRoom()) {
    ReportErrorInContext(kSaveFailedMessage + file_name, false);
    return false;
  }
  // The whole save is built in memory before any file is touched.
  CStream stream;
  WriteSavedGame(stream);
  // On failure any earlier save under this name is left as it was.
  if (!WriteFileReplacing(file_name, stream.data())) {
    ReportErrorInContext(kSaveFailedMessage + file_name, false);
    return false;
  }
  return true;
}

bool LoadGame(const std::string& file_name) {
  std::error_code ec;
  // A missing file, or one that cannot be checked, loads nothing and reports no error.
  if (!fs::exists(fs::path(file_name), ec)) return false;

  // Folders, devices and pipes are no save files (and some never end).
  std::vector<uint8_t> bytes;
  // With the error_code overload, a failed check also returns false and is reported.
  if (!fs::is_regular_file(file_name, ec)) {
    ReportErrorInContext(kLoadFailedMessage + file_name, false);
    return false;
  }
  // If the size cannot be read, ec is set and this limit is skipped; the read below then decides.
  const uintmax_t size = fs::file_size(file_name, ec);
  if (!ec && size > kMaxSaveFileSize) {
    ReportErrorInContext(kLoadFailedMessage + file_name, false);
    return false;
  }
  if (!ReadWholeFile(file_name, bytes)) {
    ReportErrorInContext(kLoadFailedMessage + file_name, false);
    return false;
  }

  CStream stream(std::move(bytes));
  RSavedGame saved;
  // The running game's id, so a save from another game is rejected.
  const SavedGameRead result = ReadSavedGame(stream, GetGameData().game_id, saved);
  if (result != SavedGameRead::kOk) {
    // The parsed rooms go; the grid must not remember their instances.
    saved.rooms.clear();
    CollisionListsChanged();
    // Version and game mismatches have their own messages without the file name; every other
    // failure names the file.
    ReportErrorInContext(result == SavedGameRead::kOtherVersion ? kLoadOtherVersionMessage
                         : result == SavedGameRead::kOtherGame  ? kLoadOtherGameMessage
                                                                : kLoadFailedMessage + file_name,
                         false);
    return false;
  }
  // Nothing of the running game is replaced until the file has been read and checked completely.
  RestoreSavedGame(std::move(saved));
  return true;
}

std::string FunctionKeySaveFileName() {
  // For example, game id 42 gives "_save42.sav". There is no folder, so it passes the secure-mode
  // check.
  return "_save" + std::to_string(GetGameData().game_id) + ".sav";
}

// Results are dropped: SaveGame and LoadGame report their own failures, except for a missing file,
// which silently loads nothing.
void InstallSavedGameHooks() {
  StepHooks& hooks = GetStepHooks();
  hooks.save_game = [] { SaveGame(FunctionKeySaveFileName()); };
  hooks.load_game = [] { LoadGame(FunctionKeySaveFileName()); };
  // The file name is read when the hook runs, not when it is installed.
  hooks.load_pending_game = [] { LoadGame(RunState().pending_load_file); };
}

}  // namespace lx
