// The operators of game code on reals and strings. One implementation serves
// the interpreter and constant folding: each operator is a template on its
// token code, and ApplyUnary / ApplyBinary dispatch at run time.
//
// An operator returns nullptr on success (the result replacing the left
// operand) or its error message, leaving the operand as it was.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "code/tokens.h"
#include "code/value.h"

namespace lx {

// The longest string an operator builds.
constexpr size_t kMaxStringLength = size_t{1} << 30;

// Nearest integer, halves to the even neighbour, as a 64-bit integer,
// saturating; NaN gives 0. Exact without calling the maths library: whole
// numbers, the common case, return at once.
inline int64_t NearestEvenInt64(double x) {
  if (x > -4503599627370496.0 && x < 4503599627370496.0) {  // |x| < 2^52
    int64_t i = static_cast<int64_t>(x);                    // toward zero
    double d = x - static_cast<double>(i);                  // exact here
    if (d == 0) return i;
    if (d > 0.5 || (d == 0.5 && (i & 1))) return i + 1;
    if (d < -0.5 || (d == -0.5 && (i & 1))) return i - 1;
    return i;
  }
  if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (x >= -9223372036854775808.0) return static_cast<int64_t>(x);  // already whole
  return std::isnan(x) ? 0 : std::numeric_limits<int64_t>::min();
}
inline int32_t NearestEvenInt32(double x) {
  int64_t v = NearestEvenInt64(x);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

namespace op_detail {

// l div r: the quotient truncated toward zero. It is a 32-bit integer where it
// fits; a quotient beyond that range keeps its value rather than wrapping.
inline double IntDiv(double l, double r) { return std::trunc(l / r); }

inline double Shift(double l, double r, bool left) {
  uint64_t v = static_cast<uint64_t>(NearestEvenInt64(l));
  int64_t n = NearestEvenInt64(r);
  if (n < 0) {  // a negative count shifts the other way
    left = !left;
    n = n == std::numeric_limits<int64_t>::min() ? 64 : -n;
  }
  if (n >= 64) return 0;
  return static_cast<double>(static_cast<int64_t>(left ? v << n : v >> n));
}

const char* Concatenate(RValue& l, const RValue& r);
const char* Repeat(RValue& l, const RValue& r);

}  // namespace op_detail

// The operator on two reals; false when it fails (division or modulo by 0),
// `out` untouched.
template <int Op>
[[gnu::always_inline]] inline bool RealBinary(double l, double r, double& out) {
  if constexpr (Op == kTokPlus) {
    out = l + r;
  } else if constexpr (Op == kTokMinus) {
    out = l - r;
  } else if constexpr (Op == kTokTimes) {
    out = l * r;
  } else if constexpr (Op == kTokDivide) {
    if (r == 0) return false;
    out = l / r;
  } else if constexpr (Op == kTokDiv) {
    if (r == 0) return false;
    out = op_detail::IntDiv(l, r);
  } else if constexpr (Op == kTokMod) {
    if (r == 0) return false;
    out = l - op_detail::IntDiv(l, r) * r;
  } else if constexpr (Op == kTokAnd) {
    out = l >= 0.5 && r >= 0.5 ? 1 : 0;
  } else if constexpr (Op == kTokOr) {
    out = l >= 0.5 || r >= 0.5 ? 1 : 0;
  } else if constexpr (Op == kTokXor) {
    out = (l >= 0.5) != (r >= 0.5) ? 1 : 0;
  } else if constexpr (Op == kTokBitOr) {
    out = static_cast<double>(NearestEvenInt64(l) | NearestEvenInt64(r));
  } else if constexpr (Op == kTokBitAnd) {
    out = static_cast<double>(NearestEvenInt64(l) & NearestEvenInt64(r));
  } else if constexpr (Op == kTokBitXor) {
    out = static_cast<double>(NearestEvenInt64(l) ^ NearestEvenInt64(r));
  } else if constexpr (Op == kTokShiftLeft) {
    out = op_detail::Shift(l, r, true);
  } else if constexpr (Op == kTokShiftRight) {
    out = op_detail::Shift(l, r, false);
  } else if constexpr (Op == kTokLess) {
    out = l < r;
  } else if constexpr (Op == kTokLessEqual) {
    out = l <= r;
  } else if constexpr (Op == kTokEqual || Op == kTokAssign) {
    out = l == r;  // exact: no tolerance
  } else if constexpr (Op == kTokNotEqual) {
    out = l != r;
  } else if constexpr (Op == kTokGreaterEqual) {
    out = l >= r;
  } else {
    static_assert(Op == kTokGreater, "not a binary operator");
    out = l > r;
  }
  return true;
}

template <int Op>
constexpr bool IsComparison() {
  return Op == kTokLess || Op == kTokLessEqual || Op == kTokEqual || Op == kTokAssign ||
         Op == kTokNotEqual || Op == kTokGreaterEqual || Op == kTokGreater;
}

// The message when the operands do not suit the operator.
template <int Op>
constexpr const char* WrongTypeMessage() {
  switch (Op) {
    case kTokPlus:
      return "Wrong type of arguments to +.";
    case kTokMinus:
      return "Wrong type of arguments to -.";
    case kTokTimes:
      return "Wrong type of arguments to *.";
    case kTokDivide:
      return "Wrong type of arguments to /.";
    case kTokDiv:
      return "Wrong type of arguments to div.";
    case kTokMod:
      return "Wrong type of arguments to mod.";
    case kTokAnd:
      return "Wrong type of arguments for &&.";
    case kTokOr:
      return "Wrong type of arguments for ||.";
    case kTokXor:
      return "Wrong type of arguments for ^^.";
    case kTokBitOr:
      return "Wrong type of arguments for |.";
    case kTokBitAnd:
      return "Wrong type of arguments for &.";
    case kTokBitXor:
      return "Wrong type of arguments for ^.";
    case kTokShiftLeft:
      return "Wrong type of arguments for <<.";
    case kTokShiftRight:
      return "Wrong type of arguments for >>.";
    default:
      return "Cannot compare arguments.";
  }
}

template <int Op>
inline const char* BinaryOp(RValue& l, const RValue& r) {
  if (l.is_real() && r.is_real()) {
    double v;
    if (RealBinary<Op>(l.real(), r.real(), v)) return l.SetReal(v), nullptr;
    return Op == kTokMod ? "Modulo by 0." : "Division by 0.";
  }
  if constexpr (Op == kTokPlus) {
    if (l.is_string() && r.is_string()) return op_detail::Concatenate(l, r);
  } else if constexpr (Op == kTokTimes) {
    if (l.is_real() && r.is_string()) return op_detail::Repeat(l, r);
  } else if constexpr (IsComparison<Op>()) {
    // Strings compare byte by byte, a prefix being smaller.
    if (l.is_string() && r.is_string()) {
      const int c = l.text().compare(r.text());
      bool v;
      if constexpr (Op == kTokLess)
        v = c < 0;
      else if constexpr (Op == kTokLessEqual)
        v = c <= 0;
      else if constexpr (Op == kTokEqual || Op == kTokAssign)
        v = c == 0;
      else if constexpr (Op == kTokNotEqual)
        v = c != 0;
      else if constexpr (Op == kTokGreaterEqual)
        v = c >= 0;
      else
        v = c > 0;
      return l.SetReal(v ? 1 : 0), nullptr;
    }
  }
  return WrongTypeMessage<Op>();
}

// The unary operator on a real; it cannot fail.
template <int Op>
[[gnu::always_inline]] inline double RealUnary(double v) {
  if constexpr (Op == kTokNot) {
    return v < 0.5 ? 1 : 0;
  } else if constexpr (Op == kTokMinus) {
    return -v;
  } else if constexpr (Op == kTokBitNot) {
    return static_cast<double>(~NearestEvenInt64(v));
  } else {
    static_assert(Op == kTokPlus, "not a unary operator");
    return v;
  }
}

template <int Op>
inline const char* UnaryOp(RValue& v) {
  if (!v.is_real()) return "Wrong type of arguments to unary operator.";
  v.SetReal(RealUnary<Op>(v.real()));
  return nullptr;
}

// Run-time dispatch; an unknown operator gives its internal error.
const char* ApplyBinary(int op, RValue& l, const RValue& r);
const char* ApplyUnary(int op, RValue& v);
bool IsBinaryOperator(int op);
bool IsUnaryOperator(int op);

}  // namespace lx
