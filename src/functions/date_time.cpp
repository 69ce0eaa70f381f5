/*
 * Calendar arithmetic behind game-code dates: conversion between day numbers counted from
 * 1899-12-30 and proleptic Gregorian year, month and day, plus validation, splitting, week
 * numbers, month stepping, the local clock and text forms. The private converters count days from
 * 1970-01-01, and kEpoch shifts their results to the game epoch. DayAndTime first turns a date
 * into a whole day and a non-negative time fraction, and most public functions build on it.
 */
#include "functions/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace lx {

namespace {

// Days from 1970-01-01 of a civil date, and back (Gregorian, any year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, so the leap day falls last. Eras
  // are 400-year cycles of 146097 days, and the adjusted division floors the era for negative
  // years.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  // The same 400-year cycles in reverse; subtracting 146096 before dividing floors the era for
  // days before the cycle start.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February and move the year up by
  // one.
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

// The day number of 1899-12-30 from 1970-01-01.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

// Whole days and the time of day; the day is the integer part towards
// zero and a negative date's time counts backwards, as the values do.
void DayAndTime(double date, int64_t& day, double& time) {
  // NaN and infinities become 0, and the clamp keeps the int64 cast and the calendar arithmetic in
  // range. Example: -1.25 gives day -1 and time 0.25.
  if (!std::isfinite(date)) date = 0;
  date = std::clamp(date, -1e9, 1e9);
  day = static_cast<int64_t>(std::trunc(date));
  time = std::fabs(date - static_cast<double>(day));
}

}  // namespace

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysInMonth(int64_t year, int64_t month) {
  static constexpr int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidDate(int64_t year, int64_t month, int64_t day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool ValidTime(int64_t hour, int64_t minute, int64_t second) {
  if (hour == 24 && minute == 0 && second == 0) return true;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

std::optional<double> MakeDate(int64_t year, int64_t month, int64_t day) {
  if (!ValidDate(year, month, day)) return std::nullopt;
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
}

std::optional<double> MakeTime(int64_t hour, int64_t minute, int64_t second) {
  if (!ValidTime(hour, minute, second)) return std::nullopt;
  return static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;
}

RDateParts SplitDate(double date) {
  int64_t day = 0;
  double time = 0;
  DayAndTime(date, day, time);
  RDateParts p;
  CivilFromDays(day + kEpoch, p.year, p.month, p.day);
  // To the nearest millisecond, so that 0.5 / 86400000 off still reads
  // the same second.
  int64_t ms = std::llround(time * 86400000.0);
  // Clamped so that a time rounding up to a full day reads 23:59:59 instead of hour 24.
  if (ms >= 86400000) ms = 86400000 - 1;
  const int64_t seconds = ms / 1000;
  p.hour = seconds / 3600;
  p.minute = seconds / 60 % 60;
  p.second = seconds % 60;
  return p;
}

int64_t WeekDay(double date) {
  int64_t day = 0;
  double time = 0;
  DayAndTime(date, day, time);
  // 1899-12-30 was a Saturday (7).
  const int64_t w = (day + 6) % 7;
  // The C++ remainder keeps the sign of day, so a negative result is moved back into 0..6 before
  // adding 1.
  return (w < 0 ? w + 7 : w) + 1;
}

int64_t DayOfYear(double date) {
  const RDateParts p = SplitDate(date);
  return DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1) + 1;
}

int64_t IsoWeek(double date) {
  int64_t day = 0;
  double time = 0;
  DayAndTime(date, day, time);
  // Monday 1 ... Sunday 7.
  const int64_t iso_weekday = (WeekDay(date) + 5) % 7 + 1;
  // The Thursday of this week decides the year the week belongs to.
  const double thursday = static_cast<double>(day - iso_weekday + 4);
  // Example: a Thursday on day of year 1 gives week 1, and one on day of year 8 gives week 2.
  return (DayOfYear(thursday) - 1) / 7 + 1;
}

double AddMonths(double date, int64_t months) {
  int64_t day = 0;
  double time = 0;
  DayAndTime(date, day, time);
  RDateParts p = SplitDate(date);
  // Months are counted from year 0 in one number, and floor division moves negative totals into
  // earlier years. Example: 31 January 2024 plus 1 gives February 2024, and the day clamps to 29.
  int64_t m = p.year * 12 + (p.month - 1) + months;
  int64_t y = m >= 0 ? m / 12 : (m - 11) / 12;
  int64_t mo = m - y * 12 + 1;
  const int64_t d = std::min(p.day, DaysInMonth(y, mo));
  const double whole = static_cast<double>(DaysFromCivil(y, mo, d) - kEpoch);
  // The time was split off without its sign, so it is added back away from zero to match how
  // negative dates store time.
  return whole >= 0 ? whole + time : whole - time;
}

double Now() {
  const double wall = platform::GetClock().WallSeconds();
  // Whole seconds go through localtime_r to get the local calendar fields, and the fractional
  // second is added back afterwards.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(wall));
  std::tm local{};
  localtime_r(&seconds, &local);
  const double day = static_cast<double>(
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - kEpoch);
  const double time = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                       (wall - std::floor(wall))) /
                      86400.0;
  return day + time;
}

std::string DateText(double date) {
  const RDateParts p = SplitDate(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(p.year),
                static_cast<long long>(p.month), static_cast<long long>(p.day));
  return text;
}

std::string TimeText(double date) {
  const RDateParts p = SplitDate(date);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(p.hour),
                static_cast<long long>(p.minute), static_cast<long long>(p.second));
  return text;
}

std::string DateTimeText(double date) {
  const RDateParts p = SplitDate(date);
  if (p.hour == 0 && p.minute == 0 && p.second == 0) return DateText(date);
  return DateText(date) + " " + TimeText(date);
}

}  // namespace lx
