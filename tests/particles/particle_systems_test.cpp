// Particle types, systems and their elements without a game: creation from
// the type's ranges, the update of one step in its order, emitters, and the
// depth queries of room drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "functions/random.h"
#include "particles/particle_functions.h"
#include "particles/particle_shapes.h"
#include "particles/particle_systems.h"
#include "particles/particle_types.h"

namespace lx {
namespace {

// Every test starts from DestroyAllParticles and a fixed seed, so random draws and slot indices
// repeat from run to run, and gets one fresh system in sys; TearDown destroys everything again so
// no type or system carries into the next test.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyAllParticles();
    SeedRandom(20240601);
    system_index = CreateParticleSystem();
    sys = GetParticleSystem(system_index);
  }
  void TearDown() override { DestroyAllParticles(); }

  // A type that makes particles of fixed speed, direction and life.
  int32_t Type(double speed = 0, double direction = 0, int32_t life = 100) {
    const int32_t t = CreateParticleType();
    RParticleType& type = *GetParticleType(t);
    // Equal minimum and maximum take the randomness out of these three values, so tests can
    // predict positions exactly and count the updates a particle lives; every other field keeps
    // the new type's default.
    type.speed_min = type.speed_max = speed;
    type.direction_min = type.direction_max = direction;
    type.life_min = type.life_max = life;
    return t;
  }
  // Returns the particle just appended; the tests index sys->particles again after each update
  // instead of keeping this reference, since updates add and remove particles.
  RParticle& One(int32_t type, double x = 0, double y = 0) {
    CreateParticles(*sys, x, y, type, 1);
    return sys->particles.back();
  }

  // Slot of the fixture's own system, and a pointer to it taken right after creation.
  int32_t system_index = -1;
  RParticleSystem* sys = nullptr;
};

TEST_F(ParticleTest, SlotsAreReusedFirstFreeFirst) {
  const int32_t a = CreateParticleType(), b = CreateParticleType(), c = CreateParticleType();
  EXPECT_EQ(b, a + 1);
  DestroyParticleType(a);
  DestroyParticleType(b);
  EXPECT_FALSE(ParticleTypeExists(a));
  // Both a and b are free, and the lowest freed slot, a, comes back first; c is untouched.
  EXPECT_EQ(CreateParticleType(), a);
  EXPECT_TRUE(ParticleTypeExists(c));

  const int32_t s2 = CreateParticleSystem();
  // System slots follow the same rule: the destroyed slot reads as nullptr and is the next one
  // handed out, while s2 stays valid.
  DestroyParticleSystem(system_index);
  EXPECT_EQ(GetParticleSystem(system_index), nullptr);
  EXPECT_EQ(CreateParticleSystem(), system_index);
  EXPECT_NE(GetParticleSystem(s2), nullptr);

  RParticleSystem& s = *GetParticleSystem(s2);
  EXPECT_EQ(CreateElement(s.emitters), 0);
  EXPECT_EQ(CreateElement(s.emitters), 1);
  // Clearing in_use frees an element; CreateElement hands out the first unused entry, so 0 comes
  // back instead of a new index 2.
  s.emitters[0].in_use = false;
  EXPECT_EQ(CreateElement(s.emitters), 0);
  // Only entries 0 and 1 exist, so index 2 and a negative index both give nullptr.
  EXPECT_EQ(GetElement(s.emitters, 2), nullptr);
  EXPECT_EQ(GetElement(s.emitters, -1), nullptr);
}

TEST_F(ParticleTest, ClearingATypeKeepsItsBlendingButANewTypeStartsPlain) {
  const int32_t t = CreateParticleType();
  RParticleType& type = *GetParticleType(t);
  type.additive = true;
  type.life_min = 7;
  type.shape = 5;
  // ClearParticleType resets the ranges and shape to their defaults (life_min back to 100, shape
  // to 0) but leaves additive as it was.
  ClearParticleType(type);
  EXPECT_TRUE(type.additive);
  EXPECT_EQ(type.life_min, 100);
  EXPECT_EQ(type.shape, 0);
  DestroyParticleType(t);
  // The destroyed slot is reused, yet the type made there has additive false, so creating a type
  // does not keep the slot's old blending the way clearing does.
  EXPECT_EQ(CreateParticleType(), t);
  EXPECT_FALSE(GetParticleType(t)->additive);
}

