/*
 * Makes the built-in effects from two particle systems and a fixed set of particle types, all ids
 * held in one static EffectState. CreateEffect first has EnsureMade recreate any missing system
 * and make the types once. It then rewrites the chosen type's fields for the kind, the size and
 * the current speed factor, and emits particles into the chosen system. Speeds and per-step
 * increments are multiplied by the factor and lifetimes divided by it, so an effect covers the
 * same ground at higher step rates. ClearEffects empties both systems, and ForgetEffects resets
 * the ids so the next call makes everything anew.
 */
#include "particles/effects.h"

#include "functions/random.h"
#include "functions/rounding.h"
#include "particles/particle_systems.h"
#include "particles/particle_types.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace {

// Kinds, sizes and shapes by number.
enum Kind {
  // Kind numbers as scripts pass them; ring through cloud are consecutive so that kind - kRing
  // picks a row of EffectState::sized.
  kExplosion = 0,
  kRing,
  kEllipse,
  kFirework,
  kSmoke,
  kSmokeUp,
  kStar,
  kSpark,
  kFlare,
  kCloud,
  kRain,
  kSnow,
};
enum Shape {
  kShapeLine = 3,
  kShapeStar = 4,
  kShapeRing = 6,
  kShapeFlare = 8,
  kShapeSpark = 9,
  kShapeExplosion = 10,
  kShapeCloud = 11,
  kShapeSnow = 13,
};

// The kinds with one type a size, ring to cloud, in kind order.
constexpr int kSizedKinds = kCloud - kRing + 1;

// below and above hold system ids, -1 until made. explosion is [size][0 fire, 1 smoke]. rain and
// snow use one type for all sizes.
struct EffectState {
  bool types_made = false;
  int32_t below = -1;
  int32_t above = -1;
  int32_t explosion[3][2] = {};
  // 9 rows (kCloud 9 - kRing 1 + 1), one per kind from ring to cloud, each with a small, medium
  // and large type.
  int32_t sized[kSizedKinds][3] = {};
  int32_t rain = -1;
  int32_t snow = -1;
};

EffectState& State() {
  static EffectState state;
  return state;
}

// A system id that no longer names a system (never made, or destroyed by a script) is replaced by
// a new system at the fixed depth.
void EnsureSystem(int32_t& id, double depth) {
  if (GetParticleSystem(id)) return;
  id = CreateParticleSystem();
  GetParticleSystem(id)->depth = depth;
}

void EnsureMade() {
  EffectState& s = State();
  EnsureSystem(s.below, kEffectsBelowDepth);
  EnsureSystem(s.above, kEffectsAboveDepth);
  // Types are made once per EffectState and are not rechecked, so a type destroyed later yields
  // null in CreateEffect and that effect's setup block is skipped.
  if (s.types_made) return;
  s.types_made = true;
  for (auto& size : s.explosion) {
    for (int32_t& type : size) type = CreateParticleType();
  }
  for (auto& kind : s.sized) {
    for (int32_t& type : kind) type = CreateParticleType();
  }
  s.rain = CreateParticleType();
  s.snow = CreateParticleType();
}

// Setters as the script functions have them.
void Size(RParticleType& t, double min, double max, double increment) {
  t.size_min = min;
  t.size_max = max;
  t.size_increment = increment;
}
void Speed(RParticleType& t, double min, double max, double increment = 0) {
  t.speed_min = min;
  t.speed_max = max;
  t.speed_increment = increment;
}
void Direction(RParticleType& t, double min, double max, double wiggle = 0) {
  t.direction_min = min;
  t.direction_max = max;
  t.direction_wiggle = wiggle;
}
void AnyAngle(RParticleType& t) {
  t.angle_min = 0;
  t.angle_max = 360;
}
void Fade(RParticleType& t, double from, double to) {
  t.alpha1 = from;
  // The middle alpha is the average, e.g. Fade(0.6, 0) gives 0.6, 0.3, 0.
  t.alpha2 = (from + to) / 2;
  t.alpha3 = to;
}
void Life(RParticleType& t, int32_t min, int32_t max) {
  t.life_min = min;
  t.life_max = max;
}
void Colour(RParticleType& t, int32_t colour) {
  t.colour_kind = kColourOne;
  t.colour[0] = colour;
}

}  // namespace

double EffectSpeedFactor(int32_t room_speed, int32_t fps) {
  // Worked values: room speed 60 and fps 60 give 60/60 = 1 < 1.2, so 30/60 = 0.5. Room speed 60
  // and fps 40 give 1.5, so 30/40 = 0.75. Either value at 30 or below gives 1.
  if (room_speed <= 30 || fps <= 30) return 1;
  const double s = room_speed, f = fps;
  return s / f < 1.2 ? 30 / s : 30 / f;
}

