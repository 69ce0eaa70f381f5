// Helpers for the game-code tests: compiling and running small sources and
// showing code trees as compact text.
#pragma once

#include <memory>
#include <string>

#include "code/code.h"
#include "code/error.h"
#include "code/function_registry.h"
#include "code/interpreter.h"
#include "code/scripts.h"
#include "code/variables.h"
#include "functions/function_tables.h"
#include "world/instance.h"

namespace lx::testing {

// Turns error display off so failures are only recorded. Uninitialised variables are left as
// errors rather than zero.
inline void InitLanguageForTests() {
  InitialiseLanguage();
  ErrorSettings quiet;
  quiet.display = false;
  SetErrorSettings(quiet);
  SetUninitialisedAreZero(false);
}

// Maps the op codes of assignment, unary and binary tokens to their source spelling. An unknown
// code prints as "op" plus its number, so a dump never fails.
inline std::string OperatorText(int op) {
  switch (op) {
    case 101:
      return "=";
    case 102:
      return "+=";
    case 103:
      return "-=";
    case 104:
      return "*=";
    case 105:
      return "/=";
    case 114:
      return "|=";
    case 115:
      return "&=";
    case 116:
      return "^=";
    case 201:
      return "&&";
    case 202:
      return "||";
    case 203:
      return "!";
    case 204:
      return "<";
    case 205:
      return "<=";
    case 206:
      return "==";
    case 207:
      return "!=";
    case 208:
      return ">=";
    case 209:
      return ">";
    case 210:
      return "+";
    case 211:
      return "-";
    case 212:
      return "*";
    case 213:
      return "/";
    case 214:
      return "div";
    case 215:
      return "mod";
    case 216:
      return "^^";
    case 217:
      return "|";
    case 218:
      return "&";
    case 219:
      return "^";
    case 220:
      return "~";
    case 221:
      return "<<";
    case 222:
      return ">>";
    default:
      return "op" + std::to_string(op);
  }
}

// Strings are shown in single quotes. Numbers use %.17g so every bit of a double shows, for
// example pi as 3.1415926535897931.
inline std::string ValueText(const RValue& v) {
  if (v.is_string()) return "'" + v.str() + "'";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v.real());
  return buf;
}

// One line per tree: {a;b} blocks, if(c,t,e), x for an unqualified
// variable, x@-1 for a fixed target, (t).x[i,j] for a computed one.
inline std::string Dump(const RToken& n) {
  // Joins the children from index `from` on with commas; variables pass 1 to leave out their
  // target child.
  auto kids = [&](size_t from = 0) {
    std::string s;
    for (size_t i = from; i < n.children.size(); ++i) {
      if (i > from) s += ",";
      s += Dump(n.children[i]);
    }
    return s;
  };
  switch (n.kind) {
    case kNodeEmptyProgram:
      return "<empty program>";
    case kNodeEmpty:
      return "<empty>";
    case kNodeConstant:
      return ValueText(n.value);
    case kNodeCall: {
      // An op at or above kFirstScriptId names script op - kFirstScriptId; any smaller op is
      // looked up as a built-in function.
      std::string name =
          n.op >= kFirstScriptId ? ScriptName(n.op - kFirstScriptId) : GetFunction(n.op)->name;
      return name + "(" + kids() + ")";
    }
    case kNodeVariable: {
      std::string s;
      const RToken& t = n.children[0];
      // The first child is the target. When it is the real constant -6 the name is printed bare;
      // any other target is printed in parentheses before a dot, and any further children are the
      // indexes.
      if (!(t.kind == kNodeConstant && t.value.is_real() && t.value.real() == -6)) {
        s = "(" + Dump(t) + ").";
      }
      s += VariableIdName(n.op);
      if (n.children.size() > 1) s += "[" + kids(1) + "]";
      return s;
    }
    case kNodeFixedVariable:
      return VariableIdName(n.op) + "@" + std::to_string(n.target);
    case kNodeIf:
      return "if(" + kids() + ")";
    case kNodeWhile:
      return "while(" + kids() + ")";
    case kNodeDo:
      return "do(" + kids() + ")";
    case kNodeFor:
      return "for(" + kids() + ")";
    case kNodeRepeat:
      return "repeat(" + kids() + ")";
    case kNodeExit:
      return "exit";
    case kNodeBreak:
      return "break";
    case kNodeContinue:
      return "continue";
    case kNodeWith:
      return "with(" + kids() + ")";
    case kNodeReturn:
      return "return(" + kids() + ")";
    case kNodeSwitch:
      return "switch(" + kids() + ")";
    case kNodeCase:
      return "case(" + kids() + ")";
    case kNodeDefault:
      return "default";
    case kNodeVar: {
      std::string s = "var(";
      for (size_t i = 0; i < n.children.size(); ++i) {
        if (i) s += ",";
        // Each declared name is carried in a child's op.
        s += VariableIdName(n.children[i].op);
      }
      return s + ")";
    }
    case kNodeAssign:
      return OperatorText(n.op) + "(" + kids() + ")";
    case kNodeBlock: {
      std::string s = "{";
      for (size_t i = 0; i < n.children.size(); ++i) {
        if (i) s += ";";
        s += Dump(n.children[i]);
      }
      return s + "}";
    }
    case kNodeUnary:
      // The u prefix keeps a unary minus, u-(x), apart from a binary -(a,b).
      return "u" + OperatorText(n.op) + "(" + kids() + ")";
    case kNodeBinary:
      return OperatorText(n.op) + "(" + kids() + ")";
    default:
      return "?" + std::to_string(n.kind);
  }
}

// The part of a formatted error after the line: "<column>: <message>".
inline std::string ErrorTail(const std::string& recorded) {
  // 9 is the length of "position ", so "...at position 1: first" gives "1: first". Text without
  // that word is returned whole.
  size_t p = recorded.rfind("position ");
  return p == std::string::npos ? recorded : recorded.substr(p + 9);
}

struct Compiled {
  std::unique_ptr<CCode> code;
  bool ok = false;
  std::string error;  // the recorded message when !ok
};

inline Compiled CompileText(const std::string& source, bool expression = false) {
  Compiled c;
  c.code = std::make_unique<CCode>(source, expression);
  c.ok = c.code->Compile();
  // The message is copied while it is still the recorded one.
  if (!c.ok) c.error = RecordedMessage();
  return c;
}

// Runs a program for an instance of its own (or `self`); `ok` false with the
// recorded message in `error` on a compile or run-time failure.
struct Ran {
  bool ok = false;
  bool compiled = false;
  RValue result;
  std::string error;
};

inline Ran RunText(const std::string& source, CInstance* self = nullptr,
                   CInstance* other = nullptr) {
  Ran r;
  Compiled c = CompileText(source);
  if (!c.ok) {
    r.error = c.error;
    return r;
  }
  r.compiled = true;
  // A temporary instance serves as self when none is given, and other defaults to self; it lives
  // only for this call.
  CInstance own(100000, 0);
  if (!self) self = &own;
  if (!other) other = self;
  r.ok = ExecuteCode(self, other, c.code.get(), r.result);
  if (!r.ok) r.error = RecordedMessage();
  return r;
}

// The value of an instance variable by name, shown as ValueText, or
// "<none>".
inline std::string VarText(CInstance& inst, const std::string& name) {
  RValue v;
  if (!GetInstanceVariable(&inst, LookupVariable(name), 0, v)) return "<none>";
  return ValueText(v);
}

}  // namespace lx::testing
