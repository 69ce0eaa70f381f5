/*
 * Tests the date functions through the script call interface, where a date is a real number. Day 0
 * is 1899-12-30, and the time of day is the fraction of a day.
 */
#include <gtest/gtest.h>

#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;

// Builds a day number; an invalid date gives 0, the same value as 1899-12-30.
double Date(int y, int m, int d) { return Call("date_create_date", {y, m, d}).real(); }

TEST(DateFunctions, DayNumbersAndValidity) {
  EXPECT_EQ(Date(1899, 12, 30), 0);
  EXPECT_EQ(Date(1900, 1, 1), 2);
  EXPECT_EQ(Date(1899, 12, 29), -1);
  EXPECT_EQ(Date(2000, 3, 1) - Date(2000, 2, 28), 2);  // 2000 was a leap year
  EXPECT_EQ(Date(1900, 3, 1) - Date(1900, 2, 28), 1);  // 1900 was not
  EXPECT_EQ(Date(2023, 2, 29), 0);
  EXPECT_EQ(Call("date_valid_date", {2023, 2, 29}).real(), 0);
  EXPECT_EQ(Call("date_valid_date", {2024, 2, 29}).real(), 1);
  // 24:00:00 is accepted as a time, but not one second past it.
  EXPECT_EQ(Call("date_valid_time", {24, 0, 0}).real(), 1);
  EXPECT_EQ(Call("date_valid_time", {24, 0, 1}).real(), 0);
  EXPECT_EQ(Call("date_valid_time", {-1, 0, 0}).real(), 0);
  EXPECT_EQ(Call("date_valid_date", {10000, 1, 1}).real(), 0);
  EXPECT_DOUBLE_EQ(Call("date_create_time", {12, 0, 0}).real(), 0.5);
}

TEST(DateFunctions, PartsWeeksAndWeekDays) {
  const double d = Call("date_create_datetime", {2024, 2, 29, 13, 5, 9}).real();
  EXPECT_EQ(Call("date_get_year", {d}).real(), 2024);
  EXPECT_EQ(Call("date_get_month", {d}).real(), 2);
  EXPECT_EQ(Call("date_get_day", {d}).real(), 29);
  EXPECT_EQ(Call("date_get_hour", {d}).real(), 13);
  EXPECT_EQ(Call("date_get_minute", {d}).real(), 5);
  EXPECT_EQ(Call("date_get_second", {d}).real(), 9);
  // January's 31 days plus 29 make 2024-02-29 day 60; the hour of year counts the 59 whole days
  // before it, plus 13.
  EXPECT_EQ(Call("date_get_day_of_year", {d}).real(), 60);
  EXPECT_EQ(Call("date_get_hour_of_year", {d}).real(), 59 * 24 + 13);
  EXPECT_EQ(Call("date_get_weekday", {d}).real(), 5);  // a Thursday
  struct Week {
    int y, m, day, week;
  };
  // ISO 8601 weeks: 2021-01-03 still belongs to week 53 of 2020, and 2024-12-30 already to week 1
  // of 2025.
  const Week weeks[] = {{2021, 1, 3, 53}, {2021, 1, 4, 1}, {2020, 12, 31, 53}, {2024, 12, 30, 1},
                        {2015, 6, 15, 25}};
  for (const Week& w : weeks) {
    EXPECT_EQ(Call("date_get_week", {Date(w.y, w.m, w.day)}).real(), w.week) << w.y << w.m << w.day;
  }
  EXPECT_EQ(Call("date_days_in_month", {Date(2024, 2, 1)}).real(), 29);
  EXPECT_EQ(Call("date_days_in_year", {Date(2100, 5, 1)}).real(), 365);
  EXPECT_EQ(Call("date_leap_year", {Date(2400, 5, 1)}).real(), 1);
}

TEST(DateFunctions, ArithmeticSpansAndComparisons) {
  const double jan31 = Date(2023, 1, 31);
  // Adding months or years keeps the day but clamps it to the end of the target month: Jan 31 plus
  // one month is Feb 28 in 2023 and Feb 29 in 2024.
  EXPECT_EQ(Call("date_inc_month", {jan31, 1}).real(), Date(2023, 2, 28));
  EXPECT_EQ(Call("date_inc_month", {Date(2024, 1, 31), 1}).real(), Date(2024, 2, 29));
  EXPECT_EQ(Call("date_inc_year", {Date(2024, 2, 29), 1}).real(), Date(2025, 2, 28));
  EXPECT_EQ(Call("date_inc_month", {jan31, -2}).real(), Date(2022, 11, 30));
  EXPECT_EQ(Call("date_inc_day", {jan31, 1.4}).real(), jan31 + 1);
  const double a = Date(2020, 1, 1), b = Date(2020, 1, 8);
  // The span is the same in either order.
  EXPECT_EQ(Call("date_day_span", {a, b}).real(), Call("date_day_span", {b, a}).real());
  EXPECT_EQ(Call("date_week_span", {a, b}).real(), 1);
  EXPECT_EQ(Call("date_hour_span", {a, b}).real(), 168);
  // A day has 86400000 ms: 0.5 ms apart counts as equal, 2 ms apart does not.
  EXPECT_EQ(Call("date_compare_datetime", {a, a + 0.5 / 86400000}).real(), 0);
  EXPECT_EQ(Call("date_compare_datetime", {a, a + 2.0 / 86400000}).real(), -1);
  // compare_date ignores the time, and compare_time ignores the date.
  EXPECT_EQ(Call("date_compare_date", {a + 0.9, a + 0.1}).real(), 0);
  EXPECT_EQ(Call("date_compare_time", {a + 0.9, b + 0.1}).real(), 1);
}

TEST(DateFunctions, Texts) {
  const double d = Call("date_create_datetime", {2024, 2, 9, 8, 5, 3}).real();
  EXPECT_EQ(Call("date_datetime_string", {d}).str(), "2024-02-09 08:05:03");
  EXPECT_EQ(Call("date_date_string", {d}).str(), "2024-02-09");
  EXPECT_EQ(Call("date_time_string", {d}).str(), "08:05:03");
  // At midnight the datetime text leaves out the time.
  EXPECT_EQ(Call("date_datetime_string", {Date(2024, 2, 9)}).str(), "2024-02-09");
  EXPECT_EQ(Call("date_is_today", {Call("date_current_datetime").real()}).real(), 1);
}

}  // namespace
}  // namespace lx
