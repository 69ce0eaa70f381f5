// The records of a saved game: the instance and room records field by field,
// and whole files read back into fresh rooms or refused without a trace.
#include <cstring>

#include "data/stream.h"
#include "world/room_fixture.h"
#include "world/saved_game.h"

namespace lx::testing {
namespace {

using SavedRecordTest = RoomGameTest;

// An instance whose every saved field holds a value of its own.
std::unique_ptr<CInstance> DistinctInstance(int32_t object) {
  auto inst = std::make_unique<CInstance>(100123, object);
  inst->SetSprite(-1);
  inst->image_index = 2.5;
  inst->image_speed = 0.5;
  inst->SetImageXscale(2);
  inst->SetImageYscale(3);
  inst->SetImageAngle(45);
  inst->image_alpha = 0.25;
  inst->image_blend = 0x123456;
  inst->SetMask(7);
  inst->depth = -5;
  inst->SetPosition(10.5, 20.25);
  inst->xstart = 1;
  inst->ystart = 2;
  inst->xprevious = 3;
  inst->yprevious = 4;
  inst->SetMotionRaw(30, 2, 1.5, -1);
  inst->friction = 0.125;
  inst->gravity_direction = 180;
  inst->gravity = 0.375;
  inst->SetBoundingBox(11, 21, 31, 41, true);
  inst->visible = false;
  inst->solid = true;
  inst->persistent = true;
  for (int i = 0; i < CInstance::kAlarmCount; ++i) inst->SetAlarm(i, 100 + i);
  inst->deactivated = true;
  inst->path_index = 2;
  inst->SetPathPosition(0.75);
  inst->SetPathPositionPrevious(0.5);
  inst->path_speed = 4;
  inst->path_scale = 1.5;
  inst->path_orientation = 90;
  inst->path_endaction = 3;
  inst->path_xstart = 50;
  inst->path_ystart = 60;
  inst->timeline_index = 1;
  inst->timeline_position = 12;
  inst->timeline_speed = 2;
  inst->creation_code = "x = 1;";
  inst->variables.Set(100000, 0, RValue("text"));
  inst->variables.Set(100001, 3, RValue(7.0));
  inst->variables.Set(100001, 2 * kArrayDimension + 1, RValue("deep"));
  return inst;
}

std::vector<uint8_t> InstanceBytes(const CInstance& inst) {
  CStream s;
  WriteSavedInstance(s, inst);
  return s.data();
}

TEST_F(SavedRecordTest, InstanceRecordHoldsEveryFieldInItsOrder) {
  const int32_t obj = AddObject("obj");
  auto inst = DistinctInstance(obj);
  CStream s(InstanceBytes(*inst));

  EXPECT_EQ(s.ReadInt(), 100123);
  EXPECT_EQ(s.ReadInt(), -1);  // sprite
  for (double v : {2.5, 0.5, 2.0, 3.0, 45.0, 0.25}) EXPECT_EQ(s.ReadReal(), v);
  EXPECT_EQ(s.ReadInt(), 0x123456);
  EXPECT_EQ(s.ReadInt(), 7);  // mask
  EXPECT_EQ(s.ReadReal(), -5);
  EXPECT_TRUE(s.ReadBool());  // precise
  for (double v : {10.5, 20.25, 1.0, 2.0, 3.0, 4.0, 30.0, 2.0, 0.125, 180.0, 0.375, 1.5, -1.0}) {
    EXPECT_EQ(s.ReadReal(), v);
  }
  // The box: left, right, top, bottom.
  for (int32_t v : {11, 31, 21, 41}) EXPECT_EQ(s.ReadInt(), v);
  EXPECT_FALSE(s.ReadBool());  // visible
  EXPECT_TRUE(s.ReadBool());   // solid
  EXPECT_TRUE(s.ReadBool());   // persistent
  EXPECT_EQ(s.ReadInt(), obj);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.ReadInt(), 100 + i);
  EXPECT_FALSE(s.ReadBool());  // deleted
  EXPECT_TRUE(s.ReadBool());   // deactivated
  EXPECT_EQ(s.ReadInt(), 2);
  for (double v : {0.75, 0.5, 4.0, 1.5, 90.0}) EXPECT_EQ(s.ReadReal(), v);
  EXPECT_EQ(s.ReadInt(), 3);
  EXPECT_EQ(s.ReadReal(), 50);
  EXPECT_EQ(s.ReadReal(), 60);
  EXPECT_EQ(s.ReadInt(), 1);
  EXPECT_EQ(s.ReadReal(), 12);
  EXPECT_EQ(s.ReadReal(), 2);
  EXPECT_EQ(s.ReadString(), "x = 1;");
  CVariableList vars;
  vars.Load(s);
  EXPECT_EQ(vars.size(), 2u);
  EXPECT_TRUE(s.AtEnd());
}

TEST_F(SavedRecordTest, InstanceReadBackIsTheSameInstance) {
  const int32_t obj = AddObject("obj");
  // The object's own settings must not leak into a restored instance.
  Object(obj).depth = 99;
  Object(obj).visible = true;
  auto original = DistinctInstance(obj);
  const std::vector<uint8_t> bytes = InstanceBytes(*original);
  CStream s(bytes);
  auto copy = ReadSavedInstance(s);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(InstanceBytes(*copy), bytes);

  EXPECT_EQ(copy->object(), &Object(obj));
  EXPECT_EQ(copy->image_index, 2.5);  // not reset by a sprite without frames
  EXPECT_EQ(copy->depth, -5);
  EXPECT_FALSE(copy->visible);
  // The box as saved, though the mask names no sprite.
  EXPECT_EQ(copy->bbox_left(), 11);
  EXPECT_EQ(copy->bbox_bottom(), 41);
  EXPECT_TRUE(copy->precise());
  EXPECT_EQ(copy->direction(), 30);
  EXPECT_EQ(copy->vspeed(), -1);
  EXPECT_EQ(copy->GetAlarm(11), 111);
  EXPECT_EQ(copy->path_position(), 0.75);
  RValue v;
  ASSERT_TRUE(copy->variables.Get(100001, 2 * kArrayDimension + 1, v));
  EXPECT_EQ(v.str(), "deep");
  ASSERT_TRUE(copy->variables.Get(100001, 3, v));
  EXPECT_EQ(v.real(), 7);
}

TEST_F(SavedRecordTest, RoomRecordKeepsSettingsLayersViewsListsAndTiles) {
  const int32_t obj = AddObject("obj");
  const int32_t other = AddObject("other");
  CRunRoom room;
  room.caption = "Field";
  room.width = 800;
  room.height = 600;
  room.speed = 45;
  room.persistent = true;
  room.background_colour = 0x112233;
  room.draw_background_colour = false;
  room.creation_code = "global.made = 1;";
  // Stretching was turned into the scales when the room was made.
  CBack& layer = room.backgrounds[2];
  layer.visible = true;
  layer.foreground = true;
  layer.background = 4;
  layer.x = 1.5;
  layer.y = 2.5;
  layer.tile_horizontally = false;
  layer.hspeed = 0.5;
  layer.vspeed = -0.5;
  layer.stretch = true;
  layer.xscale = 2;
  layer.yscale = 3;
  layer.blend = 0x00FF00;
  layer.alpha = 0.5;
  room.views_enabled = true;
  room.views[7] = {true, 1, 2, 3, 4, 5, 6, 7, 8, 22.5, 9, 10, 11, 12, obj};
  room.AppendInstance(DistinctInstance(obj))->deactivated = false;
  CInstance* second = room.AppendInstance(std::make_unique<CInstance>(100200, other));
  second->SetPosition(5, 6);
  second->deleted = true;
  room.AppendInactive(std::make_unique<CInstance>(100300, obj))->deactivated = true;
  room.tiles.push_back({1, 2, 3, 4, 5, 6, 7, -8, 10000001, 2, 3, 0x0000FF, 0.75, false});
  room.tiles.push_back({9, 9, 0, 0, 0, 16, 16, 100, 10000002, 1, 1, 0xFFFFFF, 1, true});

  CStream s;
  WriteSavedRoom(s, room);
  const std::vector<uint8_t> bytes = s.data();

  s.Seek(0);
  EXPECT_EQ(s.ReadInt(), 540);
  EXPECT_EQ(s.ReadString(), "Field");
  EXPECT_EQ(s.ReadInt(), 800);
  EXPECT_EQ(s.ReadInt(), 600);
  EXPECT_EQ(s.ReadInt(), 45);
  EXPECT_TRUE(s.ReadBool());
  EXPECT_EQ(s.ReadInt(), 0x112233);
  EXPECT_FALSE(s.ReadBool());
  EXPECT_EQ(s.ReadString(), "global.made = 1;");
  EXPECT_EQ(s.ReadInt(), 8);
  // A layer is six booleans and integers and seven reals; a view is nine
  // booleans and integers, the angle and five integers.
  constexpr size_t kLayerBytes = 6 * 4 + 7 * 8;
  constexpr size_t kViewBytes = 9 * 4 + 8 + 5 * 4;
  s.Skip(2 * kLayerBytes);
  EXPECT_TRUE(s.ReadBool());  // layer 2 visible
  EXPECT_TRUE(s.ReadBool());
  EXPECT_EQ(s.ReadInt(), 4);
  EXPECT_EQ(s.ReadReal(), 1.5);
  EXPECT_EQ(s.ReadReal(), 2.5);
  EXPECT_FALSE(s.ReadBool());
  EXPECT_TRUE(s.ReadBool());
  for (double v : {2.0, 3.0, 0.5, -0.5}) EXPECT_EQ(s.ReadReal(), v);  // scales, speeds
  EXPECT_EQ(s.ReadInt(), 0x00FF00);
  EXPECT_EQ(s.ReadReal(), 0.5);
  s.Skip(5 * kLayerBytes);
  EXPECT_TRUE(s.ReadBool());  // views enabled
  EXPECT_EQ(s.ReadInt(), 8);
  s.Skip(7 * kViewBytes);
  EXPECT_TRUE(s.ReadBool());
  for (int32_t v = 1; v <= 8; ++v) EXPECT_EQ(s.ReadInt(), v);
  EXPECT_EQ(s.ReadReal(), 22.5);
  for (int32_t v : {9, 10, 11, 12, obj}) EXPECT_EQ(s.ReadInt(), v);
  EXPECT_EQ(s.ReadInt(), 2);  // active instances follow

  CStream in(bytes);
  auto copy = ReadSavedRoom(in);
  EXPECT_TRUE(in.AtEnd());
  CStream again;
  WriteSavedRoom(again, *copy);
  EXPECT_EQ(again.data(), bytes);

  EXPECT_EQ(copy->InstanceCount(), 2);
  EXPECT_EQ(copy->InactiveCount(), 1);
  EXPECT_EQ(copy->InactiveAt(0)->id, 100300);
  // The per-object lists are built for the restored instances.
  EXPECT_EQ(copy->ObjectInstanceCount(other), 1);
  EXPECT_EQ(copy->ObjectInstanceAt(other, 0)->x(), 5);
  EXPECT_TRUE(copy->InstanceAt(1)->deleted);
  EXPECT_EQ(copy->FindActive(100123), copy->InstanceAt(0));
  ASSERT_EQ(copy->tiles.size(), 2u);
  EXPECT_EQ(copy->tiles[0].depth, -8);
  EXPECT_FALSE(copy->tiles[0].visible);
  EXPECT_EQ(copy->FindTile(10000002), 1);
  EXPECT_EQ(copy->views[7].follow, obj);
  EXPECT_FALSE(copy->backgrounds[2].stretch);
}

// A running game of two rooms: the persistent room 0 was left for room 1.
class SavedGameFileTest : public RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    GetGameData().game_id = 4242;
    mover_ = AddObject("mover");
    On(mover_, kEventCreate, 0, "hspeed = 2; alarm[0] = 3; list[2] = 'two';");
    On(mover_, kEventAlarm, 0, "world_log('alarm', id); alarm[0] = 3;");
    On(mover_, kEventStep, 0, "global.total += 1;");
    const int32_t r0 = AddRoom("r0", "global.total = 0;", true);
    const int32_t r1 = AddRoom("r1");
    Place(r0, mover_, 10, 10);
    Place(r1, mover_, 20, 20);
    Place(r1, mover_, 30, 30);
    ASSERT_TRUE(CompileObjectActions());
    ASSERT_TRUE(StartGame());
    DoStep();
    GotoRoom(r1);
    DoStep();
    DoStep();
    RunState().score = 77;
    RunState().lives = 3;
    RunState().health = 12.5;
    RunState().cursor_sprite = 5;
    RunState().transition_kind = 4;
  }

  std::vector<uint8_t> Snapshot() {
    CStream s;
    WriteSavedGame(s);
    return s.data();
  }

  int32_t mover_ = -1;
};

