/*
 * Turns the lexer's token list into a syntax tree in three stages. ResolveTokens classifies
 * identifiers, numbers and strings as functions, constants or variable ids. ParseTokens then runs
 * a recursive-descent Parser over the resolved list, building a program or a single expression
 * according to the code kind, and rejects trees deeper than kMaxTreeDepth. FinalPass walks the
 * finished tree bottom-up: it marks declared locals, fixes constant variable targets and folds
 * operators on constants. Each stage reports its first error through FormatCodeError and returns
 * false.
 */
#include "code/parser.h"

#include <algorithm>
#include <unordered_set>

#include "code/constants.h"
#include "code/error.h"
#include "code/function_registry.h"
#include "code/operators.h"
#include "code/scripts.h"
#include "code/variables.h"

namespace lx {

// The output has one entry per input token, so positions and indices line up. An identifier is a
// function only when "(" directly follows it; otherwise it is a named constant if one exists, and
// a variable if not. For example, "x(" must name a function even if x is also a variable.
bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out) {
  out.clear();
  out.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const RToken1& t = in[i];
    RToken2& r = out[i];
    r.position = t.position;
    r.kind = t.kind;
    if (t.kind == kTokIdentifier) {
      if (i + 1 < in.size() && in[i + 1].kind == kTokOpen) {
        int id;
        if (!FindFunction(t.text, id)) {
          FormatCodeError(&code, t.position, "Unknown function or script: " + t.text);
          return false;
        }
        r.kind = kResolvedFunction;
        r.index = id;
      } else if (FindNamedValue(t.text, r.value)) {
        r.kind = kResolvedConstant;
      } else {
        r.kind = kResolvedVariable;
        r.index = LookupVariable(t.text);
      }
    } else if (t.kind == kTokNumber) {
      r.kind = kResolvedConstant;
      r.value = RValue(NumberTokenValue(t.text));
    } else if (t.kind == kTokString) {
      r.kind = kResolvedConstant;
      r.value = RValue(t.text);
    }
  }
  return true;
}

namespace {

// The assignment set is the range kTokAssign..kTokDivAssign plus three separate codes, so it
// depends on the token numbering.
bool IsAssignOperator(int32_t k) {
  return (k >= kTokAssign && k <= kTokDivAssign) || k == kTokOrAssign || k == kTokAndAssign ||
         k == kTokXorAssign;
}

// Cur() reads t_[p_] from the start, so the token list must not be empty. Advance never moves past
// the last token, so reads at the end keep returning that same token instead of running off the
// list.
class Parser {
 public:
  Parser(const CCode& code, const RTokenList2& t) : code_(code), t_(t) {}

  // There are three shapes. No tokens gives an empty program. A leading "{" parses exactly one
  // statement and then requires the end, so "{a=1} b=2" fails. Anything else is parsed as a block
  // of statements.
  bool Program(RToken& root) {
    if (Cur().kind == kTokEnd) {
      root.kind = kNodeEmptyProgram;
      root.position = Cur().position;
      return true;
    }
    if (Cur().kind == kTokBegin) {
      if (!Statement(root)) return false;
      if (Cur().kind != kTokEnd) return Fail("Program ends before end of the code.");
      return true;
    }
    root.kind = kNodeBlock;
    root.position = Cur().position;
    while (Cur().kind != kTokEnd) {
      root.children.emplace_back();
      if (!Statement(root.children.back())) return false;
    }
    return true;
  }

  bool Expression(RToken& root) {
    // An empty expression evaluates to the constant 0.
    if (Cur().kind == kTokEnd) {
      root.kind = kNodeConstant;
      root.value = RValue(0.0);
      root.position = Cur().position;
      return true;
    }
    return Expr(root);  // tokens after the expression are ignored
  }

