/*
 * Implements game functions that perform events on demand, compile and run code given as a string
 * or a file, read and write variables looked up by name, and reach the clipboard, the window
 * handle and the process priority. The event handlers and local-variable access need a calling
 * instance. Variable access first goes through Index, which turns one or two array indices into
 * one slot number. It then goes through GetGlobal, SetGlobal or the instance variable calls, and
 * built-in globals are routed to their own getter and setter.
 */
#include "functions/misc_functions.h"

#include <fstream>
#include <string>

#include "code/code.h"
#include "code/error.h"
#include "code/interpreter.h"
#include "code/variables.h"
#include "data/game_data.h"
#include "functions/game_paths.h"
#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/game_window.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "world/current_event.h"
#include "world/dispatch.h"
#include "world/instance.h"
#include "world/object.h"

namespace lx {

namespace {

// Reals from game code become whole numbers through RoundToInt32.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }

// ---- Events ------------------------------------------------------------------------

// Other event numbers of the user events start here.
constexpr int32_t kFirstUserEvent = 10;

LX_FUNCTION(EventPerform) {
  // Uses self's object_index, so the handler run is the one of the instance's own object.
  if (self) PerformEvent(self, other, self->object_index, IntArg(args[0]), IntArg(args[1]));
}

LX_FUNCTION(EventUser) {
  if (self) {
    // User event n is other event n + 10: event_user(2) performs other event 12.
    PerformEvent(self, other, self->object_index, kEventOther,
                 IntArg(args[0]) + kFirstUserEvent);
  }
}

LX_FUNCTION(EventPerformObject) {
  if (self) {
    // Here the object whose handler runs is the first argument, not self's object.
    PerformEventEvenIfPending(self, other, IntArg(args[0]), IntArg(args[1]), IntArg(args[2]));
  }
}

LX_FUNCTION(EventInherited) {
  const RCurrentEvent& event = CurrentEvent();
  if (!self || !event.active) return;
  // The supplier is the object whose handler is running now, not self's object, so a call from
  // inside a parent's handler climbs on to the grandparent. Nothing happens outside an event or
  // when the parent is not an existing object.
  const CObject* supplier = GetGameData().objects.Get(event.object_index);
  if (!supplier || !GetGameData().objects.Get(supplier->parent)) return;
  PerformEventEvenIfPending(self, other, supplier->parent, event.type, event.number);
}

// ---- Code given as text ------------------------------------------------------------

void ExecuteText(const std::string& text, const char* heading, CInstance* self, CInstance* other,
                 RValue& result) {
  ClearCompileError();
  CCode code(text, false);
  if (!code.Compile()) {
    // The heading and the recorded compile message are joined by a carriage return, the line break
    // game code uses.
    ReportErrorInContext(std::string(heading) + "\r" + RecordedMessage(), false);
    return;
  }
  if (self) {
    RunCode(self, other, &code, result);
    return;
  }
  // Code run outside any instance still needs one to be "self".
  CInstance temp(0, 0);
  // The temporary instance also stands for other when none is given, and it ends with this call.
  RunCode(&temp, other ? other : &temp, &code, result);
}

LX_FUNCTION(ExecuteString) {
  ExecuteText(args[0].str(), "COMPILATION ERROR in string to be executed", self, other, result);
}

LX_FUNCTION(ExecuteFile) {
  // Binary mode lets the carriage return of each CRLF pair reach the loop, where it is stripped:
  // a=1 CR LF b=2 becomes a=1 CR b=2 CR.
  std::ifstream in(GamePath(args[0].str()), std::ios::binary);
  if (!in) {
    ReportErrorInContext("Trying to execute non-existing file.", false);
    return;
  }
  // Every line ends in a carriage return, as the code's own line breaks.
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line;
    text += '\r';
  }
  ExecuteText(text, "COMPILATION ERROR in file to be executed", self, other, result);
}

// ---- Variables by name -------------------------------------------------------------

constexpr int32_t kArrayLimit = 32000;

// The combined index of (i) or (i, j); false, with the error reported, when
// an index lies outside 0 to 31999.
bool Index(const RValue* i, const RValue* j, int& out) {
  // A missing index counts as 0.
  const int64_t a = RoundToInt64(i ? i->real() : 0.0);
  const int64_t b = RoundToInt64(j ? j->real() : 0.0);
  if (a < 0 || a >= kArrayLimit || b < 0 || b >= kArrayLimit) {
    ReportErrorInContext("Array index >= 32000", false);
    return false;
  }
  // Row-major: (2, 5) gives 2 * 32000 + 5 = 64005, and the largest, (31999, 31999), is 1023999999,
  // which fits an int. With one index the slot is that index itself.
  out = static_cast<int>(a * kArrayLimit + b);
  if (!j) out = static_cast<int>(a);
  return true;
}

bool GetGlobal(int id, int index, RValue& out) {
  // Ids below kBuiltinIdLimit are built-in variables read through their getter with no instance;
  // false when there is no such variable or getter.
  if (id < kBuiltinIdLimit) {
    const BuiltinVariable* b = GetBuiltinVariable(id);
    return b && b->get && b->get(nullptr, index, out);
  }
  return GlobalVariables().Get(id, index, out);
}

void SetGlobal(int id, int index, const RValue& value) {
  if (id < kBuiltinIdLimit) {
    const BuiltinVariable* b = GetBuiltinVariable(id);
    // Writes to built-ins that are read-only or lack a setter are dropped without a report.
    if (b && b->writable && b->set) b->set(nullptr, index, value);
    return;
  }
  GlobalVariables().Set(id, index, value);
}

void Read(bool global, CInstance* self, const RValue& name, const RValue* i, const RValue* j,
          RValue& result) {
  int index = 0;
  if (!Index(i, j, index)) return;
  const int id = LookupVariable(name.text());
  RValue value;
  const bool found = global ? GetGlobal(id, index, value)
                            : self && GetInstanceVariable(self, id, index, value);
  // On a bad index or an unknown variable result is left as it was.
  if (found) result = value;
}

void Write(bool global, CInstance* self, const RValue& name, const RValue* i, const RValue* j,
           const RValue& value) {
  int index = 0;
  if (!Index(i, j, index)) return;
  const int id = LookupVariable(name.text());
  if (global) {
    SetGlobal(id, index, value);
  } else if (self) {
    SetInstanceVariable(self, id, index, value);
  }
}

LX_FUNCTION(GlobalExists) {
  RValue v;
  // Only slot 0 is checked; the bool becomes 1 or 0.
  result.SetReal(GetGlobal(LookupVariable(args[0].text()), 0, v));
}
LX_FUNCTION(LocalExists) {
  RValue v;
  result.SetReal(self && GetInstanceVariable(self, LookupVariable(args[0].text()), 0, v));
}
LX_FUNCTION(GlobalGet) { Read(true, self, args[0], nullptr, nullptr, result); }
LX_FUNCTION(LocalGet) { Read(false, self, args[0], nullptr, nullptr, result); }
LX_FUNCTION(GlobalArrayGet) { Read(true, self, args[0], &args[1], nullptr, result); }
LX_FUNCTION(LocalArrayGet) { Read(false, self, args[0], &args[1], nullptr, result); }
LX_FUNCTION(GlobalArray2Get) { Read(true, self, args[0], &args[1], &args[2], result); }
LX_FUNCTION(LocalArray2Get) { Read(false, self, args[0], &args[1], &args[2], result); }
LX_FUNCTION(GlobalSet) { Write(true, self, args[0], nullptr, nullptr, args[1]); }
LX_FUNCTION(LocalSet) { Write(false, self, args[0], nullptr, nullptr, args[1]); }
LX_FUNCTION(GlobalArraySet) { Write(true, self, args[0], &args[1], nullptr, args[2]); }
LX_FUNCTION(LocalArraySet) { Write(false, self, args[0], &args[1], nullptr, args[2]); }
LX_FUNCTION(GlobalArray2Set) { Write(true, self, args[0], &args[1], &args[2], args[3]); }
LX_FUNCTION(LocalArray2Set) { Write(false, self, args[0], &args[1], &args[2], args[3]); }

// ---- System ------------------------------------------------------------------------

LX_FUNCTION(ClipboardHasText) { result.SetReal(platform::ClipboardHasText()); }
LX_FUNCTION(ClipboardGetText) { result.SetString(platform::ClipboardText()); }
LX_FUNCTION(ClipboardSetText) { platform::SetClipboardText(args[0].str()); }

LX_FUNCTION(WindowHandle) {
  platform::Window* w = GetGameWindow().window();
  // 0 when there is no window.
  result.SetReal(w ? static_cast<double>(w->NativeHandle()) : 0.0);
}

LX_FUNCTION(SetProgramPriority) {
  using platform::Priority;
  Priority p = Priority::Normal;
  // Levels -3 to 3 map onto the platform priorities; 0 and any other value give Normal.
  switch (IntArg(args[0])) {
    case -3:
      p = Priority::Idle;
      break;
    case -2:
      p = Priority::Lowest;
      break;
    case -1:
      p = Priority::BelowNormal;
      break;
    case 1:
      p = Priority::AboveNormal;
      break;
    case 2:
      p = Priority::Highest;
      break;
    case 3:
      p = Priority::TimeCritical;
      break;
    default:
      break;
  }
  platform::GetSystem().SetPriority(p);
}

}  // namespace

