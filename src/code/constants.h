// Named values replaced at compile time: resource names (their index), the
// built-in constants and the game's own constants.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "code/value.h"

namespace lx {

enum class ResourceKind {
  kObject,
  kSprite,
  kSound,
  kBackground,
  kPath,
  kFont,
  kTimeLine,
  kScript,
  kRoom
};

// Index of the resource of that kind with exactly this name, or -1. Scripts
// are answered by the script table; the finder is asked for the other kinds.
using ResourceNameFinder = std::function<int(ResourceKind kind, std::string_view name)>;
void SetResourceNameFinder(ResourceNameFinder finder);

// Appends to the constant table (no duplicate check: the first entry of a
// name is the one found).
void DefineConstant(std::string_view name, const RValue& value);
// Resource names first, in the order object, sprite, sound, background,
// path, font, time line, script, room; then the constant table.
bool FindNamedValue(std::string_view name, RValue& out);

// Empties the table and defines the built-in constants, in their order.
void DefineBuiltinConstants();

// One constant of the game settings: its name and its value expression.
struct GameConstant {
  std::string name;
  std::string value;
};
// Defines the game's constants in order; a bad name or value shows its
// message box and fails, keeping the constants defined before it.
bool DefineGameConstants(const std::vector<GameConstant>& constants);

}  // namespace lx
