/*
 * Defines the getters and setters of the built-in variables that belong to one instance, and
 * registers them in table order. Every accessor takes the instance, an array index and a value,
 * and returns false only when there is no instance. Plain fields are read and written through
 * member pointers. Fields with dependents go through the instance's own accessor and setter
 * methods: position, speeds, direction, sprite, scales, angle, mask and path position. The
 * static_assert ties the table's length to kInstanceVariableCount.
 */
#include "world/builtin_instance_variables.h"

#include <cstdint>

#include "code/variables.h"
#include "data/game_data.h"
#include "functions/rounding.h"
#include "world/instance.h"
#include "world/sprite.h"

namespace lx {

namespace {

// The setters' conversions: integers round halves to even, flags are true
// from a rounded 1 (so 0.5 is false and 0.6 true). A string counts as 0.
inline int32_t AsInt(const RValue& v) { return RoundToInt32(v.real()); }
inline bool AsBool(const RValue& v) { return RoundHalfEven(v.real()) >= 1; }

// Getters and setters for plain fields, and for fields behind an accessor
// and a setter that keeps the dependent fields right. Each is one direct
// access: x and y are read and written in every step of every game.
template <double CInstance::*F>
bool GetRealField(CInstance* i, int, RValue& out) {
  // Without an instance the access fails, for example when a built-in such as x is read with no
  // instance to read it from.
  if (!i) return false;
  out.SetReal(i->*F);
  return true;
}
template <double CInstance::*F>
bool SetRealField(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  i->*F = v.real();
  return true;
}
template <int32_t CInstance::*F>
bool GetIntField(CInstance* i, int, RValue& out) {
  if (!i) return false;
  out.SetReal(i->*F);
  return true;
}
template <int32_t CInstance::*F>
bool SetIntField(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  // AsInt rounds halves to even: 2.5 stores 2 and 3.5 stores 4.
  i->*F = AsInt(v);
  return true;
}
template <bool CInstance::*F>
bool GetBoolField(CInstance* i, int, RValue& out) {
  if (!i) return false;
  out.SetReal(i->*F ? 1 : 0);
  return true;
}
template <bool CInstance::*F>
bool SetBoolField(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  i->*F = AsBool(v);
  return true;
}

// Calls a const accessor through a member-function pointer, for values the instance keeps behind
// accessors.
template <double (CInstance::*F)() const>
bool GetRealOf(CInstance* i, int, RValue& out) {
  if (!i) return false;
  out.SetReal((i->*F)());
  return true;
}
template <int32_t (CInstance::*F)() const>
bool GetIntOf(CInstance* i, int, RValue& out) {
  if (!i) return false;
  out.SetReal((i->*F)());
  return true;
}
template <void (CInstance::*F)(double)>
bool SetRealVia(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  (i->*F)(v.real());
  return true;
}
template <void (CInstance::*F)(int32_t)>
bool SetIntVia(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  (i->*F)(AsInt(v));
  return true;
}

// alarm[i]: an index outside 0..11 means alarm 0.
int AlarmSlot(int index) { return index >= 0 && index < CInstance::kAlarmCount ? index : 0; }

bool GetAlarm(CInstance* i, int index, RValue& out) {
  if (!i) return false;
  // alarm[12] and alarm[-1] both read alarm 0.
  out.SetReal(i->GetAlarm(AlarmSlot(index)));
  return true;
}
bool SetAlarm(CInstance* i, int index, const RValue& v) {
  if (!i) return false;
  i->SetAlarm(AlarmSlot(index), AsInt(v));
  return true;
}

// -1 while animating, else the image it stopped on.
bool GetImageSingle(CInstance* i, int, RValue& out) {
  if (!i) return false;
  // Any nonzero speed, negative included, reads -1.
  out.SetReal(i->image_speed != 0 ? -1 : i->image_index);
  return true;
}
bool SetImageSingle(CInstance* i, int, const RValue& v) {
  if (!i) return false;
  const double image = v.real();
  // A value of 0 or more freezes on that image: image_single = 3 sets image_index to 3 and speed
  // to 0. A negative value resumes with speed 1 and leaves image_index as it was.
  if (image >= 0) {
    i->image_index = image;
    i->image_speed = 0;
  } else {
    i->image_speed = 1;
  }
  return true;
}

// The sprite's size and origin scaled like the instance; 0 without one.
const CSprite* SpriteOf(const CInstance& i) { return GetGameData().sprites.Get(i.sprite_index()); }

bool GetSpriteWidth(CInstance* i, int, RValue& out) {
  if (!i) return false;
  const CSprite* s = SpriteOf(*i);
  // Scaled by image_xscale with its sign: a 32-wide sprite at xscale -2 reads -64. Without a
  // sprite the value is 0.
  out.SetReal(s ? s->width * i->image_xscale() : 0.0);
  return true;
}
bool GetSpriteHeight(CInstance* i, int, RValue& out) {
  if (!i) return false;
  const CSprite* s = SpriteOf(*i);
  out.SetReal(s ? s->height * i->image_yscale() : 0.0);
  return true;
}
bool GetSpriteXoffset(CInstance* i, int, RValue& out) {
  if (!i) return false;
  const CSprite* s = SpriteOf(*i);
  // The origin is scaled the same way; an xorigin of 8 at xscale 0.5 reads 4.
  out.SetReal(s ? s->xorigin * i->image_xscale() : 0.0);
  return true;
}
bool GetSpriteYoffset(CInstance* i, int, RValue& out) {
  if (!i) return false;
  const CSprite* s = SpriteOf(*i);
  out.SetReal(s ? s->yorigin * i->image_yscale() : 0.0);
  return true;
}

// A null set marks the variable as read-only at registration.
struct Entry {
  const char* name;
  BuiltinGetter get;
  BuiltinSetter set;
};

// The order fixes the ids.
const Entry kEntries[] = {
    {"x", GetRealOf<&CInstance::x>, SetRealVia<&CInstance::SetX>},
    {"y", GetRealOf<&CInstance::y>, SetRealVia<&CInstance::SetY>},
    {"xprevious", GetRealField<&CInstance::xprevious>, SetRealField<&CInstance::xprevious>},
    {"yprevious", GetRealField<&CInstance::yprevious>, SetRealField<&CInstance::yprevious>},
    {"xstart", GetRealField<&CInstance::xstart>, SetRealField<&CInstance::xstart>},
    {"ystart", GetRealField<&CInstance::ystart>, SetRealField<&CInstance::ystart>},
    {"hspeed", GetRealOf<&CInstance::hspeed>, SetRealVia<&CInstance::SetHspeed>},
    {"vspeed", GetRealOf<&CInstance::vspeed>, SetRealVia<&CInstance::SetVspeed>},
    {"direction", GetRealOf<&CInstance::direction>, SetRealVia<&CInstance::SetDirection>},
    {"speed", GetRealOf<&CInstance::speed>, SetRealVia<&CInstance::SetSpeed>},
    {"friction", GetRealField<&CInstance::friction>, SetRealField<&CInstance::friction>},
    {"gravity", GetRealField<&CInstance::gravity>, SetRealField<&CInstance::gravity>},
    {"gravity_direction", GetRealField<&CInstance::gravity_direction>,
     SetRealField<&CInstance::gravity_direction>},
    {"object_index", GetIntField<&CInstance::object_index>, nullptr},
    {"id", GetIntField<&CInstance::id>, nullptr},
    {"alarm", GetAlarm, SetAlarm},
    {"solid", GetBoolField<&CInstance::solid>, SetBoolField<&CInstance::solid>},
    {"visible", GetBoolField<&CInstance::visible>, SetBoolField<&CInstance::visible>},
    {"persistent", GetBoolField<&CInstance::persistent>, SetBoolField<&CInstance::persistent>},
    {"depth", GetRealField<&CInstance::depth>, SetRealField<&CInstance::depth>},
    {"bbox_left", GetIntOf<&CInstance::bbox_left>, nullptr},
    {"bbox_right", GetIntOf<&CInstance::bbox_right>, nullptr},
    {"bbox_top", GetIntOf<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", GetIntOf<&CInstance::bbox_bottom>, nullptr},
    {"sprite_index", GetIntOf<&CInstance::sprite_index>, SetIntVia<&CInstance::SetSprite>},
    {"image_index", GetRealField<&CInstance::image_index>, SetRealField<&CInstance::image_index>},
    {"image_single", GetImageSingle, SetImageSingle},
    {"image_number", GetIntOf<&CInstance::ImageCount>, nullptr},
    {"sprite_width", GetSpriteWidth, nullptr},
    {"sprite_height", GetSpriteHeight, nullptr},
    {"sprite_xoffset", GetSpriteXoffset, nullptr},
    {"sprite_yoffset", GetSpriteYoffset, nullptr},
    {"image_xscale", GetRealOf<&CInstance::image_xscale>, SetRealVia<&CInstance::SetImageXscale>},
    {"image_yscale", GetRealOf<&CInstance::image_yscale>, SetRealVia<&CInstance::SetImageYscale>},
    {"image_angle", GetRealOf<&CInstance::image_angle>, SetRealVia<&CInstance::SetImageAngle>},
    {"image_alpha", GetRealField<&CInstance::image_alpha>, SetRealField<&CInstance::image_alpha>},
    {"image_blend", GetIntField<&CInstance::image_blend>, SetIntField<&CInstance::image_blend>},
    {"image_speed", GetRealField<&CInstance::image_speed>, SetRealField<&CInstance::image_speed>},
    {"mask_index", GetIntOf<&CInstance::mask_index>, SetIntVia<&CInstance::SetMask>},
    {"path_index", GetIntField<&CInstance::path_index>, nullptr},
    {"path_position", GetRealOf<&CInstance::path_position>,
     SetRealVia<&CInstance::SetPathPosition>},
    {"path_positionprevious", GetRealOf<&CInstance::path_positionprevious>,
     SetRealVia<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GetRealField<&CInstance::path_speed>, SetRealField<&CInstance::path_speed>},
    {"path_scale", GetRealField<&CInstance::path_scale>, SetRealField<&CInstance::path_scale>},
    {"path_orientation", GetRealField<&CInstance::path_orientation>,
     SetRealField<&CInstance::path_orientation>},
    {"path_endaction", GetIntField<&CInstance::path_endaction>,
     SetIntField<&CInstance::path_endaction>},
    {"timeline_index", GetIntField<&CInstance::timeline_index>,
     SetIntField<&CInstance::timeline_index>},
    {"timeline_position", GetRealField<&CInstance::timeline_position>,
     SetRealField<&CInstance::timeline_position>},
    {"timeline_speed", GetRealField<&CInstance::timeline_speed>,
     SetRealField<&CInstance::timeline_speed>},
};
// Adding or removing a table entry without changing kInstanceVariableCount stops the build.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kInstanceVariableCount);

}  // namespace

// Each registration takes the next id in table order, and the writable flag follows from whether a
// setter is present.
void RegisterInstanceVariables() {
  for (const Entry& e : kEntries) {
    RegisterBuiltinVariable(e.name, e.get, e.set, e.set != nullptr);
  }
}

}  // namespace lx