TEST_F(SavedGameFileTest, FileBeginsWithTheRunState) {
  CStream s(Snapshot());
  EXPECT_EQ(s.ReadInt(), 540);
  EXPECT_EQ(s.ReadInt(), 4242);
  EXPECT_EQ(s.ReadInt(), 1);  // current room
  EXPECT_EQ(s.ReadInt(), 4);  // transition kind
  EXPECT_EQ(s.ReadInt(), 77);
  EXPECT_EQ(s.ReadInt(), 3);
  EXPECT_EQ(s.ReadReal(), 12.5);
  EXPECT_EQ(s.ReadInt(), 5);
  EXPECT_EQ(s.ReadInt(), 3);  // steps done
  EXPECT_TRUE(s.ReadBool());
  CVariableList globals;
  globals.Load(s);
  EXPECT_EQ(globals.size(), 1u);
  EXPECT_EQ(s.ReadInt(), 2);  // room slots
  EXPECT_TRUE(s.ReadBool());  // the persistent room 0 is kept
  auto r0 = ReadSavedRoom(s);
  EXPECT_EQ(r0->InstanceCount(), 1);
  EXPECT_TRUE(s.ReadBool());
  auto r1 = ReadSavedRoom(s);
  EXPECT_EQ(r1->InstanceCount(), 2);
  EXPECT_EQ(s.ReadInt(), LastInstanceId());
  EXPECT_EQ(s.ReadInt(), LastTileId());
  EXPECT_TRUE(s.AtEnd());
}

