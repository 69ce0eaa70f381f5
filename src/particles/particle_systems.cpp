/*
 * Keeps every particle system in a table of slots whose index is the id handed back to game code,
 * and runs and draws the particles each system holds. UpdateParticleSystem makes one step in a
 * fixed order: Live ages particles and spawns death and step particles, then motion, deflectors,
 * changers, destroyers, appearance (size, colour, alpha), and last the emitter streams. Types are
 * looked up by index on every step, so a particle whose type is gone keeps moving by the defaults.
 * Drawing looks up a type's sprite or built-in shape once per run of same-type particles and
 * changes the blend mode only when it differs. ParticleDepthBelow and DrawParticleSystemsAt let
 * room drawing walk down the depths of the automatic systems.
 */
#include "particles/particle_systems.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "data/game_data.h"
#include "functions/random.h"
#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/textured_quad.h"
#include "particles/particle_functions.h"
#include "particles/particle_shapes.h"
#include "particles/particle_types.h"
#include "world/sprite.h"

namespace lx {

namespace {

// Directions are in degrees, counterclockwise, with y growing downwards, so the sine is subtracted
// from y throughout.
constexpr double kDegrees = std::numbers::pi / 180.0;
// What ParticleDepthBelow answers when no automatic system lies lower.
constexpr double kNoDepth = -1e9;
// Depths this close draw as one group.
constexpr double kDepthGroup = 0.01;

// A null slot, or one not in use, is free for CreateParticleSystem to reuse.
std::vector<std::unique_ptr<RParticleSystem>>& Systems() {
  static std::vector<std::unique_ptr<RParticleSystem>> systems;
  return systems;
}

// What a particle of a type that no longer exists follows: the defaults,
// which change nothing as it moves and ages.
const RParticleType& GoneType() {
  static const RParticleType gone;
  return gone;
}

// min..max by the linear range rule; no draw when the range is empty.
double Range(double min, double max) {
  // With an empty range no random number is drawn, so the random sequence is not advanced; e.g.
  // 2..5 with RandomReal 0.5 gives 3.5.
  if (max <= min) return min;
  return min + (max - min) * RandomReal();
}

// min..max by a distribution: 0 linear, 1 gaussian.
double RangeBy(int32_t distribution, double min, double max) {
  if (max <= min) return min;
  if (distribution != 1) return min + (max - min) * RandomReal();
  // Rejection sampling: d is uniform in [-3, 3] and is kept with probability exp(-d²/2), then
  // mapped onto the range by (d + 3) / 6, so d = 0 gives the midpoint and results never leave
  // min..max.
  for (;;) {
    const double d = -3.0 + 6.0 * RandomReal();
    const double u = RandomReal();
    if (u < std::exp(-d * d / 2)) return min + (max - min) * (d + 3) / 6;
  }
}

// The number of particles a count asks for: a negative n is one particle
// with probability 1/|n|.
int64_t ParticleNumber(int32_t n) {
  if (n >= 0) return n;
  // Negating in 64 bits keeps the most negative int32 from overflowing; n = -4 gives m = 4 and one
  // particle when RandomInt(4) is 0.
  const uint32_t m = static_cast<uint32_t>(-static_cast<int64_t>(n));
  return RandomInt(m) == 0 ? 1 : 0;
}

int32_t Channel(double v) { return RoundToInt32(v); }

int32_t CreationColour(const RParticleType& t) {
  const double* c = t.colour;
  switch (t.colour_kind) {
    case kColourRgb: {
      const int64_t r = Channel(Range(c[0], c[1]));
      const int64_t g = Channel(Range(c[2], c[3]));
      const int64_t b = Channel(Range(c[4], c[5]));
      // Red sits in the low byte: r 255, g 0, b 128 packs as 255 + 128 × 65536.
      return static_cast<int32_t>(static_cast<uint32_t>(r + g * 256 + b * 65536));
    }
    case kColourHsv: {
      const double h = Range(c[0], c[1]);
      const double s = Range(c[2], c[3]);
      const double v = Range(c[4], c[5]);
      return MakeColourHsv(h, s, v);
    }
    case kColourMix:
      // A random blend between the first two colours.
      return MergeColour(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), RandomReal());
    default:
      // Every other kind uses its first colour as it is.
      return static_cast<int32_t>(c[0]);
  }
}

// The colour rule: new particles (age 0 or life 0) as at creation; living
// ones of the changing kinds move along their colours.
int32_t ColourAt(const RParticleType& t, const RParticle& p) {
  // For the random kinds each such call draws new random numbers, so a particle seen at age 0 or
  // with life 0 gets a fresh colour.
  if (p.age == 0 || p.life == 0) return CreationColour(t);
  const double* c = t.colour;
  if (t.colour_kind == kColourTwo) {
    // Age 10 of life 40 gives k = 0.25, a quarter of the way from the first colour to the second.
    const double k = std::min(static_cast<double>(p.age) / p.life, 1.0);
    return MergeColour(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), k);
  }
  if (t.colour_kind == kColourThree) {
    // k runs 0..2 over the life: age 30 of life 40 gives k = 1.5, half-way from the second colour
    // to the third.
    const double k = std::min(2.0 * p.age / p.life, 2.0);
    if (k < 1) return MergeColour(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), k);
    return MergeColour(static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2]), k - 1);
  }
  return p.colour;
}

