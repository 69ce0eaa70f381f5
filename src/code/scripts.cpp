/*
 * Holds the game's scripts in a global table ordered by index, compiles them on demand, turns
 * names into function ids and runs a script with a temporary argument block. Empty indices hold
 * null, so every lookup goes through ScriptExists first. SetScripts, FreeScripts and
 * CompileScripts each increment g_scripts_generation. CallScript copies the caller's arguments
 * into a local block, and CallScriptWithArguments installs that block through ArgumentsScope while
 * EvaluateCode runs the script's code.
 */
#include "code/scripts.h"

#include <memory>
#include <unordered_map>

#include "code/code.h"
#include "code/error.h"
#include "code/exec.h"
#include "code/function_registry.h"
#include "code/interpreter.h"

namespace lx {

namespace {

// The argument block in use outside any script call; g_arguments starts out pointing here.
RValue g_base_arguments[kMaxArguments];
bool g_argument_relative = false;

struct Script {
  std::string name;
  std::string source;
  std::unique_ptr<CCode> code;
};
// Index -> script; null for an empty index.
std::vector<std::unique_ptr<Script>> g_scripts;

}  // namespace

RValue* g_arguments = g_base_arguments;
int g_scripts_generation = 1;
const RValue g_zero_argument;
int g_argument_count = kMaxArguments;

void SetScripts(const std::vector<ScriptSource>& scripts) {
  FreeScripts();
  ++g_scripts_generation;
  for (const ScriptSource& s : scripts) {
    if (!s.exists) {
      // An empty index keeps its slot as null, so later scripts keep their indices and their ids
      // (kFirstScriptId + index).
      g_scripts.emplace_back();
      continue;
    }
    auto script = std::make_unique<Script>();
    script->name = s.name;
    script->source = s.source;
    g_scripts.push_back(std::move(script));
  }
}

void FreeScripts() {
  g_scripts.clear();
  ++g_scripts_generation;
}

bool CompileScripts() {
  ++g_scripts_generation;
  for (auto& s : g_scripts) {
    // Skips empty indices and scripts that already have a code object; code stays null until this
    // function reaches the script.
    if (!s || s->code) continue;
    s->code = std::make_unique<CCode>(s->source, false);
    if (!s->code->Compile()) {
      // Stops at the first failure, leaving later scripts without code; the compiler's recorded
      // message follows the script name after a carriage return.
      ReportError("COMPILATION ERROR in Script: " + s->name + "\r" + RecordedMessage(), true);
      return false;
    }
  }
  return true;
}

int ScriptCount() { return static_cast<int>(g_scripts.size()); }

bool ScriptExists(int index) {
  return index >= 0 && index < ScriptCount() && g_scripts[index] != nullptr;
}

std::string ScriptName(int index) {
  return ScriptExists(index) ? g_scripts[index]->name : "<undefined>";
}

int FindScript(std::string_view name) {
  for (int i = 0; i < ScriptCount(); ++i) {
    if (g_scripts[i] && g_scripts[i]->name == name) return i;
  }
  return -1;
}

// Reports existence separately because an existing script still has null code until CompileScripts
// has compiled it.
const CCode* ScriptToCall(int index, bool& exists) {
  exists = ScriptExists(index);
  return exists ? g_scripts[index]->code.get() : nullptr;
}

CCode* GetScript(int index) { return ScriptExists(index) ? g_scripts[index]->code.get() : nullptr; }

bool FindFunction(std::string_view name, int& id) {
  int f = FindBuiltinFunction(name);
  if (f >= 0) {
    id = f;
    return true;
  }
  int s = FindScript(name);
  if (s < 0) return false;
  // A built-in function wins over a script of the same name; a script at index 3 gets id
  // kFirstScriptId + 3.
  id = kFirstScriptId + s;
  return true;
}

bool CallScriptWithArguments(int index, CInstance* self, CInstance* other, RValue& result,
                             RValue* args, int& count) {
  if (!ScriptExists(index)) return false;
  const Script& script = *g_scripts[index];
  bool ok;
  {
    // count is read back inside the scope, while g_argument_count still describes this call's
    // arguments.
    ArgumentsScope scope(args, count);
    ok = EvaluateCode(self, other, script.code.get(), result);
    count = g_argument_count;
  }
  // Prefixes the message once the scope has closed, so the recorded text names the script that
  // failed.
  if (!ok) SetRecordedMessage("In script " + script.name + ":\r" + RecordedMessage());
  return ok;
}

bool CallScript(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                int argc) {
  // A local copy, so the script's writes to its arguments never reach the caller's array; argc is
  // clamped to 0..kMaxArguments.
  RValue block[kMaxArguments];
  if (argc > kMaxArguments) argc = kMaxArguments;
  if (argc < 0) argc = 0;
  for (int i = 0; i < argc; ++i) block[i] = args[i];
  return CallScriptWithArguments(index, self, other, result, block, argc);
}

RValue* ArgumentValues() {
  // The caller reads and writes them directly: every slot must hold a value.
  ExtendArguments(kMaxArguments - 1);
  return g_arguments;
}
bool ArgumentRelative() { return g_argument_relative; }
void SetArgumentRelative(bool relative) { g_argument_relative = relative; }

}  // namespace lx
