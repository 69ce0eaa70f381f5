// A small game world for the tests: objects with events and actions built in
// C++, a room that is a plain list of instances, and a log that actions
// write into through the test function world_log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/action.h"
#include "code/actions.h"
#include "code/error.h"
#include "code/function_registry.h"
#include "code/scripts.h"
#include "code/variables.h"
#include "code/world_access.h"
#include "data/game_data.h"
#include "functions/function_tables.h"
#include "world/current_event.h"
#include "world/events.h"
#include "world/instance.h"
#include "world/instance_lists.h"
#include "world/object.h"
#include "world/object_actions.h"
#include "world/room_change.h"

namespace lx::testing {

// What world_log(text) wrote, joined by spaces.
inline std::string& WorldLog() {
  // One log is shared by every test; SetUp clears it so no test sees another's output.
  static std::string log;
  return log;
}

// Instances in creation order; an object index designates its instances and
// those of its descendants.
class TestRoom : public InstanceLists, public WorldAccess {
 public:
  // Each instance takes its id from NextInstanceId and is kept by unique_ptr, so the returned
  // pointer stays valid when the vector grows.
  CInstance* Add(int32_t object, double x = 0, double y = 0) {
    auto inst = std::make_unique<CInstance>();
    inst->Create(NextInstanceId(), x, y, object);
    instances.push_back(std::move(inst));
    return instances.back().get();
  }

  int32_t InstanceCount() override { return static_cast<int32_t>(instances.size()); }
  CInstance* InstanceAt(int32_t p) override { return instances[p].get(); }
  int32_t ObjectInstanceCount(int32_t object) override {
    return static_cast<int32_t>(Of(object, false).size());
  }
  CInstance* ObjectInstanceAt(int32_t object, int32_t p) override { return Of(object, false)[p]; }
  int32_t FamilyInstanceCount(int32_t object) override {
    return static_cast<int32_t>(Of(object, true).size());
  }
  CInstance* FamilyInstanceAt(int32_t object, int32_t p) override { return Of(object, true)[p]; }

  // Deleted instances are not found by id, though they still count in InstanceCount and are still
  // collected below.
  CInstance* FindInstance(int id) override {
    for (auto& inst : instances) {
      if (inst->id == id && !inst->deleted) return inst.get();
    }
    return nullptr;
  }
  void CollectInstances(int target, std::vector<CInstance*>& out) override {
    // A target of -3 collects every instance; any other target collects the instances of that
    // object and of its descendants.
    if (target == -3) {
      for (auto& inst : instances) out.push_back(inst.get());
    } else {
      for (CInstance* inst : Of(target, true)) out.push_back(inst);
    }
  }

  std::vector<std::unique_ptr<CInstance>> instances;

 private:
  // Scans all instances and builds a new list on each call, so each ObjectInstanceAt or
  // FamilyInstanceAt call is linear in the room's size. With family false, only an exact object
  // match counts.
  std::vector<CInstance*> Of(int32_t object, bool family) {
    std::vector<CInstance*> out;
    for (auto& inst : instances) {
      if (inst->object_index == object || (family && IsAncestor(inst->object_index, object))) {
        out.push_back(inst.get());
      }
    }
    return out;
  }
};

class WorldTest : public ::testing::Test {
 protected:
  // Errors are silenced and routed to the observer before the game data is cleared, so anything
  // reported from then on lands in errors. The room is then installed as both the instance lists
  // and the world.
  void SetUp() override {
    InitialiseLanguage();
    RegisterTestFunctions();
    ResetErrorState();
    ErrorSettings quiet;
    quiet.display = false;
    SetErrorSettings(quiet);
    // Captures this, so TearDown must remove the observer before the fixture is destroyed.
    SetErrorObserver([this](const std::string& text, bool fatal) {
      errors.push_back(text);
      fatal_errors += fatal ? 1 : 0;
    });
    SetAbortRequestHandler(nullptr);
    GetGameData().Clear();
    InvalidateEventCache();
    ClearPendingRoomCode();
    InstallEventContext();
    CurrentEvent() = RCurrentEvent();
    SetInstanceLists(&room);
    SetWorld(&room);
    WorldLog().clear();
  }
  // Detaches the room and the observer first, so no global pointer outlives this fixture.
  void TearDown() override {
    SetInstanceLists(nullptr);
    SetWorld(nullptr);
    SetErrorObserver(nullptr);
    ResetErrorState();
    ClearPendingRoomCode();
    GetGameData().Clear();
    InvalidateEventCache();
  }

  // A parent of -1 gives an object with no parent.
  int32_t AddObject(const std::string& name, int32_t parent = -1) {
    auto object = std::make_unique<CObject>();
    object->parent = parent;
    return GetGameData().objects.Add(name, std::move(object));
  }
  CObject& Object(int32_t index) { return *GetGameData().objects.Get(index); }