// The order of the random draws decides which number each field gets, so reordering these lines
// changes the particles made from the same seed.
RParticle MakeParticle(const RParticleType& t, int32_t type, double x, double y) {
  RParticle p;
  p.type = type;
  p.x = p.xprevious = x;
  p.y = p.yprevious = y;
  p.speed = Range(t.speed_min, t.speed_max);
  p.direction = Range(t.direction_min, t.direction_max);
  p.angle = Range(t.angle_min, t.angle_max);
  p.life = RoundToInt32(Range(t.life_min, t.life_max));
  p.colour = CreationColour(t);
  p.alpha = t.alpha1;
  p.size = Range(t.size_min, t.size_max);
  p.image_offset = t.random_image ? static_cast<int32_t>(RandomInt(10000)) : 0;
  // The phase offsets every wiggle wave so that particles of one type do not wiggle in step.
  p.phase = static_cast<int32_t>(RandomInt(100000));
  return p;
}

// Appends up to `count` particles; false when the system filled up first.
bool AddParticles(RParticleSystem& s, int32_t type, double x, double y, int64_t count,
                  int32_t colour) {
  const RParticleType* t = GetParticleType(type);
  // A missing type or a count of zero or less makes nothing and still counts as success.
  if (!t || count <= 0) return true;
  for (int64_t i = 0; i < count; ++i) {
    if (s.particles.size() >= kMaxParticlesPerSystem) return false;
    s.particles.push_back(MakeParticle(*t, type, x, y));
    // A negative colour keeps the colour the type chose.
    if (colour >= 0) s.particles.back().colour = colour;
  }
  return true;
}

// Triangle wave in [-1, 1] over `period` steps, peaking half-way.
double Wave(int64_t position, int64_t period) {
  const double quarter = static_cast<double>(period) / 4;
  const double g = static_cast<double>(position % period) / quarter;
  // Period 20 gives quarter 5: position 0 → -1, 5 → 0, 10 → 1, 15 → 0, 20 → -1 again.
  return (g > 2 ? 4 - g : g) - 1;
}

void RemoveDead(std::vector<RParticle>& particles) {
  // Keeps the survivors in their order, which sets the drawing order.
  particles.erase(std::remove_if(particles.begin(), particles.end(),
                                 [](const RParticle& p) { return !p.alive; }),
                  particles.end());
}

bool InRegion(const RParticleRegion& r, double x, double y) {
  return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}

// Zero or inverted width or height counts as empty, so InShape is never reached with a zero
// half-width.
bool RegionEmpty(const RParticleRegion& r) { return !(r.xmin < r.xmax && r.ymin < r.ymax); }

