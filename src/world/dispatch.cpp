#include "world/dispatch.h"

#include <algorithm>
#include <cstdint>

#include "code/action.h"
#include "code/actions.h"
#include "code/error.h"
#include "code/stack_budget.h"
#include "data/game_data.h"
#include "world/current_event.h"
#include "world/events.h"
#include "world/instance.h"
#include "world/instance_lists.h"
#include "world/object.h"
#include "world/room_change.h"

namespace lx {

namespace {

class NoRoom : public InstanceLists {
 public:
  int32_t InstanceCount() override { return 0; }
  CInstance* InstanceAt(int32_t) override { return nullptr; }
  int32_t ObjectInstanceCount(int32_t) override { return 0; }
  CInstance* ObjectInstanceAt(int32_t, int32_t) override { return nullptr; }
  int32_t FamilyInstanceCount(int32_t) override { return 0; }
  CInstance* FamilyInstanceAt(int32_t, int32_t) override { return nullptr; }
};

InstanceLists* g_lists = nullptr;

// Other event "Animation End".
constexpr int32_t kAnimationEnd = 7;

// The walk's answer for "stop this list".
constexpr int32_t kStop = 10000000;

// Events that perform events nest: a create event whose action creates an
// instance of its own object never ends. Action functions run no game code,
// so nothing else stops them; past the stack budget the event is refused
// with an error instead of overflowing the stack.
int g_nesting = 0;
uintptr_t g_nesting_limit = 0;  // the stack may grow down to here

class NestingGuard {
 public:
  NestingGuard() {
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (g_nesting == 0) {
      const size_t budget = StackBudget();
      g_nesting_limit = here > budget ? here - budget : 0;
    } else if (here < g_nesting_limit) {
      too_deep_ = true;
      return;
    }
    ++g_nesting;
  }
  ~NestingGuard() {
    if (!too_deep_) --g_nesting;
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  bool too_deep() const { return too_deep_; }

 private:
  bool too_deep_ = false;
};

// True when the running event has used up its stack: a list of a great many
// questions in a row, or of blocks inside blocks, is walked by nested calls.
bool StackShort() {
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return g_nesting > 0 && here < g_nesting_limit;
}

// The action list being walked. Game code may change it while its actions
// run: add or clear actions, clear a time-line moment, delete the object or
// the time line. So every access checks the index against the current size,
// and the list is found again after any such change (object events) or at
// every access (time-line moments, which live in a growing array).
class ListRef {
 public:
  static ListRef Fixed(const ActionList* list) { return ListRef(kFixed, list, -1, 0, 0); }
  static ListRef ObjectEvent(const ActionList* list, int32_t object, int32_t type, int32_t number) {
    return ListRef(kObjectEvent, list, object, type, number);
  }
  // A time line may hold several moments of one step; `occurrence` tells
  // which of them (0 for the first).
  static ListRef TimeLineMoment(int32_t time_line, int32_t step, int32_t occurrence) {
    ListRef ref(kTimeLine, nullptr, time_line, kTimeLineEventType, step);
    ref.occurrence_ = occurrence;
    return ref;
  }

  const CAction* At(int32_t i) {
    const ActionList* list = Get();
    return list && i >= 0 && static_cast<size_t>(i) < list->size() ? (*list)[i].get() : nullptr;
  }
  size_t size() {
    const ActionList* list = Get();
    return list ? list->size() : 0;
  }

 private:
  enum Mode { kFixed, kObjectEvent, kTimeLine };
  ListRef(Mode mode, const ActionList* list, int32_t owner, int32_t type, int32_t number)
      : mode_(mode),
        list_(list),
        owner_(owner),
        type_(type),
        number_(number),
        generation_(EventGeneration()) {}

  const ActionList* Get() {
    if (mode_ == kTimeLine) {
      CTimeLine* line = GetGameData().timelines.Get(owner_);
      if (!line) return nullptr;
      // Moments are kept in ascending step order.
      auto it = std::lower_bound(line->moments.begin(), line->moments.end(), number_,
                                 [](const RMoment& m, int32_t step) { return m.step < step; });
      if (line->moments.end() - it <= occurrence_) return nullptr;
      it += occurrence_;
      return it->step == number_ ? &it->event.actions : nullptr;
    }
    if (mode_ == kObjectEvent && generation_ != EventGeneration()) {
      generation_ = EventGeneration();
      CObject* object = GetGameData().objects.Get(owner_);
      CEvent* event = object ? object->FindEvent(type_, number_) : nullptr;
      list_ = event ? &event->actions : nullptr;
    }
    return list_;
  }

