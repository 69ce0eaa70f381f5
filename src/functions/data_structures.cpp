/*
 * Ties every kind of game-code container together: registration installs ds_set_precision and then
 * each kind's functions, and freeing empties every kind's table and resets the comparison
 * precision.
 */
#include "functions/data_structures.h"

#include "code/error.h"
#include "functions/ds_grid.h"
#include "functions/ds_list.h"
#include "functions/ds_map.h"
#include "functions/ds_priority.h"
#include "functions/ds_queue.h"
#include "functions/ds_stack.h"
#include "functions/ds_table.h"
#include "functions/handler.h"
#include "functions/value_compare.h"

namespace lx {

void ReportMissingDataStructure() {
  ReportErrorInContext("Data structure with index does not exist.", false);
}

namespace {
LX_FUNCTION(SetPrecision) { SetComparePrecision(args[0].real()); }
}  // namespace

void RegisterDataStructureFunctions() {
  // The static flag makes any later call return at once, so no function name is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFunction("ds_set_precision", SetPrecision, 1);
  RegisterStackFunctions();
  RegisterQueueFunctions();
  RegisterListFunctions();
  RegisterMapFunctions();
  RegisterPriorityFunctions();
  RegisterGridFunctions();
}

void FreeAllDataStructures() {
  Stacks().DestroyAll();
  Queues().DestroyAll();
  Lists().DestroyAll();
  Maps().DestroyAll();
  Priorities().DestroyAll();
  Grids().DestroyAll();
  // Precision is one setting shared by every kind, so it is reset along with the containers.
  SetComparePrecision(kDefaultComparePrecision);
}

}  // namespace lx
