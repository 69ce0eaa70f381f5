/* A library for the external-function tests.
 *
 * For every argument count and mix of real (r) and string (s) arguments a
 * game can declare, it exports
 *   double      ext_r_<kinds>(...)  a number built from the arguments in
 *                                   order: start at 0.25, then for each one
 *                                   times 3 plus the real, or plus the
 *                                   string's length;
 *   const char* ext_s_<kinds>(...)  the arguments spelled out, as
 *                                   "r:1.5,s:text" (reals by "%.17g"), or
 *                                   "none"; the text lives in one buffer
 *                                   that the next call overwrites.
 * Functions without arguments are ext_r_v and ext_s_v. */
#include <stdio.h>
#include <string.h>

/* Counts its calls: shows whether the library was loaded afresh. */
double ext_counter(void) {
  static int calls;
  return ++calls;
}

/* Gives back the very pointer it was passed. */
const char* ext_echo(const char* text) { return text; }

/* A string function that returns no string. */
const char* ext_null(void) { return NULL; }

/* Tests give copies of this library their own tags by rewriting the bytes
 * after "LXTAG:" in the file. */
char ext_tag[64] = "LXTAG:original";
const char* ext_tag_text(void) { return ext_tag + 6; }

static char g_text[4096];
static size_t g_used;

static void Begin(void) {
  g_text[0] = '\0';
  g_used = 0;
}

static void Put(const char* kind, const char* text) {
  int n =
      snprintf(g_text + g_used, sizeof g_text - g_used, "%s%s:%s", g_used ? "," : "", kind, text);
  if (n > 0) g_used += (size_t)n;
  if (g_used >= sizeof g_text) g_used = sizeof g_text - 1;
}

static void put_r(double x) {
  char number[40];
  snprintf(number, sizeof number, "%.17g", x);
  Put("r", number);
}
static void put_s(const char* s) { Put("s", s); }
static double num_r(double x) { return x; }
static double num_s(const char* s) { return (double)strlen(s); }

double ext_r_v(void) { return 0.25; }
const char* ext_s_v(void) { return "none"; }

/* One to four arguments of either kind. */
#define T_r double
#define T_s const char*
#define ADD(k, x) acc = acc * 3 + num_##k(x);
#define SAY(k, x) put_##k(x);

#define DEF1(a)                     \
  double ext_r_##a(T_##a x1) {      \
    double acc = 0.25;              \
    ADD(a, x1) return acc;          \
  }                                 \
  const char* ext_s_##a(T_##a x1) { \
    Begin();                        \
    SAY(a, x1) return g_text;       \
  }
#define DEF2(a, b)                               \
  double ext_r_##a##b(T_##a x1, T_##b x2) {      \
    double acc = 0.25;                           \
    ADD(a, x1) ADD(b, x2) return acc;            \
  }                                              \
  const char* ext_s_##a##b(T_##a x1, T_##b x2) { \
    Begin();                                     \
    SAY(a, x1) SAY(b, x2) return g_text;         \
  }
#define DEF3(a, b, c)                                         \
  double ext_r_##a##b##c(T_##a x1, T_##b x2, T_##c x3) {      \
    double acc = 0.25;                                        \
    ADD(a, x1) ADD(b, x2) ADD(c, x3) return acc;              \
  }                                                           \
  const char* ext_s_##a##b##c(T_##a x1, T_##b x2, T_##c x3) { \
    Begin();                                                  \
    SAY(a, x1) SAY(b, x2) SAY(c, x3) return g_text;           \
  }
#define DEF4(a, b, c, d)                                                   \
  double ext_r_##a##b##c##d(T_##a x1, T_##b x2, T_##c x3, T_##d x4) {      \
    double acc = 0.25;                                                     \
    ADD(a, x1) ADD(b, x2) ADD(c, x3) ADD(d, x4) return acc;                \
  }                                                                        \
  const char* ext_s_##a##b##c##d(T_##a x1, T_##b x2, T_##c x3, T_##d x4) { \
    Begin();                                                               \
    SAY(a, x1) SAY(b, x2) SAY(c, x3) SAY(d, x4) return g_text;             \
  }

/* Five to twelve real arguments. */
#define REALS(name, params, list)                                           \
  double ext_r_##name params {                                              \
    const double x[] = list;                                                \
    double acc = 0.25;                                                      \
    for (size_t i = 0; i < sizeof x / sizeof *x; ++i) acc = acc * 3 + x[i]; \
    return acc;                                                             \
  }                                                                         \
  const char* ext_s_##name params {                                         \
    const double x[] = list;                                                \
    Begin();                                                                \
    for (size_t i = 0; i < sizeof x / sizeof *x; ++i) put_r(x[i]);          \
    return g_text;                                                          \
  }
#define P5 double x1, double x2, double x3, double x4, double x5
#define P6 P5, double x6
#define P7 P6, double x7
#define P8 P7, double x8
#define P9 P8, double x9
#define P10 P9, double x10
#define P11 P10, double x11
#define P12 P11, double x12
#define L5 x1, x2, x3, x4, x5
#define L6 L5, x6
#define L7 L6, x7
#define L8 L7, x8
#define L9 L8, x9
#define L10 L9, x10
#define L11 L10, x11
#define L12 L11, x12
#define BRACED(...) \
  { __VA_ARGS__ }

/* clang-format off */
DEF1(r) DEF1(s)
DEF2(r, r) DEF2(r, s) DEF2(s, r) DEF2(s, s)
DEF3(r, r, r) DEF3(r, r, s) DEF3(r, s, r) DEF3(r, s, s)
DEF3(s, r, r) DEF3(s, r, s) DEF3(s, s, r) DEF3(s, s, s)
DEF4(r, r, r, r) DEF4(r, r, r, s) DEF4(r, r, s, r) DEF4(r, r, s, s)
DEF4(r, s, r, r) DEF4(r, s, r, s) DEF4(r, s, s, r) DEF4(r, s, s, s)
DEF4(s, r, r, r) DEF4(s, r, r, s) DEF4(s, r, s, r) DEF4(s, r, s, s)
DEF4(s, s, r, r) DEF4(s, s, r, s) DEF4(s, s, s, r) DEF4(s, s, s, s)
REALS(rrrrr, (P5), BRACED(L5))
REALS(rrrrrr, (P6), BRACED(L6))
REALS(rrrrrrr, (P7), BRACED(L7))
REALS(rrrrrrrr, (P8), BRACED(L8))
REALS(rrrrrrrrr, (P9), BRACED(L9))
REALS(rrrrrrrrrr, (P10), BRACED(L10))
REALS(rrrrrrrrrrr, (P11), BRACED(L11))
REALS(rrrrrrrrrrrr, (P12), BRACED(L12))
