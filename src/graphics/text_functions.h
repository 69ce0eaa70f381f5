// The game functions of text and fonts: the text state, measuring and
// drawing text, and the font resources (their properties, fonts added at
// run time from system fonts or sprites, replacing and deleting).
#pragma once

#include <string>

#include "code/value.h"

namespace lx {

void RegisterTextFunctions();

// A text argument: a string as it is; a real as an integer when whole, else
// in fixed notation with two decimals.
std::string TextArgument(const RValue& value);

}  // namespace lx
