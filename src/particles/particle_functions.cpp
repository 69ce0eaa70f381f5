/*
 * Registers the particle script functions and installs the step, draw and room hooks for
 * particles. Each function converts its RValue arguments to rounded integers, reals or flags,
 * looks up the type, system or element by id and quietly does nothing when the id names nothing.
 * Only creating particles reports an error, when a system is full. The five element families share
 * create, destroy, destroy_all, exists and clear through the Family template, parameterised by a
 * member pointer to the system's table. RegisterParticleFunctions installs the hooks first, then
 * binds each script name to its handler and argument count.
 */
#include "particles/particle_functions.h"

#include <string>
#include <type_traits>

#include "code/error.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/room_draw.h"
#include "particles/effects.h"
#include "particles/particle_systems.h"
#include "particles/particle_types.h"
#include "world/main_loop.h"
#include "world/room_runtime.h"

namespace lx {

namespace {

// Functions that take a missing type, system or element do nothing and
// answer 0; there is no error for them.

int32_t Int(const RValue& v) { return RoundToInt32(v.real()); }
double Real(const RValue& v) { return v.real(); }
// A value of 0.5 or more is true, e.g. 0.49 is false and 0.5 is true.
bool Flag(const RValue& v) { return v.real() >= 0.5; }
// Colours are rounded to whole numbers but kept as reals, the form the colour slots store.
double Colour(const RValue& v) { return static_cast<double>(Int(v)); }

// The type or system id is always the first argument; the result is null when it names nothing.
RParticleType* TypeArg(const RValue* args) { return GetParticleType(Int(args[0])); }
RParticleSystem* SystemArg(const RValue* args) { return GetParticleSystem(Int(args[0])); }

// Called when a create or burst call returns false.
void ReportFull() {
  ReportErrorInContext("A particle system holds at most " +
                           std::to_string(kMaxParticlesPerSystem) + " particles.",
                       false);
}

// ---- Types ---------------------------------------------------------------------------

LX_FUNCTION(PartTypeCreate) { result.SetReal(CreateParticleType()); }
LX_FUNCTION(PartTypeDestroy) { DestroyParticleType(Int(args[0])); }
LX_FUNCTION(PartTypeExists) { result.SetReal(ParticleTypeExists(Int(args[0])) ? 1 : 0); }
LX_FUNCTION(PartTypeClear) {
  if (RParticleType* t = TypeArg(args)) ClearParticleType(*t);
}
LX_FUNCTION(PartTypeShape) {
  if (RParticleType* t = TypeArg(args)) t->shape = Int(args[1]);
}
LX_FUNCTION(PartTypeSprite) {
  if (RParticleType* t = TypeArg(args)) {
    t->sprite = Int(args[1]);
    // Arguments 2 to 4 are flags, so any value of 0.5 or more turns each on.
    t->animate = Flag(args[2]);
    t->stretch = Flag(args[3]);
    t->random_image = Flag(args[4]);
  }
}
LX_FUNCTION(PartTypeSize) {
  if (RParticleType* t = TypeArg(args)) {
    t->size_min = Real(args[1]);
    t->size_max = Real(args[2]);
    t->size_increment = Real(args[3]);
    t->size_wiggle = Real(args[4]);
  }
}
LX_FUNCTION(PartTypeScale) {
  if (RParticleType* t = TypeArg(args)) {
    t->xscale = Real(args[1]);
    t->yscale = Real(args[2]);
  }
}
LX_FUNCTION(PartTypeLife) {
  if (RParticleType* t = TypeArg(args)) {
    t->life_min = Int(args[1]);
    t->life_max = Int(args[2]);
  }
}
LX_FUNCTION(PartTypeStep) {
  if (RParticleType* t = TypeArg(args)) {
    t->step_number = Int(args[1]);
    t->step_type = Int(args[2]);
  }
}
LX_FUNCTION(PartTypeDeath) {
  if (RParticleType* t = TypeArg(args)) {
    t->death_number = Int(args[1]);
    t->death_type = Int(args[2]);
  }
}
LX_FUNCTION(PartTypeSpeed) {
  if (RParticleType* t = TypeArg(args)) {
    t->speed_min = Real(args[1]);
    t->speed_max = Real(args[2]);
    t->speed_increment = Real(args[3]);
    t->speed_wiggle = Real(args[4]);
  }
}
LX_FUNCTION(PartTypeDirection) {
  if (RParticleType* t = TypeArg(args)) {
    t->direction_min = Real(args[1]);
    t->direction_max = Real(args[2]);
    t->direction_increment = Real(args[3]);
    t->direction_wiggle = Real(args[4]);
  }
}
LX_FUNCTION(PartTypeOrientation) {
  if (RParticleType* t = TypeArg(args)) {
    t->angle_min = Real(args[1]);
    t->angle_max = Real(args[2]);
    t->angle_increment = Real(args[3]);
    t->angle_wiggle = Real(args[4]);
    t->angle_relative = Flag(args[5]);
  }
}
LX_FUNCTION(PartTypeGravity) {
  if (RParticleType* t = TypeArg(args)) {
    t->gravity_amount = Real(args[1]);
    t->gravity_direction = Real(args[2]);
  }
}

// Colours: a kind and its values, the rest left as they were.
void SetColours(const RValue* args, int32_t kind, int count) {
  RParticleType* t = TypeArg(args);
  if (!t) return;
  t->colour_kind = kind;
  for (int i = 0; i < count; ++i) t->colour[i] = Colour(args[1 + i]);
}
LX_FUNCTION(PartTypeColor1) { SetColours(args, kColourOne, 1); }
LX_FUNCTION(PartTypeColor2) { SetColours(args, kColourTwo, 2); }
LX_FUNCTION(PartTypeColor3) { SetColours(args, kColourThree, 3); }
LX_FUNCTION(PartTypeColorMix) { SetColours(args, kColourMix, 2); }
// RGB and HSV take six values after the type id, hence seven arguments at registration.
LX_FUNCTION(PartTypeColorRgb) { SetColours(args, kColourRgb, 6); }
LX_FUNCTION(PartTypeColorHsv) { SetColours(args, kColourHsv, 6); }

void SetAlphas(const RValue* args, double a1, double a2, double a3) {
  if (RParticleType* t = TypeArg(args)) {
    t->alpha1 = a1;
    t->alpha2 = a2;
    t->alpha3 = a3;
  }
}
// One alpha is used for start, middle and end.
LX_FUNCTION(PartTypeAlpha1) { SetAlphas(args, Real(args[1]), Real(args[1]), Real(args[1])); }
LX_FUNCTION(PartTypeAlpha2) {
  // Two alphas put the middle halfway, e.g. 1 and 0 give a middle of 0.5.
  SetAlphas(args, Real(args[1]), (Real(args[1]) + Real(args[2])) / 2, Real(args[2]));
}
LX_FUNCTION(PartTypeAlpha3) { SetAlphas(args, Real(args[1]), Real(args[2]), Real(args[3])); }
LX_FUNCTION(PartTypeBlend) {
  if (RParticleType* t = TypeArg(args)) t->additive = Flag(args[1]);
}

// ---- Systems -------------------------------------------------------------------------------

LX_FUNCTION(PartSystemCreate) { result.SetReal(CreateParticleSystem()); }
LX_FUNCTION(PartSystemDestroy) { DestroyParticleSystem(Int(args[0])); }
// Existence is just whether the id looks up to a system.
LX_FUNCTION(PartSystemExists) { result.SetReal(SystemArg(args) ? 1 : 0); }
LX_FUNCTION(PartSystemClear) {
  if (RParticleSystem* s = SystemArg(args)) ClearParticleSystem(*s);
}
LX_FUNCTION(PartSystemDrawOrder) {
  if (RParticleSystem* s = SystemArg(args)) s->old_to_new = Flag(args[1]);
}
LX_FUNCTION(PartSystemDepth) {
  if (RParticleSystem* s = SystemArg(args)) s->depth = Real(args[1]);
}
LX_FUNCTION(PartSystemPosition) {
  if (RParticleSystem* s = SystemArg(args)) {
    s->x = Real(args[1]);
    s->y = Real(args[2]);
  }
}
LX_FUNCTION(PartSystemAutomaticUpdate) {
  if (RParticleSystem* s = SystemArg(args)) s->automatic_update = Flag(args[1]);
}
LX_FUNCTION(PartSystemAutomaticDraw) {
  if (RParticleSystem* s = SystemArg(args)) s->automatic_draw = Flag(args[1]);
}
LX_FUNCTION(PartSystemUpdate) {
  if (RParticleSystem* s = SystemArg(args)) UpdateParticleSystem(*s);
}
LX_FUNCTION(PartSystemDrawit) {
  if (RParticleSystem* s = SystemArg(args)) DrawParticleSystem(*s);
}

// ---- Particles -----------------------------------------------------------------------------

LX_FUNCTION(PartParticlesCreate) {
  if (RParticleSystem* s = SystemArg(args)) {
    if (!CreateParticles(*s, Real(args[1]), Real(args[2]), Int(args[3]), Int(args[4]))) {
      ReportFull();
    }
  }
}
LX_FUNCTION(PartParticlesCreateColor) {
  if (RParticleSystem* s = SystemArg(args)) {
    // Only the colour's 24 bits: a negative value would mean "no colour".
    const int32_t colour = Int(args[4]) & 0xFFFFFF;
    // The colour is argument 4 and the count argument 5, unlike part_particles_create where the
    // count is argument 4.
    if (!CreateParticles(*s, Real(args[1]), Real(args[2]), Int(args[3]), Int(args[5]), colour)) {
      ReportFull();
    }
  }
}
LX_FUNCTION(PartParticlesClear) {
  // Removes the particles only, unlike part_system_clear, which goes through ClearParticleSystem.
  if (RParticleSystem* s = SystemArg(args)) s->particles.clear();
}
LX_FUNCTION(PartParticlesCount) {
  if (RParticleSystem* s = SystemArg(args)) result.SetReal(static_cast<double>(s->particles.size()));
}

// ---- Elements ------------------------------------------------------------------------------

// The element of the system's table named by the second argument, or null.
template <auto Table>
auto* ElementArg(const RValue* args) {
  RParticleSystem* s = SystemArg(args);
  using Element = typename std::remove_reference_t<decltype(s->*Table)>::value_type;
  return s ? GetElement(s->*Table, Int(args[1])) : static_cast<Element*>(nullptr);
}

// Create, destroy, destroy all, exists and clear of one element family.
template <auto Table>
struct Family {
  static LX_FUNCTION(Create) {
    // The answer is the new element's index in that system's table.
    if (RParticleSystem* s = SystemArg(args)) result.SetReal(CreateElement(s->*Table));
  }
  static LX_FUNCTION(Destroy) {
    // Destroying only marks the slot unused; the element stays in the table.
    if (auto* e = ElementArg<Table>(args)) e->in_use = false;
  }
  static LX_FUNCTION(DestroyAll) {
    if (RParticleSystem* s = SystemArg(args)) DestroyAllElements(s->*Table);
  }
  static LX_FUNCTION(Exists) { result.SetReal(ElementArg<Table>(args) ? 1 : 0); }
  static LX_FUNCTION(Clear) {
    if (auto* e = ElementArg<Table>(args)) {
      *e = {};
      e->in_use = true;
    }
  }
  // create and destroy_all take only the system id; the others also take the element index.
  static void Register(const std::string& prefix) {
    RegisterFunction(prefix + "create", Create, 1);
    RegisterFunction(prefix + "destroy", Destroy, 2);
    RegisterFunction(prefix + "destroy_all", DestroyAll, 1);
    RegisterFunction(prefix + "exists", Exists, 2);
    RegisterFunction(prefix + "clear", Clear, 2);
  }
};

// Member pointers usable as template arguments, giving one Family and one ElementArg instantiation
// per table.
constexpr auto kEmitters = &RParticleSystem::emitters;
constexpr auto kAttractors = &RParticleSystem::attractors;
constexpr auto kDestroyers = &RParticleSystem::destroyers;
constexpr auto kDeflectors = &RParticleSystem::deflectors;
constexpr auto kChangers = &RParticleSystem::changers;

// Arguments 2 to 5 come after the system id and the element index, in the order xmin, xmax, ymin,
// ymax.
void SetRegion(RParticleRegion& r, const RValue* args) {
  r.xmin = Real(args[2]);
  r.xmax = Real(args[3]);
  r.ymin = Real(args[4]);
  r.ymax = Real(args[5]);
}

LX_FUNCTION(PartEmitterRegion) {
  if (REmitter* e = ElementArg<kEmitters>(args)) {
    SetRegion(e->region, args);
    e->shape = Int(args[6]);
    e->distribution = Int(args[7]);
  }
}
LX_FUNCTION(PartEmitterBurst) {
  RParticleSystem* s = SystemArg(args);
  // Both lookups are needed: the burst emits into the system from the emitter's region.
  REmitter* e = ElementArg<kEmitters>(args);
  if (s && e && !BurstEmitter(*s, *e, Int(args[2]), Int(args[3]))) ReportFull();
}
LX_FUNCTION(PartEmitterStream) {
  if (REmitter* e = ElementArg<kEmitters>(args)) {
    e->stream_type = Int(args[2]);
    e->stream_number = Int(args[3]);
  }
}
LX_FUNCTION(PartAttractorPosition) {
  if (RAttractor* a = ElementArg<kAttractors>(args)) {
    a->x = Real(args[2]);
    a->y = Real(args[3]);
  }
}
LX_FUNCTION(PartAttractorForce) {
  if (RAttractor* a = ElementArg<kAttractors>(args)) {
    a->force = Real(args[2]);
    a->distance = Real(args[3]);
    a->kind = Int(args[4]);
    a->additive = Flag(args[5]);
  }
}
LX_FUNCTION(PartDestroyerRegion) {
  if (RDestroyer* d = ElementArg<kDestroyers>(args)) {
    SetRegion(d->region, args);
    d->shape = Int(args[6]);
  }
}
LX_FUNCTION(PartDeflectorRegion) {
  if (RDeflector* d = ElementArg<kDeflectors>(args)) SetRegion(d->region, args);
}
LX_FUNCTION(PartDeflectorKind) {
  if (RDeflector* d = ElementArg<kDeflectors>(args)) d->kind = Int(args[2]);
}
LX_FUNCTION(PartDeflectorFriction) {
  if (RDeflector* d = ElementArg<kDeflectors>(args)) d->friction = Real(args[2]);
}
LX_FUNCTION(PartChangerRegion) {
  if (RChanger* c = ElementArg<kChangers>(args)) {
    SetRegion(c->region, args);
    c->shape = Int(args[6]);
  }
}
LX_FUNCTION(PartChangerTypes) {
  if (RChanger* c = ElementArg<kChangers>(args)) {
    c->type1 = Int(args[2]);
    c->type2 = Int(args[3]);
  }
}
LX_FUNCTION(PartChangerKind) {
  if (RChanger* c = ElementArg<kChangers>(args)) c->kind = Int(args[2]);
}

// ---- Effects ----------------------------------------------------------------------------------

// (kind, x, y, size, colour)
LX_FUNCTION(EffectCreateBelow) {
  CreateEffect(false, Int(args[0]), Real(args[1]), Real(args[2]), Int(args[3]), Int(args[4]));
}
LX_FUNCTION(EffectCreateAbove) {
  CreateEffect(true, Int(args[0]), Real(args[1]), Real(args[2]), Int(args[3]), Int(args[4]));
}
LX_FUNCTION(EffectClear) { ClearEffects(); }

}  // namespace

// A hook is set only where it is still empty, so hooks already set elsewhere are kept and a second
// call changes nothing.
void InstallParticleHooks() {
  StepHooks& step = GetStepHooks();
  if (!step.update_particles) step.update_particles = UpdateAutomaticParticleSystems;
  RParticleDrawHooks& draw = ParticleDrawHooks();
  if (!draw.depth_below) draw.depth_below = ParticleDepthBelow;
  if (!draw.draw_at) draw.draw_at = DrawParticleSystemsAt;
  RoomHooks& room = GetRoomHooks();
  if (!room.clear_effects) room.clear_effects = ClearEffects;
  if (!room.game_end) room.game_end = DestroyAllParticles;
}

// Systems and types go first; the effect ids are then reset so they are not taken for live ids
// later.
void DestroyAllParticles() {
  DestroyAllParticleSystems();
  DestroyAllParticleTypes();
  ForgetEffects();
}

void RegisterParticleFunctions() {
  // The hooks are installed before any function can be called.
  InstallParticleHooks();

  RegisterFunction("part_type_create", PartTypeCreate, 0);
  RegisterFunction("part_type_destroy", PartTypeDestroy, 1);
  RegisterFunction("part_type_exists", PartTypeExists, 1);
  RegisterFunction("part_type_clear", PartTypeClear, 1);
  RegisterFunction("part_type_shape", PartTypeShape, 2);
  RegisterFunction("part_type_sprite", PartTypeSprite, 5);
  RegisterFunction("part_type_size", PartTypeSize, 5);
  RegisterFunction("part_type_scale", PartTypeScale, 3);
  RegisterFunction("part_type_life", PartTypeLife, 3);
  RegisterFunction("part_type_step", PartTypeStep, 3);
  RegisterFunction("part_type_death", PartTypeDeath, 3);
  RegisterFunction("part_type_speed", PartTypeSpeed, 5);
  RegisterFunction("part_type_direction", PartTypeDirection, 5);
  RegisterFunction("part_type_orientation", PartTypeOrientation, 6);
  RegisterFunction("part_type_gravity", PartTypeGravity, 3);
  RegisterFunction("part_type_color_mix", PartTypeColorMix, 3);
  RegisterFunction("part_type_color_rgb", PartTypeColorRgb, 7);
  RegisterFunction("part_type_color_hsv", PartTypeColorHsv, 7);
  RegisterFunction("part_type_color1", PartTypeColor1, 2);
  RegisterFunction("part_type_color2", PartTypeColor2, 3);
  RegisterFunction("part_type_color3", PartTypeColor3, 4);
  // part_type_color is a second name for the three-colour form, as part_type_alpha is for three
  // alphas.
  RegisterFunction("part_type_color", PartTypeColor3, 4);
  RegisterFunction("part_type_alpha1", PartTypeAlpha1, 2);
  RegisterFunction("part_type_alpha2", PartTypeAlpha2, 3);
  RegisterFunction("part_type_alpha3", PartTypeAlpha3, 4);
  RegisterFunction("part_type_alpha", PartTypeAlpha3, 4);
  RegisterFunction("part_type_blend", PartTypeBlend, 2);

  RegisterFunction("part_system_create", PartSystemCreate, 0);
  RegisterFunction("part_system_destroy", PartSystemDestroy, 1);
  RegisterFunction("part_system_exists", PartSystemExists, 1);
  RegisterFunction("part_system_clear", PartSystemClear, 1);
  RegisterFunction("part_system_draw_order", PartSystemDrawOrder, 2);
  RegisterFunction("part_system_depth", PartSystemDepth, 2);
  RegisterFunction("part_system_position", PartSystemPosition, 3);
  RegisterFunction("part_system_automatic_update", PartSystemAutomaticUpdate, 2);
  RegisterFunction("part_system_automatic_draw", PartSystemAutomaticDraw, 2);
  RegisterFunction("part_system_update", PartSystemUpdate, 1);
  RegisterFunction("part_system_drawit", PartSystemDrawit, 1);

  RegisterFunction("part_particles_create", PartParticlesCreate, 5);
  RegisterFunction("part_particles_create_color", PartParticlesCreateColor, 6);
  RegisterFunction("part_particles_clear", PartParticlesClear, 1);
  RegisterFunction("part_particles_count", PartParticlesCount, 1);

  // Each family's shared five functions are registered before its own setters.
  Family<kEmitters>::Register("part_emitter_");
  RegisterFunction("part_emitter_region", PartEmitterRegion, 8);
  RegisterFunction("part_emitter_burst", PartEmitterBurst, 4);
  RegisterFunction("part_emitter_stream", PartEmitterStream, 4);
  Family<kAttractors>::Register("part_attractor_");
  RegisterFunction("part_attractor_position", PartAttractorPosition, 4);
  RegisterFunction("part_attractor_force", PartAttractorForce, 6);
  Family<kDestroyers>::Register("part_destroyer_");
  RegisterFunction("part_destroyer_region", PartDestroyerRegion, 7);
  Family<kDeflectors>::Register("part_deflector_");
  RegisterFunction("part_deflector_region", PartDeflectorRegion, 6);
  RegisterFunction("part_deflector_kind", PartDeflectorKind, 3);
  RegisterFunction("part_deflector_friction", PartDeflectorFriction, 3);
  Family<kChangers>::Register("part_changer_");
  RegisterFunction("part_changer_region", PartChangerRegion, 7);
  RegisterFunction("part_changer_types", PartChangerTypes, 4);
  RegisterFunction("part_changer_kind", PartChangerKind, 3);

  // Both effect functions take kind, x, y, size and colour and differ only in which system they
  // use.
  RegisterFunction("effect_create_below", EffectCreateBelow, 5);
  RegisterFunction("effect_create_above", EffectCreateAbove, 5);
  RegisterFunction("effect_clear", EffectClear, 0);
}

}  // namespace lx