TEST_F(ParticleTest, NewParticlesTakeTheirValuesFromTheTypeRanges) {
  const int32_t t = CreateParticleType();
  RParticleType& type = *GetParticleType(t);
  type.speed_min = 2, type.speed_max = 4;
  type.direction_min = 10, type.direction_max = 20;
  type.angle_min = 50, type.angle_max = 40;  // an upside-down range gives its minimum
  type.life_min = 5, type.life_max = 9;
  type.size_min = 0.5, type.size_max = 0.7;
  type.alpha1 = 0.25;
  type.colour[0] = 0x123456;
  CreateParticles(*sys, 3, 4, t, 300);
  ASSERT_EQ(sys->particles.size(), 300u);
  // With five whole lives from 5 to 9 and 300 particles, the chance that one end never shows is
  // under 5 × 0.8^300, far below 1e-28, so both ends appear only if life's upper bound is
  // inclusive.
  bool saw_low_life = false, saw_high_life = false;
  for (const RParticle& p : sys->particles) {
    EXPECT_EQ(p.x, 3);
    // yprevious starts equal to the creation y, 4.
    EXPECT_EQ(p.yprevious, 4);
    EXPECT_EQ(p.age, 0);
    // Real-valued ranges are half-open: speed, direction and size fall in [min, max), while life
    // is whole and reaches both ends.
    EXPECT_GE(p.speed, 2);
    EXPECT_LT(p.speed, 4);
    EXPECT_GE(p.direction, 10);
    EXPECT_LT(p.direction, 20);
    EXPECT_EQ(p.angle, 50);
    EXPECT_GE(p.life, 5);
    EXPECT_LE(p.life, 9);
    saw_low_life |= p.life == 5;
    saw_high_life |= p.life == 9;
    EXPECT_GE(p.size, 0.5);
    EXPECT_LT(p.size, 0.7);
    EXPECT_EQ(p.alpha, 0.25);
    EXPECT_EQ(p.colour, 0x123456);
    EXPECT_EQ(p.image_offset, 0);
    // Each particle gets its own phase in [0, 100000), which shifts its wiggle waves.
    EXPECT_GE(p.phase, 0);
    EXPECT_LT(p.phase, 100000);
  }
  EXPECT_TRUE(saw_low_life && saw_high_life);
  // A colour given at creation replaces the type's.
  CreateParticles(*sys, 0, 0, t, 1, 0x00FF00);
  EXPECT_EQ(sys->particles.back().colour, 0x00FF00);
  // A type that does not exist makes nothing.
  CreateParticles(*sys, 0, 0, 999, 5);
  // The 300 of the first call plus the single green particle; the call with type 999 added none.
  EXPECT_EQ(sys->particles.size(), 301u);
}

TEST_F(ParticleTest, TheSameSeedMakesTheSameParticles) {
  const int32_t t = CreateParticleType();
  GetParticleType(t)->speed_max = 5;
  RParticleType& type = *GetParticleType(t);
  type.colour_kind = kColourRgb;
  const double ranges[6] = {0, 255, 0, 255, 0, 255};
  std::copy(ranges, ranges + 6, type.colour);
  // Reseeding before each batch must replay the same draws in the same order, colour included, and
  // clearing the particles between batches keeps the indices of both runs aligned.
  SeedRandom(99);
  CreateParticles(*sys, 0, 0, t, 20);
  const std::vector<RParticle> first = sys->particles;
  sys->particles.clear();
  SeedRandom(99);
  CreateParticles(*sys, 0, 0, t, 20);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].speed, sys->particles[i].speed);
    EXPECT_EQ(first[i].colour, sys->particles[i].colour);
    EXPECT_EQ(first[i].phase, sys->particles[i].phase);
  }
}

