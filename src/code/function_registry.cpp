/*
 * Holds the built-in functions in one vector whose positions are the function ids, plus a name
 * index for the compiler's lookups. Registration only appends, so ids stay fixed; GetFunction and
 * FunctionArgumentCount check an id against the vector's size.
 */
#include "code/function_registry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace lx {

namespace {
std::vector<FunctionEntry>& Entries() {
  static std::vector<FunctionEntry> entries;
  return entries;
}
// Name -> first entry with that name; the compiler looks names up often.
std::unordered_map<std::string, int>& Index() {
  static std::unordered_map<std::string, int> index;
  return index;
}
}  // namespace

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc) {
  auto& e = Entries();
  // Names are stored and indexed cut to 64 characters, but lookups are not cut, so a longer name
  // is never found.
  std::string key(name.substr(0, 64));
  Index().emplace(key, static_cast<int>(e.size()));  // keeps an earlier entry
  e.push_back({std::move(key), handler, argc});
}

int FindBuiltinFunction(std::string_view name) {
  auto it = Index().find(std::string(name));
  return it == Index().end() ? -1 : it->second;
}

int FunctionArgumentCount(int id) {
  const FunctionEntry* f = GetFunction(id);
  return f ? f->argc : kNoSuchFunction;
}

const FunctionEntry* GetFunction(int id) {
  const auto& e = Entries();
  if (id < 0 || id >= static_cast<int>(e.size())) return nullptr;
  return &e[id];
}

int FunctionCount() { return static_cast<int>(Entries().size()); }

}  // namespace lx
