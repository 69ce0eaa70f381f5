/*
 * Fills the function and variable registries. Each entry point checks its own static flag, so
 * later calls return at once and each registration runs only once per process.
 */
#include "functions/function_tables.h"

#include "code/constants.h"
#include "code/language_variables.h"
#include "functions/collision_functions.h"
#include "functions/data_structures.h"
#include "functions/date_functions.h"
#include "functions/debug_functions.h"
#include "functions/external_functions.h"
#include "functions/file_functions.h"
#include "functions/input_functions.h"
#include "functions/instance_commands.h"
#include "functions/math_functions.h"
#include "functions/misc_functions.h"
#include "functions/motion_functions.h"
#include "functions/path_functions.h"
#include "functions/room_commands.h"
#include "functions/save_functions.h"
#include "functions/string_functions.h"
#include "graphics/d3d_functions.h"
#include "graphics/draw_functions.h"
#include "graphics/surface_functions.h"
#include "graphics/text_functions.h"
#include "graphics/window_functions.h"
#include "multiplayer/mplay_functions.h"
#include "particles/particle_functions.h"
#include "sound/sound_functions.h"
#include "world/builtin_global_variables.h"
#include "world/builtin_instance_variables.h"

namespace lx {

void RegisterAllFunctions() {
  // The flag is set before anything is registered, so a nested call during registration returns
  // instead of registering a second time.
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
  RegisterSaveFunctions();
  RegisterMiscFunctions();
  RegisterDateFunctions();
  RegisterWindowFunctions();
  RegisterDrawFunctions();
  RegisterSurfaceFunctions();
  RegisterTextFunctions();
  RegisterD3dFunctions();
  RegisterFileFunctions();
  RegisterMultiplayerFunctions();
  RegisterSoundFunctions();
  RegisterExternalFunctions();
  RegisterParticleFunctions();
  RegisterInputFunctions();
}

void RegisterAllVariables() {
  static bool done = false;
  if (done) return;
  done = true;
  // The order fixes the ids: the instance variables, then the global ones.
  RegisterInstanceVariables();
  // Argument variables come between the instance and the global ones, and error variables come
  // last, so their ids follow that same order.
  RegisterArgumentVariables();
  RegisterGlobalVariables();
  RegisterErrorVariables();
}

void InitialiseLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  // Variables are registered first, then functions, then the built-in constants.
  RegisterAllVariables();
  RegisterAllFunctions();
  DefineBuiltinConstants();
}

}  // namespace lx
