// The built-in variables that read and write the fields of an instance:
// x, y, speed, alarm, sprite_index and the rest. They are registered first,
// so their ids are 0 to 48 in the order listed in the .cpp.
#pragma once

namespace lx {

constexpr int kInstanceVariableCount = 49;

void RegisterInstanceVariables();

}  // namespace lx