TEST_F(SavedGameFileTest, RestoredGameIsTheSavedOneWithoutEvents) {
  const std::vector<uint8_t> saved = Snapshot();
  // Play on, somewhere else.
  DoStep();
  GotoRoom(0);
  for (int i = 0; i < 4; ++i) DoStep();
  RunState().score = 1;
  GlobalVariables().Set(FindOrAddVariableName("extra"), 0, RValue(1.0));
  SetLastInstanceId(200000);
  ASSERT_NE(Snapshot(), saved);

  CStream s(saved);
  RSavedGame game;
  ASSERT_EQ(ReadSavedGame(s, 4242, game), SavedGameRead::kOk);
  WorldLog().clear();
  RestoreSavedGame(std::move(game));
  EXPECT_EQ(WorldLog(), "");
  EXPECT_EQ(Snapshot(), saved);
  EXPECT_EQ(CurrentRoomIndex(), 1);
  EXPECT_EQ(RunState().score, 77);
  EXPECT_EQ(CurrentRoom()->FindActive(100002)->x(), 24);

  // The restored world goes on: the two movers' alarms were set to 3 at
  // room start and counted down twice.
  DoStep();
  EXPECT_EQ(WorldLog(), "alarm 100002 alarm 100003");
  RValue total;
  ASSERT_TRUE(GlobalVariables().Get(FindOrAddVariableName("total"), 0, total));
  EXPECT_EQ(total.real(), 1 + 2 * 3);
  // The persistent room 0 comes back with its instance as it was left.
  GotoRoom(0);
  EXPECT_EQ(CurrentRoom()->FindActive(100001)->x(), 12);
}

