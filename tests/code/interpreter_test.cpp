/*
 * Runs small programs through the interpreter on a fresh instance and compares the named variables
 * left behind, or the error column and message, with expected text. The fixture registers two
 * native functions once per process. Before each test it turns the uninitialised-reads-as-zero
 * setting off and clears globals; afterwards it frees scripts and detaches the world, so no test
 * sees another's scripts, world or setting. Table-driven tests cover operators, statements and
 * compiled shortcuts. The rest cover scripts, with, recursion depth, result values and string
 * copies.
 */
#include "code/interpreter.h"

#include <gtest/gtest.h>

#include "code/code.h"
#include "code/world_access.h"
#include "code_test_util.h"

namespace lx {
namespace {

using testing::ErrorTail;
using testing::RunText;
using testing::VarText;

// A function that counts its calls and returns its first argument.
int g_calls = 0;
// Counts every call in g_calls, even when argc is 0; in that case result is left as the
// interpreter passed it. BothLogicalOperandsAreAlwaysEvaluated relies on this count to show that
// both operands ran.
void Echo(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
  ++g_calls;
  if (argc > 0) result = args[0];
}
// Never writes result, so a call yields whatever the interpreter put there first; the case "X = 3;
// X = itest_nothing()" expects 0, not the old 3.
void SetsNothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

class InterpreterTest : public ::testing::Test {
 protected:
  // Language setup runs for each suite, but the lambda behind the function-local static runs only
  // once per process, so a second suite does not register the same names twice.
  static void SetUpTestSuite() {
    testing::InitLanguageForTests();
    static bool once = [] {
      // -1 is the count given for a function called here with one and with two arguments, while
      // itest_nothing takes exactly 0.
      RegisterFunction("itest_echo", Echo, -1);
      RegisterFunction("itest_nothing", SetsNothing, 0);
      return true;
    }();
    (void)once;
  }
  // Many cases expect "Unknown variable", so each test starts with unset reads as errors and with
  // no globals left by an earlier test.
  void SetUp() override {
    SetUninitialisedAreZero(false);
    GlobalVariables().Clear();
  }
  // The with test installs a world that points at instances on its own stack; detaching it here
  // keeps later tests from reaching them after they are gone.
  void TearDown() override {
    SetUninitialisedAreZero(false);
    FreeScripts();
    SetWorld(nullptr);
  }

