/*
 * Checks every data-structure function that takes an id. An id naming no live container of that
 * function's kind must give 0 and an error ending in kMissing, while id 0 must work. A second test
 * checks that each function is registered with one argument more than the table's count of
 * arguments after the id. Both tests walk kFunctions, and CallWithId builds each call from its
 * count. A function added to the table must accept 1 for each extra argument when given a valid
 * id.
 */
#include <string>

#include "code/function_registry.h"
#include "functions/ds_fixture.h"

namespace lx {
namespace {

using ::lx::testing::CallFunction;
using ::lx::testing::Describe;
using ::testing::EndsWith;

using DsMissing = DataStructureTest;

// Every function that takes an id, with arguments after the id.
struct Entry {
  const char* name;
  int extra;  // arguments after the id
};
// Each kind's destroy entry comes first, so the loop below can recreate slot 0 before the other
// functions of that kind run.
const Entry kFunctions[] = {
    {"ds_stack_destroy", 0},
    {"ds_stack_clear", 0},
    {"ds_stack_size", 0},
    {"ds_stack_empty", 0},
    {"ds_stack_push", 1},
    {"ds_stack_pop", 0},
    {"ds_stack_top", 0},
    {"ds_queue_destroy", 0},
    {"ds_queue_clear", 0},
    {"ds_queue_size", 0},
    {"ds_queue_empty", 0},
    {"ds_queue_enqueue", 1},
    {"ds_queue_dequeue", 0},
    {"ds_queue_head", 0},
    {"ds_queue_tail", 0},
    {"ds_list_destroy", 0},
    {"ds_list_clear", 0},
    {"ds_list_size", 0},
    {"ds_list_empty", 0},
    {"ds_list_add", 1},
    {"ds_list_insert", 2},
    {"ds_list_replace", 2},
    {"ds_list_delete", 1},
    {"ds_list_find_index", 1},
    {"ds_list_find_value", 1},
    {"ds_list_sort", 1},
    {"ds_map_destroy", 0},
    {"ds_map_clear", 0},
    {"ds_map_size", 0},
    {"ds_map_empty", 0},
    {"ds_map_add", 2},
    {"ds_map_replace", 2},
    {"ds_map_delete", 1},
    {"ds_map_exists", 1},
    {"ds_map_find_value", 1},
    {"ds_map_find_previous", 1},
    {"ds_map_find_next", 1},
    {"ds_map_find_first", 0},
    {"ds_map_find_last", 0},
    {"ds_priority_destroy", 0},
    {"ds_priority_clear", 0},
    {"ds_priority_size", 0},
    {"ds_priority_empty", 0},
    {"ds_priority_add", 2},
    {"ds_priority_change_priority", 2},
    {"ds_priority_find_priority", 1},
    {"ds_priority_delete_value", 1},
    {"ds_priority_delete_min", 0},
    {"ds_priority_find_min", 0},
    {"ds_priority_delete_max", 0},
    {"ds_priority_find_max", 0},
    {"ds_grid_destroy", 0},
    {"ds_grid_resize", 2},
    {"ds_grid_width", 0},
    {"ds_grid_height", 0},
    {"ds_grid_clear", 1},
    {"ds_grid_set", 3},
    {"ds_grid_add", 3},
    {"ds_grid_multiply", 3},
    {"ds_grid_set_region", 5},
    {"ds_grid_add_region", 5},
    {"ds_grid_multiply_region", 5},
    {"ds_grid_set_disk", 4},
    {"ds_grid_add_disk", 4},
    {"ds_grid_multiply_disk", 4},
    {"ds_grid_get", 2},
    {"ds_grid_get_sum", 4},
    {"ds_grid_get_max", 4},
    {"ds_grid_get_min", 4},
    {"ds_grid_get_mean", 4},
    {"ds_grid_get_disk_sum", 3},
    {"ds_grid_get_disk_max", 3},
    {"ds_grid_get_disk_min", 3},
    {"ds_grid_get_disk_mean", 3},
    {"ds_grid_value_exists", 5},
    {"ds_grid_value_x", 5},
    {"ds_grid_value_y", 5},
    {"ds_grid_value_disk_exists", 4},
    {"ds_grid_value_disk_x", 4},
    {"ds_grid_value_disk_y", 4},
};

// The default branch covers 5, the largest count in the table.
testing::CallResult CallWithId(const Entry& e, RValue id) {
  // Arguments after the id are 1 (a position inside any 2 × 2 grid).
  switch (e.extra) {
    case 0:
      return CallFunction(e.name, {id});
    case 1:
      return CallFunction(e.name, {id, 1});
    case 2:
      return CallFunction(e.name, {id, 1, 1});
    case 3:
      return CallFunction(e.name, {id, 1, 1, 1});
    case 4:
      return CallFunction(e.name, {id, 1, 1, 1, 1});
    default:
      return CallFunction(e.name, {id, 1, 1, 1, 1, 1});
  }
}

TEST_F(DsMissing, EveryFunctionReportsAnIdThatNamesNoContainer) {
  // Slot 0 of every kind exists and slot 1 is destroyed, so ids of the
  // wrong kind, destroyed ids, negative ids and ids past the table all fail.
  for (const char* create : {"ds_stack_create", "ds_queue_create", "ds_list_create",
                             "ds_map_create", "ds_priority_create"}) {
    // Two creates per kind give slots 0 and 1.
    CallFunction(create);
    CallFunction(create);
  }
  // A 2 × 2 grid keeps position 1 inside it for every grid call.
  CallFunction("ds_grid_create", {2, 2});
  CallFunction("ds_grid_create", {2, 2});
  for (const char* destroy : {"ds_stack_destroy", "ds_queue_destroy", "ds_list_destroy",
                              "ds_map_destroy", "ds_priority_destroy", "ds_grid_destroy"}) {
    // Destroys slot 1 of each kind.
    CallFunction(destroy, {1});
  }
  for (const Entry& e : kFunctions) {
    // 1 is destroyed, 2 was never made, 1e12 is past the table, and -1 and -0.6, which rounds to
    // -1, are negative.
    for (RValue id : {RValue(1), RValue(-1), RValue(2), RValue(1e12), RValue(-0.6)}) {
      SCOPED_TRACE(std::string(e.name) + " id " + Describe(id));
      testing::CallResult r = CallWithId(e, id);
      EXPECT_EQ(Describe(r.value), "0");
      // EndsWith lets any text come before the shared message.
      EXPECT_THAT(r.error, EndsWith(kMissing));
    }
    // Id 0 (and 0.4, rounded to it) works.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(CallWithId(e, 0.4).error, "");
    std::string name = e.name;
    // Running a destroy with id 0.4 freed slot 0. Creating again refills the lowest free slot, 0,
    // for the entries that follow. 8 is the length of "_destroy".
    if (name.ends_with("_destroy")) {  // put slot 0 back
      std::string create = name.substr(0, name.size() - 8) + "_create";
      if (create == "ds_grid_create")
        CallFunction(create, {2, 2});
      else
        CallFunction(create);
    }
  }
}

TEST_F(DsMissing, RegisteredWithTheirArgumentCounts) {
  // The functions must be registered before FindBuiltinFunction can look them up.
  RegisterAllFunctions();
  for (const Entry& e : kFunctions) {
    SCOPED_TRACE(e.name);
    // The registered count includes the id itself.
    EXPECT_EQ(FunctionArgumentCount(FindBuiltinFunction(e.name)), e.extra + 1);
  }
  for (const char* create : {"ds_stack_create", "ds_queue_create", "ds_list_create",
                             "ds_map_create", "ds_priority_create"}) {
    EXPECT_EQ(FunctionArgumentCount(FindBuiltinFunction(create)), 0);
  }
  // ds_grid_create takes a width and a height.
  EXPECT_EQ(FunctionArgumentCount(FindBuiltinFunction("ds_grid_create")), 2);
  EXPECT_EQ(FunctionArgumentCount(FindBuiltinFunction("ds_set_precision")), 1);
}

}  // namespace
}  // namespace lx