TEST_F(ParticleTest, DyingParticlesLeaveTheirDeathParticlesAndLivingOnesTheirStepParticles) {
  const int32_t spark = Type(0, 0, 50);
  const int32_t flash = Type(0, 0, 0);  // dies at its first update
  GetParticleType(flash)->death_number = 2;
  GetParticleType(flash)->death_type = spark;
  const int32_t trail = Type(0, 0, 3);
  GetParticleType(trail)->step_number = 1;
  GetParticleType(trail)->step_type = spark;
  One(flash, 10, 20);
  One(trail, 30, 40);
  UpdateParticleSystem(*sys);
  // The flash is gone; its two sparks and the trail's first one are new,
  // and were not aged in the step that made them.
  ASSERT_EQ(sys->particles.size(), 4u);
  // Survivors keep their order and new particles follow in the order of their parents: indices 1
  // and 2 are the flash's sparks at (10, 20), index 3 the trail's spark at (30, 40).
  EXPECT_EQ(sys->particles[0].type, trail);
  EXPECT_EQ(sys->particles[0].age, 1);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(sys->particles[i].type, spark);
    EXPECT_EQ(sys->particles[i].age, 0);
  }
  EXPECT_EQ(sys->particles[1].x, 10);
  EXPECT_EQ(sys->particles[3].y, 40);
  // The trail, now age 2, leaves one more spark: 4 + 1 = 5, and the sparks of life 50 all live on.
  UpdateParticleSystem(*sys);
  EXPECT_EQ(sys->particles.size(), 5u);
  // At age 3 the trail dies without a step particle.
  UpdateParticleSystem(*sys);
  // 5 − 1 = 4: a particle dies in the update that brings its age to its life (the flash, at life
  // 0, went in the first), and removal keeps the sparks in order, so the first one is now index 0.
  EXPECT_EQ(sys->particles.size(), 4u);
  EXPECT_EQ(sys->particles[0].type, spark);
}

TEST_F(ParticleTest, ANegativeNumberMakesOneParticleInN) {
  const int32_t spark = Type(0, 0, 50);
  const int32_t dying = Type(0, 0, 1);
  GetParticleType(dying)->death_number = -4;
  GetParticleType(dying)->death_type = spark;
  CreateParticles(*sys, 0, 0, dying, 4000);
  UpdateParticleSystem(*sys);
  // A count of −4 makes each dying particle leave one spark with chance 1 in 4: about 1000 of
  // 4000, with a standard deviation near 27, so 120 is over four deviations.
  EXPECT_NEAR(static_cast<double>(sys->particles.size()), 1000, 120);
  sys->particles.clear();
  // The same rule in CreateParticles: −2 gives one particle with chance 1 in 2, so 2000 calls give
  // about 1000, with a deviation near 22.
  for (int i = 0; i < 2000; ++i) CreateParticles(*sys, 0, 0, spark, -2);
  EXPECT_NEAR(static_cast<double>(sys->particles.size()), 1000, 100);
}

