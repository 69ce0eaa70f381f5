// Compiling the actions of objects, and adding code to events at run time.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

class CAction;
class CEvent;

// Compiles every action of every object (objects in index order, event
// types 0..10, events in number order) with the current-event record naming
// each action, so that a compile error names its place. Stops at the first
// failure, which has been reported as fatal.
bool CompileObjectActions();

// Compiles the event's actions in order, setting the action index of the
// current-event record (the caller sets the rest); false at the first
// failure.
bool CompileEventActions(CEvent& event);

// The action at `index`, nullptr when out of range.
CAction* EventActionAt(CEvent& event, int32_t index);

// Appends a code action holding `code` and compiles it with the record set
// to (object, type, number); false when it does not compile (reported; the
// action is still appended and does nothing).
bool AppendCodeAction(CEvent& event, const std::string& code, int32_t object, int32_t type,
                      int32_t number);

}  // namespace lx
