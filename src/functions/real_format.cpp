#include "functions/real_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "functions/rounding.h"

namespace lx {

namespace {

// A non-negative decimal 0.d1d2d3... × 10^exp; no digits means zero.
struct Decimal {
  std::string digits;
  int exp = 0;
};

// Exact decimal expansion of |x| (finite, non-zero), with at least `wanted`
// significant digits: digits from printf's correctly rounded %e output.
Decimal Expand(double x, int wanted) {
  // The exact value of a double has at most 767 significant digits.
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.*e", wanted - 1, std::fabs(x));
  Decimal d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  int e = 0;
  if (*p == 'e') e = std::atoi(p + 1);
  d.exp = e + 1;
  return d;
}

// Increments the first `count` digits as a whole number (carry may add a
// digit, which shifts the exponent).
void RoundUp(Decimal& d, size_t count) {
  d.digits.resize(count);
  size_t i = count;
  while (i > 0) {
    --i;
    if (d.digits[i] == '9') {
      d.digits[i] = '0';
    } else {
      ++d.digits[i];
      return;
    }
  }
  d.digits.insert(d.digits.begin(), '1');
  d.digits.pop_back();
  ++d.exp;
}

// Drops trailing zero digits.
void Trim(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exp = 0;
}

// |x| rounded to at most `sig` significant digits, halves away from zero,
// decided on the exact binary value.
Decimal RoundSignificant(double x, int sig) {
  constexpr int kProbe = 32;
  Decimal d = Expand(x, sig + kProbe);
  size_t n = static_cast<size_t>(sig);
  if (d.digits[n] == '5' && d.digits.find_first_not_of('0', n + 1) == std::string::npos) {
    // Either an exact tie or a value just beside one that printed as a tie:
    // only the full expansion tells them apart.
    d = Expand(x, 780);
  }
  bool up = d.digits[n] >= '5';
  if (up)
    RoundUp(d, n);
  else
    d.digits.resize(n);
  Trim(d);
  return d;
}

// Rounds an exact decimal to `decimals` digits after the point, halves away
// from zero.
void RoundDecimals(Decimal& d, int decimals) {
  long keep = static_cast<long>(d.exp) + decimals;
  if (d.digits.empty() || keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
  } else if (keep == 0) {
    bool up = d.digits[0] >= '5';
    d.digits = up ? "1" : "";
    d.exp += up ? 1 : 0;
  } else if (d.digits[keep] >= '5') {
    RoundUp(d, static_cast<size_t>(keep));
  } else {
    d.digits.resize(static_cast<size_t>(keep));
  }
  Trim(d);
}

std::string Fixed(bool negative, const Decimal& d, int decimals) {
  std::string out;
  if (negative && !d.digits.empty()) out.push_back('-');
  auto digit = [&](long i) -> char {
    return i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[i] : '0';
  };
  if (d.exp <= 0) {
    out.push_back('0');
  } else {
    for (long i = 0; i < d.exp; ++i) out.push_back(digit(i));
  }
  if (decimals > 0) {
    out.push_back('.');
    for (long i = 0; i < decimals; ++i) out.push_back(digit(d.exp + i));
  }
  return out;
}

// d.ddd…E+xx with `sig` significant digits.
std::string Exponent(bool negative, const Decimal& d, int sig) {
  std::string out;
  if (negative) out.push_back('-');
  for (int i = 0; i < sig; ++i) {
    out.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
    if (i == 0 && sig > 1) out.push_back('.');
  }
  int e = d.exp - 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  return out + buf;
}

std::string NonFinite(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

// Fixed-point after rounding to `sig` significant digits; exponent form when
// the integer part needs more than `sig` digits.
std::string FormatFixed(double x, int sig, int decimals) {
  if (!std::isfinite(x)) return NonFinite(x);
  if (x == 0) return Fixed(false, Decimal{}, decimals);
  Decimal d = RoundSignificant(x, sig);
  if (d.exp > sig) return Exponent(std::signbit(x), d, sig);
  RoundDecimals(d, decimals);
  return Fixed(std::signbit(x), d, decimals);
}

// Rough power of ten of a well-formed unsigned decimal (its first non-zero
// digit's place); only its sign matters.
long DecimalMagnitude(std::string_view s) {
  long place = 0;
  bool seen_point = false, seen_digit = false;
  size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seen_point = true;
    } else if (!seen_digit && s[i] == '0') {
      if (seen_point) --place;
    } else if (!seen_point) {
      seen_digit = true;
      ++place;
    } else if (!seen_digit) {
      seen_digit = true;
    }
  }
  long exponent = 0;
  if (i < s.size()) {
    ++i;
    bool neg = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
    if (neg) exponent = -exponent;
  }
  return place + exponent;
}

}  // namespace

std::string RealToString(double x) {
  if (!std::isfinite(x)) return NonFinite(x);
  if (x == RoundHalfEven(x) && std::fabs(x) < 9223372036854775808.0) {
    return std::to_string(static_cast<int64_t>(x));
  }
  return FormatFixed(x, 10, 2);
}

std::string FormatReal(double x, int64_t total, int64_t decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  std::string s = FormatFixed(x, 18, static_cast<int>(decimals));
  if (total > kMaxFormatWidth) total = kMaxFormatWidth;
  if (total > static_cast<int64_t>(s.size())) s.insert(0, total - s.size(), ' ');
  return s;
}

bool ParseReal(std::string_view text, double& out) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  size_t e = text.find_last_not_of(' ');
  std::string_view s = text.substr(b, e - b + 1);

  // [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t start = i;
  size_t mantissa_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != s.size()) return false;

  std::string_view body = s.substr(start);
  double v = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ptr != body.data() + body.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Tiny values become zero; huge ones do not fit.
    if (DecimalMagnitude(body) >= 0) return false;
    v = 0;
  } else if (ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

std::string FormatSignificant(double x, int significant, int decimals) {
  return FormatFixed(x, std::clamp(significant, 1, 18), std::clamp(decimals, 0, 18));
}

std::string FormatGeneral(double x) {
  constexpr int kSignificant = 15;
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  const Decimal d = RoundSignificant(x, kSignificant);
  const bool negative = std::signbit(x);
  if (d.exp > kSignificant || d.exp < -3) {
    std::string out = negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + "E" + std::to_string(d.exp - 1);
  }
  const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exp);
  return Fixed(negative, d, decimals);
}

}  // namespace lx