 private:
  const RToken2& Cur() const { return t_[p_]; }
  void Advance() {
    if (p_ + 1 < t_.size()) ++p_;
  }
  bool Fail(const char* message) { return Fail(Cur().position, message); }
  bool Fail(int32_t position, const std::string& message) {
    FormatCodeError(&code_, position, message);
    return false;
  }
  // Guards the recursion of nested expressions, or of nested statements:
  // a statement level costs little stack and chains of "else if" nest one
  // level per branch, so statements have their own, larger limit.
  struct Nest {
    // The depth is raised in the constructor and lowered in the destructor even when ok() fails,
    // so every early return leaves the counter balanced.
    explicit Nest(Parser& p) : Nest(p.depth_, kMaxParseNesting) {}
    Nest(int& depth, int limit) : depth_(depth), limit_(limit) { ++depth_; }
    ~Nest() { --depth_; }
    bool ok() const { return depth_ <= limit_; }
    int& depth_;
    int limit_;
  };

  static RToken Leaf(int32_t kind, int32_t position) {
    RToken n;
    n.kind = kind;
    n.position = position;
    return n;
  }

  // Trailing semicolons are consumed after any statement, so "a=1;;;" parses as one assignment.
  bool Statement(RToken& n) {
    Nest nest(statement_depth_, kMaxStatementNesting);
    if (!nest.ok()) return Fail("Code nested too deeply.");
    if (!StatementBody(n)) return false;
    while (Cur().kind == kTokSemicolon) Advance();
    return true;
  }

  bool StatementBody(RToken& n) {
    const int32_t pos = Cur().position;
    n.position = pos;
    switch (Cur().kind) {
      // A statement that begins with a function call is a call statement; its result is not
      // assigned.
      case kResolvedFunction:
        return Call(n);
      case kTokBegin:
        n.kind = kNodeBlock;
        Advance();
        return StatementsUntilEnd(n);
      case kTokIf:
        n.kind = kNodeIf;
        Advance();
        // The children are the condition, the then-statement and an optional else-statement;
        // "then" is optional.
        if (!Expr(Child(n))) return false;
        if (Cur().kind == kTokThen) Advance();
        if (!Statement(Child(n))) return false;
        if (Cur().kind == kTokElse) {
          Advance();
          if (!Statement(Child(n))) return false;
        }
        return true;
      case kTokWhile:
      case kTokWith:
        n.kind = Cur().kind == kTokWhile ? kNodeWhile : kNodeWith;
        Advance();
        if (!Expr(Child(n))) return false;
        if (Cur().kind == kTokDo) Advance();
        return Statement(Child(n));
      case kTokDo:
        n.kind = kNodeDo;
        Advance();
        if (!Statement(Child(n))) return false;
        if (Cur().kind != kTokUntil) return Fail("Keyword until expected.");
        Advance();
        return Expr(Child(n));
      case kTokFor:
        n.kind = kNodeFor;
        Advance();
        if (Cur().kind != kTokOpen) return Fail("Symbol ( expected.");
        Advance();
        // The init and step parts are full statements, and the semicolons between parts are
        // optional. "for (i=0; i<3; i+=1) s" gives the children init, condition, step and body, in
        // that order.
        if (!Statement(Child(n))) return false;
        if (Cur().kind == kTokSemicolon) Advance();
        if (!Expr(Child(n))) return false;
        if (Cur().kind == kTokSemicolon) Advance();
        if (!Statement(Child(n))) return false;
        if (Cur().kind != kTokClose) return Fail("Symbol ) expected.");
        Advance();
        return Statement(Child(n));
      case kTokRepeat:
        n.kind = kNodeRepeat;
        Advance();
        if (!Expr(Child(n))) return false;
        return Statement(Child(n));
      case kTokExit:
      case kTokBreak:
      case kTokContinue:
        // exit, break and continue take their token code as their node kind.
        n.kind = Cur().kind;  // the node kinds share the token codes
        Advance();
        return true;
      case kTokReturn:
        n.kind = kNodeReturn;
        Advance();
        // return always parses an expression, which is an error when nothing follows.
        return Expr(Child(n));
      case kTokSwitch:
        // The switch expression is child 0. The case and default labels that follow are flat
        // sibling statements; each label holds only its expression and colon.
        n.kind = kNodeSwitch;
        Advance();
        if (!Expr(Child(n))) return false;
        if (Cur().kind != kTokBegin) return Fail("Symbol { expected.");
        Advance();
        return StatementsUntilEnd(n);
      case kTokCase:
        n.kind = kNodeCase;
        Advance();
        if (!Expr(Child(n))) return false;
        if (Cur().kind != kTokColon) return Fail("Symbol : expected.");
        Advance();
        return true;
      case kTokDefault:
        n.kind = kNodeDefault;
        Advance();
        if (Cur().kind != kTokColon) return Fail("Symbol : expected.");
        Advance();
        return true;
      case kTokVar:
        n.kind = kNodeVar;
        Advance();
        // Each declared name becomes a constant leaf whose op holds the variable id, and Finisher
        // collects these ids as locals. Commas are optional. The first token that is not a
        // variable ends the list and starts the next statement.
        while (Cur().kind == kResolvedVariable) {
          if (Cur().index < kFirstUserVariableId) {
            return Fail("Cannot redeclare a builtin variable.");
          }
          RToken& c = Child(n);
          c = Leaf(kNodeConstant, Cur().position);
          c.op = Cur().index;
          Advance();
          if (Cur().kind == kTokComma) Advance();
        }
        return true;
      case kTokSemicolon:
        n.kind = kNodeEmpty;
        Advance();
        return true;
      case kTokEnd:
        return Fail("Unexpected end of code reached.");
      default:
        return Assignment(n);
    }
  }

