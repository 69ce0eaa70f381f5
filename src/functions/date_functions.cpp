/*
 * Game-code date functions over real-valued dates, which are whole days from an epoch plus the
 * time of day as a fraction. Each registered function reads its arguments as reals, turns counts
 * and calendar fields into whole numbers, calls the calendar helpers and writes one real or string
 * into result. Invalid fields make the create functions return 0. Comparisons of whole moments
 * treat dates less than a millisecond apart as equal.
 */
#include "functions/date_functions.h"

#include <cmath>

#include "functions/date_time.h"
#include "functions/handler.h"
#include "functions/rounding.h"

namespace lx {

namespace {

// Calendar fields and step counts pass through RoundToInt64 before use, so the helpers always get
// whole numbers.
int64_t I(const RValue& v) { return RoundToInt64(v.real()); }
double R(const RValue& v) { return v.real(); }

// Two dates differing by less than this are the same moment.
constexpr double kMillisecond = 1.0 / 86400000.0;

// Returns -1, 0 or 1. A gap under kMillisecond counts as equal, so values that drift slightly
// through arithmetic still compare equal.
double Compare(double a, double b) {
  if (std::fabs(a - b) < kMillisecond) return 0;
  return a < b ? -1 : 1;
}

// Truncation goes toward zero, so for -1.25 the date part is -1 and the time part is -0.25.
double DatePart(double d) { return std::trunc(d); }
double TimePart(double d) { return d - std::trunc(d); }

LX_FUNCTION(CurrentDatetime) { result.SetReal(Now()); }
LX_FUNCTION(CurrentDate) { result.SetReal(DatePart(Now())); }
LX_FUNCTION(CurrentTime) { result.SetReal(TimePart(Now())); }

LX_FUNCTION(CreateDatetime) {
  const auto d = MakeDate(I(args[0]), I(args[1]), I(args[2]));
  const auto t = MakeTime(I(args[3]), I(args[4]), I(args[5]));
  // Gives 0 when either half is invalid, so a valid date with a bad time also yields 0.
  result.SetReal(d && t ? *d + *t : 0);
}
LX_FUNCTION(CreateDate) {
  const auto d = MakeDate(I(args[0]), I(args[1]), I(args[2]));
  result.SetReal(d ? *d : 0);
}
LX_FUNCTION(CreateTime) {
  const auto t = MakeTime(I(args[0]), I(args[1]), I(args[2]));
  result.SetReal(t ? *t : 0);
}
LX_FUNCTION(ValidDatetime) {
  result.SetReal(ValidDate(I(args[0]), I(args[1]), I(args[2])) &&
                 ValidTime(I(args[3]), I(args[4]), I(args[5])));
}
LX_FUNCTION(ValidDateFn) { result.SetReal(ValidDate(I(args[0]), I(args[1]), I(args[2]))); }
LX_FUNCTION(ValidTimeFn) { result.SetReal(ValidTime(I(args[0]), I(args[1]), I(args[2]))); }

// A year is twelve months through AddMonths, so 29 February plus one year clamps to 28 February.
LX_FUNCTION(IncYear) { result.SetReal(AddMonths(R(args[0]), I(args[1]) * 12)); }
LX_FUNCTION(IncMonth) { result.SetReal(AddMonths(R(args[0]), I(args[1]))); }
LX_FUNCTION(IncWeek) { result.SetReal(R(args[0]) + 7.0 * static_cast<double>(I(args[1]))); }
LX_FUNCTION(IncDay) { result.SetReal(R(args[0]) + static_cast<double>(I(args[1]))); }
// Days are whole units of the value, so weeks and days add directly, while hours, minutes and
// seconds add fractions: 1/24, 1/1440 and 1/86400 of a day.
LX_FUNCTION(IncHour) { result.SetReal(R(args[0]) + static_cast<double>(I(args[1])) / 24.0); }
LX_FUNCTION(IncMinute) {
  result.SetReal(R(args[0]) + static_cast<double>(I(args[1])) / 1440.0);
}
LX_FUNCTION(IncSecond) {
  result.SetReal(R(args[0]) + static_cast<double>(I(args[1])) / 86400.0);
}

LX_FUNCTION(GetYear) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).year)); }
LX_FUNCTION(GetMonth) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).month)); }
LX_FUNCTION(GetDay) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).day)); }
LX_FUNCTION(GetHour) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).hour)); }
LX_FUNCTION(GetMinute) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).minute)); }
LX_FUNCTION(GetSecond) { result.SetReal(static_cast<double>(SplitDate(R(args[0])).second)); }
LX_FUNCTION(GetWeek) { result.SetReal(static_cast<double>(IsoWeek(R(args[0])))); }
LX_FUNCTION(GetWeekday) { result.SetReal(static_cast<double>(WeekDay(R(args[0])))); }
LX_FUNCTION(GetDayOfYear) { result.SetReal(static_cast<double>(DayOfYear(R(args[0])))); }
// Counted from 0 at the start of the year.
double IntoYear(double date, double per_day) {
  // Example: 1 February at 12:00 is day of year 32, so days is 31 and seconds is 43200. Per hour
  // (24) this is floor(744 + 12) = 756; floor means a partly elapsed unit is not counted.
  const RDateParts p = SplitDate(date);
  const double days = static_cast<double>(DayOfYear(date) - 1);
  const double seconds = static_cast<double>(p.hour * 3600 + p.minute * 60 + p.second);
  return std::floor(days * per_day + seconds * per_day / 86400.0);
}
LX_FUNCTION(GetHourOfYear) { result.SetReal(IntoYear(R(args[0]), 24)); }
LX_FUNCTION(GetMinuteOfYear) { result.SetReal(IntoYear(R(args[0]), 1440)); }
LX_FUNCTION(GetSecondOfYear) { result.SetReal(IntoYear(R(args[0]), 86400)); }

