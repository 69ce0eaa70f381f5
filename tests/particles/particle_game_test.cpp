// Particles in games played by the real main loop, with a fixed seed: the
// update in the step's particle phase, counts over lives, deaths, streams and
// changers, the built-in effects and their systems across rooms and game
// end; and the functions' answers for things that do not exist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "code/function_registry.h"
#include "functions/function_tables.h"
#include "functions/random.h"
#include "particles/effects.h"
#include "particles/particle_functions.h"
#include "particles/particle_systems.h"
#include "particles/particle_types.h"
#include "support/call_function.h"
#include "world/room_fixture.h"

namespace lx {
namespace {

using testing::CallFunction;
using testing::WorldLog;

// Games run by the room fixture with particles reset around each test and a fixed random seed, so
// logged counts repeat from run to run.
class ParticleGameTest : public testing::RoomGameTest {
 protected:
  void SetUp() override {
    RoomGameTest::SetUp();
    // Particles live outside the game data, so they are destroyed both before and after each test.
    DestroyAllParticles();
    // Other suites may have reset the hooks since registration.
    InstallParticleHooks();
    // TearDown passes nullopt so later suites run unseeded.
    FixRandomSeed(4321u);
    RegisterProbes();
  }
  void TearDown() override {
    FixRandomSeed(std::nullopt);
    RoomGameTest::TearDown();
    DestroyAllParticles();
  }

  // One object placed in one room, with code for its create and step events.
  int32_t Game(const std::string& create, const std::string& step, int32_t speed = 30) {
    const int32_t room = AddRoom("r");
    Room(room).speed = speed;
    const int32_t object = AddObject("o");
    On(object, kEventCreate, 0, create);
    if (!step.empty()) On(object, kEventStep, 0, step);
    Place(room, object);
    return object;
  }