TEST_F(ParticleTest, MotionFollowsSpeedDirectionIncrementsAndGravity) {
  const int32_t up = Type(2, 90);
  One(up, 5, 5);
  UpdateParticleSystem(*sys);
  // Direction 90 points up the screen, which lowers y: 5 − 2 = 3, while yprevious keeps the
  // position from before the move.
  EXPECT_NEAR(sys->particles[0].x, 5, 1e-9);
  EXPECT_NEAR(sys->particles[0].y, 3, 1e-9);
  EXPECT_EQ(sys->particles[0].yprevious, 5);

  sys->particles.clear();
  const int32_t slowing = Type(1, 0);
  GetParticleType(slowing)->speed_increment = -0.75;
  GetParticleType(slowing)->direction_increment = 90;
  One(slowing);
  // The increments are applied before the move: speed 1 − 0.75 and direction 0 + 90.
  UpdateParticleSystem(*sys);
  // Speed 0.25 towards 90.
  EXPECT_NEAR(sys->particles[0].y, -0.25, 1e-9);
  // A second increment would give 0.25 − 0.75 = −0.5; speed stops at 0, so y does not change.
  UpdateParticleSystem(*sys);
  EXPECT_EQ(sys->particles[0].speed, 0);  // clamped, never negative
  EXPECT_NEAR(sys->particles[0].y, -0.25, 1e-9);

  sys->particles.clear();
  const int32_t falling = Type();
  GetParticleType(falling)->gravity_amount = 1;
  One(falling);
  // Gravity with its direction left at the default pulls towards 270 and adds to speed before each
  // move: speed 1, then 2, so y grows by 1 + 2 = 3 and x stays 0.
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  EXPECT_NEAR(sys->particles[0].speed, 2, 1e-9);
  EXPECT_NEAR(sys->particles[0].direction, 270, 1e-9);
  EXPECT_NEAR(sys->particles[0].y, 3, 1e-9);
  EXPECT_NEAR(sys->particles[0].x, 0, 1e-9);
}

TEST_F(ParticleTest, WigglesFollowTheirTriangleWaves) {
  const int32_t t = Type(0, 0);
  GetParticleType(t)->speed_wiggle = 1;
  RParticle& p = One(t);
  p.phase = 0;
  // Age 1: g = 1/5, w = 0.2 - 1; age 2: w = 0.4 - 1.
  UpdateParticleSystem(*sys);
  // The update ages the particle before reading the wave, so the first step already uses age 1;
  // speed stays 0 and x moves by this step's w alone: 0 − 0.8.
  EXPECT_NEAR(sys->particles[0].x, -0.8, 1e-9);
  UpdateParticleSystem(*sys);
  // −0.8 + (0.4 − 1) = −1.4: each step moves by that step's w only, so the wave does not build up
  // in the speed.
  EXPECT_NEAR(sys->particles[0].x, -1.4, 1e-9);
  // The phase shifts the wave: 4 × phase 3 + age 3 = 15, g = 3, w = 0.
  sys->particles[0].phase = 3;
  UpdateParticleSystem(*sys);
  EXPECT_NEAR(sys->particles[0].x, -1.4, 1e-9);
}

TEST_F(ParticleTest, AdditiveAttractorsBendPathsLastinglyOthersOnlyWhileInRange) {
  struct Case {
    bool additive;
    int32_t kind;
    double pull;            // in the first step, at distance 10 of 20
    double after_leaving;   // x after a second step out of range
  };
  // The particle sits 10 from an attractor of range 20, half way: kind 0 pulls the whole force 1,
  // kind 1 half and kind 2 a quarter. An additive attractor turns the pull into speed the particle
  // keeps after the attractor leaves, so x goes from 1 to 2 or from 0.5 to 1; otherwise speed
  // stays 0 and x stops where the pull left it.
  const Case cases[] = {{true, 0, 1, 2}, {false, 0, 1, 1}, {true, 1, 0.5, 1}, {false, 2, 0.25, 0.25}};
  for (const Case& c : cases) {
    // kind × 2 + additive gives each case its own trace number.
    SCOPED_TRACE(c.kind * 2 + c.additive);
    // ClearParticleSystem frees the previous case's particle and attractor, so the new ones sit at
    // index 0, as the code below expects.
    ClearParticleSystem(*sys);
    const int32_t t = Type();
    One(t);
    RAttractor& a = sys->attractors[static_cast<size_t>(CreateElement(sys->attractors))];
    a.x = 10;
    a.force = 1;
    a.distance = 20;
    a.kind = c.kind;
    a.additive = c.additive;
    UpdateParticleSystem(*sys);
    EXPECT_NEAR(sys->particles[0].x, c.pull, 1e-9);
    EXPECT_NEAR(sys->particles[0].speed, c.additive ? c.pull : 0, 1e-9);
    // At x 1000 the attractor is far out of range for the second update.
    sys->attractors[0].x = 1000;
    UpdateParticleSystem(*sys);
    EXPECT_NEAR(sys->particles[0].x, c.after_leaving, 1e-9);
  }
}