// Absolute difference in days, so argument order does not matter; each span function scales it.
double Span(const RValue* args) { return std::fabs(R(args[0]) - R(args[1])); }
LX_FUNCTION(DaySpan) { result.SetReal(Span(args)); }
LX_FUNCTION(HourSpan) { result.SetReal(Span(args) * 24); }
LX_FUNCTION(MinuteSpan) { result.SetReal(Span(args) * 1440); }
LX_FUNCTION(SecondSpan) { result.SetReal(Span(args) * 86400); }
LX_FUNCTION(WeekSpan) { result.SetReal(Span(args) / 7); }
// Month and year spans use average lengths, 30.4375 being 365.25 / 12, so the results are usually
// fractional.
LX_FUNCTION(MonthSpan) { result.SetReal(Span(args) / 30.4375); }
LX_FUNCTION(YearSpan) { result.SetReal(Span(args) / 365.25); }

LX_FUNCTION(CompareDatetime) { result.SetReal(Compare(R(args[0]), R(args[1]))); }
LX_FUNCTION(CompareDate) {
  // Whole days are compared exactly, without the millisecond tolerance, because truncated parts
  // are integers.
  const double a = DatePart(R(args[0])), b = DatePart(R(args[1]));
  result.SetReal(a == b ? 0 : (a < b ? -1 : 1));
}
LX_FUNCTION(CompareTime) { result.SetReal(Compare(TimePart(R(args[0])), TimePart(R(args[1])))); }
LX_FUNCTION(DateOf) { result.SetReal(DatePart(R(args[0]))); }
LX_FUNCTION(TimeOf) { result.SetReal(TimePart(R(args[0]))); }
LX_FUNCTION(DatetimeString) { result.SetString(DateTimeText(R(args[0]))); }
LX_FUNCTION(DateString) { result.SetString(DateText(R(args[0]))); }
LX_FUNCTION(TimeString) { result.SetString(TimeText(R(args[0]))); }
LX_FUNCTION(DaysInMonthFn) {
  const RDateParts p = SplitDate(R(args[0]));
  result.SetReal(static_cast<double>(DaysInMonth(p.year, p.month)));
}
LX_FUNCTION(DaysInYear) { result.SetReal(LeapYear(SplitDate(R(args[0])).year) ? 366 : 365); }
LX_FUNCTION(LeapYearFn) { result.SetReal(LeapYear(SplitDate(R(args[0])).year)); }
// True when the argument falls on the same whole day as the local clock now; the time of day is
// ignored.
LX_FUNCTION(IsToday) { result.SetReal(DatePart(R(args[0])) == DatePart(Now())); }

}  // namespace