  // Registration is process-wide, so the static flag lets only the first SetUp add the probes.
  static void RegisterProbes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Sets the measured frame rate the effects scale by.
    RegisterFunction(
        "particle_probe_fps",
        [](CInstance*, CInstance*, int, RValue&, RValue* args) {
          RunState().fps = static_cast<int32_t>(args[0].real());
        },
        1);
    // Logs a type's speed range, life range and size increment.
    RegisterFunction(
        "particle_probe_type",
        [](CInstance*, CInstance*, int, RValue&, RValue* args) {
          // An unknown type logs nothing.
          const RParticleType* t = GetParticleType(static_cast<int32_t>(args[0].real()));
          if (!t) return;
          std::string& log = WorldLog();
          // std::to_string prints six decimals, giving entries such as "1.000000".
          for (double v : {t->speed_min, t->speed_max, double(t->life_min), double(t->life_max),
                           t->size_increment}) {
            log += (log.empty() ? "" : " ") + std::to_string(v);
          }
        },
        1);
  }
};

TEST_F(ParticleGameTest, StreamsFillTheSystemInTheParticlePhaseOfEachStep) {
  // Logged in End Step, before the particle phase of the same step.
  const int32_t o = Game(
      "global.s = part_system_create(); t = part_type_create(); part_type_life(t, 3, 3);"
      "e = part_emitter_create(global.s); part_emitter_region(global.s, e, 0, 50, 0, 50,"
      " ps_shape_rectangle, ps_distr_linear); part_emitter_stream(global.s, e, t, 5)",
      "");
  // Step subtype 2 is the End Step, so the first log of 0 comes before the stream's first emission
  // in that step's particle phase.
  On(o, kEventStep, 2, "world_log(part_particles_count(global.s))");
  ASSERT_TRUE(Play(6));
  // Each step adds 5 and, from the fourth, the oldest 5 reach their life.
  EXPECT_EQ(WorldLog(), "0 5 10 15 15 15");
}

TEST_F(ParticleGameTest, SystemsWithoutAutomaticUpdateMoveOnlyWhenAsked) {
  Game(
      "global.s = part_system_create(); part_system_automatic_update(global.s, false);"
      "t = part_type_create(); part_type_life(t, 2, 2); part_particles_create(global.s, 5, 5, t, 4)",
      "world_log(part_particles_count(global.s));"
      "if (world_tick() == 2) { part_system_update(global.s); part_system_update(global.s) }");
  ASSERT_TRUE(Play(3));
  // Automatic updates are off, so the count stays 4 until the two manual updates at tick 2 use up
  // the life of 2, and the next log shows 0.
  EXPECT_EQ(WorldLog(), "4 4 0");
}

TEST_F(ParticleGameTest, ChangersShowInTheCountByWhatTheyTake) {
  struct Case {
    const char* kind;
    const char* counts;
  };
  // Ten particles of a long-lived type sit inside the changer and ten
  // outside; the short-lived type lives 2 steps.
  const Case cases[] = {{"ps_change_all", "20 20 20 10 10"},     // the new life: they die
                        {"ps_change_shape", "20 20 20 20 20"},   // the life is kept
                        {"ps_change_motion", "20 20 20 20 20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case needs a fresh game: the data, room order, event cache, log and particles are all
    // reset, and the event cache must be invalidated because the object is defined again.
    GetGameData().Clear();
    GetGameData().room_order.clear();
    InvalidateEventCache();
    WorldLog().clear();
    DestroyAllParticles();
    Game(std::string("global.s = part_system_create(); a = part_type_create(); b = part_type_create();"
                     "part_type_life(b, 2, 2);"
                     "part_particles_create(global.s, 50, 50, a, 10);"
                     "part_particles_create(global.s, 500, 500, a, 10);"
                     "c = part_changer_create(global.s);"
                     "part_changer_region(global.s, c, 0, 100, 0, 100, ps_shape_rectangle);"
                     "part_changer_types(global.s, c, a, b); part_changer_kind(global.s, c, ") +
             c.kind + ")",
         "world_log(part_particles_count(global.s))");
    // With ps_change_all the ten changed particles take type b's life of 2 and are gone by the
    // fourth log.
    ASSERT_TRUE(Play(5));
    EXPECT_EQ(WorldLog(), c.counts);
  }
}

TEST_F(ParticleGameTest, SeededGamesRepeatTheirParticles) {
  // Random lives, one-in-three deaths leaving particles and a stream that
  // emits with probability one half: the counts depend on every draw.
  Game(
      "global.s = part_system_create(); a = part_type_create(); b = part_type_create();"
      "part_type_life(a, 1, 6); part_type_death(a, -3, b); part_type_life(b, 2, 4);"
      "e = part_emitter_create(global.s); part_emitter_region(global.s, e, 0, 9, 0, 9, 0, 1);"
      "part_emitter_stream(global.s, e, a, -2); part_emitter_burst(global.s, e, a, 30)",
      "world_log(part_particles_count(global.s))");
  ASSERT_TRUE(Play(15));
  const std::string first = WorldLog();
  WorldLog().clear();
  // The seed is still fixed, so a second game replays the same draws and the same counts.
  ASSERT_TRUE(Play(15));
  EXPECT_EQ(WorldLog(), first);
  WorldLog().clear();
  // A different seed must change at least one count over 15 steps.
  FixRandomSeed(9u);
  ASSERT_TRUE(Play(15));
  EXPECT_NE(WorldLog(), first);
}

TEST_F(ParticleGameTest, GameEndDestroysEverySystemAndType) {
  const int32_t o = AddObject("o");
  On(o, kEventOther, testing::kGameStart,
     "world_log(part_system_exists(0), part_type_exists(0));"
     "part_system_create(); part_type_create()");
  // Tick 1 restarts the game and a later step ends it, so the game start event runs twice.
  On(o, kEventStep, 0, "if (world_tick() == 1) game_restart() else game_end()");
  Place(AddRoom("r"), o);
  ASSERT_TRUE(Play(5));
  // Each run logs two zeros: the system and type made in the first run are gone after the restart,
  // so id 0 names nothing again.
  EXPECT_EQ(WorldLog(), "0 0 0 0");
}

TEST_F(ParticleGameTest, EffectsAreClearedAtEveryRoomStartButTheirSystemsStay) {
  const int32_t first = AddRoom("first");
  const int32_t second = AddRoom("second",
                                 "world_log(part_system_exists(1), part_particles_count(1),"
                                 " part_particles_count(global.mine))");
  const int32_t o = AddObject("o");
  On(o, kEventStep, 0,
     "if (room == 0) { effect_create_above(ef_firework, 50, 50, 0, c_red);"
     " global.mine = part_system_create(); t = part_type_create();"
     " part_particles_create(global.mine, 0, 0, t, 3);"
     " world_log(part_particles_count(1)); room_goto_next() } else game_end()");
  Place(first, o);
  (void)second;
  // In the first room the firework above (system 1) holds 75 particles; the second room finds
  // system 1 still existing but empty, while the game's own system keeps its 3.
  ASSERT_TRUE(Play(4));
  // Only the effects' particles go; a game's own system keeps its.
  EXPECT_EQ(WorldLog(), "75 1 0 3");
}

TEST_F(ParticleGameTest, EffectsScaleWithTheSpeedFactor) {
  // Room speed 60 at a measured 60 steps a second: e = 0.5.
  Game("particle_probe_fps(60); effect_create_above(ef_explosion, 50, 50, 0, c_white);"
       "particle_probe_type(0)",  // the small explosion's first type
       "", 60);
  ASSERT_TRUE(Play(1));
  // A factor of 0.5 halves the base speed of 2 to 1 and doubles the life of 10 to 15 into 20 to
  // 30.
  EXPECT_EQ(WorldLog(), "1.000000 1.000000 20.000000 30.000000 0.025000");
}

TEST(EffectSpeedFactor, FollowsTheRoomSpeedAndTheMeasuredRate) {
  struct Case {
    int32_t speed, fps;
    double factor;
  };
  // Each case gives a room speed, a measured rate and the expected factor; none is above 1.
  const Case cases[] = {{30, 30, 1},       {20, 100, 1},      {60, 20, 1},
                        {60, 60, 0.5},     {60, 55, 0.5},     {60, 45, 30.0 / 45},
                        {100, 100, 0.3},   {31, 31, 30.0 / 31}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EffectSpeedFactor(c.speed, c.fps), c.factor) << c.speed << " " << c.fps;
  }
}

class EffectFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyAllParticles();
    SeedRandom(7);
  }
  void TearDown() override { DestroyAllParticles(); }
  // A missing system counts as 0 particles.
  static size_t Count(bool above) {
    const RParticleSystem* s = GetParticleSystem(EffectSystem(above));
    return s ? s->particles.size() : 0;
  }
};