  // Runs `source` and describes the named variables of the instance as
  // "a=1 b='X'", or "ERROR <column>: <message>".
  static std::string Outcome(const std::string& source, const std::string& names) {
    // A fresh instance per call means no variable set by one case is visible in the next.
    CInstance inst(100000, 0);
    testing::Ran r = RunText(source, &inst);
    // Only the column and message are kept, so "Unknown variable Y" at column 5 becomes "ERROR 5:
    // Unknown variable Y".
    if (!r.ok) return "ERROR " + ErrorTail(r.error);
    std::string out;
    size_t p = 0;
    // Splits names on single spaces: for "X Y" the first pass finds the space at 1 and takes "X",
    // then p becomes 2 and the next find fails, so e is the size. An empty list skips the loop and
    // returns "", which is what error cases pass.
    while (p < names.size()) {
      size_t e = names.find(' ', p);
      if (e == std::string::npos) e = names.size();
      std::string n = names.substr(p, e - p);
      if (!out.empty()) out += " ";
      out += n + "=" + VarText(inst, n);
      p = e + 1;
    }
    return out;
  }
};

// The table pins down the plain rules. 0.5 counts as false and 0.51 as true. String repetition
// truncates its count, so 2.5 * 'q' is 'qq'. Integer operators truncate 2.5 to 2, and shifting
// past the width gives 0. In an error case the names are empty, since Outcome returns before
// reading them.
TEST_F(InterpreterTest, OperatorsAndStatements) {
  struct Case {
    const char* source;
    const char* names;
    const char* outcome;
  } cases[] = {
      {"a = 0; if (0.5) a = 1", "a", "a=0"},
      {"a = 0; if (0.51) a = 1 else a = 2", "a", "a=1"},
      {"n = 0; h = 0.5; while (h) { n += 1; if (n == 3) h = 0.4 }", "n", "n=3"},
      {"X = 'ab' + 'cd'; Y = 3 * 'ab'; z = 0 * 'ab'; w = 2.5 * 'q'", "X Y z w",
       "X='abcd' Y='ababab' z='' w='qq'"},
      {"X = 'ab' * 3", "", "ERROR 12: Wrong type of arguments to *."},  // folded
      {"a = 7; b = 2; X = a div b; Y = -a div b; z = 7.5 mod b; w = -a mod 3", "X Y z w",
       "X=3 Y=-3 z=1.5 w=-1"},
      {"a = 2.5; b = 1; X = a | 0; Y = b << 70; z = ~0; w = 3.5 & 7; v = 6 ^ 3", "X Y z w v",
       "X=2 Y=0 z=-1 w=4 v=5"},
      {"a = -1; X = a >> 63; Y = 1 << -1; z = 4 >> -1", "X Y z", "X=1 Y=0 z=8"},
      {"a = 'abc'; X = a < 'abd'; Y = 'B' < 'a'; z = 'ab' == 'ab'; w = 'ab' < 'abc'", "X Y z w",
       "X=1 Y=1 z=1 w=1"},
      {"a = 1; X = a == '1'", "", "ERROR 14: Cannot compare arguments."},
      {"a = 0.5; X = a && 1; Y = 0.4 || a; z = a ^^ a; w = !a; v = !0.4", "X Y z w v",
       "X=1 Y=1 z=0 w=0 v=1"},
      {"a = 1; X = a / 0", "", "ERROR 14: Division by 0."},
      {"a = 1; X = a mod 0", "", "ERROR 14: Modulo by 0."},
      {"s = 'a'; s += 1", "s", "ERROR 10: Wrong type of arguments to +."},
      {"a = 5; a -= 'X'", "", "ERROR 8: Wrong type of arguments to -."},
      {"X = 3; X *= 2; X /= 4; X |= 4; X &= 5; X ^= 1", "X", "X=5"},
      {"a[3] = 5; X = a; Y = a[3]; z = a[2]", "X Y z", "X=0 Y=5 z=0"},
      {"b[2,5] = 1; X = b[2,5]; Y = b[2,4]", "X Y", "X=1 Y=0"},
      {"b[2,5] = 1; X = b[1]", "", "ERROR 17: Unknown variable b or array index out of bounds"},
      {"a[0] = 7; X = a; a[0,3] = 4; Y = a[3]", "X Y", "X=7 Y=4"},
      {"a[32000] = 1", "", "ERROR 1: Array index >= 32000"},
      {"a[-1] = 1", "", "ERROR 1: Negative array index"},
      {"a['X'] = 1", "", "ERROR 1: Wrong type of array index"},
      {"a[0.5] = 1; a[1.5] = 2; X = a; Y = a[2]", "X Y", "X=1 Y=2"},
      {"X = Y", "", "ERROR 5: Unknown variable Y"},
      {"X = noone.Y", "", "ERROR 11: Unknown variable Y"},
      {"X = ('a').Y[1]", "", "ERROR 11: Wrong type of variable index"},
      {"argument_relative = 1", "", "ERROR 1: Cannot assign to the variable"},
      {"switch (2) { case 1: a = 1; case 2: b = 1; case 3: c = 1; break; case 4: d = 1 }",
       "a b c d", "a=<none> b=1 c=1 d=<none>"},
      {"switch (5) { default: a = 1; case 5: b = 1 }", "a b", "a=1 b=1"},
      {"switch ('x') { case 'X': a = 1; case 'x': b = 1 }", "a b", "a=<none> b=1"},
      {"switch (1) { case '1': a = 1 }", "a", "a=<none>"},
      {"switch (1) { case z: a = 1 }", "", "ERROR 19: Unknown variable z"},
      {"i = 0; do { i += 1; if (i == 2) continue; if (i == 4) break } until i > 9", "i", "i=4"},
      {"s = 0; for (i = 0; i < 10; i += 1) { if (i == 5) break; if (i mod 2) continue; "
       "s += i }",
       "s i", "s=6 i=5"},
      {"n = 0; repeat 2.5 n += 1; repeat -3 n += 10", "n", "n=2"},
      {"n = 0; repeat 5 { n += 1; if n == 3 break }", "n", "n=3"},
      {"repeat 'X' a = 1", "", "ERROR 1: Repeat count must be a number"},
      {"if ('X') a = 1", "", "ERROR 1: Expression expected"},
      {"while ('X') a = 1", "", "ERROR 1: Boolean expression expected"},
      {"do a = 1 until 'X'", "", "ERROR 1: Boolean expression expected"},
      {"for (i = 0; 'X'; i += 1) a = 1", "", "ERROR 1: Expression expected"},
      {"a = 1; break; a = 2", "a", "a=1"},  // ends the piece, not an error
      {"a = 1; exit; a = 2", "a", "a=1"},
      {"a = 1;;", "a", "a=1"},
      {";", "", "ERROR 1: Statement expected."},
      {"case 1: a = 1", "", "ERROR 1: Case statement only allowed inside switch statement."},
      {"{ default: a = 1 }", "",
       "ERROR 3: Default statement only allowed inside switch statement."},
      {"with (local) a = 1", "", "ERROR 1: Cannot use local in with statement."},
      {"with (global) a = 1", "", "ERROR 1: Cannot use global in with statement."},
      {"with ('X') a = 1", "", "ERROR 1: Object id expected"},
      {"with (noone) a = 1; b = 1", "a b", "a=<none> b=1"},
      {"var i; i = 3; j = i; local.k = 4; m = local.k", "j m", "j=3 m=4"},
      {"var i; j = i", "", "ERROR 12: Unknown variable i"},
      {"var a; a[2] = 5; a[1] += 1; X = a[1] + a[2]", "X", "X=6"},
      {"var a; a += 1", "", "ERROR 8: Unknown variable a"},
      {"global.g = 4; global.g += 1; X = global.g", "X", "X=5"},
      {"self.s = 1; X = self.s + id2", "", "ERROR 26: Unknown variable id2"},
      {"X = itest_echo(4) + itest_echo(0 * 'a' == '')", "X", "X=5"},
      {"X = 3; X = itest_nothing()", "X", "X=0"},
      {"X = itest_echo(1, Y)", "", "ERROR 19: Unknown variable Y"},
  };
  // The failing source is streamed with the mismatch, so the failing row can be found in the
  // table.
  for (const Case& c : cases) EXPECT_EQ(Outcome(c.source, c.names), c.outcome) << c.source;
}

// The same rules hold whichever way an expression is evaluated: numbers,
// strings and missing values mixed in the places that have shortcuts
// (locals, conditions, indices, compound assignment, arguments).
TEST_F(InterpreterTest, ShortcutsKeepTheGeneralRules) {
  struct Case {
    const char* source;
    const char* names;
    const char* outcome;
  } cases[] = {
      {"var a, b; a = 'X'; b = 2; c = a + b", "", "ERROR 33: Wrong type of arguments to +."},
      {"var a; a = 'X'; if (a) c = 1", "", "ERROR 17: Expression expected"},
      {"var a; a = 'X'; while (a) c = 1", "", "ERROR 17: Boolean expression expected"},
      {"var a; a = 'X'; for (c = 0; a; c += 1) {}", "", "ERROR 17: Expression expected"},
      {"var a; a = 'X'; b[a] = 1", "", "ERROR 17: Wrong type of array index"},
      {"var a; a = 1; a += 'X'", "", "ERROR 15: Wrong type of arguments to +."},
      {"var a; a = 'p'; a += 'q'; b = a; a = 2; a *= 3; c = a", "b c", "b='pq' c=6"},
      {"var i; i = 3; j = 0; a[i] = 4; a[i - 1] += a[i] * 2; j = a[2]", "j", "j=8"},
      {"var i; i = 32000; a[i] = 1", "", "ERROR 19: Array index >= 32000"},
      {"var z; z = 0; X = 1 / z", "", "ERROR 21: Division by 0."},
      {"var z; z = 0; X = 5; X mod= 1", "", "ERROR 24: Assignment operator expected."},
      {"var z; z = 0; X = 5; X /= z", "", "ERROR 22: Division by 0."},
      {"var a; a = 0.5; b = 0; c = 0; if (a) b = 1; while (a) { c += 1; a = 0 }", "b c", "b=0 c=1"},
      {"var a; a = 'b'; c = 0; if (a < 'c') c = 1; if ('a' == a) c = 2", "c", "c=1"},
      {"var a; a = 2.5; X[a] = 1; Y = X[2]", "Y", "Y=1"},
      {"s = 'X'; t = 1; u = s + t", "", "ERROR 23: Wrong type of arguments to +."},
      {"s = 3; t = s * s - s / 2; u = -s + !s + ~s", "t u", "t=7.5 u=-7"},
      {"argument0 = 'a'; X = argument0 + 'b'; argument[1] = 2; Y = argument1 * 3", "X Y",
       "X='ab' Y=6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(c.source, c.names), c.outcome) << c.source;
  // The setting is turned on only after the table, so the table's errors for unset locals still
  // hold. With it on, the unset local a reads 0, so b = 1 and c[0] = 2. In q[q], the unset q gives
  // index 0 and the unset element gives 0, so d = 2.
  SetUninitialisedAreZero(true);
  EXPECT_EQ(Outcome("var a; b = a + 1; c[a] = 2; d = c[0] + q[q]", "b d"), "b=1 d=2");
}

// The compiled form decides some things ahead: which locals can only hold
// reals, which reads cannot fail, loops that count, sums of elements,
// conditions taken operand by operand. Whatever it decides, values, errors
// and their positions stay those of the plain rules.
TEST_F(InterpreterTest, CompiledShortcutsKeepValuesAndErrors) {
  // Errors must keep the column of plain evaluation: in "a[1] = 1; var i; i = 1; X = 1 + a[i + 1]"
  // column 33 is the a of the element read, not the start of the statement or the sum.
  struct Case {
    const char* source;
    const char* names;
    const char* outcome;
  } cases[] = {
      // Counting loops: the step and the test in one instruction.
      {"var i, n; n = 0; for (i = 0; i < 5; i += 1) n += i; X = n; Y = i", "X Y", "X=10 Y=5"},
      {"var i, n; n = 5; for (i = 10; i >= n - 2; i -= 3) X = i; Y = i", "X Y", "X=4 Y=1"},
      {"var i; for (i = 0; i != 3; i = i + 1) {} X = i", "X", "X=3"},
      {"var i, k; k = 0; for (i = 0; i < 9; i += 2) { if (i == 4) continue; k += 1 } X = k",
       "X", "X=4"},
      {"var i; for (i = 7; i < 3; i += 1) X = 1; Y = i", "X Y", "X=<none> Y=7"},
      {"var i, n; n = 2.5; for (i = 0; i < n; i += 1) {} X = i", "X", "X=3"},
      // A local that may hold a string keeps the general path.
      {"var i; i = 'a'; for (i = 0; i < 3; i += 1) {} X = i", "X", "X=3"},
      {"var i; for (i = 0; i < 'z'; i += 1) {}", "", "ERROR 22: Cannot compare arguments."},
      // Conditions taken operand by operand, and those that must not be.
      {"var a, b; a = 1; b = 0; X = 0; if (a > 0 && b < 1) X = 1; if (a < 0 || b > 0) X = 2",
       "X", "X=1"},
      {"var a, b; a = 1; b = 2; X = 0; if (!(a > b) && !(b < 0)) X = 1", "X", "X=1"},
      {"var a; a = 0.5; X = 0; if (a && a) X = 1; Y = 0; while (a && a) { Y += 1; a = 0 }",
       "X Y", "X=1 Y=1"},
      {"var b; b = 1; s = 'x'; if (s && b > 0) X = 1", "", "ERROR 30: Wrong type of arguments for &&."},
      {"var b; b = 1; s = 'x'; if (b < 0 && s < 1) X = 1", "", "ERROR 39: Cannot compare arguments."},
      {"s = 'x'; if (!s) X = 1", "", "ERROR 14: Wrong type of arguments to unary operator."},
      // Sums of elements read in one instruction.
      {"a[0] = 1; a[1] = 2; a[2] = 3; var i; i = 1; X = a[i - 1] + a[i] + a[i + 1]", "X", "X=6"},
      {"g[1, 2] = 'b'; X = 'a' + g[1, 2]", "X", "X='ab'"},
      {"a[1] = 1; var i; i = 1; X = 1 + a[i + 1]", "",
       "ERROR 33: Unknown variable a or array index out of bounds"},
      {"a[1] = 1; var i; i = 0; X = 1 + a[i - 1]", "", "ERROR 33: Negative array index"},
      {"a[1] = 'x'; X = 1 + a[1]", "", "ERROR 19: Wrong type of arguments to +."},
      {"var l; l[2] = 4; X = 1 + l[2]; Y = l", "X Y", "X=5 Y=0"},
      // Element stores: constants, copies and indices checked before the value.
      {"var i; for (i = 0; i < 3; i += 1) f[i] = 7; X = f[0] + f[1] + f[2]", "X", "X=21"},
      {"var i; i = -1; f[i] = nothing_here", "", "ERROR 16: Negative array index"},
      {"var i; i = 0; f[i, i - 1] = 1", "", "ERROR 15: Negative array index"},
      {"var l; l[1] = 'p'; l[1] += 'q'; X = l[1]", "X", "X='pq'"},
      {"var l; l[1] += 1", "", "ERROR 8: Unknown variable l or array index out of bounds"},
      {"var l, i; i = 0; l[i] = 'p'; i = 3; l[i] = 2; X = l; Y = l[1]; Z = l[i]", "X Y Z",
       "X='p' Y=0 Z=2"},
      {"var l, i; i = 2; X = l[i]", "", "ERROR 22: Unknown variable l or array index out of bounds"},
      {"var i, n; n = 2; s = 0; for (i = 1; i < 10; i += n) s += i; X = s; Y = i", "X Y",
       "X=25 Y=11"},
      // Copies between arrays with the same indices.
      {"a[1, 2] = 'v'; var i; i = 1; b[i, i + 1] = a[i, i + 1]; X = b[1, 2]", "X", "X='v'"},
      {"var i; i = 1; b[i, i] = q[i, i]", "", "ERROR 25: Unknown variable q or array index out of bounds"},
      {"var i; i = 0; b[i - 1, i] = q[i - 1, i]", "", "ERROR 15: Negative array index"},
  };
  // Every case runs on its own fresh instance through Outcome, so arrays such as a and f start
  // empty in each row.
  for (const Case& c : cases) EXPECT_EQ(Outcome(c.source, c.names), c.outcome) << c.source;
}

// A script may write arguments past those it was given; they read as 0
// until then and do not reach the caller.
TEST_F(InterpreterTest, ArgumentsPastTheCountReadAsZero) {
  SetScripts({
      {true, "extend", "X = argument5; argument5 = 'five'; Y = argument5 + argument[5]; "
                       "return argument0 + inner(1)"},
      {true, "inner", "return argument0 + argument1 + argument[9]"},
  });
  // Scripts are compiled before any code that calls them is run.
  ASSERT_TRUE(CompileScripts());
  // Trace: X reads the unset argument5 as 0, and after the write Y is 'five' + 'five'. inner(1)
  // returns 1 + 0 + 0, so extend returns 1 + 1 = 2. W is 0 because the script's write to argument5
  // stays in its own frame.
  EXPECT_EQ(Outcome("Z = extend(1, 2); W = argument5", "X Y Z W"), "X=0 Y='fivefive' Z=2 W=0");
}

TEST_F(InterpreterTest, BothLogicalOperandsAreAlwaysEvaluated) {
  // Reset here because other tests in the same process also call itest_echo.
  g_calls = 0;
  // X and Y still take the values that short-circuiting would give (0 and 1), yet the count of 2
  // shows itest_echo ran on both right-hand sides.
  EXPECT_EQ(Outcome("X = 0 && itest_echo(1); Y = 1 || itest_echo(1)", "X Y"), "X=0 Y=1");
  EXPECT_EQ(g_calls, 2);
}

TEST_F(InterpreterTest, UninitialisedVariablesReadAsZeroWhenTheSettingIsOn) {
  SetUninitialisedAreZero(true);
  // Unset variables, fields read through noone, missing elements, unset locals and a compound
  // assignment to an unset n all start from 0.
  EXPECT_EQ(Outcome("X = Y + noone.z + q[4,5]; var l; w = l; n += 2", "X w n"), "X=0 w=0 n=2");
  CInstance inst(100000, 0);
  // Only the numeric default applies: adding a string to the zero of an unset s still fails.
  testing::Ran r = RunText("s += 'a'", &inst);
  EXPECT_EQ(ErrorTail(r.error), "1: Wrong type of arguments to +.");
  // The failed compound assignment leaves the instance with no variables at all.
  EXPECT_EQ(inst.variables.size(), 0u);  // nothing stored
}

TEST_F(InterpreterTest, ResultValueRules) {
  CInstance inst(100000, 0);
  // As a program, the code leaves in result the value of its last function-call statement, even
  // when an assignment follows it.
  testing::Compiled c = testing::CompileText("a = 1; itest_echo(5); a = 2");
  RValue result("kept");
  ASSERT_TRUE(ExecuteCode(&inst, &inst, c.code.get(), result));
  EXPECT_EQ(result.real(), 5);  // the last call statement

  // return replaces the earlier call's value, and the call after it never runs.
  testing::Compiled r = testing::CompileText("itest_echo(5); return 'X'; itest_echo(6)");
  ASSERT_TRUE(ExecuteCode(&inst, &inst, r.code.get(), result));
  EXPECT_EQ(result.text(), "X");

  testing::Compiled none = testing::CompileText("a = 1");
  // Code with no call and no return does not touch result, so the value set here survives.
  result = RValue("kept");
  ASSERT_TRUE(ExecuteCode(&inst, &inst, none.code.get(), result));
  EXPECT_EQ(result.text(), "kept");

  // Passing true compiles an expression rather than a program.
  testing::Compiled e = testing::CompileText("a * 2 + 1", true);
  ASSERT_TRUE(ExecuteCode(&inst, &inst, e.code.get(), result));
  EXPECT_EQ(result.real(), 3);  // a is 1

  testing::Compiled k = testing::CompileText("'const'", true);
  // A constant expression needs no instance, so null pointers are accepted here, while
  // EntryPointErrors shows a program refusing a null instance.
  ASSERT_TRUE(ExecuteCode(nullptr, nullptr, k.code.get(), result));  // instances unused
  EXPECT_EQ(result.text(), "const");
}

TEST_F(InterpreterTest, EntryPointErrors) {
  CInstance inst(100000, 0);
  RValue result;
  // Built but never compiled, so ExecuteCode refuses it and records an internal error instead of
  // running it.
  CCode never("a = 1", false);
  EXPECT_FALSE(ExecuteCode(&inst, &inst, &never, result));
  EXPECT_EQ(ErrorTail(RecordedMessage()), "1: Internal Error: Executing non-compiled code.");
  testing::Compiled c = testing::CompileText("a = 1");
  // A null first instance is rejected even for compiled code.
  EXPECT_FALSE(ExecuteCode(nullptr, &inst, c.code.get(), result));
  EXPECT_EQ(ErrorTail(RecordedMessage()), "1: Internal Error: Executing code for nil instance.");
  testing::Compiled empty = testing::CompileText("");
  // Empty source still compiles to code that runs successfully.
  EXPECT_TRUE(ExecuteCode(&inst, &inst, empty.code.get(), result));

  testing::Compiled bad = testing::CompileText("X = Y");
  result = RValue(1);
  // On failure EvaluateCode returns false and overwrites result with the string "ERROR", replacing
  // the 1 set before.
  EXPECT_FALSE(EvaluateCode(&inst, &inst, bad.code.get(), result));
  EXPECT_EQ(result.text(), "ERROR");
}

TEST_F(InterpreterTest, WithVisitsInstancesAndSwapsSelfAndOther) {
  // with (1) is expected to reach a and b, which were built with 1 as their second argument, but
  // not c, built with 2.
  CInstance me(100000, 0), a(100001, 1), b(100002, 1), c(100003, 2), gone(100004, 1);
  // gone shares that 1 but is marked deleted, so every form of with below passes over it.
  gone.deleted = true;
  ListWorld world;
  world.instances = {&me, &a, &b, &gone, &c};
  SetWorld(&world);
  // Only me has tag, so o = other.tag inside the with shows that other is the original self.
  me.variables.Set(LookupVariable("tag"), 0, RValue("me"));

  // The body runs once for each instance reached, with that instance as self.
  ASSERT_TRUE(RunText("with (1) { v = 7; o = other.tag }", &me).ok);
  EXPECT_EQ(VarText(a, "v"), "7");
  EXPECT_EQ(VarText(b, "o"), "'me'");
  EXPECT_EQ(VarText(gone, "v"), "<none>");
  EXPECT_EQ(VarText(c, "v"), "<none>");

  // break stops visiting; the count is fixed before the first round.
  ASSERT_TRUE(RunText("n = 0; with (all) { other.n += 1; if (other.n == 2) break }", &me).ok);
  // Each round writes through other, which stays me, so n counts rounds; it is 2 because break
  // ends the visits after the second round.
  EXPECT_EQ(VarText(me, "n"), "2");

  // An id selects one instance, the id of a deleted instance selects none, and a group with no
  // instances runs the body zero times.
  ASSERT_TRUE(RunText("with (100003) w = 1; with (100004) w = 2; with (5) w = 3", &me).ok);
  EXPECT_EQ(VarText(c, "w"), "1");
  EXPECT_EQ(VarText(gone, "w"), "<none>");

  // In the single-instance forms break passes on, ending the loop around.
  ASSERT_TRUE(RunText("k = 0; repeat 5 { k += 1; with (other) break }", &me).ok);
  // break inside with (other) ends the repeat after a single round.
  EXPECT_EQ(VarText(me, "k"), "1");
  ASSERT_TRUE(RunText("k = 0; repeat 3 { with (self) continue; k += 1 }", &me).ok);
  // continue, unlike break, only ends the with body, so k += 1 still runs in each of the three
  // rounds.
  EXPECT_EQ(VarText(me, "k"), "3");

  // The targets of a dot: read from the first instance, write to all.
  ASSERT_TRUE(RunText("(1).tag = 'one'; r = (1).tag; s = (100002).tag", &me).ok);
  EXPECT_EQ(VarText(a, "tag"), "'one'");
  EXPECT_EQ(VarText(b, "tag"), "'one'");
  EXPECT_EQ(VarText(me, "r"), "'one'");
  EXPECT_EQ(VarText(me, "s"), "'one'");
  // An error inside with ends everything and restores self.
  testing::Ran r = RunText("with (1) { X = nothing_here }", &me);
  // Column 16 is the n of nothing_here, counted within the text passed to RunText.
  EXPECT_EQ(ErrorTail(r.error), "16: Unknown variable nothing_here");
}

TEST_F(InterpreterTest, ScriptsArgumentsAndResults) {
  SetScripts({
      {true, "sum3", "return argument0 + argument1 + argument[2]"},
      {true, "outer",
       "a2 = argument2; inner(1, 2); b2 = argument2; b4 = argument4; c5 = argument5"},
      {true, "inner", "argument4 = 'changed'; return argument0"},
      {true, "lastcall", "X = 1; itest_echo('from call')"},
      {true, "nothing", "X = 1"},
      {true, "locals", "var i; i = 'script'; return i"},
      {true, "fails", "X = 1\r\ny = missing"},
      {true, "chain", "return fails()"},
      {false, "", ""},
      {true, "wide", "return argument[20] + argument[16]"},
  });
  ASSERT_TRUE(CompileScripts());
  // Two arguments are read by name and the third by index, giving 1 + 2 + 3.
  EXPECT_EQ(Outcome("X = sum3(1, 2, 3)", "X"), "X=6");
  // outer gets 10 to 50, so a2 is 30. inner's write to argument4 stays in inner's own frame, so b4
  // stays 50 and b2 stays 30. argument5 was never passed and reads 0.
  EXPECT_EQ(Outcome("outer(10, 20, 30, 40, 50)", "a2 b2 b4 c5"), "a2=30 b2=30 b4=50 c5=0");
  // A script with no return yields the value of its last call statement, like top-level code.
  EXPECT_EQ(Outcome("X = lastcall()", "X"), "X='from call'");
  // nothing sets X to 1 on the same instance, but its result is 0, which then overwrites X.
  EXPECT_EQ(Outcome("X = nothing()", "X"), "X=0");
  // Script locals are separate from the caller's, so each i keeps its own value.
  EXPECT_EQ(Outcome("var i; i = 'mine'; X = locals(); Y = i", "X Y"), "X='script' Y='mine'");
  EXPECT_EQ(Outcome("X = wide(7)", "X"), "X=14");
  // The caller's argument0 is unaffected by the call: 3 + 5 = 8.
  EXPECT_EQ(Outcome("argument0 = 5; X = sum3(1, 1, 1) + argument0", "X"), "X=8");

  CInstance inst(100000, 0);
  testing::Ran r = RunText("z = chain()", &inst);
  // Each script level adds an "In script" line, outermost first, and the line number counts the
  // \r\n break inside the source of fails.
  EXPECT_EQ(r.error,
            "In script chain:\rIn script fails:\rError in code at line 2:\r   \ny = missing"
            "\r\rat position 6: Unknown variable missing");
}

TEST_F(InterpreterTest, RunawayRecursionFailsInsteadOfCrashing) {
  SetScripts({{true, "forever", "return forever() + 1"}});
  ASSERT_TRUE(CompileScripts());
  CInstance inst(100000, 0);
  // forever calls itself with no end, so only the depth limit can stop it.
  testing::Ran r = RunText("X = forever()", &inst);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Recursion too deep."), std::string::npos);
  // rfind at position 0 checks that the message starts with the outermost script's frame.
  EXPECT_EQ(r.error.rfind("In script forever:", 0), 0u);
}

TEST_F(InterpreterTest, StringBuildingDoesNotChangeEarlierCopies) {
  // t copies s before each append, so after three rounds it holds the value from the start of the
  // third round, 'abab'.
  EXPECT_EQ(Outcome("s = ''; repeat 3 { t = s; s += 'ab' } u = t", "s u"), "s='ababab' u='abab'");
  // a prints as 0 because only a[1] was set. b keeps 'p' after a[1] grows, and g keeps 'X' after s
  // doubles.
  EXPECT_EQ(Outcome("var s; s = 'X'; g = s; s += s; a[1] = 'p'; b = a[1]; a[1] += 'q'", "g a b"),
            "g='X' a=0 b='p'");
  // Unlike the case above, b is read after the append and so sees 'pq'.
  EXPECT_EQ(Outcome("a[1] = 'p'; a[1] += 'q'; b = a[1]", "b"), "b='pq'");
}

}  // namespace
}  // namespace lx