// Within the region and, for the ellipse and the diamond, within the shape.
bool InShape(const RParticleRegion& r, int32_t shape, double x, double y) {
  if (!InRegion(r, x, y)) return false;
  if (shape != kRegionEllipse && shape != kRegionDiamond) return true;
  // u and v run -1..1 across the region, so the ellipse and the diamond are the largest ones that
  // fit inside it.
  const double u = (x - (r.xmin + r.xmax) / 2) / ((r.xmax - r.xmin) / 2);
  const double v = (y - (r.ymin + r.ymax) / 2) / ((r.ymax - r.ymin) / 2);
  return shape == kRegionEllipse ? u * u + v * v <= 1 : std::fabs(u) + std::fabs(v) <= 1;
}

// Looks up types for a walk over the particles, remembering the last.
class TypeCache {
 public:
  const RParticleType* Find(int32_t type) {
    // The starting index -1 answers null without a lookup.
    if (type != index_) {
      index_ = type;
      found_ = GetParticleType(type);
    }
    return found_;
  }
  const RParticleType& Behaviour(int32_t type) {
    const RParticleType* t = Find(type);
    return t ? *t : GoneType();
  }

 private:
  int32_t index_ = -1;
  const RParticleType* found_ = nullptr;
};

// Step 1: ages, deaths with their death particles, step particles. The dead
// are only marked; true when there are any to remove.
bool Live(RParticleSystem& s) {
  TypeCache types;
  bool any_dead = false;
  // Particles made here are not aged in this pass.
  const size_t count = s.particles.size();
  // Particles appended during the pass lie past `count`, so they are neither aged nor able to
  // spawn in this step.
  for (size_t i = 0; i < count; ++i) {
    RParticle& p = s.particles[i];
    ++p.age;
    const RParticleType* t = types.Find(p.type);
    // Copied because AddParticles may grow the vector, which can move the particle p refers to.
    const double x = p.x, y = p.y;
    // A life of 0 or less dies on the first step, since age is at least 1 here.
    if (p.age >= p.life) {
      p.alive = false;
      any_dead = true;
      if (t && t->death_number != 0) {
        AddParticles(s, t->death_type, x, y, ParticleNumber(t->death_number), -1);
      }
    } else if (t && t->step_number != 0) {
      AddParticles(s, t->step_type, x, y, ParticleNumber(t->step_number), -1);
    }
  }
  return any_dead;
}

// Step 2 for one particle.
void Move(RParticle& p, const RParticleType& t, const std::vector<RAttractor>& attractors,
          bool any_attractor) {
  // The previous position is what the deflectors mirror about.
  p.xprevious = p.x;
  p.yprevious = p.y;
  p.speed = std::max(0.0, p.speed + t.speed_increment);
  p.direction += t.direction_increment;
  p.angle += t.angle_increment;
  double shift_x = 0, shift_y = 0;
  // Only with gravity or an attractor are speed and direction rebuilt from a summed velocity
  // vector; otherwise they stay as the increments left them.
  if (t.gravity_amount != 0 || any_attractor) {
    double vx = p.speed * std::cos(p.direction * kDegrees);
    double vy = -p.speed * std::sin(p.direction * kDegrees);
    vx += t.gravity_amount * std::cos(t.gravity_direction * kDegrees);
    vy -= t.gravity_amount * std::sin(t.gravity_direction * kDegrees);
    for (const RAttractor& a : attractors) {
      if (!a.in_use || a.force == 0 || a.distance == 0) continue;
      const double dx = a.x - p.x, dy = a.y - p.y;
      const double f = std::hypot(dx, dy);
      if (!(f > 0) || f > a.distance) continue;
      // The pull's length is `force` for kind 0, fading linearly (kind 1) or quadratically (kind
      // 2) to the edge: force 2, distance 100, f 50, kind 1 gives length 1.
      double scale = a.force / f;
      if (a.kind == 1) scale *= (a.distance - f) / a.distance;
      if (a.kind == 2) scale *= ((a.distance - f) / a.distance) * ((a.distance - f) / a.distance);
      // Additive pulls change the velocity for good; the others only shift this step's position.
      if (a.additive) {
        vx += dx * scale;
        vy += dy * scale;
      } else {
        shift_x += dx * scale;
        shift_y += dy * scale;
      }
    }
    p.speed = std::hypot(vx, vy);
    // Brings the direction back into [0, 360).
    double d = std::atan2(-vy, vx) / kDegrees;
    if (d < 0) d += 360;
    if (d >= 360) d -= 360;
    p.direction = d;
  }
  double speed = p.speed, direction = p.direction;
  // The wiggles change only this step's displacement, not the stored speed or direction.
  if (t.speed_wiggle != 0) speed += t.speed_wiggle * Wave(p.age + 4LL * p.phase, 20);
  if (t.direction_wiggle != 0) direction += t.direction_wiggle * Wave(p.age + 3LL * p.phase, 24);
  if (speed != 0) {
    // The cosine and sine are recomputed only when the direction changes.
    if (direction != p.trig_direction) {
      p.trig_direction = direction;
      p.cos_direction = std::cos(direction * kDegrees);
      p.sin_direction = std::sin(direction * kDegrees);
    }
    p.x += speed * p.cos_direction;
    p.y -= speed * p.sin_direction;
  }
  p.x += shift_x;
  p.y += shift_y;
}