TEST_F(EffectFunctionsTest, EveryKindAndSizeMakesItsParticles) {
  struct Case {
    int kind;
    size_t small, medium, large;
  };
  const Case cases[] = {{0, 21, 21, 21}, {1, 1, 1, 1},       {2, 1, 1, 1},  {3, 75, 150, 250},
                        {4, 6, 11, 16},  {5, 6, 11, 16},     {6, 1, 1, 1},  {7, 1, 1, 1},
                        {8, 1, 1, 1},    {9, 1, 1, 1},       {10, 2, 5, 9}, {11, 1, 3, 7}};
  // The medium size goes above with 5 as its size argument, and the others go below, so each case
  // also checks that the other system stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const size_t want[3] = {c.small, c.medium, c.large};
    for (int size = 0; size < 3; ++size) {
      CallFunction("effect_clear");
      CallFunction(size == 1 ? "effect_create_above" : "effect_create_below",
                   {c.kind, 100, 100, size == 1 ? 5 : size, 255});
      EXPECT_EQ(Count(size == 1), want[size]) << size;
      EXPECT_EQ(Count(size != 1), 0u);
    }
  }
  // The system below sits at depth 100000 and the one above at -100000.
  EXPECT_EQ(GetParticleSystem(EffectSystem(false))->depth, 100000);
  EXPECT_EQ(GetParticleSystem(EffectSystem(true))->depth, -100000);
}

TEST_F(EffectFunctionsTest, TheFirstCallMakesTheSystemsAndTypesEvenForAnUnknownKind) {
  // Kind 12 makes no particles, but the first call still creates both systems, the one below as id
  // 0 and the one above as id 1.
  CallFunction("effect_create_above", {12, 0, 0, 0, 0});
  EXPECT_EQ(EffectSystem(false), 0);
  EXPECT_EQ(EffectSystem(true), 1);
  EXPECT_EQ(Count(true), 0u);
  // Six explosion types, three each for nine kinds, rain and snow.
  EXPECT_EQ(ParticleTypeSlotCount(), 35);
  EXPECT_TRUE(ParticleTypeExists(34));
  // A destroyed system is made again by the next effect.
  CallFunction("part_system_destroy", {0});
  CallFunction("effect_create_below", {0, 0, 0, 0, 0});
  EXPECT_EQ(EffectSystem(false), 0);
  EXPECT_EQ(Count(false), 21u);
  EXPECT_EQ(ParticleTypeSlotCount(), 35);
}

