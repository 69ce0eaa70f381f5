// Token kind codes. The parser uses the same numbers for the operators and
// statements of the code tree, so they are fixed.
#pragma once

#include <cstdint>

namespace lx {

enum Tok : int32_t {
  kTokEnd = -2,
  kTokInvalid = -1,
  kTokIdentifier = 0,
  kTokNumber = 1,
  kTokString = 2,
  kTokBegin = 11,     // "begin" or "{"
  kTokEndBlock = 12,  // "end" or "}"
  kTokIf = 13,
  kTokThen = 14,
  kTokElse = 15,
  kTokWhile = 16,
  kTokDo = 17,
  kTokFor = 18,
  kTokUntil = 19,
  kTokRepeat = 20,
  kTokExit = 21,
  kTokBreak = 22,
  kTokContinue = 23,
  kTokWith = 24,
  kTokReturn = 25,
  kTokSwitch = 26,
  kTokCase = 27,
  kTokDefault = 28,
  kTokVar = 29,
  kTokAssign = 101,  // ":=" or "="
  kTokAddAssign = 102,
  kTokSubAssign = 103,
  kTokMulAssign = 104,
  kTokDivAssign = 105,
  kTokOpen = 106,
  kTokClose = 107,
  kTokSemicolon = 108,
  kTokComma = 109,
  kTokOpenBracket = 110,
  kTokCloseBracket = 111,
  kTokDot = 112,
  kTokColon = 113,
  kTokOrAssign = 114,
  kTokAndAssign = 115,
  kTokXorAssign = 116,
  kTokAnd = 201,
  kTokOr = 202,
  kTokNot = 203,
  kTokLess = 204,
  kTokLessEqual = 205,
  kTokEqual = 206,
  kTokNotEqual = 207,
  kTokGreaterEqual = 208,
  kTokGreater = 209,
  kTokPlus = 210,
  kTokMinus = 211,
  kTokTimes = 212,
  kTokDivide = 213,
  kTokDiv = 214,
  kTokMod = 215,
  kTokXor = 216,
  kTokBitOr = 217,
  kTokBitAnd = 218,
  kTokBitXor = 219,
  kTokBitNot = 220,
  kTokShiftLeft = 221,
  kTokShiftRight = 222,
};

}  // namespace lx
