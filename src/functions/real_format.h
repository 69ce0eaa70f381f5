// Conversions between reals and their text: the `string`, `string_format` and
// `real` rules, also used wherever the engine shows a real as text.
#pragma once

#include <string>
#include <string_view>

namespace lx {

// string(x): whole values as integers ("3", "-12"); others in fixed-point
// form with two decimals after rounding to ten significant digits ("0.33");
// values whose integer part needs more than ten digits in exponent form.
std::string RealToString(double x);

// string_format: fixed-point with `decimals` digits after the point after
// rounding to eighteen significant digits, padded with spaces on the left to
// at least `total` characters. `decimals` is limited to 0..18 and `total` to
// kMaxFormatWidth.
std::string FormatReal(double x, int64_t total, int64_t decimals);
constexpr int64_t kMaxFormatWidth = 1 << 20;

// Parses a decimal number with "." as separator and an optional exponent,
// allowing spaces around it. False when the text is not such a number or
// does not fit in a real.
bool ParseReal(std::string_view text, double& out);

// Fixed-point with `decimals` digits after the point after rounding to
// `significant` digits; exponent form ("1.234567890E+12") when the integer
// part needs more digits than that.
std::string FormatSignificant(double x, int significant, int decimals);

// The general form of files and INI values: the shortest text of the value
// rounded to 15 significant digits, fixed-point from 0.0001 to below 1E15,
// otherwise as "1.5E-7" or "2E20".
std::string FormatGeneral(double x);

}  // namespace lx