// Step 6 for one particle.
void Appear(RParticle& p, const RParticleType& t, bool type_exists) {
  // Size never goes below zero.
  p.size = std::max(0.0, p.size + t.size_increment);
  // A particle of a vanished type keeps its last colour.
  if (type_exists) p.colour = ColourAt(t, p);
  // e runs 0..2 over the life: alpha goes alpha1 → alpha2 by half-life and alpha2 → alpha3 by the
  // end; age 30 of life 40 gives e = 1.5, half-way between alpha2 and alpha3.
  const double e = p.life <= 0 ? 1.0 : 2.0 * p.age / p.life;
  p.alpha = e < 1 ? (1 - e) * t.alpha1 + e * t.alpha2 : (2 - e) * t.alpha2 + (e - 1) * t.alpha3;
}

void Deflect(RParticleSystem& s) {
  for (const RDeflector& d : s.deflectors) {
    if (!d.in_use || RegionEmpty(d.region)) continue;
    for (RParticle& p : s.particles) {
      if (!InRegion(d.region, p.x, p.y)) continue;
      // Kind 1 mirrors across a vertical wall: xprevious 10 and x 13 put x at 7. Every other kind
      // mirrors y, and each deflector in turn acts, so overlapping regions reflect twice.
      if (d.kind == 1) {
        p.direction = 180 - p.direction;
        if (p.direction < 0) p.direction += 360;
        p.x = 2 * p.xprevious - p.x;
      } else {
        p.direction = 360 - p.direction;
        p.y = 2 * p.yprevious - p.y;
      }
      // Friction takes speed off each bounce, never below zero.
      p.speed = std::max(0.0, p.speed - d.friction);
    }
  }
}

void Change(RParticleSystem& s) {
  for (const RChanger& c : s.changers) {
    if (!c.in_use || RegionEmpty(c.region)) continue;
    const RParticleType* to = GetParticleType(c.type2);
    // A changer whose target type is missing does nothing.
    if (!to) continue;
    for (RParticle& p : s.particles) {
      if (p.type != c.type1 || !InShape(c.region, c.shape, p.x, p.y)) continue;
      // Made for every kind, so the random numbers are drawn even when only part of it is used.
      const RParticle made = MakeParticle(*to, c.type2, p.x, p.y);
      // Kind 0 replaces the whole particle (new age and life at the same place), kind 1 takes only
      // its looks, kind 2 only its motion; other kinds change only the type.
      if (c.kind == 0) {
        p = made;
        continue;
      }
      p.type = c.type2;
      if (c.kind == 1) {
        p.angle = made.angle;
        p.colour = made.colour;
        p.alpha = made.alpha;
        p.size = made.size;
        p.image_offset = made.image_offset;
      } else if (c.kind == 2) {
        p.speed = made.speed;
        p.direction = made.direction;
      }
    }
  }
}

