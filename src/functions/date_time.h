// Date-time values of game code: days since 30 December 1899 at midnight,
// the fraction the time of day. Calendar arithmetic is the proleptic
// Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lx {

struct RDateParts {
  int64_t year = 1899, month = 12, day = 30;
  int64_t hour = 0, minute = 0, second = 0;
};

bool ValidDate(int64_t year, int64_t month, int64_t day);
// 0 to 23 with minutes and seconds 0 to 59, or exactly 24:00:00.
bool ValidTime(int64_t hour, int64_t minute, int64_t second);
// Nothing for an invalid date or time.
std::optional<double> MakeDate(int64_t year, int64_t month, int64_t day);
std::optional<double> MakeTime(int64_t hour, int64_t minute, int64_t second);
RDateParts SplitDate(double date);
// 1 (Sunday) to 7 (Saturday).
int64_t WeekDay(double date);
// ISO 8601: weeks start on Monday; week 1 holds the year's first Thursday.
int64_t IsoWeek(double date);
int64_t DayOfYear(double date);
int64_t DaysInMonth(int64_t year, int64_t month);
bool LeapYear(int64_t year);
// The date moved by whole months, the day clamped to the target month.
double AddMonths(double date, int64_t months);
// The local date and time now.
double Now();
// Texts: "YYYY-MM-DD", "HH:MM:SS", and both with a space (the date alone
// when the time is 0).
std::string DateText(double date);
std::string TimeText(double date);
std::string DateTimeText(double date);

}  // namespace lx