void RegisterMiscFunctions() {
  RegisterFunction("event_perform", EventPerform, 2);
  RegisterFunction("event_user", EventUser, 1);
  RegisterFunction("event_perform_object", EventPerformObject, 3);
  RegisterFunction("event_inherited", EventInherited, 0);
  RegisterFunction("execute_string", ExecuteString, 1);
  RegisterFunction("execute_file", ExecuteFile, 1);
  RegisterFunction("variable_global_exists", GlobalExists, 1);
  RegisterFunction("variable_local_exists", LocalExists, 1);
  RegisterFunction("variable_global_get", GlobalGet, 1);
  RegisterFunction("variable_local_get", LocalGet, 1);
  RegisterFunction("variable_global_array_get", GlobalArrayGet, 2);
  RegisterFunction("variable_local_array_get", LocalArrayGet, 2);
  RegisterFunction("variable_global_array2_get", GlobalArray2Get, 3);
  RegisterFunction("variable_local_array2_get", LocalArray2Get, 3);
  RegisterFunction("variable_global_set", GlobalSet, 2);
  RegisterFunction("variable_local_set", LocalSet, 2);
  RegisterFunction("variable_global_array_set", GlobalArraySet, 3);
  RegisterFunction("variable_local_array_set", LocalArraySet, 3);
  RegisterFunction("variable_global_array2_set", GlobalArray2Set, 4);
  RegisterFunction("variable_local_array2_set", LocalArray2Set, 4);
  RegisterFunction("clipboard_has_text", ClipboardHasText, 0);
  RegisterFunction("clipboard_get_text", ClipboardGetText, 0);
  RegisterFunction("clipboard_set_text", ClipboardSetText, 1);
  RegisterFunction("window_handle", WindowHandle, 0);
  RegisterFunction("set_program_priority", SetProgramPriority, 1);
}

}  // namespace lx
