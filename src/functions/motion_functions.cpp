/*
 * Binds the mp_ game functions to the motion-planning code. Each handler converts its real
 * arguments: flags are true from 0.5 up, and whole numbers come from rounding. It then builds the
 * obstacle selection, checks that the instance, path or grid it needs exists, and answers success
 * as 1 or 0. Grids are created, looked up and destroyed by number through CreateGrid, GetGrid and
 * DestroyGrid. mp_grid_draw paints through a drawer kept in a function-local static, which the
 * drawing layer fills with SetGridRectangleDrawer.
 */
#include "functions/motion_functions.h"

#include <memory>

#include "code/error.h"
#include "data/game_data.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "world/instance.h"
#include "world/motion_grid.h"
#include "world/motion_planning.h"

namespace lx {

namespace {

constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 32768;

// Starts as an empty std::function, which GridDrawFn's check treats as no drawer.
GridRectangleDrawer& Drawer() {
  static GridRectangleDrawer drawer;
  return drawer;
}

double Real(const RValue* args, int i) { return args[i].real(); }
bool Flag(const RValue* args, int i) { return args[i].real() >= 0.5; }
int64_t Whole(const RValue* args, int i) { return RoundToInt64(args[i].real()); }

// Obstacle selection: the fixed selector -3 with the check_all flag from the argument, or the
// selector given by the game with check_all always true.
RObstacles AllOf(bool check_all) { return {-3, check_all}; }
RObstacles ObjectsOf(int64_t selector) { return {selector, true}; }

// The path argument, or a report when it names no path.
CPath* TargetPath(const RValue& arg) {
  CPath* path = GetGameData().paths.Get(RoundToInt64(arg.real()));
  if (!path) ReportErrorInContext("Trying to assign to a non-existing path.", false);
  return path;
}

void SetBool(RValue& result, bool value) { result.SetReal(value ? 1 : 0); }

LX_FUNCTION(LinearStepFn) {
  if (self) {
    SetBool(result,
            LinearStep(*self, Real(args, 0), Real(args, 1), Real(args, 2), AllOf(Flag(args, 3))));
  }
}
LX_FUNCTION(LinearStepObjectFn) {
  if (self) {
    SetBool(result, LinearStep(*self, Real(args, 0), Real(args, 1), Real(args, 2),
                               ObjectsOf(Whole(args, 3))));
  }
}
LX_FUNCTION(PotentialSettingsFn) {
  SetPotentialSettings(Real(args, 0), Real(args, 1), Real(args, 2), Flag(args, 3));
}
LX_FUNCTION(PotentialStepFn) {
  if (self) {
    SetBool(result, PotentialStep(*self, Real(args, 0), Real(args, 1), Real(args, 2),
                                  AllOf(Flag(args, 3))));
  }
}
LX_FUNCTION(PotentialStepObjectFn) {
  if (self) {
    SetBool(result, PotentialStep(*self, Real(args, 0), Real(args, 1), Real(args, 2),
                                  ObjectsOf(Whole(args, 3))));
  }
}

void LinearPathCall(CInstance* self, RValue& result, RValue* args, const RObstacles& avoid) {
  // The path is looked up, and a missing one reported, before self is tested.
  CPath* path = TargetPath(args[0]);
  if (!path || !self) return;
  SetBool(result, LinearPath(*self, *path, Real(args, 1), Real(args, 2), Real(args, 3), avoid));
}
LX_FUNCTION(LinearPathFn) { LinearPathCall(self, result, args, AllOf(Flag(args, 4))); }
LX_FUNCTION(LinearPathObjectFn) { LinearPathCall(self, result, args, ObjectsOf(Whole(args, 4))); }

void PotentialPathCall(CInstance* self, RValue& result, RValue* args, const RObstacles& avoid) {
  CPath* path = TargetPath(args[0]);
  if (!path || !self) return;
  SetBool(result, PotentialPath(*self, *path, Real(args, 1), Real(args, 2), Real(args, 3),
                                Real(args, 4), avoid));
}
LX_FUNCTION(PotentialPathFn) { PotentialPathCall(self, result, args, AllOf(Flag(args, 5))); }
LX_FUNCTION(PotentialPathObjectFn) {
  PotentialPathCall(self, result, args, ObjectsOf(Whole(args, 5)));
}

LX_FUNCTION(GridCreateFn) {
  // The grid is handed over as a unique_ptr, and the answer is the number CreateGrid returns for
  // it.
  result.SetReal(
      CreateGrid(std::make_unique<CGrid>(Whole(args, 0), Whole(args, 1), Whole(args, 2),
                                         Whole(args, 3), Whole(args, 4), Whole(args, 5))));
}
LX_FUNCTION(GridDestroyFn) { DestroyGrid(Whole(args, 0)); }
LX_FUNCTION(GridClearAllFn) {
  if (CGrid* grid = GetGrid(Whole(args, 0))) grid->ClearAll();
}
LX_FUNCTION(GridClearCellFn) {
  // Clearing sets a cell to 0; adding sets it to CGrid::kForbidden.
  if (CGrid* grid = GetGrid(Whole(args, 0))) grid->SetCell(Whole(args, 1), Whole(args, 2), 0);
}
LX_FUNCTION(GridClearRectangleFn) {
  if (CGrid* grid = GetGrid(Whole(args, 0))) {
    grid->SetRectangle(Whole(args, 1), Whole(args, 2), Whole(args, 3), Whole(args, 4), 0);
  }
}
LX_FUNCTION(GridAddCellFn) {
  if (CGrid* grid = GetGrid(Whole(args, 0))) {
    grid->SetCell(Whole(args, 1), Whole(args, 2), CGrid::kForbidden);
  }
}
LX_FUNCTION(GridAddRectangleFn) {
  if (CGrid* grid = GetGrid(Whole(args, 0))) {
    grid->SetRectangle(Whole(args, 1), Whole(args, 2), Whole(args, 3), Whole(args, 4),
                       CGrid::kForbidden);
  }
}
LX_FUNCTION(GridAddInstancesFn) {
  CGrid* grid = GetGrid(Whole(args, 0));
  if (!grid) return;
  int64_t selector = Whole(args, 1);
  // -1 and -2 are replaced by the ids of self and other; when that instance is absent nothing is
  // added.
  if (selector == -1 || selector == -2) {
    CInstance* inst = selector == -1 ? self : other;
    if (!inst) return;
    selector = inst->id;
  }
  GridAddInstances(*grid, selector, Flag(args, 2));
}
LX_FUNCTION(GridPathFn) {
  CGrid* grid = GetGrid(Whole(args, 0));
  if (!grid) return;
  CPath* path = TargetPath(args[1]);
  if (!path) return;
  SetBool(result, grid->FindPath(*path, Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                                 Flag(args, 6)));
}
LX_FUNCTION(GridDrawFn) {
  CGrid* grid = GetGrid(Whole(args, 0));
  if (!grid || !Drawer()) return;
  // Walks column by column. Cell (c, r) spans from left + c * cell_width to that plus cell_width -
  // 1, so with left 0 and width 32 column 2 covers x 64 to 95. Forbidden cells are drawn kRed, all
  // others kGreen.
  for (int64_t c = 0; c < grid->hcells; ++c) {
    for (int64_t r = 0; r < grid->vcells; ++r) {
      const double x = static_cast<double>(c) * grid->cell_width + grid->left;
      const double y = static_cast<double>(r) * grid->cell_height + grid->top;
      Drawer()(x, y, x + grid->cell_width - 1, y + grid->cell_height - 1,
               grid->Cell(c, r) == CGrid::kForbidden ? kRed : kGreen);
    }
  }
}

}  // namespace

// Replaces any earlier drawer; an empty function turns drawing off again.
void SetGridRectangleDrawer(GridRectangleDrawer drawer) { Drawer() = std::move(drawer); }

void RegisterMotionFunctions() {
  RegisterFunction("mp_linear_step", LinearStepFn, 4);
  RegisterFunction("mp_linear_step_object", LinearStepObjectFn, 4);
  RegisterFunction("mp_potential_settings", PotentialSettingsFn, 4);
  RegisterFunction("mp_potential_step", PotentialStepFn, 4);
  RegisterFunction("mp_potential_step_object", PotentialStepObjectFn, 4);
  RegisterFunction("mp_linear_path", LinearPathFn, 5);
  RegisterFunction("mp_linear_path_object", LinearPathObjectFn, 5);
  RegisterFunction("mp_potential_path", PotentialPathFn, 6);
  RegisterFunction("mp_potential_path_object", PotentialPathObjectFn, 6);
  RegisterFunction("mp_grid_create", GridCreateFn, 6);
  RegisterFunction("mp_grid_destroy", GridDestroyFn, 1);
  RegisterFunction("mp_grid_clear_all", GridClearAllFn, 1);
  RegisterFunction("mp_grid_clear_cell", GridClearCellFn, 3);
  RegisterFunction("mp_grid_clear_rectangle", GridClearRectangleFn, 5);
  RegisterFunction("mp_grid_add_cell", GridAddCellFn, 3);
  RegisterFunction("mp_grid_add_rectangle", GridAddRectangleFn, 5);
  RegisterFunction("mp_grid_add_instances", GridAddInstancesFn, 3);
  RegisterFunction("mp_grid_path", GridPathFn, 7);
  RegisterFunction("mp_grid_draw", GridDrawFn, 1);
}

}  // namespace lx
