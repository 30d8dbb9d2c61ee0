#pragma once
// Calendar dates and clock readings as the program shows and stores them.
// English names come from fixed tables, never from the locale.

#include <optional>
#include <string>
#include <string_view>

namespace common {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct LocalDateTime {
  CivilDate date;
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

// The local clock, read once per call.
LocalDateTime now_local();
CivilDate today_local();

// DateText "YYYY-MM-DD" and MonthKey "YYYY-MM".
std::string date_text(const CivilDate& date);
std::string month_key(const CivilDate& date);
// Reads a strict DateText; nothing when the text is not a real calendar date in that form.
std::optional<CivilDate> parse_date_text(std::string_view text);

int days_in_month(int year, int month);
int weekday_index(const CivilDate& date);         // 0 = Monday .. 6 = Sunday
std::string weekday_name(const CivilDate& date);  // "Sunday"
std::string month_name(int month);                // "December"
std::string month_abbrev(int month);              // "Dec"

// "Sunday, 20 December 2026"
std::string long_date(const CivilDate& date);
// "20 Dec 2026"
std::string short_date(const CivilDate& date);
// "10:05 PM": two-digit 12-hour clock with AM/PM (00:30 is "12:30 AM", 12:05 is "12:05 PM").
std::string time_12h(const LocalDateTime& moment);
// "20 Dec 2026, 10:05 PM"
std::string short_date_time_12h(const LocalDateTime& moment);
// "2026-12-20 22:05:09": 24-hour clock, every field zero-padded.
std::string date_time_24h(const LocalDateTime& moment);
// "20261220_220509": for suggested file names.
std::string compact_stamp(const LocalDateTime& moment);

}  // namespace common