void Destroy(RParticleSystem& s) {
  bool any = false;
  for (const RDestroyer& d : s.destroyers) {
    if (!d.in_use || RegionEmpty(d.region)) continue;
    for (RParticle& p : s.particles) {
      // The alive check keeps a particle inside two destroyers from being counted twice.
      if (p.alive && InShape(d.region, d.shape, p.x, p.y)) {
        p.alive = false;
        any = true;
      }
    }
  }
  if (any) RemoveDead(s.particles);
}

bool AnyInUse(const auto& table) {
  return std::any_of(table.begin(), table.end(), [](const auto& e) { return e.in_use; });
}

// What drawing a particle of one type needs, looked up once per run of
// particles of that type.
struct DrawLook {
  int32_t type = -1;
  const RParticleType* t = nullptr;
  const CSprite* sprite = nullptr;  // null: the built-in shape
  int32_t shape_texture = -1;
  RShapeBox box;  // the part of the shape drawn
  double xorigin = 0, yorigin = 0;
  bool drawable = false;
};

// The type's sprite if its index gives one, else its built-in shape; the result is reused while
// the type stays the same.
DrawLook LookFor(int32_t type) {
  DrawLook look;
  look.type = type;
  look.t = GetParticleType(type);
  if (!look.t) return look;
  const CSprite* sprite = GetGameData().sprites.Get(look.t->sprite);
  if (sprite) {
    // A sprite without images draws nothing.
    look.sprite = sprite;
    look.xorigin = sprite->xorigin;
    look.yorigin = sprite->yorigin;
    // Needing frames also keeps SpriteTexture's modulo from dividing by zero.
    look.drawable = sprite->frame_count() > 0;
  } else {
    look.shape_texture = ParticleShapeTexture(look.t->shape);
    look.box = ParticleShapeBox(look.t->shape);
    look.xorigin = look.yorigin = kParticleShapeOrigin;
    look.drawable = look.shape_texture >= 0;
  }
  return look;
}

int32_t SpriteTexture(const CSprite& sprite, int64_t image) {
  const int64_t n = sprite.frame_count();
  int64_t i = image % n;
  // Wraps negative images: 4 frames and image -1 give frame 3.
  if (i < 0) i += n;
  // A frame with no texture id draws with texture -1.
  if (static_cast<size_t>(i) >= sprite.texture_ids.size()) return -1;
  return sprite.texture_ids[static_cast<size_t>(i)];
}

void DrawOne(const RParticleSystem& s, const RParticle& p, const DrawLook& look, bool& additive) {
  const RParticleType& t = *look.t;
  int32_t texture = look.shape_texture;
  if (look.sprite) {
    int64_t image = p.image_offset;
    // Stretching spreads the frames over the life: 4 frames, age 10 of life 40 adds 1; otherwise
    // one frame per step. The life here is above zero, since draw skips the rest.
    if (t.animate) {
      image += t.stretch ? static_cast<int64_t>(std::floor(static_cast<double>(look.sprite->frame_count()) *
                                                           p.age / p.life))
                         : p.age;
    }
    texture = SpriteTexture(*look.sprite, image);
  }
  double angle = p.angle;
  if (t.angle_relative) angle += p.direction;
  if (t.angle_wiggle != 0) angle += t.angle_wiggle * Wave(p.age + 2LL * p.phase, 16);
  double size = p.size;
  if (t.size_wiggle != 0) size += t.size_wiggle * Wave(p.age + static_cast<int64_t>(p.phase), 16);
  // `additive` carries the current blend mode across the whole system so it changes only at a
  // switch.
  if (t.additive != additive) {
    additive = t.additive;
    SetBlendMode(additive ? 1 : 0);
  }
  const double x = s.x + p.x, y = s.y + p.y;
  const double xscale = size * t.xscale, yscale = size * t.yscale;
  const double radians = angle * kDegrees;
  const RShapeBox& b = look.box;
  if (look.sprite || (b.width == kParticleShapeSize && b.height == kParticleShapeSize)) {
    DrawTextureTransformed(texture, look.xorigin, look.yorigin, x, y, xscale, yscale, radians,
                           p.colour, p.alpha);
    return;
  }
  // Only the shape's box: its corner is where the whole image would put it,
  // turned about the particle as the whole image would be.
  const double dx = (b.left - look.xorigin) * xscale, dy = (b.top - look.yorigin) * yscale;
  double cx = x + dx, cy = y + dy;
  // Turns below 0.01 radian are treated as none; at 90 degrees the corner lands at (x + dy, y -
  // dx).
  if (std::fabs(radians) >= 0.01) {
    const double ca = std::cos(radians), sa = std::sin(radians);
    cx = x + dx * ca + dy * sa;
    cy = y - dx * sa + dy * ca;
  }
  DrawTexturePart(texture, b.left, b.top, b.width, b.height, cx, cy, xscale, yscale, radians,
                  p.colour, p.alpha);
}

}  // namespace

