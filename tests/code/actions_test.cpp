/*
 * Tests for object actions: how they compile, how they run and how their errors are reported. Each
 * test builds objects and events through the WorldTest fixture and calls Prepare, after which the
 * actions are in compiled form. It then adds an instance to the room and performs an event,
 * checking WorldLog and the recorded errors. Expected error texts are built from the place header
 * plus the compiler's own message for the same faulty source, which CompileMessage obtains by
 * compiling that source alone.
 */
#include "code/actions.h"

#include "code/code.h"
#include "code/scripts.h"
#include "support/recording_dialogs.h"
#include "world/dispatch.h"
#include "world/world_fixture.h"

namespace lx::testing {
namespace {

using ActionsTest = WorldTest;

// The message the compiler records for `source`.
std::string CompileMessage(const std::string& source, bool expression) {
  // The source must fail on its own; the recorded message is the text the action compiler is
  // expected to put after its place header.
  CCode code(source, expression);
  EXPECT_FALSE(code.Compile());
  return RecordedMessage();
}

TEST_F(ActionsTest, VariableActionAssignsOrAdds) {
  // Both passes use the value 10 on a points value seeded with 5: absolute sets it to 10, relative
  // adds to give 15.
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "relative" : "absolute");
    // Each pass starts with an empty object list, and the event cache is invalidated along with
    // it.
    GetGameData().objects.Clear();
    InvalidateEventCache();
    int32_t obj = AddObject("obj");
    auto set = std::make_unique<CAction>();
    set->kind = kActionVariable;
    set->relative = relative;
    set->argument_count = 2;
    set->argument_texts = {"points", "10"};
    AddEvent(obj, kEventStep, 0, Actions(std::move(set)));
    Prepare();
    const CAction& compiled = *Object(obj).FindEvent(kEventStep, 0)->actions[0];
    // Prepare rewrites the variable action into a normal action with no arguments left to
    // evaluate.
    EXPECT_EQ(compiled.kind, kActionNormal);
    EXPECT_EQ(compiled.argument_count, 0);
    CInstance* inst = room.Add(obj);
    int score = LookupVariable("points");
    // Seeding 5 rather than 0 makes the two modes give different results.
    inst->variables.Set(score, 0, RValue(5.0));
    PerformEvent(inst, inst, obj, kEventStep, 0);
    RValue v;
    ASSERT_TRUE(inst->variables.Get(score, 0, v));
    EXPECT_EQ(v.real(), relative ? 15.0 : 10.0);
    // Emptying the room means the next pass's instance is the only one.
    room.instances.clear();
  }
}

// Each case holds an argument kind, the text given, what world_log writes and whether the compiled
// argument ends up constant. For text-or-expression, the quoted texts here are evaluated while
// hello and x+1 are kept as written; expressions using n stay non-constant and are evaluated at
// run time.
TEST_F(ActionsTest, ArgumentKindsGiveTextsConstantsAndExpressions) {
  struct {
    int32_t kind;
    const char* text;
    const char* logged;
    bool constant;
  } cases[] = {
      {kArgumentTextOrExpression, "hello", "hello", true},
      {kArgumentTextOrExpression, "'hello'", "hello", true},
      {kArgumentTextOrExpression, "\"a\"+\"b\"", "ab", true},
      {kArgumentTextOrExpression, "x+1", "x+1", true},
      {kArgumentExpression, "3*4", "12", true},
      {kArgumentExpression, "n+1", "8", false},
      {kArgumentText, "3*4", "3*4", true},
      {kArgumentLongText, "two\r\nlines", "two\r\nlines", true},
      {4, "n*2", "14", false},  // any other kind is an expression
  };
  int32_t obj = AddObject("obj");
  // One action per case in a single event, so event.actions[i] belongs to cases[i].
  for (const auto& c : cases)
    AddEvent(obj, kEventStep, 0, Actions(Call("world_log", {c.text}, c.kind)));
  Prepare();
  CInstance* inst = room.Add(obj);
  // With n at 7, n+1 logs 8 and n*2 logs 14.
  inst->variables.Set(LookupVariable("n"), 0, RValue(7.0));
  const CEvent& event = *Object(obj).FindEvent(kEventStep, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    const CAction& a = *event.actions[i];
    // Constant arguments have no argument code, and every argument text is emptied once compiled.
    EXPECT_EQ(a.argument_kinds[0] == kArgumentConstant, cases[i].constant);
    EXPECT_EQ(a.compiled->argument_codes[0] == nullptr, cases[i].constant);
    EXPECT_TRUE(a.argument_texts[0].empty());
    WorldLog().clear();
    ExecuteAction(a, inst, inst);
    EXPECT_EQ(WorldLog(), cases[i].logged);
  }
}

