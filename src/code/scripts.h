// Scripts: the game's named programs, called like functions, and the sixteen
// argument values that scripts and code actions read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "code/value.h"

namespace lx {

class CCode;
class CInstance;

struct ScriptSource {
  bool exists = false;  // false: the index is empty
  std::string name;
  std::string source;
};

// Replaces the scripts held (indices as given).
void SetScripts(const std::vector<ScriptSource>& scripts);
// Destroys every script and name.
void FreeScripts();
// Compiles every script in index order; the first failure is reported as a
// fatal "COMPILATION ERROR in Script: " message and fails.
bool CompileScripts();

int ScriptCount();
bool ScriptExists(int index);
// The name, or "<undefined>" for an invalid index.
std::string ScriptName(int index);
int FindScript(std::string_view name);
// The script's code piece, or nullptr.
CCode* GetScript(int index);

// A built-in function first, then a script (id 100000 + index).
bool FindFunction(std::string_view name, int& id);

// Runs a script with the caller's self and other; the arguments are set for
// its duration and restored afterwards, whatever the outcome. A failing
// script leaves its message, prefixed "In script <name>:", recorded.
bool CallScript(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                int argc);

// The sixteen argument values (argument0 .. argument15) of the running
// script call, or of the code outside scripts.
RValue* ArgumentValues();
bool ArgumentRelative();
void SetArgumentRelative(bool relative);

}  // namespace lx
