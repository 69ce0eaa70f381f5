/*
 * Implements the number functions that game code calls by name and registers them with their
 * argument counts. Each handler reads its arguments as reals, except min, max, median and choose,
 * which pass a whole argument through. It writes the answer into result. A non-finite answer or a
 * negative square root is reported through ReportErrorInContext instead of being returned.
 * PointDirection, LengthDirX and LengthDirY are also exported, and all three use degrees with the
 * y axis pointing down.
 */
#include "functions/math_functions.h"

#include <cmath>
#include <numbers>

#include "code/error.h"
#include "functions/handler.h"
#include "functions/random.h"
#include "functions/rounding.h"

namespace lx {

namespace {

constexpr double kPi = std::numbers::pi;

// Reports `message` and answers 0 when `value` is not a finite number.
void SetChecked(RValue& result, double value, const char* message) {
  if (std::isfinite(value)) {
    result.SetReal(value);
  } else {
    ReportErrorInContext(message, false);
    result.SetReal(0);
  }
}

// Returns RoundHalfEven's result when v lies within 0.0001 of it, else v unchanged, so
// trigonometric noise vanishes: cos(90 degrees) * 10 is about 6e-16 and comes back as exactly 0.
double Snap(double v) {
  double r = RoundHalfEven(v);
  return std::fabs(v - r) < 0.0001 ? r : v;
}

LX_FUNCTION(IsReal) { result.SetReal(args[0].is_real() ? 1 : 0); }
LX_FUNCTION(IsString) { result.SetReal(args[0].is_string() ? 1 : 0); }
LX_FUNCTION(Random) { result.SetReal(RandomReal() * args[0].real()); }

LX_FUNCTION(Abs) { result.SetReal(std::fabs(args[0].real())); }
LX_FUNCTION(Round) { result.SetReal(RoundHalfEven(args[0].real())); }
LX_FUNCTION(Floor) { result.SetReal(std::floor(args[0].real())); }
LX_FUNCTION(Ceil) { result.SetReal(std::ceil(args[0].real())); }
LX_FUNCTION(Sign) {
  double x = args[0].real();
  // NaN fails both comparisons and so yields 0.
  result.SetReal(x > 0 ? 1 : (x < 0 ? -1 : 0));
}
LX_FUNCTION(Frac) {
  double x = args[0].real();
  // trunc keeps the sign, so frac(-2.75) is -0.75, not 0.25.
  result.SetReal(x - std::trunc(x));
}
LX_FUNCTION(Sqrt) {
  double x = args[0].real();
  // Written as !(x >= 0) so that NaN is refused along with negatives; result is then left as it
  // was.
  if (!(x >= 0)) {
    ReportErrorInContext("Cannot apply sqrt to negative number.", false);
    return;
  }
  result.SetReal(std::sqrt(x));
}
LX_FUNCTION(Sqr) { result.SetReal(args[0].real() * args[0].real()); }
LX_FUNCTION(Exp) { SetChecked(result, std::exp(args[0].real()), "Error in function exp()."); }
LX_FUNCTION(Ln) { SetChecked(result, std::log(args[0].real()), "Error in function ln()."); }
LX_FUNCTION(Log2) { SetChecked(result, std::log2(args[0].real()), "Error in function log2()."); }
LX_FUNCTION(Log10) { SetChecked(result, std::log10(args[0].real()), "Error in function log10()."); }
LX_FUNCTION(Sin) { result.SetReal(std::sin(args[0].real())); }
LX_FUNCTION(Cos) { result.SetReal(std::cos(args[0].real())); }
LX_FUNCTION(Tan) { result.SetReal(std::tan(args[0].real())); }
LX_FUNCTION(ArcSin) {
  SetChecked(result, std::asin(args[0].real()), "Error in function arcsin().");
}
LX_FUNCTION(ArcCos) {
  SetChecked(result, std::acos(args[0].real()), "Error in function arccos().");
}
LX_FUNCTION(ArcTan) {
  SetChecked(result, std::atan(args[0].real()), "Error in function arctan().");
}
LX_FUNCTION(ArcTan2) {
  SetChecked(result, std::atan2(args[0].real(), args[1].real()), "Error in function arctan2().");
}
LX_FUNCTION(DegToRad) { result.SetReal(args[0].real() * kPi / 180.0); }
LX_FUNCTION(RadToDeg) { result.SetReal(args[0].real() * 180.0 / kPi); }
LX_FUNCTION(Power) {
  SetChecked(result, std::pow(args[0].real(), args[1].real()), "Error in function power().");
}
LX_FUNCTION(LogN) {
  // Change of base: logn(2, 8) is ln 8 / ln 2 = 3; base 1 divides by ln 1 = 0 and the non-finite
  // answer is reported.
  SetChecked(result, std::log(args[1].real()) / std::log(args[0].real()),
             "Error in function logn().");
}

// The result starts as the first argument; each later one replaces it when it
// ranks below (min) or above (max) under the kind of the current result.
template <bool kMin>
void MinMax(int argc, RValue& result, RValue* args) {
  // With no arguments result is left untouched.
  if (argc <= 0) return;
  RValue best = args[0];
  for (int i = 1; i < argc; ++i) {
    bool take;
    // The kind of the current best decides the comparison: while best is a real every later
    // argument is read as a real, otherwise both are compared as text. For min a NaN argument
    // replaces a real best. Example: min(3, 1, 2) takes 1 at the second step and keeps it.
    if (best.is_real()) {
      double a = args[i].real(), b = best.real();
      take = kMin ? (a < b || std::isnan(a)) : a > b;
    } else {
      int c = args[i].text().compare(best.text());
      take = kMin ? c < 0 : c > 0;
    }
    if (take) best = args[i];
  }
  result = best;
}
LX_FUNCTION(Min) { MinMax<true>(argc, result, args); }
LX_FUNCTION(Max) { MinMax<false>(argc, result, args); }

LX_FUNCTION(Mean) {
  if (argc <= 0) return;
  double sum = 0;
  for (int i = 0; i < argc; ++i) sum += args[i].real();
  result.SetReal(sum / argc);
}

// The first argument whose real part takes the sorted place (n - 1) div 2:
// the middle value for an odd count, the lower middle one for an even count.
LX_FUNCTION(Median) {
  if (argc <= 0) return;
  // Example: arguments 5, 1, 3, 2 give h = 1; for q = 2 one value is below and two are at most q,
  // so 2, the lower middle, is chosen. Duplicates work too: for 2, 2, 2 the first 2 has below 0
  // and at most 3. A NaN argument never qualifies, so if every argument is NaN result is left
  // untouched.
  int h = (argc - 1) / 2;
  for (int k = 0; k < argc; ++k) {
    double q = args[k].real();
    int below = 0, at_most = 0;
    for (int m = 0; m < argc; ++m) {
      double v = args[m].real();
      if (v < q) ++below;
      if (v <= q) ++at_most;
    }
    if (below <= h && h < at_most) {
      // The argument itself is returned, so a string argument keeps its text.
      result = args[k];
      return;
    }
  }
}

LX_FUNCTION(Choose) {
  if (argc <= 0) return;
  result = args[RandomInt(static_cast<uint32_t>(argc))];
}

LX_FUNCTION(PointDistanceFn) {
  double dx = args[2].real() - args[0].real(), dy = args[3].real() - args[1].real();
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}
LX_FUNCTION(PointDirectionFn) {
  result.SetReal(PointDirection(args[0].real(), args[1].real(), args[2].real(), args[3].real()));
}
LX_FUNCTION(LengthDirXFn) { result.SetReal(LengthDirX(args[0].real(), args[1].real())); }
LX_FUNCTION(LengthDirYFn) { result.SetReal(LengthDirY(args[0].real(), args[1].real())); }

}  // namespace

double PointDirection(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  if (dx != 0) {
    double a = std::atan2(dy, dx) * 180.0 / kPi;
    // atan2 counts counter-clockwise with y up; negating turns it to y down and adding 360 keeps
    // it in range: towards (1, 1) atan2 gives 45, answered as 315; towards (1, -1) it gives -45,
    // answered as 45.
    return a > 0 ? 360.0 - a : 0.0 - a;
  }
  // A vertical line: growing y points down, which is 270; a zero-length line answers 0.
  if (dy > 0) return 270;
  if (dy < 0) return 90;
  return 0;
}

double LengthDirX(double len, double dir) { return Snap(std::cos(dir * kPi / 180.0) * len); }
// The sine is negated because y grows downwards: lengthdir_y(10, 90) is -10.
double LengthDirY(double len, double dir) { return Snap(-std::sin(dir * kPi / 180.0) * len); }

void RegisterMathFunctions() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFunction("is_real", IsReal, 1);
  RegisterFunction("is_string", IsString, 1);
  RegisterFunction("random", Random, 1);
  RegisterFunction("abs", Abs, 1);
  RegisterFunction("round", Round, 1);
  RegisterFunction("floor", Floor, 1);
  RegisterFunction("ceil", Ceil, 1);
  RegisterFunction("sign", Sign, 1);
  RegisterFunction("frac", Frac, 1);
  RegisterFunction("sqrt", Sqrt, 1);
  RegisterFunction("sqr", Sqr, 1);
  RegisterFunction("exp", Exp, 1);
  RegisterFunction("ln", Ln, 1);
  RegisterFunction("log2", Log2, 1);
  RegisterFunction("log10", Log10, 1);
  RegisterFunction("sin", Sin, 1);
  RegisterFunction("cos", Cos, 1);
  RegisterFunction("tan", Tan, 1);
  RegisterFunction("arcsin", ArcSin, 1);
  RegisterFunction("arccos", ArcCos, 1);
  RegisterFunction("arctan", ArcTan, 1);
  RegisterFunction("arctan2", ArcTan2, 2);
  RegisterFunction("degtorad", DegToRad, 1);
  RegisterFunction("radtodeg", RadToDeg, 1);
  RegisterFunction("power", Power, 2);
  RegisterFunction("logn", LogN, 2);
  RegisterFunction("min", Min, kVariableArgs);
  RegisterFunction("max", Max, kVariableArgs);
  // min3 and max3 share the variadic handlers with the count fixed at 3.
  RegisterFunction("min3", Min, 3);
  RegisterFunction("max3", Max, 3);
  RegisterFunction("mean", Mean, kVariableArgs);
  RegisterFunction("median", Median, kVariableArgs);
  RegisterFunction("choose", Choose, kVariableArgs);
  RegisterFunction("point_distance", PointDistanceFn, 4);
  RegisterFunction("point_direction", PointDirectionFn, 4);
  RegisterFunction("lengthdir_x", LengthDirXFn, 2);
  RegisterFunction("lengthdir_y", LengthDirYFn, 2);
}

}  // namespace lx
