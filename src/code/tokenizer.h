// The first compiler pass: source text to tokens with kinds and positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code/tokens.h"

namespace lx {

class CCode;

struct RToken1 {
  int32_t kind = kTokEnd;
  std::string text;      // contents without quotes for strings; "" for the end
  int32_t position = 0;  // 1-based; a string's opening quote
};
using RTokenList1 = std::vector<RToken1>;

// Tokenizes the source of `code` into `list`, ending with the end token.
// Clears the compile-error flag first; an invalid character is reported as
// "Unexpected symbol." at its position and fails.
bool Tokenize(const CCode& code, RTokenList1& list);

// The value of a number token's text ("12.5", "$1F", "1.2.3", "$").
double NumberTokenValue(std::string_view text);

}  // namespace lx