  // Statements up to the closing "}" (consumed), as children of `n`.
  bool StatementsUntilEnd(RToken& n) {
    // The closing "}" is consumed by the Advance after the loop.
    while (Cur().kind != kTokEndBlock) {
      if (Cur().kind == kTokEnd) return Fail("Symbol } expected.");
      if (!Statement(Child(n))) return false;
    }
    Advance();
    return true;
  }

  bool Assignment(RToken& n) {
    n.kind = kNodeAssign;
    RToken& var = Child(n);
    // The target is parsed with Postfix so that forms like "a.b[1]" work. A call or constant on
    // the left fails the kind check, and the error is reported at the statement's start.
    if (!Postfix(var)) return false;
    if (var.kind != kNodeVariable) return Fail(n.position, "Variable name expected.");
    if (!IsAssignOperator(Cur().kind)) return Fail("Assignment operator expected.");
    n.op = Cur().kind;
    Advance();
    return Expr(Child(n));
  }

  static RToken& Child(RToken& n) { return n.children.emplace_back(); }

  // The binary levels, lowest precedence first.
  static int Level(int32_t k) {
    // Level 0 marks a token that is not a binary operator and ends the loops in Binary. kTokAssign
    // sits among the comparisons, so "=" inside an expression compares: "if a = 1" tests equality.
    switch (k) {
      case kTokAnd:
      case kTokOr:
      case kTokXor:
        return 1;
      case kTokAssign:
      case kTokEqual:
      case kTokNotEqual:
      case kTokLess:
      case kTokLessEqual:
      case kTokGreater:
      case kTokGreaterEqual:
        return 2;
      case kTokBitOr:
      case kTokBitAnd:
      case kTokBitXor:
        return 3;
      case kTokShiftLeft:
      case kTokShiftRight:
        return 4;
      case kTokPlus:
      case kTokMinus:
        return 5;
      case kTokTimes:
      case kTokDivide:
      case kTokDiv:
      case kTokMod:
        return 6;
      default:
        return 0;
    }
  }

  bool Expr(RToken& n) { return Binary(n, 1); }

  // Parses an operand at the next level, then folds operators of this level to the left: "a - b -
  // c" becomes (a - b) - c. Level 7 is the unary level. Recursion across the levels is bounded, so
  // only parentheses and unary chains need the Nest guard.
  bool Binary(RToken& n, int level) {
    if (level > 6) return Unary(n);
    if (!Binary(n, level + 1)) return false;
    while (Level(Cur().kind) == level) {
      RToken left = std::move(n);
      n = Leaf(kNodeBinary, Cur().position);
      n.op = Cur().kind;
      Advance();
      n.children.push_back(std::move(left));
      if (!Binary(Child(n), level + 1)) return false;
    }
    return true;
  }

  // Prefix operators recurse: "- -x" builds two unary nodes, and each level counts against the
  // expression depth limit.
  bool Unary(RToken& n) {
    const int32_t k = Cur().kind;
    if (k != kTokNot && k != kTokMinus && k != kTokPlus && k != kTokBitNot) return Postfix(n);
    Nest nest(*this);
    if (!nest.ok()) return Fail("Code nested too deeply.");
    n = Leaf(kNodeUnary, Cur().position);
    n.op = k;
    Advance();
    return Unary(Child(n));
  }

