// The run-time room as data: its instance lists (per object, with
// descendants, by id), purging, moves between the active and inactive
// lists, depth order, tiles, scrolling, and the room order.
#include "world/room_runtime.h"

#include "world/instance.h"
#include "world/room_fixture.h"

namespace lx::testing {
namespace {

using RoomRuntimeTest = RoomGameTest;

// Collects ids in list order, either from the list of exactly this object (family false) or from
// the list of the object and its descendants (family true); the room is passed in as its
// InstanceLists.
std::vector<int32_t> Ids(InstanceLists& lists, int32_t object, bool family) {
  std::vector<int32_t> ids;
  // The count and the per-index lookups must come from the same list, so both use the same family
  // choice.
  const int32_t n = family ? lists.FamilyInstanceCount(object) : lists.ObjectInstanceCount(object);
  for (int32_t i = 0; i < n; ++i) {
    ids.push_back(
        (family ? lists.FamilyInstanceAt(object, i) : lists.ObjectInstanceAt(object, i))->id);
  }
  return ids;
}

// Active-list ids in list order, so tests can check order after purges, activation moves and
// sorting, not just membership.
std::vector<int32_t> ActiveIds(CRunRoom& room) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < room.InstanceCount(); ++i) ids.push_back(room.InstanceAt(i)->id);
  return ids;
}

std::vector<int32_t> InactiveIds(CRunRoom& room) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < room.InactiveCount(); ++i) ids.push_back(room.InactiveAt(i)->id);
  return ids;
}

// Instances are added as c, o, g, p; the family list of p comes out as ic, ig, ip, following the
// order they were added rather than the hierarchy.
TEST_F(RoomRuntimeTest, ListsPerObjectAndWithDescendantsFollowPurges) {
  const int32_t p = AddObject("parent");
  const int32_t c = AddObject("child", p);
  const int32_t g = AddObject("grandchild", c);
  const int32_t o = AddObject("other");
  CRunRoom room;
  const int32_t ic = room.AddInstance(c, 0, 0)->id;
  const int32_t io = room.AddInstance(o, 0, 0)->id;
  const int32_t ig = room.AddInstance(g, 0, 0)->id;
  const int32_t ip = room.AddInstance(p, 0, 0)->id;
  room.AddInstance(99, 0, 0);  // no such object: listed, but in no object list

  // The count includes the instance of the unknown object 99.
  EXPECT_EQ(room.InstanceCount(), 5);
  EXPECT_EQ(Ids(room, p, false), (std::vector<int32_t>{ip}));
  EXPECT_EQ(Ids(room, p, true), (std::vector<int32_t>{ic, ig, ip}));
  EXPECT_EQ(Ids(room, c, true), (std::vector<int32_t>{ic, ig}));
  // An object id with no object, or a negative one, gives an empty list instead of failing.
  EXPECT_EQ(Ids(room, 99, true), std::vector<int32_t>{});
  EXPECT_EQ(Ids(room, -1, true), std::vector<int32_t>{});

  room.FindActive(ic)->deleted = true;
  room.FindActive(io)->deleted = true;
  // Until the purge a destroyed instance is listed but not found by id.
  EXPECT_EQ(room.FindActive(ic), nullptr);
  // Both ic and io are flagged but not yet removed, so the family of p still holds ic, ig and ip.
  EXPECT_EQ(Ids(room, p, true).size(), 3u);
  // Removing ic and io from ic, io, ig, ip, 99 leaves ig, ip, 99: three instances with the
  // survivors' order kept, and io's object list now empty.
  room.Purge();
  EXPECT_EQ(room.InstanceCount(), 3);
  EXPECT_EQ(ActiveIds(room)[0], ig);
  EXPECT_EQ(ActiveIds(room)[1], ip);
  EXPECT_EQ(Ids(room, p, true), (std::vector<int32_t>{ig, ip}));
  EXPECT_EQ(Ids(room, o, false), std::vector<int32_t>{});
}

// Here a and b are each other's parent, so a walk up the parent chain must stop instead of looping
// forever.
TEST_F(RoomRuntimeTest, ParentChainThatLoopsDoesNotHang) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b", a);
  Object(a).parent = b;
  CRunRoom room;
  const int32_t id = room.AddInstance(a, 0, 0)->id;
  // The instance of a is still found through b, its parent.
  EXPECT_EQ(Ids(room, b, true), std::vector<int32_t>{id});
}

