/*
 * Compiles event actions while the current-event record names the action being compiled, either
 * for every object in the game data or for one appended action. A CurrentEventScope sets object,
 * type and number for each event, and CompileEventActions fills in the action index before each
 * compile.
 */
#include "world/object_actions.h"

#include "code/actions.h"
#include "data/game_data.h"
#include "world/current_event.h"
#include "world/object.h"

namespace lx {

bool CompileEventActions(CEvent& event) {
  for (size_t i = 0; i < event.actions.size(); ++i) {
    // The index is set before compiling, so that a report made during CompileAction names this
    // action.
    CurrentEvent().action_index = static_cast<int32_t>(i);
    if (!CompileAction(*event.actions[i])) return false;
  }
  return true;
}

bool CompileObjectActions() {
  ResourceList<CObject>& objects = GetGameData().objects;
  for (int32_t o = 0; o < objects.Count(); ++o) {
    CObject* object = objects.Get(o);
    // Empty object slots are skipped.
    if (!object) continue;
    for (int32_t type = 0; type < kEventTypeCount; ++type) {
      for (auto& [number, event] : object->events[type]) {
        CurrentEventScope scope(o, type, number);
        if (!CompileEventActions(event)) return false;
      }
    }
  }
  return true;
}

CAction* EventActionAt(CEvent& event, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= event.actions.size()) return nullptr;
  return event.actions[index].get();
}

bool AppendCodeAction(CEvent& event, const std::string& code, int32_t object, int32_t type,
                      int32_t number) {
  event.actions.push_back(CreateCodeAction(code));
  CurrentEventScope scope(object, type, number);
  // The new action is last, so its index is size - 1.
  CurrentEvent().action_index = static_cast<int32_t>(event.actions.size()) - 1;
  return CompileAction(*event.actions.back());
}

}  // namespace lx
