/*
 * Holds the out-of-line parts of the operators: string concatenation, string repetition, and the
 * run-time dispatch that maps a token code to its BinaryOp or UnaryOp template instance. Both the
 * interpreter and constant folding call this dispatch. Each function returns nullptr or an error
 * message, in the way the header describes.
 */
#include "code/operators.h"

namespace lx {

namespace op_detail {

const char* Concatenate(RValue& l, const RValue& r) {
  // The combined size is tested before appending, so on failure `l` is unchanged, and a result of
  // exactly kMaxStringLength is allowed.
  if (l.text().size() + r.text().size() > kMaxStringLength) return "String too long.";
  l.Append(r.text());
  return nullptr;
}

const char* Repeat(RValue& l, const RValue& r) {
  // The count comes from the left real, rounded with halves to even: 2.5 gives 2 copies and 3.5
  // gives 4.
  int64_t n = NearestEvenInt64(l.real());
  std::string_view piece = r.text();
  // A count of zero or less, or an empty piece, yields an empty string; returning here also keeps
  // the division below from dividing by zero.
  if (n <= 0 || piece.empty()) {
    l.SetString({});
    return nullptr;
  }
  // Dividing rather than multiplying cannot overflow: with a 3-byte piece, at most
  // kMaxStringLength / 3 copies pass.
  if (static_cast<uint64_t>(n) > kMaxStringLength / piece.size()) return "String too long.";
  std::string s;
  s.reserve(piece.size() * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) s += piece;
  // The left operand's real is replaced by the string only after the whole string is built.
  l.SetString(s);
  return nullptr;
}

}  // namespace op_detail

const char* ApplyBinary(int op, RValue& l, const RValue& r) {
  switch (op) {
    case kTokAssign:
      return BinaryOp<kTokAssign>(l, r);
    case kTokAnd:
      return BinaryOp<kTokAnd>(l, r);
    case kTokOr:
      return BinaryOp<kTokOr>(l, r);
    case kTokLess:
      return BinaryOp<kTokLess>(l, r);
    case kTokLessEqual:
      return BinaryOp<kTokLessEqual>(l, r);
    case kTokEqual:
      return BinaryOp<kTokEqual>(l, r);
    case kTokNotEqual:
      return BinaryOp<kTokNotEqual>(l, r);
    case kTokGreaterEqual:
      return BinaryOp<kTokGreaterEqual>(l, r);
    case kTokGreater:
      return BinaryOp<kTokGreater>(l, r);
    case kTokPlus:
      return BinaryOp<kTokPlus>(l, r);
    case kTokMinus:
      return BinaryOp<kTokMinus>(l, r);
    case kTokTimes:
      return BinaryOp<kTokTimes>(l, r);
    case kTokDivide:
      return BinaryOp<kTokDivide>(l, r);
    case kTokDiv:
      return BinaryOp<kTokDiv>(l, r);
    case kTokMod:
      return BinaryOp<kTokMod>(l, r);
    case kTokXor:
      return BinaryOp<kTokXor>(l, r);
    case kTokBitOr:
      return BinaryOp<kTokBitOr>(l, r);
    case kTokBitAnd:
      return BinaryOp<kTokBitAnd>(l, r);
    case kTokBitXor:
      return BinaryOp<kTokBitXor>(l, r);
    case kTokShiftLeft:
      return BinaryOp<kTokShiftLeft>(l, r);
    case kTokShiftRight:
      return BinaryOp<kTokShiftRight>(l, r);
    default:
      return "Internal error: unknown binary operator.";
  }
}

const char* ApplyUnary(int op, RValue& v) {
  switch (op) {
    case kTokNot:
      return UnaryOp<kTokNot>(v);
    case kTokMinus:
      return UnaryOp<kTokMinus>(v);
    case kTokPlus:
      return UnaryOp<kTokPlus>(v);
    case kTokBitNot:
      return UnaryOp<kTokBitNot>(v);
    default:
      return "Internal error: unknown unary operator.";
  }
}

bool IsBinaryOperator(int op) {
  // Every token code from kTokLess through kTokBitXor counts as binary here, so that range of
  // codes must hold only operators that ApplyBinary handles.
  return op == kTokAssign || op == kTokAnd || op == kTokOr ||
         (op >= kTokLess && op <= kTokBitXor) || op == kTokShiftLeft || op == kTokShiftRight;
}

bool IsUnaryOperator(int op) {
  return op == kTokNot || op == kTokMinus || op == kTokPlus || op == kTokBitNot;
}

}  // namespace lx