TEST_F(ParticleTest, DeflectorsBounceParticlesBackWithFriction) {
  const int32_t right = Type(5, 0), down = Type(5, 270);
  One(right, 0, 0);
  One(down, 100, 0);
  RDeflector& wall = sys->deflectors[static_cast<size_t>(CreateElement(sys->deflectors))];
  // The first two values bound x and the last two y: the wall spans x 3 to 10 and y −5 to 5.
  wall.region = {3, 10, -5, 5};
  wall.kind = 1;  // horizontal: left and right walls
  wall.friction = 1;
  RDeflector& floor = sys->deflectors[static_cast<size_t>(CreateElement(sys->deflectors))];
  floor.region = {95, 105, 3, 10};
  floor.kind = 0;
  UpdateParticleSystem(*sys);
  // The step to x 5 enters the wall, and the particle ends at −5, as far left of its start as the
  // step went right; direction turns to 180 and friction 1 takes speed from 5 to 4.
  EXPECT_NEAR(sys->particles[0].x, -5, 1e-9);
  EXPECT_NEAR(sys->particles[0].direction, 180, 1e-9);
  EXPECT_NEAR(sys->particles[0].speed, 4, 1e-9);
  // Kind 0 turns the vertical motion instead: moving down to y 5 inside the floor, the particle
  // ends at y −5 with direction 90, and with no friction set its speed stays 5.
  EXPECT_NEAR(sys->particles[1].y, -5, 1e-9);
  EXPECT_NEAR(sys->particles[1].direction, 90, 1e-9);
  EXPECT_NEAR(sys->particles[1].speed, 5, 1e-9);
  // A region without area deflects nothing.
  ClearParticleSystem(*sys);
  One(right, 0, 0);
  CreateElement(sys->deflectors);
  // Zero height: y 0 lies on both edges, yet the particle passes through to x 5.
  sys->deflectors[0].region = {3, 10, 0, 0};
  UpdateParticleSystem(*sys);
  EXPECT_NEAR(sys->particles[0].x, 5, 1e-9);
}

TEST_F(ParticleTest, ChangersTurnParticlesIntoTheOtherTypeByKind) {
  const int32_t from = Type(1, 0, 100), to = Type(3, 90, 7);
  GetParticleType(from)->colour[0] = 0x0000FF;
  GetParticleType(to)->colour[0] = 0x00FF00;
  GetParticleType(to)->size_min = GetParticleType(to)->size_max = 2;
  struct Case {
    int32_t kind;
    int32_t age, life, colour;
    double size, speed;
  };
  // After one update (age 1) of a particle of `from` inside the changer.
  const Case cases[] = {{0, 0, 7, 0x00FF00, 2, 3}, {1, 1, 100, 0x00FF00, 2, 1}, {2, 1, 100, 0x0000FF, 1, 3}};
  // Kind 0 takes everything from the second type, restarting age at 0 with life 7, colour
  // 0x00FF00, size 2 and speed 3; kind 1 takes colour and size but keeps age, life and speed; kind
  // 2 takes speed but keeps age, life, colour and size 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ClearParticleSystem(*sys);
    One(from, 50, 50);
    One(from, 0, 0);  // outside the ellipse, inside its box
    RChanger& ch = sys->changers[static_cast<size_t>(CreateElement(sys->changers))];
    // The ellipse fills the box from 0 to 100 on both axes: (50, 50) is its centre and (0, 0) a
    // box corner outside it.
    ch.region = {0, 100, 0, 100};
    ch.shape = kRegionEllipse;
    ch.type1 = from;
    ch.type2 = to;
    ch.kind = c.kind;
    UpdateParticleSystem(*sys);
    const RParticle& p = sys->particles[0];
    EXPECT_EQ(p.type, to);
    EXPECT_EQ(p.age, c.age);
    EXPECT_EQ(p.life, c.life);
    EXPECT_EQ(p.colour, c.colour);
    EXPECT_DOUBLE_EQ(p.size, c.size);
    EXPECT_DOUBLE_EQ(p.speed, c.speed);
    EXPECT_NEAR(p.x, 51, 1e-9);  // moved before the change, and stays there
    // Only particles inside the shape itself change, not those merely inside its box.
    EXPECT_EQ(sys->particles[1].type, from);
  }
  // A second type that does not exist changes nothing.
  ClearParticleSystem(*sys);
  One(from, 50, 50);
  CreateElement(sys->changers);
  sys->changers[0].region = {0, 100, 0, 100};
  sys->changers[0].type1 = from;
  sys->changers[0].type2 = 4242;
  UpdateParticleSystem(*sys);
  EXPECT_EQ(sys->particles[0].type, from);
}