void CreateEffect(bool above, int32_t kind, double x, double y, int32_t size, int32_t colour) {
  EnsureMade();
  // EnsureMade runs before this check, so an out-of-range kind still leaves the systems and types
  // made.
  if (kind < kExplosion || kind > kSnow) return;
  EffectState& s = State();
  RParticleSystem* system = GetParticleSystem(above ? s.above : s.below);
  if (!system) return;
  // Size 0 is small and 2 is large; every other value, negative ones included, is medium (1).
  const int z = size == 0 ? 0 : (size == 2 ? 2 : 1);
  const CRunRoom* room = CurrentRoom();
  // With no current room the speed is taken as 30, which makes the factor 1.
  const double e = EffectSpeedFactor(room ? room->speed : 30, RunState().fps);
  const double room_width = room ? room->width : 0, room_height = room ? room->height : 0;
  // Lifetimes in steps scale inversely with the factor, e.g. 15 steps at e = 0.5 become 30.
  auto steps = [e](double n) { return RoundToInt32(n / e); };
  auto type_of = [&](int32_t index) -> RParticleType* { return GetParticleType(index); };

  switch (kind) {
    case kExplosion: {
      struct Row {
        double size, grow, speed, slow;
        int life_min, life_max;
        double smoke_size, smoke_grow;
        int smoke_life;
      };
      static constexpr Row kRows[3] = {{0.1, 0.05, 2, -0.1, 10, 15, 0.1, 0.1, 15},
                                       {0.3, 0.1, 4, -0.18, 12, 17, 0.3, 0.2, 17},
                                       {0.4, 0.2, 7, -0.2, 15, 20, 0.4, 0.4, 20}};
      // The row holds the fire type's size, growth, speed, slowdown and life range, then the smoke
      // type's size, growth and life.
      const Row& r = kRows[z];
      const int32_t fire = s.explosion[z][0], smoke = s.explosion[z][1];
      if (RParticleType* t = type_of(fire)) {
        t->shape = kShapeExplosion;
        Size(*t, r.size, r.size, r.grow * e);
        Speed(*t, r.speed * e, r.speed * e, r.slow * e);
        Direction(*t, 0, 360);
        AnyAngle(*t);
        Fade(*t, 0.6, 0);
        Life(*t, steps(r.life_min), steps(r.life_max));
        Colour(*t, colour);
      }
      if (RParticleType* t = type_of(smoke)) {
        t->shape = kShapeExplosion;
        Size(*t, r.smoke_size, r.smoke_size, r.smoke_grow * e);
        AnyAngle(*t);
        Fade(*t, 0.8, 0);
        Life(*t, steps(r.smoke_life), steps(r.smoke_life));
        Colour(*t, 0);
      }
      // Twenty fire particles burst in all directions, with one smoke puff at the centre.
      CreateParticles(*system, x, y, fire, 20);
      CreateParticles(*system, x, y, smoke, 1);
      break;
    }
    case kRing:
    case kEllipse: {
      static constexpr double kGrow[2][3] = {{0.15, 0.25, 0.4}, {0.2, 0.35, 0.6}};
      static constexpr int kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
      // Ring uses row 0 and ellipse row 1; the ellipse is the same ring squashed to half height.
      const int32_t type = s.sized[kind - kRing][z];
      if (RParticleType* t = type_of(type)) {
        t->shape = kShapeRing;
        Size(*t, 0, 0, kGrow[kind - kRing][z] * e);
        if (kind == kEllipse) {
          t->xscale = 1;
          t->yscale = 0.5;
        }
        Fade(*t, 1, 0);
        Life(*t, steps(kLife[z][0]), steps(kLife[z][1]));
        Colour(*t, colour);
      }
      CreateParticles(*system, x, y, type, 1);
      break;
    }
    case kFirework: {
      static constexpr double kSpeed[3] = {3, 6, 8};
      static constexpr double kGravity[3] = {0.1, 0.15, 0.17};
      static constexpr int kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
      static constexpr int kCount[3] = {75, 150, 250};
      const int32_t type = s.sized[kind - kRing][z];
      if (RParticleType* t = type_of(type)) {
        t->shape = kShapeFlare;
        t->size_min = 0.1;
        t->size_max = 0.2;
        Direction(*t, 0, 360);
        Fade(*t, 1, 0.4);
        // Gravity per step is scaled like the other rates, pulling down (270 degrees).
        t->gravity_amount = kGravity[z] * e;
        t->gravity_direction = 270;
        Speed(*t, 0.5 * e, kSpeed[z] * e);
        Life(*t, steps(kLife[z][0]), steps(kLife[z][1]));
        Colour(*t, colour);
      }
      CreateParticles(*system, x, y, type, kCount[z]);
      break;
    }
    case kSmoke:
    case kSmokeUp: {
      static constexpr double kSize[3][2] = {{0.2, 0.4}, {0.4, 0.7}, {0.4, 1.0}};
      static constexpr int kLife[3] = {25, 30, 50};
      static constexpr int kSpread[3] = {5, 15, 30};
      static constexpr int kCount[3] = {6, 11, 16};
      static constexpr double kRise[3][2] = {{3, 4}, {5, 6}, {6, 7}};
      const int32_t type = s.sized[kind - kRing][z];
      if (RParticleType* t = type_of(type)) {
        t->shape = kShapeExplosion;
        Size(*t, kSize[z][0], kSize[z][1], -0.01 * e);
        Fade(*t, 0.4, 0);
        Life(*t, steps(kLife[z]), steps(kLife[z]));
        if (kind == kSmokeUp) {
          Direction(*t, 90, 90);
          Speed(*t, kRise[z][0] * e, kRise[z][1] * e);
        }
        Colour(*t, colour);
      }
      // Puffs are scattered around (x, y) by up to kSpread on each axis, e.g. the medium size
      // places 11 puffs about a 30-pixel square.
      const int k = kSpread[z];
      for (int i = 0; i < kCount[z]; ++i) {
        const double px = x - k + RandomInt(static_cast<uint32_t>(2 * k));
        const double py = y - k + RandomInt(static_cast<uint32_t>(2 * k));
        CreateParticles(*system, px, py, type, 1);
      }
      break;
    }
    case kStar:
    case kSpark:
    case kFlare: {
      static constexpr double kSize[3] = {0.4, 0.75, 1.2};
      static constexpr double kShrink[3] = {-0.02, -0.03, -0.04};
      static constexpr int kLife[3] = {20, 25, 30};
      const int32_t type = s.sized[kind - kRing][z];
      if (RParticleType* t = type_of(type)) {
        // Star, spark and flare share the size rows and differ only in shape.
        t->shape = kind == kStar ? kShapeStar : (kind == kSpark ? kShapeSpark : kShapeFlare);
        // The small star's range is upside down; the range rule makes it 0.4.
        const double max = kind == kStar && z == 0 ? 0.3 : kSize[z];
        Size(*t, kSize[z], max, kShrink[z] * e);
        AnyAngle(*t);
        Life(*t, steps(kLife[z]), steps(kLife[z]));
        Colour(*t, colour);
      }
      CreateParticles(*system, x, y, type, 1);
      break;
    }
    case kCloud: {
      static constexpr double kSize[3] = {2, 4, 8};
      const int32_t type = s.sized[kind - kRing][z];
      if (RParticleType* t = type_of(type)) {
        // The cloud fades in from 0 to 0.3 and back out, at half height, for 100 steps scaled by
        // the factor.
        t->shape = kShapeCloud;
        t->xscale = 1;
        t->yscale = 0.5;
        t->alpha1 = 0;
        t->alpha2 = 0.3;
        t->alpha3 = 0;
        t->size_min = t->size_max = kSize[z];
        Life(*t, steps(100), steps(100));
        Colour(*t, colour);
      }
      CreateParticles(*system, x, y, type, 1);
      break;
    }
    case kRain: {
      static constexpr int kCount[3] = {2, 5, 9};
      if (RParticleType* t = type_of(s.rain)) {
        t->shape = kShapeLine;
        t->size_min = 0.2;
        t->size_max = 0.3;
        t->angle_relative = true;
        Speed(*t, 7 * e, 7 * e);
        Direction(*t, 260, 260);
        t->alpha1 = t->alpha2 = t->alpha3 = 0.4;
        Life(*t, steps(150), steps(150));
        Colour(*t, colour);
      }
      for (int i = 0; i < kCount[z]; ++i) {
        // Drops spread across 1.2 room widths and start above the top edge. With no room the width
        // is 0, so every drop starts at x = 0.
        const double px = RandomReal() * 1.2 * room_width;
        const double py = static_cast<double>(RandomInt(20)) - 30;
        CreateParticles(*system, px, py, s.rain, 1);
      }
      break;
    }
    case kSnow: {
      static constexpr int kCount[3] = {1, 3, 7};
      if (RParticleType* t = type_of(s.snow)) {
        t->shape = kShapeSnow;
        t->size_min = 0.1;
        t->size_max = 0.25;
        AnyAngle(*t);
        Speed(*t, 2.5 * e, 3 * e);
        Direction(*t, 240, 300, 20);
        t->alpha1 = t->alpha2 = t->alpha3 = 0.6;
        // Flakes live half the room's height in steps before scaling, e.g. a 480-high room gives
        // 240 steps at factor 1.
        Life(*t, steps(room_height * 0.5), steps(room_height * 0.5));
        Colour(*t, colour);
      }
      for (int i = 0; i < kCount[z]; ++i) {
        // The 60-pixel shift left lets flakes drifting right at 240 to 300 degrees also cover the
        // left edge.
        const double px = RandomReal() * 1.2 * room_width - 60;
        const double py = static_cast<double>(RandomInt(20)) - 30;
        CreateParticles(*system, px, py, s.snow, 1);
      }
      break;
    }
    default:
      break;
  }
}

void ClearEffects() {
  const EffectState& s = State();
  // Ids that name no system, such as -1 before the first effect, are skipped.
  for (int32_t id : {s.below, s.above}) {
    if (RParticleSystem* system = GetParticleSystem(id)) system->particles.clear();
  }
}

// Only resets the ids and types_made; it destroys nothing, so it follows the destruction of all
// systems and types.
void ForgetEffects() { State() = EffectState(); }

int32_t EffectSystem(bool above) { return above ? State().above : State().below; }

}  // namespace lx
