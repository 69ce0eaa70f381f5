#include "functions/function_tables.h"

#include "code/constants.h"
#include "code/language_variables.h"
#include "functions/collision_functions.h"
#include "functions/data_structures.h"
#include "functions/debug_functions.h"
#include "functions/instance_commands.h"
#include "functions/math_functions.h"
#include "functions/motion_functions.h"
#include "functions/path_functions.h"
#include "functions/room_commands.h"
#include "functions/string_functions.h"

namespace lx {

void RegisterAllFunctions() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDebugFunctions();
  RegisterMathFunctions();
  RegisterStringFunctions();
  RegisterDataStructureFunctions();
  RegisterCollisionFunctions();
  RegisterPathFunctions();
  RegisterMotionFunctions();
  RegisterInstanceCommands();
  RegisterRoomCommands();
}

void RegisterAllVariables() {
  static bool done = false;
  if (done) return;
  done = true;
  // The instance variables (x, y, ...) come first, then the global ones.
  RegisterArgumentVariables();
  // room ... secure_mode go here, in their order.
  RegisterErrorVariables();
}

void InitialiseLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterAllVariables();
  RegisterAllFunctions();
  DefineBuiltinConstants();
}

}  // namespace lx