TEST_F(ParticleTest, DestroyersRemoveParticlesInsideTheirShape) {
  const int32_t t = Type();
  struct Case {
    int32_t shape;
    size_t left;  // of the centre, an edge middle and a corner
  };
  // Points: the centre (50, 50), the middle of the edge y = 0 and the near corner (95, 95). Edges
  // count as inside, so the rectangle takes all three; measured from the centre in half-widths,
  // the corner lies outside the ellipse (0.9² + 0.9² = 1.62 > 1) and the diamond (0.9 + 0.9 = 1.8
  // > 1), while the edge point is exactly on both.
  for (const Case& c : {Case{kRegionRectangle, 0}, Case{kRegionEllipse, 1}, Case{kRegionDiamond, 1}}) {
    SCOPED_TRACE(c.shape);
    ClearParticleSystem(*sys);
    One(t, 50, 50);
    One(t, 50, 0);
    One(t, 95, 95);
    RDestroyer& d = sys->destroyers[static_cast<size_t>(CreateElement(sys->destroyers))];
    d.region = {0, 100, 0, 100};
    d.shape = c.shape;
    UpdateParticleSystem(*sys);
    ASSERT_EQ(sys->particles.size(), c.left);
    if (c.left == 1) {
      // The survivor is the corner particle.
      EXPECT_EQ(sys->particles[0].x, 95);
    }
  }
}

TEST_F(ParticleTest, AlphaSizeAndColourChangeOverTheLife) {
  const int32_t t = Type(0, 0, 10);
  RParticleType& type = *GetParticleType(t);
  type.alpha1 = 1, type.alpha2 = 0.5, type.alpha3 = 0;  // alpha2(1, 0)
  type.size_increment = -0.3;
  type.colour_kind = kColourThree;
  type.colour[0] = 0x000000, type.colour[1] = 0x0000FF, type.colour[2] = 0xFFFFFF;
  One(t);
  // Five updates bring age 5 of life 10, half way: alpha reaches alpha2, and size falls 0.3 a step
  // and stops at 0.
  for (int i = 0; i < 5; ++i) UpdateParticleSystem(*sys);
  const RParticle& p = sys->particles[0];
  EXPECT_NEAR(p.alpha, 0.5, 1e-9);
  EXPECT_EQ(p.size, 0);  // clamped
  EXPECT_EQ(p.colour, 0x0000FF);  // half-way: the middle colour
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  // Age 8 of 10: e = 1.6, alpha 0.4 × 0.5; colour 60 % of the way to white.
  EXPECT_NEAR(sys->particles[0].alpha, 0.2, 1e-9);
  // 0.6 × 0xFF = 153 = 0x99 for each channel that starts at 0; the last channel is 0xFF at both
  // ends.
  EXPECT_EQ(sys->particles[0].colour, 0x9999FF);
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  // At age 10 the particle reaches its life and is removed.
  EXPECT_TRUE(sys->particles.empty());

  // Two colours move from the first to the second over the life.
  type.colour_kind = kColourTwo;
  type.colour[0] = 0x000000, type.colour[1] = 0x0000C8;
  One(t);
  for (int i = 0; i < 3; ++i) UpdateParticleSystem(*sys);
  // Age 3 of 10 is 30 % of the way: 0.3 × 0xC8 = 0.3 × 200 = 60, the other bytes staying 0.
  EXPECT_EQ(sys->particles[0].colour, 60);
}

