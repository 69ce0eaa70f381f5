// CObject and CEvent: the blueprint of instances with its event lists, as
// stored in the game data. Dispatch and inheritance are added by the event
// module.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "code/action.h"

namespace lx {

class CStream;

// Event types.
enum : int32_t {
  kEventCreate = 0,
  kEventDestroy = 1,
  kEventAlarm = 2,
  kEventStep = 3,
  kEventCollision = 4,
  kEventKeyboard = 5,
  kEventMouse = 6,
  kEventOther = 7,
  kEventDraw = 8,
  kEventKeyPress = 9,
  kEventKeyRelease = 10,
};
constexpr int kEventTypeCount = 11;

// An ordered list of actions, owned by the event.
class CEvent {
 public:
  static constexpr int32_t kVersion = 400;

  std::vector<std::unique_ptr<CAction>> actions;

  void Clear() { actions.clear(); }
  // False for a wrong version or a failing action; truncation throws.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

class CObject {
 public:
  // The version written; 400 is also read (events of types 0..8 only).
  static constexpr int32_t kVersion = 430;
  static constexpr int32_t kOldVersion = 400;

  int32_t sprite = -1;
  bool solid = false;
  bool visible = true;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  // Sprite used as collision mask, -1: the sprite itself.
  int32_t mask = -1;
  // Per event type, the events by event number. Only numbers that were
  // stored or asked for have a slot, so a huge collision or key number costs
  // nothing; a slot may hold an event without actions.
  std::array<std::map<int32_t, CEvent>, kEventTypeCount> events;

  // The event at (type, number), or null when there is no such slot.
  CEvent* FindEvent(int32_t type, int32_t number);
  const CEvent* FindEvent(int32_t type, int32_t number) const;
  // The event at (type, number), created empty when missing; null for a type
  // outside 0..10 or a negative number.
  CEvent* EventSlot(int32_t type, int32_t number);

  // False for a wrong version, a last event type above 10, or a failing
  // event; truncation throws.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
