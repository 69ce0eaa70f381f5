/*
 * Runs rooms during play. CRunRoom adds active and inactive instances, owned by unique_ptr, to a
 * room resource. It also keeps three indexes of raw pointers into the active list: by object, by
 * object and ancestors, and by id. RebuildObjectLists remakes these indexes whenever the list
 * loses members or changes order. A file-local RoomState owns one slot per room index, the current
 * room and the persistent instances carried between rooms. Leaving a room runs its end events and
 * collects persistent instances; entering places them and runs creation code and start events.
 */
#include "world/room_runtime.h"

#include <algorithm>

#include "code/actions.h"
#include "code/code.h"
#include "code/error.h"
#include "code/interpreter.h"
#include "code/variables.h"
#include "data/game_data.h"
#include "functions/random.h"
#include "world/collision_broadphase.h"
#include "world/collision_phase.h"
#include "world/dispatch.h"
#include "world/events.h"
#include "world/input_state.h"
#include "world/instance.h"
#include "world/movement.h"
#include "world/object.h"
#include "world/room_change.h"
#include "world/run_state.h"

namespace lx {

namespace {

// Shared by every room; AddTile increments before use, so the first added tile gets 10000001.
int32_t g_last_tile_id = 10000000;

// Calls `fn` with the object and then each ancestor that names an existing
// object. A parent chain that loops is cut after as many links as there are
// objects.
template <typename Fn>
void ForObjectAndAncestors(int32_t object, Fn fn) {
  const ResourceList<CObject>& objects = GetGameData().objects;
  // Stops at the first link that names no existing object; links caps the walk at Count + 1 calls
  // even when parents form a cycle.
  for (int32_t o = object, links = 0; objects.Exists(o) && links <= objects.Count(); ++links) {
    fn(o);
    o = objects.Get(o)->parent;
  }
}

const std::vector<CInstance*>& ListOf(const std::vector<std::vector<CInstance*>>& lists,
                                      int32_t object) {
  // The static empty list lets callers hold a reference for negative objects or ones beyond the
  // current list size.
  static const std::vector<CInstance*> kEmpty;
  return object >= 0 && static_cast<size_t>(object) < lists.size() ? lists[object] : kEmpty;
}

}  // namespace

int32_t LastTileId() { return g_last_tile_id; }
void SetLastTileId(int32_t id) { g_last_tile_id = id; }

// ---- CRunRoom ----------------------------------------------------------------

CRunRoom::CRunRoom() = default;
CRunRoom::~CRunRoom() = default;

void CRunRoom::Reset() {
  // Only the CRoom part is assigned; the run-time members are cleared one by one below.
  static_cast<CRoom&>(*this) = CRoom();
  active_.clear();
  inactive_.clear();
  by_object_.clear();
  by_family_.clear();
  by_id_.clear();
  last_found_tile_ = -1;
}

void CRunRoom::CopyFrom(const CRoom& resource) {
  Reset();
  static_cast<CRoom&>(*this) = resource;
  // The records live on as the instances in active_, so the run room keeps no copy of them.
  instance_records.clear();
  for (const RRoomInstance& record : resource.instance_records) {
    auto inst = std::make_unique<CInstance>();
    inst->Create(record.id, record.x, record.y, record.object);
    inst->creation_code = record.creation_code;
    by_id_[inst->id] = inst.get();
    active_.push_back(std::move(inst));
  }
  // Builds all three indexes from the whole list; with duplicate ids in the records, the later
  // instance ends up in by_id_.
  RebuildObjectLists();
}

CInstance* CRunRoom::AddInstance(int32_t object, double x, double y) {
  auto inst = std::make_unique<CInstance>();
  inst->Create(NextInstanceId(), x, y, object);
  return AppendInstance(std::move(inst));
}

// Appending keeps every existing position valid, so the indexes are extended instead of rebuilt,
// with the new instance last in each.
CInstance* CRunRoom::AppendInstance(std::unique_ptr<CInstance> instance) {
  CInstance* inst = instance.get();
  active_.push_back(std::move(instance));
  by_id_[inst->id] = inst;
  AddToObjectLists(inst);
  return inst;
}

CInstance* CRunRoom::AppendInactive(std::unique_ptr<CInstance> instance) {
  // Inactive instances are in no index, so FindActive and the object and family lists never see
  // them.
  inactive_.push_back(std::move(instance));
  return inactive_.back().get();
}

CInstance* CRunRoom::InstanceAt(int32_t position) {
  return position >= 0 && static_cast<size_t>(position) < active_.size() ? active_[position].get()
                                                                         : nullptr;
}

CInstance* CRunRoom::InactiveAt(int32_t position) const {
  return position >= 0 && static_cast<size_t>(position) < inactive_.size()
             ? inactive_[position].get()
             : nullptr;
}

int32_t CRunRoom::ObjectInstanceCount(int32_t object) {
  return static_cast<int32_t>(ListOf(by_object_, object).size());
}

CInstance* CRunRoom::ObjectInstanceAt(int32_t object, int32_t position) {
  const auto& list = ListOf(by_object_, object);
  return position >= 0 && static_cast<size_t>(position) < list.size() ? list[position] : nullptr;
}

int32_t CRunRoom::FamilyInstanceCount(int32_t object) {
  return static_cast<int32_t>(ListOf(by_family_, object).size());
}

CInstance* CRunRoom::FamilyInstanceAt(int32_t object, int32_t position) {
  const auto& list = ListOf(by_family_, object);
  return position >= 0 && static_cast<size_t>(position) < list.size() ? list[position] : nullptr;
}

CInstance* CRunRoom::FindActive(int32_t id) {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return nullptr;
  // by_id_ holds one instance per id, the last one indexed.
  if (!it->second->deleted) return it->second;
  // The one found was destroyed; another instance may carry the same id
  // (bad room data), so look for a live one.
  for (auto& inst : active_) {
    if (inst->id == id && !inst->deleted) return inst.get();
  }
  return nullptr;
}

void CRunRoom::AddToObjectLists(CInstance* instance) {
  const int32_t object = instance->object_index;
  // An instance of a nonexistent object stays in active_ and by_id_ but in no object or family
  // list.
  if (!GetGameData().objects.Exists(object)) return;
  const size_t needed = static_cast<size_t>(GetGameData().objects.Count());
  // Both lists grow together to the object count, so one object index is valid in both.
  if (by_object_.size() < needed) {
    by_object_.resize(needed);
    by_family_.resize(needed);
  }
  by_object_[object].push_back(instance);
  ForObjectAndAncestors(object, [&](int32_t o) { by_family_[o].push_back(instance); });
}

void CRunRoom::RebuildObjectLists() {
  // The active list lost instances or changed its order.
  CollisionListsChanged();
  for (auto& list : by_object_) list.clear();
  for (auto& list : by_family_) list.clear();
  by_id_.clear();
  for (auto& inst : active_) {
    by_id_[inst->id] = inst.get();
    AddToObjectLists(inst.get());
  }
}

void CRunRoom::Purge() {
  auto dead = [](const std::unique_ptr<CInstance>& i) { return i->deleted; };
  // With nothing deleted, no rebuild happens; otherwise remove_if starts at the first dead
  // instance and keeps the survivors' order.
  auto first = std::find_if(active_.begin(), active_.end(), dead);
  if (first == active_.end()) return;
  active_.erase(std::remove_if(first, active_.end(), dead), active_.end());
  RebuildObjectLists();
}

// Moves instances by their deactivated flag and keeps relative order. The new active list is the
// still-active instances followed by the reactivated ones; the new inactive list is the
// still-inactive ones followed by the newly deactivated. With active [A, B], inactive [C, D], and
// only B and D flagged, the result is active [A, C] and inactive [D, B].
void CRunRoom::ApplyActivationMoves() {
  std::vector<std::unique_ptr<CInstance>> active;
  std::vector<std::unique_ptr<CInstance>> inactive;
  active.reserve(active_.size() + inactive_.size());
  for (auto& inst : active_) {
    (inst->deactivated ? inactive : active).push_back(std::move(inst));
  }
  std::vector<std::unique_ptr<CInstance>> still_inactive;
  for (auto& inst : inactive_) {
    (inst->deactivated ? still_inactive : active).push_back(std::move(inst));
  }
  for (auto& inst : inactive) still_inactive.push_back(std::move(inst));
  active_ = std::move(active);
  inactive_ = std::move(still_inactive);
  RebuildObjectLists();
}

void CRunRoom::SortByDepth() {
  auto deeper = [](const std::unique_ptr<CInstance>& a, const std::unique_ptr<CInstance>& b) {
    return a->depth > b->depth;
  };
  // Greater depth comes first, and the stable sort keeps the old order among equal depths: depths
  // 0, 10, 0 become 10 followed by both 0s in turn. A list that is already sorted skips the
  // rebuild.
  if (std::is_sorted(active_.begin(), active_.end(), deeper)) return;
  std::stable_sort(active_.begin(), active_.end(), deeper);
  RebuildObjectLists();
}

void CRunRoom::ScrollBackgrounds() {
  for (CBack& b : backgrounds) {
    b.x += b.hspeed;
    b.y += b.vspeed;
  }
}

// ---- Tiles -------------------------------------------------------------------

int32_t CRunRoom::AddTile(RTile tile) {
  // Any id in the passed tile is replaced, and the new position is cached so a following FindTile
  // of this id needs no search.
  tile.id = ++g_last_tile_id;
  tiles.push_back(tile);
  last_found_tile_ = static_cast<int32_t>(tiles.size()) - 1;
  return tile.id;
}

int32_t CRunRoom::FindTile(int32_t id) {
  const int32_t count = static_cast<int32_t>(tiles.size());
  // The cache is only a hint: it is reset whenever tile positions change, and it is rechecked
  // against the id here anyway.
  if (last_found_tile_ >= 0 && last_found_tile_ < count && tiles[last_found_tile_].id == id) {
    return last_found_tile_;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (tiles[i].id == id) {
      last_found_tile_ = i;
      return i;
    }
  }
  return -1;
}

void CRunRoom::DeleteTileAt(int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= tiles.size()) return;
  tiles.erase(tiles.begin() + position);
  last_found_tile_ = -1;
}