  Mode mode_;
  const ActionList* list_;
  int32_t owner_;
  int32_t type_;
  int32_t number_;
  int32_t occurrence_ = 0;
  uint64_t generation_;
};

int32_t Target(const CAction& action) {
  return action.may_apply_to_others ? action.applies_to : -1;
}

// The action record may go away while it runs (game code can clear the
// event), so these hold its compiled form and never touch the record again.
void ExecuteForTargets(const CAction& action, CInstance* self, CInstance* other) {
  const int32_t target = Target(action);
  const std::shared_ptr<RActionCode> code = action.compiled;
  if (!code) return;
  if (target == -1) {
    ExecuteAction(*code, self, other);
  } else if (target == -2) {
    if (other) ExecuteAction(*code, other, self);
  } else if (GetGameData().objects.Exists(target)) {
    InstanceLists& lists = GetInstanceLists();
    const int32_t count = lists.FamilyInstanceCount(target);
    for (int32_t p = 0; p < count && !RoomChangePending(); ++p) {
      CInstance* inst = lists.FamilyInstanceAt(target, p);
      if (inst && !inst->deleted) ExecuteAction(*code, inst, other);
    }
  }
}

bool TestForTargets(const CAction& action, CInstance* self, CInstance* other) {
  const int32_t target = Target(action);
  const std::shared_ptr<RActionCode> code = action.compiled;
  if (target == -1) return code && TestAction(*code, self, other);
  if (target == -2) return code && other && TestAction(*code, other, self);
  // Over an object: true unless an instance answers false.
  if (!GetGameData().objects.Exists(target)) return true;
  InstanceLists& lists = GetInstanceLists();
  const int32_t count = lists.FamilyInstanceCount(target);
  for (int32_t p = 0; p < count && !RoomChangePending(); ++p) {
    CInstance* inst = lists.FamilyInstanceAt(target, p);
    if (inst && !inst->deleted && !(code && TestAction(*code, inst, other))) return false;
  }
  return true;
}

// The index after the action or block at i, running nothing.
int32_t Skip(ListRef& actions, int32_t i) {
  for (;; ++i) {
    const CAction* action = actions.At(i);
    if (!action) return kStop;
    if (action->kind == kActionBeginBlock) {
      int32_t depth = 1;
      for (int32_t j = i + 1; const CAction* a = actions.At(j); ++j) {
        if (a->kind == kActionBeginBlock) ++depth;
        if (a->kind == kActionEndBlock && --depth == 0) return j + 1;
      }
      return kStop;
    }
    // A question or a repeat is skipped with what follows it.
    if (!action->is_question && action->kind != kActionRepeat) return i + 1;
  }
}

// Set while an event performed regardless of a pending room change walks
// its actions (which would otherwise stop at the first one).
bool g_walk_while_pending = false;

bool StopForRoomChange() { return RoomChangePending() && !g_walk_while_pending; }

// Runs the action or block at i; the index to go on with, or kStop.
int32_t Run(ListRef& actions, int32_t i, CInstance* self, CInstance* other) {
  const CAction* action = actions.At(i);
  if (!action || StopForRoomChange()) return kStop;
  if (StackShort()) {
    ReportErrorInContext("Recursion too deep.", false);
    return kStop;
  }

  if (action->kind == kActionBeginBlock) {
    int32_t j = i + 1;
    for (;;) {
      const CAction* a = actions.At(j);
      if (!a) return kStop;
      if (a->kind == kActionEndBlock) return j + 1;
      j = Run(actions, j, self, other);
    }
  }

  CurrentEvent().action_index = i;
  if (action->kind == kActionRepeat) {
    const int32_t count = RepeatCount(*action, self, other);
    if (StopForRoomChange()) return kStop;
    for (int32_t k = 0; k < count; ++k) {
      if (Run(actions, i + 1, self, other) == kStop) return kStop;
    }
    return Skip(actions, i + 1);
  }

  if (action->is_question) {
    const bool answer = TestForTargets(*action, self, other);
    int32_t next = answer ? Run(actions, i + 1, self, other) : Skip(actions, i + 1);
    const CAction* after = actions.At(next);
    if (after && after->kind == kActionElse) {
      next = answer ? Skip(actions, next + 1) : Run(actions, next + 1, self, other);
    }
    return next;
  }

  if (action->kind == kActionExit) return kStop;
  ExecuteForTargets(*action, self, other);
  return i + 1;
}

}  // namespace

InstanceLists& GetInstanceLists() {
  static NoRoom no_room;
  return g_lists ? *g_lists : no_room;
}

void SetInstanceLists(InstanceLists* lists) { g_lists = lists; }

namespace {
void Walk(ListRef& actions, CInstance* self, CInstance* other) {
  for (int32_t i = 0; static_cast<size_t>(i) < actions.size();) {
    i = Run(actions, i, self, other);
  }
}
}  // namespace

void WalkActions(const ActionList& actions, CInstance* self, CInstance* other) {
  NestingGuard nesting;
  if (nesting.too_deep()) return;
  ListRef ref = ListRef::Fixed(&actions);
  Walk(ref, self, other);
}

namespace {

void Perform(CInstance* self, CInstance* other, int32_t object_index, int32_t type,
             int32_t number, bool while_pending) {
  const bool saved = g_walk_while_pending;
  g_walk_while_pending = while_pending;
  struct Restore {
    bool saved;
    ~Restore() { g_walk_while_pending = saved; }
  } restore{saved};
  RFoundEvent found = InheritedEvent(object_index, type, number);
  if (!found.event) return;
  NestingGuard nesting;
  if (nesting.too_deep()) {
    ReportErrorInContext("Recursion too deep.", false);
    return;
  }
  CurrentEventScope scope(found.supplier, type, number);
  ListRef ref = ListRef::ObjectEvent(&found.event->actions, found.supplier, type, number);
  Walk(ref, self, other);
}

}  // namespace

void PerformEvent(CInstance* self, CInstance* other, int32_t object_index, int32_t type,
                  int32_t number) {
  if (RoomChangePending()) return;
  Perform(self, other, object_index, type, number, false);
}

void PerformEventEvenIfPending(CInstance* self, CInstance* other, int32_t object_index,
                               int32_t type, int32_t number) {
  Perform(self, other, object_index, type, number, true);
}

void PerformEventForEveryInstance(int32_t type, int32_t number) {
  InstanceLists& lists = GetInstanceLists();
  const int32_t count = lists.InstanceCount();
  for (int32_t p = 0; p < count && !RoomChangePending(); ++p) {
    CInstance* inst = lists.InstanceAt(p);
    if (inst && !inst->deleted) PerformEvent(inst, inst, inst->object_index, type, number);
  }
}

void PerformEventByObjectList(int32_t type, int32_t number) {
  InstanceLists& lists = GetInstanceLists();
  // The per-event lists may be rebuilt by the events performed here, so the
  // list is looked up again for every object.
  for (size_t k = 0; k < EventObjectList(type, number).size(); ++k) {
    const int32_t object = EventObjectList(type, number)[k];
    const int32_t count = lists.ObjectInstanceCount(object);
    for (int32_t p = 0; p < count; ++p) {
      if (RoomChangePending()) return;
      CInstance* inst = lists.ObjectInstanceAt(object, p);
      if (inst && !inst->deleted) PerformEvent(inst, inst, inst->object_index, type, number);
    }
  }
}

void PerformTimeLineMoment(CInstance* self, CInstance* other, int32_t time_line, int32_t moment) {
  if (RoomChangePending()) return;
  CTimeLine* line = GetGameData().timelines.Get(time_line);
  if (!line || moment < 0 || static_cast<size_t>(moment) >= line->moments.size()) return;
  const int32_t step = line->moments[moment].step;
  int32_t occurrence = 0;
  while (occurrence < moment && line->moments[moment - occurrence - 1].step == step) ++occurrence;
  NestingGuard nesting;
  if (nesting.too_deep()) {
    ReportErrorInContext("Recursion too deep.", false);
    return;
  }
  CurrentEventScope scope(time_line, kTimeLineEventType, step);
  ListRef ref = ListRef::TimeLineMoment(time_line, step, occurrence);
  Walk(ref, self, other);
}

void AnimateInstance(CInstance& instance) {
  if (instance.AdvanceAnimation()) {
    PerformEvent(&instance, &instance, instance.object_index, kEventOther, kAnimationEnd);
  }
}

}  // namespace lx