// Compiling stops at the first failing action. obj_first compiles, action 2 of obj_a's key press
// event for key 37 fails, and obj_later is never reached.
TEST_F(ActionsTest, CompileErrorsNameTheirPlaceAndStopTheCompile) {
  int32_t first = AddObject("obj_first");
  int32_t bad = AddObject("obj_a");
  int32_t later = AddObject("obj_later");
  AddEvent(first, kEventCreate, 0, Actions(Log("fine")));
  AddEvent(bad, kEventKeyPress, 37, Actions(Log("fine"), Code("x = ")));
  AddEvent(later, kEventCreate, 0, Actions(Log("never compiled")));
  // The reset comes after the helper's compile, so errors and fatal_errors count only what
  // CompileObjectActions reports.
  const std::string message = CompileMessage("x = ", false);
  ResetErrorState();
  EXPECT_FALSE(CompileObjectActions());
  ASSERT_EQ(errors.size(), 1u);
  // Actions are numbered from 1 in the header. Key 37 is named <Left>, and the compiler's message
  // follows a single \r.
  EXPECT_EQ(errors[0],
            "FATAL ERROR in\r\naction number 2\r\nof Key Press Event for <Left> Key\r\n"
            "for object obj_a:\r\n\r\nCOMPILATION ERROR in code action\r" +
                message);
  EXPECT_EQ(fatal_errors, 1);
  EXPECT_EQ(Object(later).FindEvent(kEventCreate, 0)->actions[0]->compiled, nullptr);
  // The current-event record is left inactive even though compiling ended early.
  EXPECT_FALSE(CurrentEvent().active);
}

// The failing second argument is reported as argument 1, because arguments count from zero while
// actions count from one.
TEST_F(ActionsTest, ArgumentCompileErrorCountsArgumentsFromZero) {
  int32_t obj = AddObject("obj_b");
  AddEvent(obj, kEventAlarm, 2, Actions(Call("world_log", {"1", "(2"})));
  const std::string message = CompileMessage("(2", true);
  ResetErrorState();
  EXPECT_FALSE(CompileObjectActions());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "FATAL ERROR in\r\naction number 1\r\nof Alarm Event for alarm 2\r\n"
            "for object obj_b:\r\n\r\nCOMPILATION ERROR in argument 1\r" +
                message);
}

TEST_F(ActionsTest, RunTimeErrorsNameTheEventAndTheWalkGoesOn) {
  int32_t obj = AddObject("obj_a");
  AddEvent(obj, kEventStep, 0, Actions(Code("a = 1;\r\nb = zz;"), Log("goes on")));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  EXPECT_EQ(WorldLog(), "goes on");
  ASSERT_EQ(errors.size(), 1u);
  const std::string head =
      "ERROR in\r\naction number 1\r\nof  Step Event\r\nfor object obj_a:\r\n\r\n"
      "Error in code at line 2:\r   \nb = zz;\r\r";
  EXPECT_EQ(errors[0].substr(0, head.size()), head) << errors[0];
  EXPECT_NE(errors[0].find("Unknown variable zz"), std::string::npos) << errors[0];
  EXPECT_EQ(fatal_errors, 0);
}

// The failing argument missing + 1 is reported once and passed as 0, so world_log writes "a 0".
TEST_F(ActionsTest, FailingArgumentIsReportedAndPassedAsZero) {
  int32_t obj = AddObject("obj_c");
  AddEvent(obj, kEventDraw, 0, Actions(Call("world_log", {"\"a\"", "missing + 1"})));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventDraw, 0);
  EXPECT_EQ(WorldLog(), "a 0");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("ERROR in\r\naction number 1\r\nof Draw Event\r\nfor object obj_c:", 0),
            0u);
}

// A code action with arguments sees argument0 as 7, argument1 as n's value "text" and
// argument_relative as 1. Afterwards the outer values come back, even though the code assigned
// argument0 = 99.
TEST_F(ActionsTest, CodeWithArgumentsRestoresArgumentsAndRelative) {
  int32_t obj = AddObject("obj");
  auto lib = std::make_unique<CAction>();
  lib->execution_type = kExecuteCode;
  lib->code = "world_log(argument0, argument1, argument_relative); argument0 = 99";
  lib->may_be_relative = true;
  lib->relative = true;
  lib->argument_count = 2;
  lib->argument_texts = {"7", "n"};
  AddEvent(obj, kEventStep, 0, Actions(std::move(lib)));
  Prepare();
  CInstance* inst = room.Add(obj);
  inst->variables.Set(LookupVariable("n"), 0, RValue("text"));
  // These outer values are what must be restored after the action.
  ArgumentValues()[0] = RValue("outer");
  ArgumentValues()[1] = RValue(3.0);
  SetArgumentRelative(false);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  EXPECT_EQ(WorldLog(), "7 text 1");
  EXPECT_EQ(ArgumentValues()[0].str(), "outer");
  EXPECT_EQ(ArgumentValues()[1].real(), 3.0);
  EXPECT_FALSE(ArgumentRelative());
}

