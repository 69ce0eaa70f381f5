/*
 * Tests CInstance across several areas: creating from an object's defaults, keeping the motion
 * values coupled, and applying friction and gravity. It also covers sprite and animation changes,
 * when the bounding box is recomputed, range limits on alarms and path positions, copying, and the
 * instance id counter. The fixture clears the shared game data before and after each test, so
 * sprite and object indices start from nothing. BoxSprite builds sprites from fully opaque frames,
 * so their collision box covers the whole frame.
 */
#include "world/instance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "code/variables.h"
#include "data/game_data.h"
#include "world/object.h"
#include "world/sprite.h"

namespace lx {
namespace {

// A sprite of `frames` opaque frames of w × h with its box set by hand.
std::unique_ptr<CSprite> BoxSprite(int32_t w, int32_t h, int32_t frames, int32_t xorig = 0,
                                   int32_t yorig = 0) {
  // With opaque w × h frames, UpdateCollisionData gives a box over the whole frame; for example,
  // 10 × 10 gives bbox_right 9.
  auto s = std::make_unique<CSprite>();
  s->width = w;
  s->height = h;
  s->xorigin = xorig;
  s->yorigin = yorig;
  for (int32_t i = 0; i < frames; ++i) s->frames.emplace_back(w, h, 0xFF000000u);
  s->texture_ids.assign(frames, -1);
  s->UpdateCollisionData();
  return s;
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { GetGameData().Clear(); }
  void TearDown() override { GetGameData().Clear(); }
};

TEST_F(InstanceTest, CreateTakesTheObjectsDefaults) {
  GameData& game = GetGameData();
  int32_t spr = game.sprites.Add("spr", BoxSprite(16, 8, 2, 8, 4));
  int32_t mask = game.sprites.Add("mask", BoxSprite(4, 4, 1));
  auto obj = std::make_unique<CObject>();
  obj->sprite = spr;
  obj->mask = mask;
  obj->depth = -7;
  obj->solid = true;
  obj->visible = false;
  obj->persistent = true;
  int32_t o = game.objects.Add("obj", std::move(obj));

  CInstance inst;
  // A variable and an alarm set before Create must be wiped by it; the test expects no variables
  // and alarm 3 back at -1 afterwards.
  inst.variables.Set(FindOrAddVariableName("leftover"), 0, RValue(1.0));
  inst.SetAlarm(3, 9);
  inst.Create(100007, 40, 30, o);
  EXPECT_EQ(inst.id, 100007);
  EXPECT_EQ(inst.object_index, o);
  EXPECT_EQ(inst.object(), game.objects.Get(o));
  // The sprite comes from the object, but the box comes from the 4 × 4 mask with origin 0 placed
  // at (40, 30): left is 40 and bottom is 30 + 4 - 1 = 33.
  EXPECT_EQ(inst.sprite_index(), spr);
  EXPECT_EQ(inst.mask_index(), mask);
  EXPECT_EQ(inst.depth, -7);
  EXPECT_TRUE(inst.solid);
  EXPECT_FALSE(inst.visible);
  EXPECT_TRUE(inst.persistent);
  EXPECT_EQ(inst.xstart, 40);
  EXPECT_EQ(inst.yprevious, 30);
  EXPECT_EQ(inst.gravity_direction, 270);
  EXPECT_EQ(inst.image_blend, 0xFFFFFF);
  EXPECT_EQ(inst.GetAlarm(3), -1);
  EXPECT_EQ(inst.variables.size(), 0u);
  // The mask sprite gives the box: 4 × 4 at the position.
  EXPECT_EQ(inst.bbox_left(), 40);
  EXPECT_EQ(inst.bbox_bottom(), 33);
  EXPECT_TRUE(inst.precise());

  // A missing object keeps the defaults; no sprite means no box.
  CInstance lone;
  // Object index 55 is not in the table, so object() is null, the sprite stays -1 and every box
  // edge reads kNoBox.
  lone.Create(100008, 1, 2, 55);
  EXPECT_EQ(lone.object(), nullptr);
  EXPECT_EQ(lone.sprite_index(), -1);
  EXPECT_EQ(lone.bbox_left(), CInstance::kNoBox);
  EXPECT_EQ(lone.bbox_bottom(), CInstance::kNoBox);
  EXPECT_FALSE(lone.precise());
}

TEST_F(InstanceTest, MotionValuesStayCoupled) {
  // Each case applies its setters to a fresh instance and lists the direction, speed, hspeed and
  // vspeed expected afterwards. Directions wrap into 0 to 360 and y grows downward, so vspeed -3
  // points at 90.
  struct {
    const char* what;
    void (*apply)(CInstance&);
    double direction, speed, hspeed, vspeed;
  } cases[] = {
      {"vspeed -3", [](CInstance& i) { i.SetVspeed(-3); }, 90, 3, 0, -3},
      {"vspeed 2", [](CInstance& i) { i.SetVspeed(2); }, 270, 2, 0, 2},
      {"hspeed -1", [](CInstance& i) { i.SetHspeed(-1); }, 180, 1, -1, 0},
      {"direction 450", [](CInstance& i) { i.SetDirection(450); }, 90, 0, 0, 0},
      {"direction -90 speed 4",
       [](CInstance& i) {
         // -90 is stored as 270, so the speed of 4 then points straight down, giving vspeed +4.
         i.SetDirection(-90);
         i.SetSpeed(4);
       },
       270, 4, 0, 4},
      {"direction 720", [](CInstance& i) { i.SetDirection(720); }, 0, 0, 0, 0},
      {"speed 2 direction 180 snaps",
       [](CInstance& i) {
         i.SetSpeed(2);
         // Turning a speed of 2 to 180 recomputes hspeed as -2, within the 1e-12 tolerance checked
         // below.
         i.SetDirection(180);
       },
       180, 2, -2, 0},
      {"add motion",
       [](CInstance& i) {
         i.SetHspeed(-1);
         // Adding 3 along direction 0 to hspeed -1 leaves hspeed 2, so speed is 2 and direction is
         // 0.
         i.AddMotion(3, 0);
       },
       0, 2, 2, 0},
      {"add motion against the motion",
       [](CInstance& i) {
         i.SetHspeed(1);
         // Adding 3 along 180 to hspeed 1 gives hspeed -2: the direction flips to 180 while speed
         // stays at a positive 2.
         i.AddMotion(3, 180);
       },
       180, 2, -2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance inst;
    c.apply(inst);
    EXPECT_EQ(inst.direction(), c.direction);
    EXPECT_EQ(inst.speed(), c.speed);
    // Adding motion keeps the rounding noise of sin and cos in the speeds.
    EXPECT_NEAR(inst.hspeed(), c.hspeed, 1e-12);
    EXPECT_NEAR(inst.vspeed(), c.vspeed, 1e-12);
  }

  CInstance inst;
  inst.SetHspeed(3);
  inst.SetVspeed(4);
  EXPECT_EQ(inst.speed(), 5);
  // With y pointing down, hspeed 3 and vspeed 4 give speed 5 and direction 360 minus atan2(4, 3)
  // in degrees, about 306.87.
  EXPECT_NEAR(inst.direction(), 360 - std::atan2(4, 3) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(inst.direction(), 306.8699, 1e-4);
}

TEST_F(InstanceTest, FrictionStopsAtZeroAndGravityAddsMotion) {
  CInstance inst;
  inst.SetSpeed(2);
  inst.friction = 3;
  // Friction 3 is more than speed 2, so the speed stops at 0 instead of going to -1.
  inst.ApplyFrictionAndGravity();
  EXPECT_EQ(inst.speed(), 0);
  EXPECT_EQ(inst.hspeed(), 0);

  CInstance backwards;
  backwards.SetSpeed(-5);
  backwards.friction = 2;
  backwards.ApplyFrictionAndGravity();
  // For a negative speed, friction moves towards zero: -5 becomes -3.
  EXPECT_EQ(backwards.speed(), -3);

  CInstance falling;
  falling.gravity = 0.5;
  falling.ApplyFrictionAndGravity();
  falling.ApplyFrictionAndGravity();
  // Gravity 0.5 in the default direction 270 adds 0.5 to vspeed on each call, so two calls give 1,
  // pointing straight down.
  EXPECT_EQ(falling.vspeed(), 1);
  EXPECT_EQ(falling.direction(), 270);
  EXPECT_EQ(falling.speed(), 1);
}

TEST_F(InstanceTest, SpriteChangeResetsAnImageIndexOutOfRange) {
  GameData& game = GetGameData();
  int32_t two = game.sprites.Add("two", BoxSprite(4, 4, 2));
  CInstance inst;
  inst.image_index = 3.5;
  // Index 3.5 is past the new sprite's two frames, so it resets to 0; 1.5 is in range and is kept.
  inst.SetSprite(two);
  EXPECT_EQ(inst.image_index, 0);
  inst.image_index = 1.5;
  inst.SetSprite(two);
  EXPECT_EQ(inst.image_index, 1.5);
  EXPECT_EQ(inst.ImageCount(), 2);
  // An unknown sprite index gives zero images and resets the index to 0.
  inst.SetSprite(99);
  EXPECT_EQ(inst.image_index, 0);
  EXPECT_EQ(inst.ImageCount(), 0);
}

TEST_F(InstanceTest, AnimationWrapsAndReportsTheEnd) {
  GameData& game = GetGameData();
  CInstance inst;
  inst.SetSprite(game.sprites.Add("three", BoxSprite(2, 2, 3)));
  inst.image_speed = 0.5;
  int ends = 0;
  // At speed 0.5 over three frames a cycle takes 6 steps, so 12 steps report the end twice and the
  // index lands back on 0.
  for (int step = 0; step < 12; ++step) ends += inst.AdvanceAnimation();
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(inst.image_index, 0);
  inst.image_speed = -1;
  for (int step = 0; step < 5; ++step) EXPECT_FALSE(inst.AdvanceAnimation());
}

TEST_F(InstanceTest, BoxRefreshesOnlyOnARealChange) {
  GameData& game = GetGameData();
  int32_t spr = game.sprites.Add("spr", BoxSprite(10, 10, 1));
  CInstance inst;
  inst.SetSprite(spr);
  EXPECT_EQ(inst.bbox_right(), 9);
  // The sprite's box changes underneath; equal values do not refresh.
  game.sprites.Get(spr)->bbox_right = 4;
  // These setters all pass values equal to the current ones, so the cached bbox_right of 9 stays;
  // only SetX(1) recomputes it, as 4 + 1 = 5.
  inst.SetPosition(0, 0);
  inst.SetX(0);
  inst.SetImageXscale(1);
  inst.SetImageAngle(0);
  EXPECT_EQ(inst.bbox_right(), 9);
  inst.SetX(1);
  EXPECT_EQ(inst.bbox_right(), 5);
}

TEST_F(InstanceTest, AlarmsAndPathPositionsStayInRange) {
  CInstance inst;
  inst.SetAlarm(11, 5);
  // Alarms 0 to 11 are accepted; 12 and -1 are ignored and read back as -1.
  inst.SetAlarm(12, 5);
  inst.SetAlarm(-1, 5);
  EXPECT_EQ(inst.GetAlarm(11), 5);
  EXPECT_EQ(inst.GetAlarm(12), -1);
  EXPECT_EQ(inst.GetAlarm(-1), -1);
  // Path positions are clamped to 0 to 1: 1.5 becomes 1 and -2 becomes 0.
  inst.SetPathPosition(1.5);
  inst.SetPathPositionPrevious(-2);
  EXPECT_EQ(inst.path_position(), 1);
  EXPECT_EQ(inst.path_positionprevious(), 0);
}

TEST_F(InstanceTest, CopyTakesEverythingIncludingVariables) {
  CInstance a;
  a.Create(100001, 5, 6, -1);
  a.SetHspeed(2);
  a.SetAlarm(0, 4);
  a.creation_code = "x = 1";
  int v = FindOrAddVariableName("copied");
  a.variables.Set(v, 3, RValue("text"));
  CInstance b;
  // CopyFrom takes the id as well, rather than giving the copy a new one.
  b.CopyFrom(a);
  EXPECT_EQ(b.id, 100001);
  EXPECT_EQ(b.x(), 5);
  EXPECT_EQ(b.hspeed(), 2);
  EXPECT_EQ(b.GetAlarm(0), 4);
  EXPECT_EQ(b.creation_code, "x = 1");
  RValue out;
  ASSERT_TRUE(b.variables.Get(v, 3, out));
  EXPECT_EQ(out.str(), "text");
  // The copy is independent.
  a.variables.Set(v, 3, RValue(1.0));
  ASSERT_TRUE(b.variables.Get(v, 3, out));
  EXPECT_EQ(out.str(), "text");
}

TEST_F(InstanceTest, InstanceIdsCountUp) {
  // NextInstanceId raises the stored last id and returns it, and LastInstanceId reports the latest
  // one handed out.
  SetLastInstanceId(100010);
  EXPECT_EQ(NextInstanceId(), 100011);
  EXPECT_EQ(NextInstanceId(), 100012);
  EXPECT_EQ(LastInstanceId(), 100012);
}

}  // namespace
}  // namespace lx