TEST_F(RoomRuntimeTest, ActivationMovesKeepOrderInBothLists) {
  const int32_t o = AddObject("o");
  CRunRoom room;
  std::vector<CInstance*> in;
  for (int i = 0; i < 4; ++i) in.push_back(room.AddInstance(o, 0, 0));
  in[2]->deactivated = true;
  in[1]->deactivated = true;
  // The flags were set on in[2] before in[1], yet the inactive list holds them in their earlier
  // active order, 1 then 2.
  room.ApplyActivationMoves();
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{in[0]->id, in[3]->id}));
  EXPECT_EQ(InactiveIds(room), (std::vector<int32_t>{in[1]->id, in[2]->id}));
  // Only active instances stay in the per-object list.
  EXPECT_EQ(Ids(room, o, false), ActiveIds(room));
  EXPECT_EQ(room.FindActive(in[1]->id), nullptr);

  // Reactivated ones join the end; newly deactivated ones follow the
  // inactive ones left.
  in[2]->deactivated = false;
  in[0]->deactivated = true;
  // Reactivated in[2] is appended after in[3], and newly deactivated in[0] goes after in[1], which
  // was already inactive.
  room.ApplyActivationMoves();
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{in[3]->id, in[2]->id}));
  EXPECT_EQ(InactiveIds(room), (std::vector<int32_t>{in[1]->id, in[0]->id}));
  EXPECT_EQ(room.FindActive(in[2]->id), in[2]);
}

TEST_F(RoomRuntimeTest, SortByDepthIsStableHighestFirst) {
  const int32_t o = AddObject("o");
  CRunRoom room;
  const double depths[] = {0, 5, -1, 5, 0};
  std::vector<int32_t> ids;
  for (double d : depths) {
    CInstance* inst = room.AddInstance(o, 0, 0);
    inst->depth = d;
    ids.push_back(inst->id);
  }
  // Depths 0, 5, -1, 5, 0 sort to 5, 5, 0, 0, -1, and equal depths keep their insertion order: ids
  // 1, 3, 0, 4, 2.
  room.SortByDepth();
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{ids[1], ids[3], ids[0], ids[4], ids[2]}));
  // The per-object list is reordered along with the active list.
  EXPECT_EQ(Ids(room, o, false), ActiveIds(room));
}

TEST_F(RoomRuntimeTest, CopyFromTakesSettingsInstancesAndTiles) {
  const int32_t o = AddObject("o");
  Object(o).depth = 7;
  CRoom resource;
  resource.caption = "hall";
  resource.speed = 45;
  resource.backgrounds[3].hspeed = 2;
  resource.instance_records.push_back({16, 32, o, 100005, "x = 1;"});
  resource.tiles.push_back(RTile{});
  CRunRoom room;
  // This instance does not survive CopyFrom; the one left has the record's id 100005.
  room.AddInstance(o, 0, 0);
  room.CopyFrom(resource);
  ASSERT_EQ(room.InstanceCount(), 1);
  CInstance* inst = room.InstanceAt(0);
  EXPECT_EQ(inst->id, 100005);
  EXPECT_EQ(inst->x(), 16);
  EXPECT_EQ(inst->depth, 7);
  EXPECT_EQ(inst->creation_code, "x = 1;");
  EXPECT_EQ(room.caption, "hall");
  EXPECT_EQ(room.speed, 45);
  EXPECT_EQ(room.tiles.size(), 1u);
  // CopyFrom turns the records into instances and keeps no records afterwards.
  EXPECT_TRUE(room.instance_records.empty());
  room.ScrollBackgrounds();
  room.ScrollBackgrounds();
  // Layer 3 moves by its hspeed of 2 on each of the two scrolls, so 0 + 2 + 2 = 4; layer 0 has no
  // speed and stays at 0.
  EXPECT_EQ(room.backgrounds[3].x, 4);
  EXPECT_EQ(room.backgrounds[0].x, 0);
}

