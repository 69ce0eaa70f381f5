/*
 * Compiles small sources and compares a textual dump of the tree, or the error column and message,
 * with expected text. The cases cover program and expression grammar, constant folding at compile
 * time, the order in which names resolve, and nesting limits. SetUp installs the one-argument
 * script ptest_script for every test, and TearDown frees it. Two native functions are registered
 * once per process, one with -1 and one with 2 as the argument count, so wrong-count calls can be
 * checked.
 */
#include "code/parser.h"

#include <gtest/gtest.h>

#include "code/code.h"
#include "code/constants.h"
#include "code_test_util.h"

namespace lx {
namespace {

using testing::CompileText;
using testing::Dump;
using testing::ErrorTail;
using testing::Ran;
using testing::RunText;

// Only compiled against; no test here calls it at run time.
void Nothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

class ParserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::InitLanguageForTests();
    static bool once = [] {
      RegisterFunction("ptest_any", Nothing, -1);
      RegisterFunction("ptest_two", Nothing, 2);
      return true;
    }();
    (void)once;
  }
  void SetUp() override { SetScripts({{true, "ptest_script", "return argument0"}}); }
  void TearDown() override { FreeScripts(); }

  // Compile errors come back in the same "ERROR <column>: <message>" form as the interpreter
  // fixture.
  static std::string Tree(const std::string& source, bool expression = false) {
    testing::Compiled c = CompileText(source, expression);
    if (!c.ok) return "ERROR " + ErrorTail(c.error);
    return Dump(c.code->root());
  }
};

// The dumps show folding and grouping. 3 * (2 + 1) becomes 9, and 1 - 2 - 3 becomes -4, so
// subtraction groups to the left. Statements need no separator, as "a = 1 b = 2" shows, and empty
// brackets in a[] read as a plain a.
TEST_F(ParserTest, ProgramTrees) {
  struct Case {
    const char* source;
    const char* tree;
  } cases[] = {
      {"", "<empty program>"},
      {"  // only a comment", "<empty program>"},
      {"a = 1 b = 2", "{=(a@-6,1);=(b@-6,2)}"},
      {"{ a = 1 };;", "{=(a@-6,1)}"},
      {"X = 3 * (2 + 1)", "{=(X@-6,9)}"},
      {"X := 1; X += 2; X -= 3; X *= 4; X /= 5; X |= 6; X &= 7; X ^= 8",
       "{=(X@-6,1);+=(X@-6,2);-=(X@-6,3);*=(X@-6,4);/=(X@-6,5);|=(X@-6,6);&=(X@-6,7);"
       "^=(X@-6,8)}"},
      {"if a = 1 b = 2", "{if(=(a@-6,1),=(b@-6,2))}"},  // a comparison
      {"if (a) then b = 1 else b = 2", "{if(a@-6,=(b@-6,1),=(b@-6,2))}"},
      {"while a do a -= 1", "{while(a@-6,-=(a@-6,1))}"},
      {"do a += 1 until a > 3", "{do(+=(a@-6,1),>(a@-6,3))}"},
      {"for (i = 0; i < 3; i += 1) s += i", "{for(=(i@-6,0),<(i@-6,3),+=(i@-6,1),+=(s@-6,i@-6))}"},
      {"for (i = 0 i < 3 i += 1) {}", "{for(=(i@-6,0),<(i@-6,3),+=(i@-6,1),{})}"},
      {"repeat 3 exit", "{repeat(3,exit)}"},
      {"with (other) break; continue", "{with(-2,break);continue}"},
      {"return a + 1", "{return(+(a@-6,1))}"},
      {"switch (a) { case 1: b = 1; break; default: b = 2 }",
       "{switch(a@-6,case(1),=(b@-6,1),break,default,=(b@-6,2))}"},
      {";", "{<empty>}"},
      {"var a, b c; a = 1; d = 2", "{var(a,b,c);=(a@-7,1);=(d@-6,2)}"},
      {"a = 1; var a;", "{=(a@-6,1);var(a)}"},
      {"if (q) { var a } a = 1", "{if(q@-6,{var(a)});=(a@-7,1)}"},
      {"var a; a[2] = a[1, 3]", "{var(a);=((-7).a[2],(-7).a[1,3])}"},
      {"var X = 5;", "ERROR 7: Unexpected symbol in expression."},
      {"other.X = self.Y + global.z + (4).w + all.v", "{=(X@-2,+(+(+(Y@-1,z@-5),w@4),v@-3))}"},
      {"a.b.c = 1", "{=(((a@-6).b).c,1)}"},
      {"(a + b).c[1] = 1", "{=((+(a@-6,b@-6)).c[1],1)}"},
      {"a[] = 1", "{=(a@-6,1)}"},
      {"noone.X = 1.5 .Y", "{=(X@-4,Y@2)}"},  // 1.5 rounds to the even 2
      {"ptest_any(1, 2,)", "{ptest_any(1,2)}"},
      {"ptest_any()", "{ptest_any()}"},
      {"X = ptest_script(1).Y", "{=(X@-6,(ptest_script(1)).Y)}"},
      {"X = -a*b", "{=(X@-6,*(u-(a@-6),b@-6))}"},
      {"X = !a == b", "{=(X@-6,==(u!(a@-6),b@-6))}"},
      {"X = - - + ~a", "{=(X@-6,u-(u-(u+(u~(a@-6)))))}"},
      {"X = a || b && c ^^ d", "{=(X@-6,^^(&&(||(a@-6,b@-6),c@-6),d@-6))}"},
      {"X = a < b | c << d + e * f", "{=(X@-6,<(a@-6,|(b@-6,<<(c@-6,+(d@-6,*(e@-6,f@-6))))))}"},
      {"X = a div b mod c / d", "{=(X@-6,/(mod(div(a@-6,b@-6),c@-6),d@-6))}"},
      {"X = 1 - 2 - 3", "{=(X@-6,-4)}"},
      {"X = 'a' + \"b\"", "{=(X@-6,'ab')}"},
      {"X = c_red + pi * 0", "{=(X@-6,255)}"},
      {"X = true and not false", "{=(X@-6,1)}"},
      {"begin X = 1 end", "{=(X@-6,1)}"},
  };
  // The source is streamed with a mismatch so the failing row can be found.
  for (const Case& c : cases) EXPECT_EQ(Tree(c.source), c.tree) << c.source;
}