  // Appends the actions to the event (created when missing).
  CEvent& AddEvent(int32_t object, int32_t type, int32_t number,
                   std::vector<std::unique_ptr<CAction>> actions) {
    CEvent& event = *Object(object).EventSlot(type, number);
    for (auto& a : actions) event.actions.push_back(std::move(a));
    return event;
  }

  // Compiles every object's actions and builds the per-event lists.
  void Prepare() {
    // A failed ASSERT here returns only from Prepare, skipping RebuildEventLists; the calling test
    // still goes on.
    ASSERT_TRUE(CompileObjectActions()) << (errors.empty() ? "" : errors.back());
    RebuildEventLists();
  }

  static void RegisterTestFunctions() {
    // The function registry outlives each test, so the test functions are registered once per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterFunction(
        "world_log",
        [](CInstance*, CInstance*, int argc, RValue&, RValue* args) {
          // Each argument is appended with one space before it unless the log is empty. A whole
          // number such as 3.0 is written as 3, and any other number in std::to_string form, so
          // 2.5 becomes 2.500000.
          for (int i = 0; i < argc; ++i) {
            std::string& log = WorldLog();
            if (!log.empty()) log += ' ';
            if (args[i].is_string()) {
              log += args[i].str();
            } else {
              const double v = args[i].real();
              log += v == static_cast<int64_t>(v) ? std::to_string(static_cast<int64_t>(v))
                                                  : std::to_string(v);
            }
          }
        },
        kVariableArgs);
    // The supplier of the running event, and the running action.
    RegisterFunction(
        "world_event_object",
        [](CInstance*, CInstance*, int, RValue& result, RValue*) {
          result = RValue(static_cast<double>(CurrentEvent().object_index));
        },
        0);
    RegisterFunction(
        "world_self_id",
        [](CInstance* self, CInstance*, int, RValue& result, RValue*) {
          // A call with no self instance gives -1.
          result = RValue(static_cast<double>(self ? self->id : -1));
        },
        0);
    // Answers its first argument (questions of function actions).
    RegisterFunction(
        "world_answer",
        [](CInstance*, CInstance*, int, RValue& result, RValue* args) { result = args[0]; }, 1);
    RegisterFunction(
        "world_relative",
        [](CInstance*, CInstance*, int, RValue& result, RValue*) {
          // Gives 1 or 0 for the running action's relative flag.
          result = RValue(ArgumentRelative() ? 1.0 : 0.0);
        },
        0);
  }

  TestRoom room;
  // Every reported error text, in order; fatal_errors counts only those flagged fatal.
  std::vector<std::string> errors;
  int fatal_errors = 0;
};

// ---- Action builders --------------------------------------------------------

inline std::unique_ptr<CAction> Code(const std::string& code) { return CreateCodeAction(code); }

// A bare action of the given kind, used for the block, else, exit and repeat markers.
inline std::unique_ptr<CAction> Marker(int32_t kind) {
  auto a = std::make_unique<CAction>();
  a->kind = kind;
  return a;
}
inline std::unique_ptr<CAction> Begin() { return Marker(kActionBeginBlock); }
inline std::unique_ptr<CAction> End() { return Marker(kActionEndBlock); }
inline std::unique_ptr<CAction> Else() { return Marker(kActionElse); }
inline std::unique_ptr<CAction> Exit() { return Marker(kActionExit); }

// A question whose code's result is the answer.
inline std::unique_ptr<CAction> CodeQuestion(const std::string& code, bool is_not = false) {
  // The code's result is the answer; is_not marks the answer to be negated.
  auto a = Code(code);
  a->is_question = true;
  a->is_not = is_not;
  return a;
}

// An action calling `function` with expression arguments.
inline std::unique_ptr<CAction> Call(const std::string& function,
                                     const std::vector<std::string>& args = {},
                                     int32_t kind = kArgumentExpression) {
  // Every argument gets the same kind; an argument's text is kept uncompiled here.
  auto a = std::make_unique<CAction>();
  a->execution_type = kExecuteFunction;
  a->function_name = function;
  a->argument_count = static_cast<int32_t>(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    a->argument_kinds[i] = kind;
    a->argument_texts[i] = args[i];
  }
  return a;
}

// The count is an expression text held as the only argument.
inline std::unique_ptr<CAction> Repeat(const std::string& count) {
  auto a = Marker(kActionRepeat);
  a->argument_count = 1;
  a->argument_texts[0] = count;
  return a;
}

// The text is pasted between quotes in the code as it stands.
inline std::unique_ptr<CAction> Log(const std::string& text) {
  return Code("world_log(\"" + text + "\")");
}

// Built with a fold expression because an initializer list cannot move unique_ptr values. The
// actions keep the order they are passed in.
template <typename... A>
std::vector<std::unique_ptr<CAction>> Actions(A... actions) {
  std::vector<std::unique_ptr<CAction>> list;
  (list.push_back(std::move(actions)), ...);
  return list;
}

}  // namespace lx::testing