TEST_F(EffectFunctionsTest, ASmallExplosionAtFullSpeed) {
  CallFunction("effect_create_above", {0, 40, 30, 0, 0x00FFFF});
  const RParticleSystem& s = *GetParticleSystem(EffectSystem(true));
  // 20 coloured particles plus one last particle that is black, lives 15 steps and does not move.
  ASSERT_EQ(s.particles.size(), 21u);
  for (size_t i = 0; i < 20; ++i) {
    const RParticle& p = s.particles[i];
    EXPECT_EQ(p.colour, 0x00FFFF);
    EXPECT_EQ(p.speed, 2);
    EXPECT_GE(p.life, 10);
    EXPECT_LE(p.life, 15);
    EXPECT_EQ(p.x, 40);
    EXPECT_DOUBLE_EQ(p.size, 0.1);
  }
  EXPECT_EQ(s.particles[20].colour, 0);
  EXPECT_EQ(s.particles[20].life, 15);
  EXPECT_EQ(s.particles[20].speed, 0);
}

TEST(ParticleFunctions, ThingsThatDoNotExistAreIgnoredAndAnswerZero) {
  RegisterAllFunctions();
  DestroyAllParticles();
  const char* names[] = {
      "part_type_destroy", "part_type_exists", "part_type_clear", "part_type_shape",
      "part_type_sprite", "part_type_size", "part_type_scale", "part_type_life", "part_type_step",
      "part_type_death", "part_type_speed", "part_type_direction", "part_type_orientation",
      "part_type_gravity", "part_type_color_mix", "part_type_color_rgb", "part_type_color_hsv",
      "part_type_color1", "part_type_color2", "part_type_color3", "part_type_color",
      "part_type_alpha1", "part_type_alpha2", "part_type_alpha3", "part_type_alpha",
      "part_type_blend", "part_system_destroy", "part_system_exists", "part_system_clear",
      "part_system_draw_order", "part_system_depth", "part_system_position",
      "part_system_automatic_update", "part_system_automatic_draw", "part_system_update",
      "part_system_drawit", "part_particles_create", "part_particles_create_color",
      "part_particles_clear", "part_particles_count", "part_emitter_create",
      "part_emitter_destroy", "part_emitter_destroy_all", "part_emitter_exists",
      "part_emitter_clear", "part_emitter_region", "part_emitter_burst", "part_emitter_stream",
      "part_attractor_create", "part_attractor_position", "part_attractor_force",
      "part_attractor_exists", "part_destroyer_create", "part_destroyer_region",
      "part_deflector_create", "part_deflector_region", "part_deflector_kind",
      "part_deflector_friction", "part_changer_create", "part_changer_region",
      "part_changer_types", "part_changer_kind", "part_changer_exists", "part_changer_clear"};
  // Every argument after the first gets the second value, and the count comes from the registry,
  // so each function is called with the number of arguments it expects.
  auto call = [](const char* name, double first, double second) {
    const int argc = FunctionArgumentCount(FindBuiltinFunction(name));
    RValue args[kMaxArguments];
    args[0] = first;
    for (int i = 1; i < argc; ++i) args[i] = second;
    RValue result;
    GetFunction(FindBuiltinFunction(name))->handler(nullptr, nullptr, argc, result, args);
    return result.real();
  };
  // No type or system exists yet.
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Every function takes at least one argument, so the first argument is always the id under
    // test.
    ASSERT_GE(FunctionArgumentCount(FindBuiltinFunction(name)), 1);
    EXPECT_EQ(call(name, 7, 7), 0);
    EXPECT_EQ(call(name, -1, 7), 0);
  }
  // A system without elements: element 7 names nothing.
  ASSERT_EQ(CallFunction("part_system_create").value.real(), 0);
  for (const char* name : names) {
    const std::string n = name;
    // System and type functions are skipped because system 0 now exists, and creators because they
    // would make elements; the rest get system 0 and element 7.
    if (n.find("part_system_") == 0 || n.find("part_type_") == 0 || n.find("_create") != n.npos) {
      continue;
    }
    SCOPED_TRACE(name);
    EXPECT_EQ(call(name, 0, 7), 0);
  }
  // No particles appear, since type 7 does not exist.
  EXPECT_EQ(GetParticleSystem(0)->particles.size(), 0u);
  DestroyAllParticles();
}

TEST(ParticleFunctions, TooManyParticlesAreRefusedWithAMessage) {
  DestroyAllParticles();
  const double s = CallFunction("part_system_create").value.real();
  const double t = CallFunction("part_type_create").value.real();
  // A request for 1e9 particles fills the system to the 500000 cap and reports an error.
  const testing::CallResult r = CallFunction("part_particles_create", {s, 0, 0, t, 1e9});
  EXPECT_THAT(r.error, ::testing::HasSubstr("A particle system holds at most 500000 particles."));
  EXPECT_EQ(CallFunction("part_particles_count", {s}).value.real(), 500000);
  DestroyAllParticles();
}

}  // namespace
}  // namespace lx
