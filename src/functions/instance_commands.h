// The instance commands of game code: create, copy, change and destroy
// instances, change their sprite, and (de)activate them.
#pragma once

#include <cstdint>

namespace lx {

class CInstance;

void RegisterInstanceCommands();

// The same operations for the action functions.
// A new instance of `object` at (x, y) in the current room, its create event
// performed; nullptr (after the report) when the object does not exist.
CInstance* CreateInstance(double x, double y, int32_t object);
// Performs the destroy event (once) and marks the instance deleted.
void DestroyInstance(CInstance* instance);
// Turns the instance into one of `object`, keeping its id; the new instance,
// or nullptr (after the report) when the object does not exist.
CInstance* ChangeInstance(CInstance* instance, int32_t object, bool perform_events);

}  // namespace lx