  // For "a.b.c", each dot wraps the expression built so far as child 0, the target of a new
  // variable node; any indices come after it.
  bool Postfix(RToken& n) {
    if (!Primary(n)) return false;
    while (Cur().kind == kTokDot) {
      Advance();
      if (Cur().kind != kResolvedVariable) return Fail("Variable name expected.");
      RToken target = std::move(n);
      n = Leaf(kNodeVariable, Cur().position);
      n.op = Cur().index;
      Advance();
      n.children.push_back(std::move(target));
      if (!Indices(n)) return false;
    }
    return true;
  }

  bool Primary(RToken& n) {
    const RToken2& t = Cur();
    switch (t.kind) {
      case kResolvedConstant:
        n = Leaf(kNodeConstant, t.position);
        n.value = t.value;
        Advance();
        return true;
      case kResolvedFunction:
        return Call(n);
      case kResolvedVariable: {
        n = Leaf(kNodeVariable, t.position);
        n.op = t.index;
        Advance();
        // An unqualified name; the marker sits at the token after the name.
        RToken& target = Child(n);
        target = Leaf(kNodeConstant, Cur().position);
        target.value = RValue(static_cast<double>(kTargetUnqualified));
        return Indices(n);
      }
      case kTokOpen: {
        Nest nest(*this);
        if (!nest.ok()) return Fail("Code nested too deeply.");
        Advance();
        // Parentheses add no node of their own; the inner expression is stored directly in `n`.
        if (!Expr(n)) return false;
        if (Cur().kind != kTokClose) return Fail("Symbol ) expected.");
        Advance();
        return true;
      }
      default:
        return Fail("Unexpected symbol in expression.");
    }
  }

  // Optional "[i]" or "[i, j]" after a variable name; "[]" is no index.
  bool Indices(RToken& n) {
    // Index expressions are added after the target child, so a variable node holds its target
    // followed by at most two indices; a second comma fails.
    if (Cur().kind != kTokOpenBracket) return true;
    Advance();
    if (Cur().kind == kTokCloseBracket) {
      Advance();
      return true;
    }
    for (int count = 1;; ++count) {
      if (!Expr(Child(n))) return false;
      if (Cur().kind == kTokCloseBracket) {
        Advance();
        return true;
      }
      if (Cur().kind == kTokComma) {
        if (count == 2) return Fail("Only 1- and 2-dimensional arrays are supported.");
        Advance();
        continue;
      }
      if (Cur().kind == kTokEnd) return Fail("Symbol ] expected.");
      return Fail("Symbol , or ] expected.");
    }
  }

  // The two Advance calls are sound because ResolveTokens marks an identifier as a function only
  // when "(" follows it. A trailing comma is accepted: after "f(a," the loop sees ")" and stops.
  bool Call(RToken& n) {
    const RToken2& f = Cur();
    n = Leaf(kNodeCall, f.position);
    n.op = f.index;
    Advance();  // the name
    Advance();  // "(", which resolution found after it
    for (;;) {
      if (Cur().kind == kTokClose) break;
      if (Cur().kind == kTokEnd) return Fail("Symbol ) expected.");
      if (!Expr(Child(n))) return false;
      if (Cur().kind == kTokComma) {
        Advance();
        continue;
      }
      if (Cur().kind == kTokClose) break;
      if (Cur().kind == kTokEnd) return Fail("Symbol ) expected.");
      return Fail("Symbol , or ) expected.");
    }
    Advance();
    const int argc = static_cast<int>(n.children.size());
    // Ids below kFirstScriptId are built-in functions with a registered count. Only a count of
    // zero or more demands an exact match, and every call is limited to kMaxArguments.
    const int wanted = n.op < kFirstScriptId ? FunctionArgumentCount(n.op) : kVariableArgs;
    if (argc > kMaxArguments || (wanted >= 0 && wanted != argc)) {
      return Fail(n.position, "Wrong number of arguments to function or script.");
    }
    return true;
  }

