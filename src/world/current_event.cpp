/*
 * Keeps one shared current-event record, which error messages read through an installed context
 * provider. The first call to CurrentEvent installs that provider; CurrentEventScope copies the
 * record, overwrites it for an event and copies the old one back when it ends.
 */
#include "world/current_event.h"

#include "code/error.h"
#include "data/game_data.h"
#include "world/event_names.h"

namespace lx {

namespace {

// Returns false while no event is active. Time-line moments report their step and time line, other
// events their event and object names.
bool ProvideContext(EventContext& context) {
  const RCurrentEvent& e = CurrentEvent();
  if (!e.active) return false;
  context.action_index = e.action_index;
  context.time_line = e.type == kTimeLineEventType;
  if (context.time_line) {
    context.step = e.number;
    context.time_line_name = GetGameData().timelines.Name(e.object_index);
  } else {
    context.event_name = EventDisplayName(e.type, e.number);
    context.object_name = GetGameData().objects.Name(e.object_index);
  }
  return true;
}

RCurrentEvent& Record() {
  static RCurrentEvent record;
  return record;
}

}  // namespace

void InstallEventContext() { SetEventContextProvider(ProvideContext); }

RCurrentEvent& CurrentEvent() {
  // Runs once, on the first call only.
  static const bool installed = [] {
    InstallEventContext();
    return true;
  }();
  (void)installed;
  return Record();
}

// saved_ copies the record before it is overwritten, and action_index starts over at 0.
CurrentEventScope::CurrentEventScope(int32_t object_index, int32_t type, int32_t number)
    : saved_(CurrentEvent()) {
  RCurrentEvent& e = CurrentEvent();
  e.active = true;
  e.object_index = object_index;
  e.type = type;
  e.number = number;
  e.action_index = 0;
}

CurrentEventScope::~CurrentEventScope() { CurrentEvent() = saved_; }

}  // namespace lx