TEST_F(ParticleTest, EmittersPlaceParticlesByShapeAndDistribution) {
  const int32_t t = Type();
  // A local emitter serves a burst; it need not be an element of the system.
  REmitter e;
  e.region = {100, 200, 0, 50};
  // Bursts 3000 particles in the rectangle with the given distribution, checks each lies in the
  // region with its edges, and returns the share whose x falls in the middle third, 133.3 to
  // 166.7.
  auto middle_share = [&](int32_t distribution) {
    sys->particles.clear();
    e.distribution = distribution;
    e.shape = kRegionRectangle;
    BurstEmitter(*sys, e, t, 3000);
    int middle = 0;
    for (const RParticle& p : sys->particles) {
      EXPECT_GE(p.x, 100);
      EXPECT_LE(p.x, 200);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 50);
      if (p.x >= 133.3 && p.x <= 166.7) ++middle;
    }
    return middle / 3000.0;
  };
  // Uniform gives a third, with a standard deviation near 0.0086, so 0.04 is over four deviations.
  EXPECT_NEAR(middle_share(0), 1.0 / 3, 0.04);
  // The gaussian puts about 68 % in the middle third.
  EXPECT_GT(middle_share(1), 0.6);

  sys->particles.clear();
  e.distribution = 0;
  e.shape = kRegionLine;
  BurstEmitter(*sys, e, t, 200);
  // Line points lie on the diagonal from (100, 0) to (200, 50): the same fraction of width and
  // height.
  for (const RParticle& p : sys->particles) EXPECT_NEAR((p.x - 100) / 100, p.y / 50, 1e-9);

  for (int32_t shape : {int32_t{kRegionEllipse}, int32_t{kRegionDiamond}}) {
    sys->particles.clear();
    e.shape = shape;
    BurstEmitter(*sys, e, t, 500);
    ASSERT_EQ(sys->particles.size(), 500u);
    for (const RParticle& p : sys->particles) {
      // u and v measure from the centre (150, 25) in half-widths 50 and 25, so the ellipse is u² +
      // v² ≤ 1 and the diamond |u| + |v| ≤ 1.
      const double u = (p.x - 150) / 50, v = (p.y - 25) / 25;
      EXPECT_LE(shape == kRegionEllipse ? u * u + v * v : std::fabs(u) + std::fabs(v), 1 + 1e-9);
    }
  }
}

TEST_F(ParticleTest, StreamsBurstAtEveryUpdateUntilSetToZero) {
  const int32_t t = Type();
  REmitter& e = sys->emitters[static_cast<size_t>(CreateElement(sys->emitters))];
  e.region = {0, 10, 0, 10};
  e.stream_type = t;
  e.stream_number = 3;
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  // Three per update over two updates makes 6.
  EXPECT_EQ(sys->particles.size(), 6u);
  // New stream particles are not moved or aged in their first update.
  EXPECT_EQ(sys->particles[0].age, 1);
  EXPECT_EQ(sys->particles[5].age, 0);
  // Zero turns the stream off without freeing the emitter.
  sys->emitters[0].stream_number = 0;
  UpdateParticleSystem(*sys);
  EXPECT_EQ(sys->particles.size(), 6u);
}

TEST_F(ParticleTest, ParticlesOfADestroyedTypeStillAgeMoveAndDie) {
  const int32_t t = Type(2, 0, 3);
  GetParticleType(t)->death_number = 5;
  GetParticleType(t)->death_type = t;
  One(t);
  DestroyParticleType(t);
  UpdateParticleSystem(*sys);
  // Motion still comes from the particle's own speed 2 after its type is gone.
  EXPECT_NEAR(sys->particles[0].x, 2, 1e-9);
  UpdateParticleSystem(*sys);
  UpdateParticleSystem(*sys);
  // The particle dies at age 3; its death particles would be of the destroyed type t, and a type
  // that does not exist makes nothing, so the system ends empty.
  EXPECT_TRUE(sys->particles.empty());
}