// ---- Systems -------------------------------------------------------------------------

int32_t CreateParticleSystem() {
  auto& systems = Systems();
  size_t slot = 0;
  while (slot < systems.size() && systems[slot] && systems[slot]->in_use) ++slot;
  if (slot == systems.size()) systems.emplace_back();
  systems[slot] = std::make_unique<RParticleSystem>();
  systems[slot]->in_use = true;
  // The shapes are ready before the first system needs them.
  PrepareParticleShapeTextures();
  InstallParticleHooks();
  return static_cast<int32_t>(slot);
}

void DestroyParticleSystem(int32_t index) {
  if (!GetParticleSystem(index)) return;
  // The slot stays; its particles and elements go now.
  Systems()[static_cast<size_t>(index)] = std::make_unique<RParticleSystem>();
}

RParticleSystem* GetParticleSystem(int32_t index) {
  auto& systems = Systems();
  if (index < 0 || static_cast<size_t>(index) >= systems.size()) return nullptr;
  RParticleSystem* s = systems[static_cast<size_t>(index)].get();
  return s && s->in_use ? s : nullptr;
}

void ClearParticleSystem(RParticleSystem& system) {
  // Resets every setting, not only the particles, and keeps the system in use.
  system = RParticleSystem();
  system.in_use = true;
}

int32_t ParticleSystemSlotCount() { return static_cast<int32_t>(Systems().size()); }

// Every id given out so far stops naming a system.
void DestroyAllParticleSystems() { Systems().clear(); }

// ---- Particles --------------------------------------------------------------------------

bool CreateParticles(RParticleSystem& system, double x, double y, int32_t type, int32_t number,
                     int32_t colour) {
  if (!GetParticleType(type)) return true;
  return AddParticles(system, type, x, y, ParticleNumber(number), colour);
}

bool BurstEmitter(RParticleSystem& system, const REmitter& emitter, int32_t type, int32_t number) {
  const RParticleType* t = GetParticleType(type);
  if (!t) return true;
  const int64_t count = ParticleNumber(number);
  const RParticleRegion& r = emitter.region;
  for (int64_t i = 0; i < count; ++i) {
    if (system.particles.size() >= kMaxParticlesPerSystem) return false;
    double a = 0, b = 0;
    for (;;) {
      a = RangeBy(emitter.distribution, 0, 1);
      b = RangeBy(emitter.distribution, 0, 1);
      // a and b are redrawn until they fall in the ellipse or diamond inside the unit square; with
      // the gaussian rule the points cluster towards the middle.
      if (emitter.shape == kRegionEllipse && (a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5) > 0.25) {
        continue;
      }
      if (emitter.shape == kRegionDiamond && std::fabs(a - 0.5) + std::fabs(b - 0.5) > 0.5) continue;
      break;
    }
    // A line uses a for both axes, so its points lie on the diagonal from (xmin, ymin) to (xmax,
    // ymax).
    const double c = emitter.shape == kRegionLine ? a : b;
    system.particles.push_back(
        MakeParticle(*t, type, r.xmin + a * (r.xmax - r.xmin), r.ymin + c * (r.ymax - r.ymin)));
  }
  return true;
}