  const CCode& code_;
  const RTokenList2& t_;
  size_t p_ = 0;
  int depth_ = 0;
  int statement_depth_ = 0;
};

// Depth of the tree, without recursion.
int TreeDepth(const RToken& root) {
  // An explicit stack measures the depth without deep native recursion, with the root at depth 1.
  // Finisher::Visit recurses, so it relies on ParseTokens having rejected trees deeper than
  // kMaxTreeDepth.
  int deepest = 0;
  std::vector<std::pair<const RToken*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [n, d] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, d);
    for (const RToken& c : n->children) stack.push_back({&c, d + 1});
  }
  return deepest;
}

// Works in post-order, so children are folded before their parent: in "1+2*3", 2*3 becomes 6 and
// then 1+6 becomes 7. locals_ grows as var nodes are reached in tree order, so in "x = 1; var x",
// the first x is visited before the declaration and stays unqualified.
class Finisher {
 public:
  explicit Finisher(const CCode& code) : code_(code) {}

  bool Visit(RToken& n) {
    for (RToken& c : n.children) {
      if (!Visit(c)) return false;
    }
    switch (n.kind) {
      case kNodeVar:
        for (const RToken& c : n.children) locals_.insert(c.op);
        return true;
      case kNodeVariable: {
        RToken& target = n.children[0];
        // A non-constant target, as in "(a+b).x", leaves the node to be resolved at run time.
        if (target.kind != kNodeConstant) return true;
        if (target.value.is_real() && target.value.real() == kTargetUnqualified &&
            locals_.count(n.op)) {
          target.value.SetReal(kTargetLocal);
        }
        // Index children keep the node dynamic, but a local mark already set on its target still
        // applies.
        if (n.children.size() > 1) return true;
        if (target.value.is_string()) {
          FormatCodeError(&code_, target.position, "Left hand side must be a real value.");
          return false;
        }
        // The target is rounded to int32 with halves to even, so 2.5 gives 2. The node is then
        // read through `target` alone, and its children are dropped.
        n.kind = kNodeFixedVariable;
        n.target = NearestEvenInt32(target.value.real());
        n.children.clear();
        return true;
      }
      case kNodeUnary: {
        if (n.children[0].kind != kNodeConstant) return true;
        RValue v = n.children[0].value;
        // The fold works on a copy, so a failing operator such as "-'a'" leaves the tree unchanged
        // and becomes a compile error.
        if (const char* err = ApplyUnary(n.op, v)) {
          FormatCodeError(&code_, n.position, err);
          return false;
        }
        Replace(n, std::move(v));
        return true;
      }
      case kNodeBinary: {
        RToken& l = n.children[0];
        RToken& r = n.children[1];
        if (l.kind != kNodeConstant || r.kind != kNodeConstant) return true;
        RValue v = l.value;
        // Operators on constants are evaluated here, so "1/0" becomes a compile error at the
        // position of the right operand.
        if (const char* err = ApplyBinary(n.op, v, r.value)) {
          FormatCodeError(&code_, r.position, err);
          return false;
        }
        Replace(n, std::move(v));
        return true;
      }
      default:
        return true;
    }
  }

 private:
  // The op and children are cleared so that nothing from the operator node survives into the new
  // constant.
  static void Replace(RToken& n, RValue v) {
    n.kind = kNodeConstant;
    n.op = 0;
    n.children.clear();
    n.value = std::move(v);
  }

  const CCode& code_;
  std::unordered_set<int32_t> locals_;
};

}  // namespace

bool ParseTokens(const CCode& code, const RTokenList2& tokens, RToken& root) {
  Parser parser(code, tokens);
  // The root is reset so that nothing left in the caller's tree survives into the new parse.
  root = RToken();
  bool ok = code.kind() == kProgramCode ? parser.Program(root) : parser.Expression(root);
  if (!ok) return false;
  if (TreeDepth(root) > kMaxTreeDepth) {
    FormatCodeError(&code, root.position, "Code nested too deeply.");
    return false;
  }
  return true;
}

// A fresh Finisher each time keeps the local sets of separate code pieces apart. This must run
// only on a tree that ParseTokens accepted.
bool FinalPass(const CCode& code, RToken& root) { return Finisher(code).Visit(root); }

}  // namespace lx