void CRunRoom::DeleteAllTiles() {
  tiles.clear();
  last_found_tile_ = -1;
}

int32_t CRunRoom::TileAtPoint(double x, double y, bool foreground) {
  for (size_t i = 0; i < tiles.size(); ++i) {
    const RTile& t = tiles[i];
    // Depth below 0 counts as foreground; 0 and above counts as background.
    if ((t.depth < 0) != foreground) continue;
    // Right and bottom edges are excluded: a tile at x 10 with width 16 covers x from 10 up to,
    // but not including, 26. The first match in list order wins.
    if (x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void CRunRoom::DeleteTilesAtPoint(double x, double y, bool foreground) {
  auto hit = [&](const RTile& t) {
    // Unlike TileAtPoint, a depth-0 tile matches for either value of foreground, and the rectangle
    // includes its right and bottom edges.
    if (foreground ? t.depth > 0 : t.depth < 0) return false;
    return x >= t.x && x <= t.x + t.width && y >= t.y && y <= t.y + t.height;
  };
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(), hit), tiles.end());
  last_found_tile_ = -1;
}

void CRunRoom::SetTilesVisibleAtDepth(double depth, bool visible) {
  for (RTile& t : tiles) {
    // Depths are compared exactly.
    if (t.depth == depth) t.visible = visible;
  }
}

void CRunRoom::DeleteTilesAtDepth(double depth) {
  tiles.erase(
      std::remove_if(tiles.begin(), tiles.end(), [&](const RTile& t) { return t.depth == depth; }),
      tiles.end());
  last_found_tile_ = -1;
}

void CRunRoom::SortTilesByDepth() {
  auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
  if (std::is_sorted(tiles.begin(), tiles.end(), deeper)) return;
  std::stable_sort(tiles.begin(), tiles.end(), deeper);
  last_found_tile_ = -1;
}

// ---- The world of game code ------------------------------------------------------

namespace {

// What game code reaches through targets: the current room's active list.
class RoomWorld : public WorldAccess {
 public:
  // Always reads the room current at call time, so game code follows room changes.
  CInstance* FindInstance(int id) override {
    CRunRoom* room = CurrentRoom();
    return room ? room->FindActive(id) : nullptr;
  }
  void CollectInstances(int target, std::vector<CInstance*>& out) override {
    CRunRoom* room = CurrentRoom();
    if (!room) return;
    // -3 selects every active instance. A non-negative target selects instances of that object or
    // of any object with it as an ancestor. Any other negative target adds nothing. Deleted
    // instances are included here, unlike in FirstInstance.
    if (target == -3) {
      const int32_t count = room->InstanceCount();
      for (int32_t i = 0; i < count; ++i) out.push_back(room->InstanceAt(i));
    } else if (target >= 0) {
      const int32_t count = room->FamilyInstanceCount(target);
      for (int32_t i = 0; i < count; ++i) out.push_back(room->FamilyInstanceAt(target, i));
    }
  }
  CInstance* FirstInstance(int target) override {
    CRunRoom* room = CurrentRoom();
    if (!room) return nullptr;
    const bool all = target == -3;
    if (!all && target < 0) return nullptr;
    const int32_t count = all ? room->InstanceCount() : room->FamilyInstanceCount(target);
    for (int32_t i = 0; i < count; ++i) {
      CInstance* inst = all ? room->InstanceAt(i) : room->FamilyInstanceAt(target, i);
      if (!inst->deleted) return inst;
    }
    return nullptr;
  }
};

// A null slot in rooms is a room never entered, or a non-persistent one that was left.
struct RoomState {
  std::vector<std::unique_ptr<CRunRoom>> rooms;
  int32_t current_index = -1;
  CRunRoom* current = nullptr;
  // Persistent instances on their way to the next room.
  std::vector<std::unique_ptr<CInstance>> carried;
  RoomWorld world;
};

RoomState& State() {
  static RoomState state;
  return state;
}

void MakeCurrent(int32_t index, CRunRoom* room) {
  RoomState& s = State();
  s.current_index = index;
  s.current = room;
  // Every holder of the current room is updated here, including when there is none.
  SetInstanceLists(room);
  SetWorld(room ? &s.world : nullptr);
  CollisionListsChanged();
}

template <typename Fn>
void CallHook(const Fn& fn) {
  if (fn) fn();
}

// Compiles and runs code for an instance; a compile failure is reported with
// `what` naming the piece.
void RunPieceOfCode(const std::string& source, const char* what, CInstance* self) {
  CCode code(source, false);
  if (!code.Compile()) {
    // The recorded compile message follows the heading after a carriage return, and nothing runs.
    ReportErrorInContext(std::string("COMPILATION ERROR in ") + what + "\r" + RecordedMessage(),
                         false);
    return;
  }
  RValue result;
  // The code's result is discarded.
  RunCode(self, self, &code, result);
}

}  // namespace

CRunRoom* CurrentRoom() { return State().current; }
int32_t CurrentRoomIndex() { return State().current_index; }

int32_t RunRoomSlotCount() { return static_cast<int32_t>(State().rooms.size()); }

CRunRoom* RunRoomSlot(int32_t index) {
  RoomState& s = State();
  return index >= 0 && static_cast<size_t>(index) < s.rooms.size() ? s.rooms[index].get() : nullptr;
}

void ReplaceRunRooms(std::vector<std::unique_ptr<CRunRoom>> rooms, int32_t current) {
  RoomState& s = State();
  // Detaching first means no current pointer refers into the old rooms while they are destroyed;
  // an out-of-range current leaves no room current.
  MakeCurrent(-1, nullptr);
  s.rooms = std::move(rooms);
  s.carried.clear();
  MakeCurrent(current, RunRoomSlot(current));
}

// ---- Room order --------------------------------------------------------------------

namespace {
const std::vector<int32_t>& Order() { return GetGameData().room_order; }

// Position of the room in the order, -1 when absent.
int32_t OrderPosition(int32_t room) {
  const auto& order = Order();
  auto it = std::find(order.begin(), order.end(), room);
  return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
}
}  // namespace

int32_t RoomFirst() { return Order().empty() ? -1 : Order().front(); }
int32_t RoomLast() { return Order().empty() ? -1 : Order().back(); }

int32_t RoomPrevious(int32_t room) {
  const int32_t p = OrderPosition(room);
  // For the order [3, 1, 5], RoomPrevious(1) is 3 and RoomNext(5) is -1; a room not in the order
  // gives -1 either way.
  return p >= 1 ? Order()[p - 1] : -1;
}

int32_t RoomNext(int32_t room) {
  const int32_t p = OrderPosition(room);
  return p >= 0 && static_cast<size_t>(p) + 1 < Order().size() ? Order()[p + 1] : -1;
}

bool RoomExists(int32_t room) { return GetGameData().rooms.Exists(room); }

bool RequestRoomGoto(int32_t room) {
  if (!RoomExists(room)) {
    ReportErrorInContext("Unexisting room number: " + std::to_string(room), true);
    return false;
  }
  // Only recorded here; the room changes when the main loop acts on the pending code.
  SetPendingRoomCode(room);
  return true;
}

// ---- Entering and leaving ---------------------------------------------------------

RoomHooks& GetRoomHooks() {
  static RoomHooks hooks;
  return hooks;
}

void EnterRoom(int32_t index, bool first) {
  RoomState& s = State();
  RoomHooks& hooks = GetRoomHooks();
  // Input and effects are reset even for a negative index, which then enters no room.
  ClearPendingRoomCode();
  if (hooks.reset_input) {
    hooks.reset_input();
  } else {
    ResetInput();
  }
  CallHook(hooks.clear_effects);

  if (index < 0) return;
  if (static_cast<size_t>(index) >= s.rooms.size()) s.rooms.resize(index + 1);
  // An existing slot is a persistent room from an earlier visit, entered with its instances as
  // they were. A new slot is copied from the resource, or stays empty if the resource does not
  // exist.
  const bool revisit = s.rooms[index] != nullptr;
  if (!revisit) {
    auto room = std::make_unique<CRunRoom>();
    if (const CRoom* resource = GetGameData().rooms.Get(index)) room->CopyFrom(*resource);
    s.rooms[index] = std::move(room);
  }
  CRunRoom* room = s.rooms[index].get();
  MakeCurrent(index, room);
  CallHook(hooks.size_game_area);

  // Persistent instances take the place of the room's instances with their
  // ids (a copy left in a persistent room on an earlier visit).
  const int32_t carried = static_cast<int32_t>(s.carried.size());
  for (auto& traveller : s.carried) {
    for (int32_t i = 0; i < room->InstanceCount(); ++i) {
      CInstance* inst = room->InstanceAt(i);
      // Marked deleted rather than erased, so positions stay valid while this loop walks the list.
      if (inst && inst->id == traveller->id) inst->deleted = true;
    }
    // A new instance is made for it (taking an id) and then becomes it.
    auto inst = std::make_unique<CInstance>();
    inst->Create(NextInstanceId(), traveller->x(), traveller->y(), traveller->object_index);
    inst->CopyFrom(*traveller);
    room->AppendInstance(std::move(inst));
    traveller.reset();
  }

  if (!revisit) {
    // The travellers sit at the end and get neither creation code nor
    // create event; instances made meanwhile come after them.
    const int32_t count = room->InstanceCount() - carried;
    for (int32_t i = 0; i < count; ++i) {
      // Create events may deactivate instances and shorten the list.
      CInstance* inst = room->InstanceAt(i);
      if (!inst || inst->deleted) continue;
      if (!inst->creation_code.empty()) {
        RunPieceOfCode(inst->creation_code, "initialization code for instance", inst);
      }
      PerformEvent(inst, inst, inst->object_index, kEventCreate, 0);
    }
  }
  s.carried.clear();

  // On entry, Game Start runs on the first room only, then the room's creation code on a first
  // visit, then Room Start for every instance.
  if (first) PerformEventForEveryInstance(kEventOther, 2);  // Game Start
  if (!revisit && !room->creation_code.empty()) {
    // The room script runs with a throwaway instance as self.
    CInstance temp(0, 0);
    RunPieceOfCode(room->creation_code, "room script", &temp);
  }
  PerformEventForEveryInstance(kEventOther, 4);  // Room Start

  RRunState& run = RunState();
  // The first frame is drawn only if nothing in the entry events asked for a room change or game
  // end.
  if (!RoomChangePending() && run.automatic_drawing) {
    CallHook(hooks.draw_and_present);
    run.transition_kind = 0;
  }
  CallHook(hooks.show_window);
}

void LeaveRoom(bool game_end) {
  RoomState& s = State();
  CRunRoom* room = s.current;
  if (!room) return;
  // Purging first keeps destroyed instances out of the Room End and Game End events.
  room->Purge();

  const int32_t pending = PendingRoomCode();
  // The pending code is cleared so that the end events run, and restored after them.
  ClearPendingRoomCode();
  PerformEventForEveryInstance(kEventOther, 5);                // Room End
  if (game_end) PerformEventForEveryInstance(kEventOther, 3);  // Game End
  // A fatal error in these events must still end the game.
  if (PendingRoomCode() != kPendingAbort) SetPendingRoomCode(pending);

  const int32_t count = room->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = room->InstanceAt(i);
    // Each persistent instance is copied into carried, and its original is marked deleted so it
    // does not stay behind in a persistent room.
    if (inst->deleted || !inst->persistent) continue;
    auto traveller = std::make_unique<CInstance>(inst->id, inst->object_index);
    traveller->CopyFrom(*inst);
    s.carried.push_back(std::move(traveller));
    inst->deleted = true;
  }

  // A non-persistent room is detached before its slot is freed, so no current pointer is left to
  // it; the next visit rebuilds it from the resource.
  if (!room->persistent) {
    const int32_t index = s.current_index;
    MakeCurrent(index, nullptr);
    s.rooms[index].reset();
  }
}