// ---- Update and drawing ---------------------------------------------------------------------

void UpdateParticleSystem(RParticleSystem& s) {
  // Live runs first, so a particle that dies this step is never moved.
  const bool any_dead = Live(s);

  const bool any_attractor = AnyInUse(s.attractors);
  const bool any_deflector = AnyInUse(s.deflectors);
  const bool any_changer = AnyInUse(s.changers);
  const bool any_destroyer = AnyInUse(s.destroyers);
  TypeCache types;
  if (!any_deflector && !any_changer && !any_destroyer) {
    // Nothing comes between motion and appearance, and motion draws no
    // random numbers, so one pass does both in the same order; it also
    // closes the gaps the dead left, keeping the order.
    std::vector<RParticle>& all = s.particles;
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (!all[i].alive) continue;
      // Moves each survivor down over the gaps in place, keeping their order.
      if (kept != i) all[kept] = all[i];
      RParticle& p = all[kept++];
      const RParticleType* t = types.Find(p.type);
      const RParticleType& b = t ? *t : GoneType();
      Move(p, b, s.attractors, any_attractor);
      Appear(p, b, t != nullptr);
    }
    all.resize(kept);
  } else {
    // Each phase runs over all particles before the next, as regions must see every particle's new
    // position.
    if (any_dead) RemoveDead(s.particles);
    for (RParticle& p : s.particles) Move(p, types.Behaviour(p.type), s.attractors, any_attractor);
    if (any_deflector) Deflect(s);
    if (any_changer) Change(s);
    if (any_destroyer) Destroy(s);
    for (RParticle& p : s.particles) {
      const RParticleType* t = types.Find(p.type);
      Appear(p, t ? *t : GoneType(), t != nullptr);
    }
  }

  // Streams.
  for (const REmitter& e : s.emitters) {
    // Stream particles come last, so they are drawn as made before their first update.
    if (e.in_use && e.stream_number != 0) BurstEmitter(s, e, e.stream_type, e.stream_number);
  }
}

void DrawParticleSystem(const RParticleSystem& s) {
  if (!HasDevice() || s.particles.empty()) return;
  const bool interpolation = DeviceState().interpolation;
  // Filtering is forced on for the particles and the caller's setting restored after.
  SetInterpolation(true);
  bool additive = false;
  DrawLook look;
  auto draw = [&](const RParticle& p) {
    if (p.life <= 0) return;
    if (p.type != look.type) look = LookFor(p.type);
    if (look.drawable) DrawOne(s, p, look, additive);
  };
  // Oldest first puts the newest on top; the default draws newest first.
  if (s.old_to_new) {
    for (const RParticle& p : s.particles) draw(p);
  } else {
    for (auto it = s.particles.rbegin(); it != s.particles.rend(); ++it) draw(*it);
  }
  // Leaves the normal blend mode as it was found.
  if (additive) SetBlendMode(0);
  SetInterpolation(interpolation);
}

void UpdateAutomaticParticleSystems() {
  auto& systems = Systems();
  for (size_t i = 0; i < systems.size(); ++i) {
    RParticleSystem* s = systems[i].get();
    if (s && s->in_use && s->automatic_update) UpdateParticleSystem(*s);
  }
}

double ParticleDepthBelow(double below) {
  double best = kNoDepth;
  for (const auto& s : Systems()) {
    if (!s || !s->in_use || !s->automatic_draw) continue;
    // Depths within the group of `below` were drawn with it.
    if (s->depth < below - kDepthGroup && s->depth > best) best = s->depth;
  }
  return best;
}

void DrawParticleSystemsAt(double depth) {
  auto& systems = Systems();
  for (size_t i = 0; i < systems.size(); ++i) {
    const RParticleSystem* s = systems[i].get();
    // Those above `depth` by less than the group's reach went with the group
    // above: drawing them here again would draw them twice.
    if (s && s->in_use && s->automatic_draw && s->depth <= depth &&
        s->depth >= depth - kDepthGroup) {
      DrawParticleSystem(*s);
    }
  }
}

}  // namespace lx
