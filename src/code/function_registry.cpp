#include "code/function_registry.h"

#include <vector>

namespace lx {

namespace {
std::vector<FunctionEntry>& Entries() {
  static std::vector<FunctionEntry> entries;
  return entries;
}
}  // namespace

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc) {
  Entries().push_back({std::string(name.substr(0, 64)), handler, argc});
}

int FindBuiltinFunction(std::string_view name) {
  const auto& e = Entries();
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i].name == name) return static_cast<int>(i);
  }
  return -1;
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
