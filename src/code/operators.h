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

// Nearest integer, halves to the even neighbour.
inline double NearestEven(double x) { return std::nearbyint(x); }
// The same as a 64-bit integer, saturating; NaN gives 0.
inline int64_t NearestEvenInt64(double x) {
  double r = std::nearbyint(x);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r >= -9223372036854775808.0) return static_cast<int64_t>(r);
  return std::isnan(r) ? 0 : std::numeric_limits<int64_t>::min();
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

template <int Op>
inline const char* BinaryOp(RValue& l, const RValue& r) {
  const bool reals = l.is_real() && r.is_real();
  if constexpr (Op == kTokPlus) {
    if (reals) return l.SetReal(l.real() + r.real()), nullptr;
    if (l.is_string() && r.is_string()) return op_detail::Concatenate(l, r);
    return "Wrong type of arguments to +.";
  } else if constexpr (Op == kTokMinus) {
    if (reals) return l.SetReal(l.real() - r.real()), nullptr;
    return "Wrong type of arguments to -.";
  } else if constexpr (Op == kTokTimes) {
    if (reals) return l.SetReal(l.real() * r.real()), nullptr;
    if (l.is_real() && r.is_string()) return op_detail::Repeat(l, r);
    return "Wrong type of arguments to *.";
  } else if constexpr (Op == kTokDivide) {
    if (!reals) return "Wrong type of arguments to /.";
    if (r.real() == 0) return "Division by 0.";
    return l.SetReal(l.real() / r.real()), nullptr;
  } else if constexpr (Op == kTokDiv) {
    if (!reals) return "Wrong type of arguments to div.";
    if (r.real() == 0) return "Division by 0.";
    return l.SetReal(op_detail::IntDiv(l.real(), r.real())), nullptr;
  } else if constexpr (Op == kTokMod) {
    if (!reals) return "Wrong type of arguments to mod.";
    if (r.real() == 0) return "Modulo by 0.";
    double a = l.real(), b = r.real();
    return l.SetReal(a - op_detail::IntDiv(a, b) * b), nullptr;
  } else if constexpr (Op == kTokAnd) {
    if (!reals) return "Wrong type of arguments for &&.";
    return l.SetReal(l.real() >= 0.5 && r.real() >= 0.5 ? 1 : 0), nullptr;
  } else if constexpr (Op == kTokOr) {
    if (!reals) return "Wrong type of arguments for ||.";
    return l.SetReal(l.real() >= 0.5 || r.real() >= 0.5 ? 1 : 0), nullptr;
  } else if constexpr (Op == kTokXor) {
    if (!reals) return "Wrong type of arguments for ^^.";
    return l.SetReal((l.real() >= 0.5) != (r.real() >= 0.5) ? 1 : 0), nullptr;
  } else if constexpr (Op == kTokBitOr) {
    if (!reals) return "Wrong type of arguments for |.";
    int64_t v = NearestEvenInt64(l.real()) | NearestEvenInt64(r.real());
    return l.SetReal(static_cast<double>(v)), nullptr;
  } else if constexpr (Op == kTokBitAnd) {
    if (!reals) return "Wrong type of arguments for &.";
    int64_t v = NearestEvenInt64(l.real()) & NearestEvenInt64(r.real());
    return l.SetReal(static_cast<double>(v)), nullptr;
  } else if constexpr (Op == kTokBitXor) {
    if (!reals) return "Wrong type of arguments for ^.";
    int64_t v = NearestEvenInt64(l.real()) ^ NearestEvenInt64(r.real());
    return l.SetReal(static_cast<double>(v)), nullptr;
  } else if constexpr (Op == kTokShiftLeft) {
    if (!reals) return "Wrong type of arguments for <<.";
    return l.SetReal(op_detail::Shift(l.real(), r.real(), true)), nullptr;
  } else if constexpr (Op == kTokShiftRight) {
    if (!reals) return "Wrong type of arguments for >>.";
    return l.SetReal(op_detail::Shift(l.real(), r.real(), false)), nullptr;
  } else {
    static_assert(Op == kTokLess || Op == kTokLessEqual || Op == kTokEqual || Op == kTokAssign ||
                      Op == kTokNotEqual || Op == kTokGreaterEqual || Op == kTokGreater,
                  "not a binary operator");
    // Reals compare exactly; strings byte by byte, a prefix being smaller.
    int c;
    if (reals) {
      double a = l.real(), b = r.real();
      c = a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;  // 2: unordered (NaN)
    } else if (l.is_string() && r.is_string()) {
      int k = l.text().compare(r.text());
      c = k < 0 ? -1 : k > 0 ? 1 : 0;
    } else {
      return "Cannot compare arguments.";
    }
    bool v;
    if constexpr (Op == kTokLess)
      v = c == -1;
    else if constexpr (Op == kTokLessEqual)
      v = c == -1 || c == 0;
    else if constexpr (Op == kTokEqual || Op == kTokAssign)
      v = c == 0;
    else if constexpr (Op == kTokNotEqual)
      v = c != 0;
    else if constexpr (Op == kTokGreaterEqual)
      v = c == 1 || c == 0;
    else
      v = c == 1;
    return l.SetReal(v ? 1 : 0), nullptr;
  }
}

template <int Op>
inline const char* UnaryOp(RValue& v) {
  if (!v.is_real()) return "Wrong type of arguments to unary operator.";
  if constexpr (Op == kTokNot) {
    v.SetReal(v.real() < 0.5 ? 1 : 0);
  } else if constexpr (Op == kTokMinus) {
    v.SetReal(-v.real());
  } else if constexpr (Op == kTokBitNot) {
    v.SetReal(static_cast<double>(~NearestEvenInt64(v.real())));
  } else {
    static_assert(Op == kTokPlus, "not a unary operator");
  }
  return nullptr;
}

// Run-time dispatch; an unknown operator gives its internal error.
const char* ApplyBinary(int op, RValue& l, const RValue& r);
const char* ApplyUnary(int op, RValue& v);
bool IsBinaryOperator(int op);
bool IsUnaryOperator(int op);

}  // namespace lx