TEST_F(ParticleTest, ASystemHoldsABoundedNumberOfParticles) {
  const int32_t t = Type(0, 0, 1000);
  // Asking for more than the bound fills the system to kMaxParticlesPerSystem and returns false.
  EXPECT_FALSE(CreateParticles(*sys, 0, 0, t, 2000000000));
  EXPECT_EQ(sys->particles.size(), kMaxParticlesPerSystem);
  // Particles that breed every step stop at the same bound.
  sys->particles.clear();
  GetParticleType(t)->step_number = 1000;
  GetParticleType(t)->step_type = t;
  One(t);
  // Unbounded, one particle leaving 1000 step particles each update would be 1001 after one update
  // and 1,002,001 after two; the count stops at kMaxParticlesPerSystem instead.
  for (int i = 0; i < 4; ++i) UpdateParticleSystem(*sys);
  EXPECT_EQ(sys->particles.size(), kMaxParticlesPerSystem);
}

TEST_F(ParticleTest, DepthQueriesWalkDownGroupsOfNearDepths) {
  // Systems at 5 and 5.005 form one group, reported by its highest depth, and −3 is a group of its
  // own; the system at 50 is skipped because automatic_draw is off.
  sys->depth = 5;
  GetParticleSystem(CreateParticleSystem())->depth = 5.005;  // drawn with the one at 5
  GetParticleSystem(CreateParticleSystem())->depth = -3;
  RParticleSystem& hidden = *GetParticleSystem(CreateParticleSystem());
  hidden.depth = 50;
  hidden.automatic_draw = false;
  // Each query gives the next drawn depth below its argument, so room drawing can walk down from
  // INFINITY: 5.005, then past the whole group at 5 to −3, then −1e9 once none is left.
  EXPECT_DOUBLE_EQ(ParticleDepthBelow(INFINITY), 5.005);
  EXPECT_DOUBLE_EQ(ParticleDepthBelow(5.005), -3);
  EXPECT_EQ(ParticleDepthBelow(-3), -1e9);
}

TEST(ParticleShapes, MasksAreCentredAndClearAtTheirBorder) {
  for (int s = 0; s < kParticleShapeCount; ++s) {
    SCOPED_TRACE(s);
    // Each mask is 64 × 64 bytes, one per pixel, row j starting at j × 64.
    const uint8_t* m = ParticleShapeMask(s);
    ASSERT_NE(m, nullptr);
    int sum = 0, left = 0, right = 0;
    for (int j = 0; j < 64; ++j) {
      for (int i = 0; i < 64; ++i) {
        const int a = m[j * 64 + i];
        sum += a;
        // Column 32 is the centre and counts on neither side; the left side's extra column 0 is
        // border.
        if (i < 32) left += a;
        if (i > 32) right += a;
        const bool border = i == 0 || j == 0 || i == 63 || j == 63;
        // Shape 2 alone may reach the border.
        if (border && s != 2) {
          EXPECT_EQ(a, 0) << i << "," << j;
        }
      }
    }
    EXPECT_GT(sum, 0);
    // Roughly symmetric about the origin column.
    EXPECT_NEAR(left, right, sum / 6 + 255);
  }
  EXPECT_EQ(ParticleShapeMask(1)[32 * 64 + 32], 255);  // disk
  EXPECT_EQ(ParticleShapeMask(6)[32 * 64 + 32], 0);    // ring: hollow
  // Out-of-range indices give nullptr instead of a mask.
  EXPECT_EQ(ParticleShapeMask(14), nullptr);
  EXPECT_EQ(ParticleShapeMask(-1), nullptr);
}

}  // namespace
}  // namespace lx