TEST_F(ParserTest, ExpressionTrees) {
  // An empty expression source compiles to the constant 0.
  EXPECT_EQ(Tree("", true), "0");
  EXPECT_EQ(Tree("3 4", true), "3");  // tokens after the expression are ignored
  EXPECT_EQ(Tree("a + 1 )", true), "+(a@-6,1)");
  EXPECT_EQ(Tree("a = 2", true), "=(a@-6,2)");
  // A fully folded expression is stored as constant code whose value is read directly, here 2 * 21
  // = 42.
  testing::Compiled c = CompileText("2 * 21", true);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.code->kind(), kConstantCode);
  EXPECT_EQ(c.code->constant_value().real(), 42);
  // One variable is enough to keep the code as an expression that must be evaluated.
  testing::Compiled v = CompileText("a * 2", true);
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.code->kind(), kExpressionCode);
}

// Every compile error message, each from a small source, with its column.
TEST_F(ParserTest, CompileErrors) {
  // Columns are 1-based character positions: in "a = 1 # 2" the # is the seventh character.
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"a = 1 # 2", "7: Unexpected symbol."},
      {"a = nosuchfn(1)", "5: Unknown function or script: nosuchfn"},
      {"for i = 0", "5: Symbol ( expected."},
      {"for (i = 0; i < 1; i += 1 a = 1", "27: Symbol ) expected."},
      {"a = (1 + 2", "10: Symbol ) expected."},  // the end, clamped
      {"ptest_any(1, 2", "14: Symbol ) expected."},
      {"ptest_any(1 2)", "13: Symbol , or ) expected."},
      {"ptest_two(1)", "1: Wrong number of arguments to function or script."},
      {"ptest_two(1, 2, 3)", "1: Wrong number of arguments to function or script."},
      {"ptest_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "1: Wrong number of arguments to function or script."},
      {"ptest_script(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "1: Wrong number of arguments to function or script."},
      {"3 = 4", "1: Variable name expected."},
      {"3.X = 1", "1: Variable name expected."},
      {"a.self = 1", "3: Variable name expected."},
      {"a.5 = 1", "2: Assignment operator expected."},  // ".5" is a number
      {"a[1 2] = 0", "5: Symbol , or ] expected."},
      {"a[1", "3: Symbol ] expected."},
      {"a[1,2,3] = 0", "6: Only 1- and 2-dimensional arrays are supported."},
      {"a = )", "5: Unexpected symbol in expression."},
      {"a b", "3: Assignment operator expected."},
      {"var argument0", "5: Cannot redeclare a builtin variable."},
      {"case 1 a = 1", "8: Symbol : expected."},
      {"default a = 1", "9: Symbol : expected."},
      {"switch (a) b = 1", "12: Symbol { expected."},
      {"switch (a) { case 1:", "20: Symbol } expected."},
      {"{ a = 1", "7: Symbol } expected."},
      {"do a = 1 while a", "10: Keyword until expected."},
      {"if", "2: Unexpected symbol in expression."},
      {"if (a)", "6: Unexpected end of code reached."},
      {"{ a = 1 } b = 2", "11: Program ends before end of the code."},
      {"X = \"abc\".Y", "5: Left hand side must be a real value."},
      {"Y = 1/0", "7: Division by 0."},
      {"Y = 1 mod 0", "11: Modulo by 0."},
      {"Y = 'a' + 1", "11: Wrong type of arguments to +."},
      {"Y = -'a'", "5: Wrong type of arguments to unary operator."},
      {"Y = 1 == '1'", "10: Cannot compare arguments."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Tree(c.source), std::string("ERROR ") + c.error) << c.source;
}

TEST_F(ParserTest, ErrorsComeOneAtATimeAndLeaveTheCodeUncompiled) {
  CCode code("a = 1/0; b = 'X' - 1", false);
  // The folded division at column 7 is the only error recorded; the type error after it is never
  // reported, and the code stays uncompiled.
  EXPECT_FALSE(code.Compile());
  EXPECT_FALSE(code.compiled());
  EXPECT_EQ(ErrorTail(RecordedMessage()), "7: Division by 0.");
  // Resolution runs before the grammar, so an unknown function wins.
  EXPECT_EQ(Tree("a = ) + nosuch(1)"), "ERROR 9: Unknown function or script: nosuch");

  CCode ok("a = 1", false);
  ASSERT_TRUE(ok.Compile());
  // A second Compile fails with an internal error but leaves the earlier compiled state in place.
  EXPECT_FALSE(ok.Compile());
  EXPECT_EQ(ErrorTail(RecordedMessage()), "1: Internal Error: Recompiling compiled code.");
  EXPECT_TRUE(ok.compiled());
}

TEST_F(ParserTest, BuiltinFunctionsHideScriptsAndResourcesHideConstants) {
  SetScripts({{true, "show_debug_message", "return 99"}, {true, "c_red", "return 1"}});
  // For a call, a builtin function wins over a script of the same name.
  EXPECT_EQ(Tree("show_debug_message('X')"), "{show_debug_message('X')}");
  // The script index 1 named like a constant: resource names come first.
  EXPECT_EQ(Tree("X = c_red"), "{=(X@-6,1)}");
  // With the finder, the sprite c_blue gives 7. For thing, the object's 3 is used rather than the
  // room's 9, as Y@3 in the dump shows.
  SetResourceNameFinder([](ResourceKind k, std::string_view name) {
    if (k == ResourceKind::kSprite && name == "c_blue") return 7;
    if (k == ResourceKind::kObject && name == "thing") return 3;
    if (k == ResourceKind::kRoom && name == "thing") return 9;
    return -1;
  });
  EXPECT_EQ(Tree("X = c_blue + thing.Y"), "{=(X@-6,+(7,Y@3))}");
  // Cleared so later tests resolve names without the finder.
  SetResourceNameFinder(nullptr);
}

TEST_F(ParserTest, DeepNestingIsAnErrorNotACrash) {
  std::string deep(5000, '(');
  // 5000 parentheses exceed the nesting limit; the error is reported partway into the parentheses,
  // not at their end.
  EXPECT_EQ(Tree("X = " + deep + "1" + std::string(5000, ')')),
            "ERROR 405: Code nested too deeply.");
  // Long binary chains, nested ifs and unary runs must also fail cleanly; only the ERROR prefix is
  // checked, since their columns are not pinned.
  std::string chain = "X = a";
  for (int i = 0; i < 6000; ++i) chain += "+a";
  EXPECT_EQ(Tree(chain).substr(0, 6), "ERROR ");
  std::string ifs;
  for (int i = 0; i < 5000; ++i) ifs += "if a ";
  EXPECT_EQ(Tree(ifs + "b = 1").substr(0, 6), "ERROR ");
  std::string unary = "X = " + std::string(3000, '-') + "a";
  EXPECT_EQ(Tree(unary).substr(0, 6), "ERROR ");
}

TEST_F(ParserTest, LongElseIfChainsCompileAndRun) {
  // Each "else if" nests one statement deeper; tables of a thousand
  // branches are ordinary game code.
  std::string chain = "if (k == 0) r = 0";
  // The branches are joined with \r\n; k = 777 selects the branch with index 777, and return r
  // makes 777 the run's result.
  for (int i = 1; i < 1000; ++i) {
    chain += "\r\nelse if (k == " + std::to_string(i) + ") r = " + std::to_string(i);
  }
  Ran ran = RunText("k = 777; r = -1; " + chain + "\r\nreturn r");
  ASSERT_TRUE(ran.ok) << ran.error;
  EXPECT_EQ(ran.result.real(), 777);
}

}  // namespace
}  // namespace lx
