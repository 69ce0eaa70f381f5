// Run-time rooms: the working copy of a designed room that instances live
// in, with its instance lists, tiles and scrolling layers; the room order;
// entering and leaving rooms; starting, ending and restarting the game.
//
// Only one run-time room is current at a time. Persistent rooms keep their
// run-time room (instances included) in their slot until the game ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/world_access.h"
#include "world/instance_lists.h"
#include "world/room.h"

namespace lx {

class CInstance;

// A run-time room. The settings, layers, views and tiles are the inherited
// CRoom fields (caption, speed, width, height, persistent,
// background_colour, draw_background_colour, backgrounds[8], views_enabled,
// views[8], creation_code, tiles); `instance_records` stays empty: the
// instances live in the lists below.
//
// The lists own their instances. An instance pointer stays valid until the
// purge that removes it (instances are freed only by Purge and by the
// destructor), so event walks may hold them across events.
class CRunRoom : public CRoom, public InstanceLists {
 public:
  CRunRoom();
  ~CRunRoom() override;
  CRunRoom(const CRunRoom&) = delete;
  CRunRoom& operator=(const CRunRoom&) = delete;

  // Settings, layers, views and tiles of the designed room, and an instance
  // for each of its instance records (with the record's id, position and
  // creation code). Frees whatever the room held.
  void CopyFrom(const CRoom& resource);
  // Frees every instance and tile and takes the defaults of a new room.
  void Reset();

  // ---- Instances -----------------------------------------------------------
  // Appends a new instance of `object` with the next instance id.
  CInstance* AddInstance(int32_t object, double x, double y);
  // Appends an instance already made (any id); takes ownership.
  CInstance* AppendInstance(std::unique_ptr<CInstance> instance);

  // InstanceLists: the active list, per object, per object with descendants.
  int32_t InstanceCount() override { return static_cast<int32_t>(active_.size()); }
  CInstance* InstanceAt(int32_t position) override;
  int32_t ObjectInstanceCount(int32_t object) override;
  CInstance* ObjectInstanceAt(int32_t object, int32_t position) override;
  int32_t FamilyInstanceCount(int32_t object) override;
  CInstance* FamilyInstanceAt(int32_t object, int32_t position) override;

  // The deactivated instances, in the order they were deactivated.
  int32_t InactiveCount() const { return static_cast<int32_t>(inactive_.size()); }
  CInstance* InactiveAt(int32_t position) const;
  // Appends to the inactive list (restoring a saved room).
  CInstance* AppendInactive(std::unique_ptr<CInstance> instance);

  // The active instance with this id that is not marked deleted, or nullptr.
  CInstance* FindActive(int32_t id);

  // Frees every instance marked deleted, keeping the order of the others.
  void Purge();
  // Moves between the lists by the deactivated marks: inactive ones with the
  // mark clear join the end of the active list, active ones with the mark
  // set go to the end of the inactive list, each in order.
  void ApplyActivationMoves();
  // Orders the active list by depth, highest first; equal depths keep their
  // order. Does nothing when already ordered.
  void SortByDepth();
  // Each layer moves by its speeds (once per step).
  void ScrollBackgrounds();

  // ---- Tiles -----------------------------------------------------------------
  // Appends a tile with the next tile id (returned); it becomes the last
  // found tile.
  int32_t AddTile(RTile tile);
  // Position of the tile with this id in `tiles`, or -1.
  int32_t FindTile(int32_t id);
  void DeleteTileAt(int32_t position);
  void DeleteAllTiles();
  // Position of the first tile whose area [x, x + w) × [y, y + h) holds the
  // point, among foreground (depth < 0) or background (depth >= 0) tiles;
  // -1 when none.
  int32_t TileAtPoint(double x, double y, bool foreground);
  // Deletes the tiles whose closed area holds the point: foreground ones of
  // depth <= 0, background ones of depth >= 0.
  void DeleteTilesAtPoint(double x, double y, bool foreground);
  void SetTilesVisibleAtDepth(double depth, bool visible);
  void DeleteTilesAtDepth(double depth);
  // Highest depth first, stable; does nothing when already ordered.
  void SortTilesByDepth();

 private:
  void RebuildObjectLists();
  void AddToObjectLists(CInstance* instance);

  std::vector<std::unique_ptr<CInstance>> active_;
  std::vector<std::unique_ptr<CInstance>> inactive_;
  // By object index.
  std::vector<std::vector<CInstance*>> by_object_;
  std::vector<std::vector<CInstance*>> by_family_;
  // Active instances by id (the last added wins).
  std::unordered_map<int32_t, CInstance*> by_id_;
  int32_t last_found_tile_ = -1;
};

// The last tile id handed out; new tiles take the next one.
int32_t LastTileId();
void SetLastTileId(int32_t id);

// ---- The current room ----------------------------------------------------------

// The run-time room the game is in, or nullptr outside a game.
CRunRoom* CurrentRoom();
// Index of the current room, -1 outside a game.
int32_t CurrentRoomIndex();
// The run-time room array: one slot per room index, nullptr when the room
// has no run-time room (not entered, or left while not persistent).
int32_t RunRoomSlotCount();
CRunRoom* RunRoomSlot(int32_t index);
// Replaces the array (loading a saved game): takes ownership, makes
// `current` the current room and installs it. Frees the old rooms.
void ReplaceRunRooms(std::vector<std::unique_ptr<CRunRoom>> rooms, int32_t current);

// ---- The room order ----------------------------------------------------------

// First and last entry of the room order, -1 when it is empty.
int32_t RoomFirst();
int32_t RoomLast();
// The entry before or after the room's place in the order; -1 when the room
// is the first (last), is not in the order, or the order has fewer than two
// entries.
int32_t RoomPrevious(int32_t room);
int32_t RoomNext(int32_t room);
// True when the index names a room resource.
bool RoomExists(int32_t room);

// Asks for a change to room `room` after the step (room_goto, the `room`
// variable): when the room does not exist, reports "Unexisting room number: "
// and the number as a fatal error and returns false.
bool RequestRoomGoto(int32_t room);

// ---- Entering, leaving, game start and end ---------------------------------------

// Things the room changes do that belong to other parts of the system
// (drawing, the window, particles). Unset ones are skipped.
struct RoomHooks {
  // Unset: the input state of input_state.h is reset.
  std::function<void()> reset_input;
  std::function<void()> clear_effects;
  // Size the game area for the current room.
  std::function<void()> size_game_area;
  // Draw the current room and present it with the transition kind.
  std::function<void()> draw_and_present;
  std::function<void()> show_window;
  // true: the game's cursor is the default arrow; false: no cursor.
  std::function<void(bool)> set_cursor;
  // After the game has ended (every run-time room freed): what lives only
  // as long as a game goes.
  std::function<void()> game_end;
};
RoomHooks& GetRoomHooks();

// Enters room `room` (first: the first room of a game, which gets Game
// Start). Callers check that the room exists.
void EnterRoom(int32_t room, bool first);
// Leaves the current room; game_end also performs Game End.
void LeaveRoom(bool game_end);
// Leaves the current room and enters `room`; a fatal error while leaving
// leaves the game without a current room instead.
void GotoRoom(int32_t room);
// Starts the game in the first room of the room order. False, with
// `message` saying why, when that room does not exist; nothing is entered.
bool StartGame(std::string* message = nullptr);
// Leaves the current room with Game End and frees every run-time room.
void EndGame();

}  // namespace lx