// Each date function is registered under its game-code name with the argument count that matches
// the args indexes it reads.
void RegisterDateFunctions() {
  RegisterFunction("date_current_datetime", CurrentDatetime, 0);
  RegisterFunction("date_current_date", CurrentDate, 0);
  RegisterFunction("date_current_time", CurrentTime, 0);
  RegisterFunction("date_create_datetime", CreateDatetime, 6);
  RegisterFunction("date_create_date", CreateDate, 3);
  RegisterFunction("date_create_time", CreateTime, 3);
  RegisterFunction("date_valid_datetime", ValidDatetime, 6);
  RegisterFunction("date_valid_date", ValidDateFn, 3);
  RegisterFunction("date_valid_time", ValidTimeFn, 3);
  RegisterFunction("date_inc_year", IncYear, 2);
  RegisterFunction("date_inc_month", IncMonth, 2);
  RegisterFunction("date_inc_week", IncWeek, 2);
  RegisterFunction("date_inc_day", IncDay, 2);
  RegisterFunction("date_inc_hour", IncHour, 2);
  RegisterFunction("date_inc_minute", IncMinute, 2);
  RegisterFunction("date_inc_second", IncSecond, 2);
  RegisterFunction("date_get_year", GetYear, 1);
  RegisterFunction("date_get_month", GetMonth, 1);
  RegisterFunction("date_get_day", GetDay, 1);
  RegisterFunction("date_get_hour", GetHour, 1);
  RegisterFunction("date_get_minute", GetMinute, 1);
  RegisterFunction("date_get_second", GetSecond, 1);
  RegisterFunction("date_get_week", GetWeek, 1);
  RegisterFunction("date_get_weekday", GetWeekday, 1);
  RegisterFunction("date_get_day_of_year", GetDayOfYear, 1);
  RegisterFunction("date_get_hour_of_year", GetHourOfYear, 1);
  RegisterFunction("date_get_minute_of_year", GetMinuteOfYear, 1);
  RegisterFunction("date_get_second_of_year", GetSecondOfYear, 1);
  RegisterFunction("date_day_span", DaySpan, 2);
  RegisterFunction("date_hour_span", HourSpan, 2);
  RegisterFunction("date_minute_span", MinuteSpan, 2);
  RegisterFunction("date_second_span", SecondSpan, 2);
  RegisterFunction("date_week_span", WeekSpan, 2);
  RegisterFunction("date_month_span", MonthSpan, 2);
  RegisterFunction("date_year_span", YearSpan, 2);
  RegisterFunction("date_compare_datetime", CompareDatetime, 2);
  RegisterFunction("date_compare_date", CompareDate, 2);
  RegisterFunction("date_compare_time", CompareTime, 2);
  RegisterFunction("date_date_of", DateOf, 1);
  RegisterFunction("date_time_of", TimeOf, 1);
  RegisterFunction("date_datetime_string", DatetimeString, 1);
  RegisterFunction("date_date_string", DateString, 1);
  RegisterFunction("date_time_string", TimeString, 1);
  RegisterFunction("date_days_in_month", DaysInMonthFn, 1);
  RegisterFunction("date_days_in_year", DaysInYear, 1);
  RegisterFunction("date_leap_year", LeapYearFn, 1);
  RegisterFunction("date_is_today", IsToday, 1);
}

}  // namespace lx