// argument_relative follows the relative flag only when the action may be relative. world_relative
// answers with it, so "relative" is logged only when expected is true.
TEST_F(ActionsTest, FunctionActionsSetArgumentRelativeOnlyWhenOffered) {
  struct {
    bool may_be_relative;
    bool relative;
    bool expected;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    GetGameData().objects.Clear();
    InvalidateEventCache();
    int32_t obj = AddObject("obj");
    auto a = Call("world_relative");
    a->is_question = true;
    a->may_be_relative = c.may_be_relative;
    a->relative = c.relative;
    AddEvent(obj, kEventStep, 0, Actions(std::move(a), Log("relative")));
    Prepare();
    CInstance* inst = room.Add(obj);
    // Starting from the opposite value shows that the action itself set the flag.
    SetArgumentRelative(!c.expected);
    WorldLog().clear();
    PerformEvent(inst, inst, obj, kEventStep, 0);
    EXPECT_EQ(WorldLog(), c.expected ? "relative" : "");
    // It keeps the value the action gave it.
    EXPECT_EQ(ArgumentRelative(), c.expected);
    room.instances.clear();
  }
}

// Prepare shows one dialog for each action that names the missing function, which makes two here.
TEST_F(ActionsTest, MissingActionFunctionIsShownOnceAndCallsNothing) {
  ScopedRecordingDialogs dialogs;
  int32_t obj = AddObject("obj");
  auto q = Call("action_not_there", {"1"});
  q->is_question = true;
  q->is_not = true;
  AddEvent(obj, kEventStep, 0, Actions(std::move(q), Log("ran"), Call("action_not_there")));
  Prepare();
  EXPECT_EQ(dialogs->messages,
            (std::vector<std::string>{"Failed to locate action function action_not_there",
                                      "Failed to locate action function action_not_there"}));
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  // A question that calls nothing answers false, whatever the not flag.
  EXPECT_EQ(WorldLog(), "");
  EXPECT_TRUE(errors.empty());
}

// scr_greet logs "hi 1" and returns argument0, which is 1, so the question passes and "yes"
// follows.
TEST_F(ActionsTest, ScriptsServeAsActionFunctions) {
  SetScripts({ScriptSource{true, "scr_greet", "world_log(\"hi\", argument0); return argument0"}});
  ASSERT_TRUE(CompileScripts());
  int32_t obj = AddObject("obj");
  auto q = Call("scr_greet", {"1"});
  q->is_question = true;
  AddEvent(obj, kEventStep, 0, Actions(std::move(q), Log("yes")));
  Prepare();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventStep, 0);
  EXPECT_EQ(WorldLog(), "hi 1 yes");
  FreeScripts();
}

// A repeat count of n * 2 with n at 1.5 gives 3 runs of the next action. A count of -3 runs it
// zero times, so "never" is skipped.
TEST_F(ActionsTest, RepeatCountComesFromItsArgument) {
  int32_t obj = AddObject("obj");
  AddEvent(obj, kEventStep, 0, Actions(Repeat("n * 2"), Log("r"), Repeat("-3"), Log("never")));
  Prepare();
  CInstance* inst = room.Add(obj);
  inst->variables.Set(LookupVariable("n"), 0, RValue(1.5));
  PerformEvent(inst, inst, obj, kEventStep, 0);
  EXPECT_EQ(WorldLog(), "r r r");
}

// AppendCodeAction compiles the code with the event's place. The failing "if" is reported as
// action number 2, and event 12 of kEventOther is named User Defined 2.
TEST_F(ActionsTest, CodeAddedAtRunTimeIsCompiledWithItsPlace) {
  int32_t obj = AddObject("obj_run");
  CEvent& event = *Object(obj).EventSlot(kEventOther, 12);
  EXPECT_TRUE(AppendCodeAction(event, "world_log(\"added\")", obj, kEventOther, 12));
  EXPECT_FALSE(AppendCodeAction(event, "if", obj, kEventOther, 12));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(
      errors[0].rfind("FATAL ERROR in\r\naction number 2\r\nof Other Event: User Defined 2\r\n"
                      "for object obj_run:\r\n\r\nCOMPILATION ERROR in code action\r",
                      0),
      0u);
  EXPECT_EQ(EventActionAt(event, 0), event.actions[0].get());
  // Indexes past the end or below zero give null.
  EXPECT_EQ(EventActionAt(event, 2), nullptr);
  EXPECT_EQ(EventActionAt(event, -1), nullptr);
  // The event lists are rebuilt after the change; performing the event then runs the added code.
  RebuildEventLists();
  CInstance* inst = room.Add(obj);
  PerformEvent(inst, inst, obj, kEventOther, 12);
  EXPECT_EQ(WorldLog(), "added");
}

// Each program runs in order and the empty one adds nothing. The failing one gets a fatal report
// under the library heading and the rest still run; world_self_id() logs 0 here.
TEST_F(ActionsTest, LibraryInitCodeRunsEachProgramAndSkipsFailures) {
  const std::string message = CompileMessage("world_log(", false);
  ResetErrorState();
  RunLibraryInitCode(
      {"world_log(\"first\", world_self_id())", "", "world_log(", "world_log(\"third\")"});
  EXPECT_EQ(WorldLog(), "first 0 third");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "FATAL COMPILATION ERROR in library initialization code\r" + message);
}

}  // namespace
}  // namespace lx::testing