TEST_F(RoomRuntimeTest, TilesByIdPointAndDepth) {
  CRunRoom room;
  // Tile ids continue from this value, so the three tiles get 10000001 to 10000003 and the counter
  // ends at the last one.
  SetLastTileId(10000000);
  auto tile = [](double x, double y, double depth) {
    RTile t;
    t.x = x;
    t.y = y;
    t.width = 10;
    t.height = 10;
    t.depth = depth;
    return t;
  };
  const int32_t a = room.AddTile(tile(0, 0, 5));
  const int32_t b = room.AddTile(tile(0, 0, -5));
  const int32_t c = room.AddTile(tile(20, 0, 0));
  EXPECT_EQ(a, 10000001);
  EXPECT_EQ(c, 10000003);
  EXPECT_EQ(LastTileId(), 10000003);
  // FindTile returns the tile's index in the tiles vector, not its id; an unknown id gives -1.
  EXPECT_EQ(room.FindTile(b), 1);
  EXPECT_EQ(room.FindTile(a), 0);
  EXPECT_EQ(room.FindTile(42), -1);

  // Finding is half-open, foreground meaning depth < 0.
  EXPECT_EQ(room.TileAtPoint(9.5, 0, false), 0);
  // Tile a covers x from 0 up to but not including 10, so 9.5 hits and 10 misses.
  EXPECT_EQ(room.TileAtPoint(10, 0, false), -1);
  EXPECT_EQ(room.TileAtPoint(5, 5, true), 1);
  // Tile c has depth 0, which is not below 0, so a foreground search at its corner finds nothing.
  EXPECT_EQ(room.TileAtPoint(20, 0, true), -1);

  // Deleting at a point includes both edges; a depth of 0 counts as
  // foreground and background alike.
  room.DeleteTilesAtPoint(30, 10, true);
  // Tile c spans x 20 to 30 and y 0 to 10, so the point (30, 10) on its far corner counts, and its
  // depth of 0 matches a foreground delete.
  EXPECT_EQ(room.FindTile(c), -1);
  // Tile a's far corner is (10, 10) and its depth 5 is background; b, at depth -5, is foreground
  // and stays, moving to index 0.
  room.DeleteTilesAtPoint(10, 10, false);
  EXPECT_EQ(room.FindTile(a), -1);
  EXPECT_EQ(room.FindTile(b), 0);

  room.AddTile(tile(0, 0, 3));
  room.AddTile(tile(0, 0, 3));
  // The tiles are now b, then two at depth 3; only the first tile at depth 3 (index 1) is hidden,
  // and b at index 0 is untouched.
  room.SetTilesVisibleAtDepth(3, false);
  EXPECT_FALSE(room.tiles[1].visible);
  EXPECT_TRUE(room.tiles[0].visible);
  // Higher depths come first, so b at -5 ends up last.
  room.SortTilesByDepth();
  EXPECT_EQ(room.tiles.back().id, b);
  room.DeleteTilesAtDepth(3);
  ASSERT_EQ(room.tiles.size(), 1u);
  room.DeleteTileAt(5);  // out of range: nothing
  room.DeleteAllTiles();
  EXPECT_TRUE(room.tiles.empty());
}

// Order 2, 0, 1: each room's neighbours come from its position in room_order, not its index, and
// room 3 exists but is not in the order.
TEST_F(RoomRuntimeTest, RoomOrderQueries) {
  for (int i = 0; i < 4; ++i) AddRoom("r" + std::to_string(i));
  GetGameData().room_order = {2, 0, 1};
  EXPECT_EQ(RoomFirst(), 2);
  EXPECT_EQ(RoomLast(), 1);
  struct Case {
    int32_t room, previous, next;
  };
  const Case cases[] = {{2, -1, 0}, {0, 2, 1}, {1, 0, -1}, {3, -1, -1}, {-7, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoomPrevious(c.room), c.previous) << c.room;
    EXPECT_EQ(RoomNext(c.room), c.next) << c.room;
  }
  // A single room in the order has no previous and no next room.
  GetGameData().room_order = {3};
  EXPECT_EQ(RoomPrevious(3), -1);
  EXPECT_EQ(RoomNext(3), -1);
  GetGameData().room_order.clear();
  EXPECT_EQ(RoomFirst(), -1);
  EXPECT_EQ(RoomLast(), -1);
}

TEST_F(RoomRuntimeTest, GameWithoutAPlayableFirstRoomDoesNotStart) {
  EXPECT_FALSE(Play(1));
  EXPECT_EQ(start_message, "The game has no rooms to play.");
  AddRoom("r");
  // The order names room 4 while only room 0 exists, so the game refuses to start and leaves no
  // current room.
  GetGameData().room_order = {4};
  EXPECT_FALSE(Play(1));
  EXPECT_EQ(start_message, "The first room (4) does not exist.");
  EXPECT_EQ(CurrentRoom(), nullptr);
  EXPECT_FALSE(RunState().running);
}

}  // namespace
}  // namespace lx::testing