TEST_F(SavedGameFileTest, UnsoundFilesAreRefused) {
  const std::vector<uint8_t> good = Snapshot();
  auto patched = [&](size_t at, int32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  // Where the parts begin: the globals after nine integers and the health,
  // then the slot count, room 0 and room 1's presence flag.
  const size_t globals_at = 4 * 9 + 8;
  CStream probe(good);
  probe.Skip(globals_at);
  CVariableList skip;
  skip.Load(probe);
  const size_t slots_at = probe.position();
  const size_t room_at = slots_at + 8;
  probe.Skip(8);
  ReadSavedRoom(probe);
  const size_t slot1_at = probe.position();

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    SavedGameRead expected;
  };
  std::vector<Case> cases = {
      {"other version", patched(0, 541), SavedGameRead::kOtherVersion},
      {"other game", patched(4, 4243), SavedGameRead::kOtherGame},
      {"current room beyond the slots", patched(8, 2), SavedGameRead::kDamaged},
      {"negative current room", patched(8, -1), SavedGameRead::kDamaged},
      {"globals of another version", patched(globals_at, 441), SavedGameRead::kDamaged},
      {"negative slot count", patched(slots_at, -1), SavedGameRead::kDamaged},
      {"room of another version", patched(room_at, 541), SavedGameRead::kDamaged},
      {"current room's slot empty", patched(slot1_at, 0), SavedGameRead::kDamaged},
      {"empty", {}, SavedGameRead::kDamaged},
  };

  for (const Case& c : cases) {
    CStream s(c.bytes);
    RSavedGame game;
    EXPECT_EQ(ReadSavedGame(s, 4242, game), c.expected) << c.name;
  }
  // Cut anywhere, a file is damaged (the first eight bytes hold the
  // version and the game id, which are checked first).
  for (size_t size = 0; size < good.size(); ++size) {
    CStream s(std::vector<uint8_t>(good.begin(), good.begin() + size));
    RSavedGame game;
    ASSERT_EQ(ReadSavedGame(s, 4242, game), SavedGameRead::kDamaged) << "cut at " << size;
  }
}

}  // namespace
}  // namespace lx::testing