void GotoRoom(int32_t room) {
  LeaveRoom(false);
  // A fatal error while leaving ends the game instead; the room has been
  // left already.
  if (PendingRoomCode() == kPendingAbort) {
    // No room is current afterwards, and none is entered.
    MakeCurrent(-1, nullptr);
    return;
  }
  EnterRoom(room, false);
}

bool StartGame(std::string* message) {
  RoomState& s = State();
  GameData& game = GetGameData();
  const int32_t first = RoomFirst();
  if (!RoomExists(first)) {
    // message may be null, and it is written only on failure.
    if (message) {
      *message = first < 0 ? "The game has no rooms to play."
                           : "The first room (" + std::to_string(first) + ") does not exist.";
    }
    return false;
  }

  RebuildEventLists();
  RebuildCollisionPairs();
  // The source reads the current room at each call, so it follows room changes and gives the
  // default size when no room is current.
  SetRoomSizeSource([] {
    RRoomSize size;
    if (const CRunRoom* room = CurrentRoom()) size = {room->width, room->height};
    return size;
  });

  GlobalVariables().Clear();
  RRunState& run = RunState();
  run.score = 0;
  run.lives = -1;
  run.cursor_sprite = -1;
  run.step_counter = 0;
  run.transition_kind = 0;

  SeedRandomFromClock();
  RunLibraryInitCode();
  if (GetRoomHooks().set_cursor) GetRoomHooks().set_cursor(game.settings.show_cursor);

  MakeCurrent(-1, nullptr);
  s.rooms.clear();
  // Every room index gets an empty slot, so the first entry builds the room from its resource.
  s.rooms.resize(static_cast<size_t>(std::max(0, game.rooms.Count())));
  s.carried.clear();
  EnterRoom(first, true);
  return true;
}

void EndGame() {
  RoomState& s = State();
  // Room End and Game End run before the rooms are dropped; the cursor is shown again afterwards.
  LeaveRoom(true);
  MakeCurrent(-1, nullptr);
  s.rooms.clear();
  s.carried.clear();
  if (GetRoomHooks().set_cursor) GetRoomHooks().set_cursor(true);
  CallHook(GetRoomHooks().game_end);
}

}  // namespace lx
