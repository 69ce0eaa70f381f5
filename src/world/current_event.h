// The current-event record: which event (or time-line moment) is being
// performed and which of its actions runs. Dispatch saves and restores it
// around every event, so nested events leave the outer record intact;
// built-in variables and error messages read it.
#pragma once

#include <cstdint>

namespace lx {

// Event type of a time-line moment.
constexpr int32_t kTimeLineEventType = 100000;

struct RCurrentEvent {
  // False outside events: error messages then carry no event context.
  bool active = false;
  // The object whose event list holds the event, or the time line.
  int32_t object_index = -1;
  int32_t type = 0;
  // The event number, or the time-line moment's step.
  int32_t number = 0;
  // The action being executed or compiled, counted from 0.
  int32_t action_index = 0;
};

// The record. The first use also makes error messages read it.
RCurrentEvent& CurrentEvent();
// Makes error messages name the event of the record (again, should anything
// have replaced the provider).
void InstallEventContext();

// Sets the record for a scope and puts the previous one back at its end.
class CurrentEventScope {
 public:
  CurrentEventScope(int32_t object_index, int32_t type, int32_t number);
  ~CurrentEventScope();
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

 private:
  RCurrentEvent saved_;
};

}  // namespace lx
