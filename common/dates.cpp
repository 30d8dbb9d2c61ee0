/*
 * Reads the local clock, checks and formats calendar dates, and finds weekdays by counting days
 * from 1970-01-01. The longer forms are joined from the shorter ones, so a change to a basic form
 * such as date_text or time_12h also shows in the texts built on it. Apart from parse_date_text,
 * the functions take their dates as given and don't check the day.
 */
#include "common/dates.h"

#include <cstdio>
#include <ctime>

namespace common {

namespace {

constexpr const char* weekday_names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
constexpr const char* month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 in the proleptic Gregorian calendar (negative before it).
long long days_from_civil(const CivilDate& date) {
  // Years are counted from March, which puts a leap day at the very end: January 1970 belongs to
  // year 1969.
  const long long y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is shifted first to round down; year_of_era
  // then stays within 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long month_from_march = (date.month + 9) % 12;
  // The days before each month, counted from March: 0 for March, 31 for April, 61 for May.
  const long long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days. 1970-01-01 gives era 4 and day_of_era 135080, together
  // 719468, so subtracting that makes it day 0.
  return era * 146097 + day_of_era - 719468;
}

// The text is cut at 63 characters, and each argument's type must match its conversion in the
// pattern.
template <typename... Fields>
std::string format(const char* pattern, Fields... fields) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, fields...);
  return buffer;
}

}  // namespace

LocalDateTime now_local() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  LocalDateTime moment;
  // tm counts years from 1900 and months from 0.
  moment.date = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
  moment.hour = parts.tm_hour;
  moment.minute = parts.tm_min;
  // A leap second shows as the last ordinary second.
  moment.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  return moment;
}

CivilDate today_local() { return now_local().date; }

std::string date_text(const CivilDate& date) {
  return format("%04d-%02d-%02d", date.year, date.month, date.day);
}

std::string month_key(const CivilDate& date) { return format("%04d-%02d", date.year, date.month); }

std::optional<CivilDate> parse_date_text(std::string_view text) {
  // The length check comes first, so the fixed positions read here and below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      // The -1 for a character that isn't a digit fails the range checks below, for year, month
      // and day alike.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const CivilDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.year < 0 || date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) return std::nullopt;
  return date;
}

// 0 for a month outside 1..12, so no day of it is ever valid.
int days_in_month(int year, int month) {
  constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap(year) ? 29 : lengths[month - 1];
}

int weekday_index(const CivilDate& date) {
  // 1970-01-01 was a Thursday (index 3).
  const long long index = (days_from_civil(date) + 3) % 7;
  // % keeps the sign of a negative count: 1969-12-28 is day -4, which gives -1 and then 6, a
  // Sunday.
  return static_cast<int>(index < 0 ? index + 7 : index);
}

std::string weekday_name(const CivilDate& date) { return weekday_names[weekday_index(date)]; }

// Empty for a month outside 1..12.
std::string month_name(int month) {
  if (month < 1 || month > 12) return {};
  return month_names[month - 1];
}

// A month outside 1..12 gives an empty name, and substr from 0 is valid on that too.
std::string month_abbrev(int month) { return month_name(month).substr(0, 3); }

std::string long_date(const CivilDate& date) {
  return weekday_name(date) + ", " + format("%02d ", date.day) + month_name(date.month) + " " +
         format("%04d", date.year);
}

std::string short_date(const CivilDate& date) {
  return format("%02d ", date.day) + month_abbrev(date.month) + " " + format("%04d", date.year);
}

std::string time_12h(const LocalDateTime& moment) {
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour = moment.hour % 12 == 0 ? 12 : moment.hour % 12;
  return format("%02d:%02d ", hour, moment.minute) + (moment.hour < 12 ? "AM" : "PM");
}

std::string short_date_time_12h(const LocalDateTime& moment) {
  return short_date(moment.date) + ", " + time_12h(moment);
}

std::string date_time_24h(const LocalDateTime& moment) {
  return date_text(moment.date) + format(" %02d:%02d:%02d", moment.hour, moment.minute, moment.second);
}

std::string compact_stamp(const LocalDateTime& moment) {
  // Fixed widths with the largest unit first make stamps of four-digit years sort by time as plain
  // text.
  return format("%04d%02d%02d", moment.date.year, moment.date.month, moment.date.day) +
         format("_%02d%02d%02d", moment.hour, moment.minute, moment.second);
}

}  // namespace common
