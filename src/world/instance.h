// CInstance: one live copy of an object in the current room, with its own
// variables. Only what game code needs to address it is here so far.
#pragma once

#include <cstdint>

#include "code/variables.h"

namespace lx {

class CInstance {
 public:
  CInstance(int32_t instance_id, int32_t object) : id(instance_id), object_index(object) {}

  int32_t id;
  int32_t object_index;
  // Destroyed; stays in the room's list until the next purge.
  bool deleted = false;
  CVariableList variables;
};

}  // namespace lx
