/*
 * Reads and writes objects and their events through a stream, and looks up or creates event slots.
 * An event is stored as a version tag, a count and that many actions. An object is stored as a
 * version tag, its fields, and for each event type up to the last one a list of event numbers,
 * each followed by its event and ended by a negative number. Read first resets the whole object,
 * so a failed read leaves only what was read before the failure.
 */
#include "world/object.h"

#include "data/stream.h"

namespace lx {

bool CEvent::Read(CStream& s) {
  actions.clear();
  // The actions are cleared before the version test, so a wrong version leaves an event with no
  // actions.
  if (s.ReadInt() != kVersion) return false;
  int32_t count = s.ReadInt();
  // A count of 0 or less reads no actions.
  for (int32_t i = 0; i < count; ++i) {
    auto action = std::make_unique<CAction>();
    if (!action->Read(s)) return false;
    actions.push_back(std::move(action));
  }
  return true;
}

void CEvent::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(static_cast<int32_t>(actions.size()));
  for (const auto& action : actions) action->Write(s);
}

CEvent* CObject::FindEvent(int32_t type, int32_t number) {
  if (type < 0 || type >= kEventTypeCount) return nullptr;
  auto it = events[type].find(number);
  return it == events[type].end() ? nullptr : &it->second;
}

const CEvent* CObject::FindEvent(int32_t type, int32_t number) const {
  // Reuses the non-const lookup, which only calls find and never inserts.
  return const_cast<CObject*>(this)->FindEvent(type, number);
}

CEvent* CObject::EventSlot(int32_t type, int32_t number) {
  if (type < 0 || type >= kEventTypeCount || number < 0) return nullptr;
  // Here operator[] inserts an empty event when the number is missing, which FindEvent never does.
  return &events[type][number];
}

bool CObject::Read(CStream& s) {
  *this = CObject();
  int32_t version = s.ReadInt();
  if (version != kVersion && version != kOldVersion) return false;
  sprite = s.ReadInt();
  solid = s.ReadBool();
  visible = s.ReadBool();
  depth = s.ReadInt();
  persistent = s.ReadBool();
  parent = s.ReadInt();
  mask = s.ReadInt();
  // Version 400 has no last-type field and holds types 0 through kEventDraw.
  int32_t last_type = version == kVersion ? s.ReadInt() : kEventDraw;
  // A negative last type reads no events.
  if (last_type >= kEventTypeCount) return false;
  for (int32_t type = 0; type <= last_type; ++type) {
    for (;;) {
      int32_t number = s.ReadInt();
      if (number < 0) break;
      // A number repeated within a type reads into the same slot, and the event's Read first drops
      // the actions it held.
      CEvent& event = events[type][number];
      if (!event.Read(s)) return false;
    }
  }
  return true;
}

void CObject::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(sprite);
  s.WriteBool(solid);
  s.WriteBool(visible);
  s.WriteInt(depth);
  s.WriteBool(persistent);
  s.WriteInt(parent);
  s.WriteInt(mask);
  // Every type up to 10 is written, each list ended by -1 even when it is empty.
  s.WriteInt(kEventTypeCount - 1);
  for (const auto& of_type : events) {
    for (const auto& [number, event] : of_type) {
      s.WriteInt(number);
      event.Write(s);
    }
    s.WriteInt(-1);
  }
}

}  // namespace lx
