/*
 * Checks the calendar and date text functions of common against fixed tables, against the standard
 * library's calendar, and against the running clock. Weekdays and month lengths are tested first,
 * since a mistake there would also show in the long date forms. Parsing is then tested as the
 * inverse of date_text, followed by the display forms of dates and moments. The tests share no
 * state, so they can run in any order.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using common::CivilDate;
using common::LocalDateTime;

TEST(Dates, WeekdayOfKnownDates) {
  struct Case {
    CivilDate date;
    int index;
    std::string name;
  };
  // The index runs from Monday 0 to Sunday 6. 1 March 1900 guards the century rule: 1900 has no 29
  // February, so a calendar that inserted one would put the weekdays on one side of it a day off.
  const std::vector<Case> cases = {
      {{2026, 12, 20}, 6, "Sunday"},    {{2000, 2, 29}, 1, "Tuesday"}, {{1970, 1, 1}, 3, "Thursday"},
      {{1969, 12, 31}, 2, "Wednesday"}, {{1900, 3, 1}, 3, "Thursday"}, {{2024, 2, 29}, 3, "Thursday"},
      {{1, 1, 1}, 0, "Monday"},         {{9999, 12, 31}, 4, "Friday"}, {{2026, 5, 9}, 5, "Saturday"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::weekday_index(c.date), c.index) << common::date_text(c.date);
    EXPECT_EQ(common::weekday_name(c.date), c.name) << common::date_text(c.date);
  }
}

// Every day of eight centuries, against the standard library's civil calendar.
TEST(Dates, CalendarAgreesWithChrono) {
  using namespace std::chrono;
  // The Gregorian calendar repeats after 400 years, which is 146,097 days or exactly 20,871 weeks,
  // so this range holds two whole cycles.
  for (sys_days day = sys_days(1600y / January / 1); day <= sys_days(2400y / December / 31); day += days(1)) {
    const year_month_day ymd(day);
    // Chrono's month and day convert explicitly to unsigned, not to int, hence the double casts.
    const CivilDate date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                         static_cast<int>(static_cast<unsigned>(ymd.day()))};
    // iso_encoding counts Monday as 1 and Sunday as 7; taking one off gives the 0 to 6 of
    // weekday_index.
    const int expected_weekday = static_cast<int>(weekday(day).iso_encoding()) - 1;
    // ASSERT ends the test at the first wrong day; EXPECT could report nearly 300,000 of them.
    ASSERT_EQ(common::weekday_index(date), expected_weekday) << common::date_text(date);
    const auto last = year_month_day_last(ymd.year(), month_day_last(ymd.month())).day();
    ASSERT_EQ(common::days_in_month(date.year, date.month), static_cast<int>(static_cast<unsigned>(last)))
        << common::date_text(date);
  }
}

TEST(Dates, DaysInMonth) {
  struct Case {
    int year, month, days;
  };
  // February covers the three leap rules: 2024 divides by 4, 1900 by 100 but not 400, and 2000 by
  // 400. Months 0 and 13 must give 0 days.
  const std::vector<Case> cases = {
      {2024, 2, 29},  {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2026, 4, 30},
      {2026, 12, 31}, {2026, 1, 31}, {2026, 0, 0},  {2026, 13, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(Dates, ParseDateText) {
  const std::vector<std::pair<std::string, CivilDate>> valid = {
      {"2026-12-20", {2026, 12, 20}}, {"2000-02-29", {2000, 2, 29}}, {"2024-02-29", {2024, 2, 29}},
      {"0001-01-01", {1, 1, 1}},      {"2026-04-30", {2026, 4, 30}}, {"9999-12-31", {9999, 12, 31}},
  };
  for (const auto& [text, date] : valid) {
    const auto parsed = common::parse_date_text(text);
    // This has to stop the test, because the next lines dereference the result.
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, date) << text;
    EXPECT_EQ(common::date_text(*parsed), text);
  }

  // A valid text is exactly four, two and two ASCII digits joined by hyphens, and names a day that
  // exists. Texts such as "+026-04-01" and "2026--4-01" have the right length of ten, so they
  // catch a parser that lets a number conversion accept signs. The last entry holds a full-width
  // digit, which takes three bytes in UTF-8.
  const std::vector<std::string> invalid = {
      "",           "1900-02-29", "2026-02-29", "2026-13-01",    "2026-00-10",  "2026-04-31",  "2026-04-00",
      "2026-4-01",  "2026-04-1",  "2026/04/01", "20260401",      "2026-04-01 ", " 2026-04-01", "+026-04-01",
      "2026-0a-01", "2026--4-01", "2026-04-+1", "2026-04-01T00", "abcd-ef-gh",  "2026-1２-01",
  };
  for (const auto& text : invalid) EXPECT_FALSE(common::parse_date_text(text).has_value()) << text;
}

TEST(Dates, DateForms) {
  struct Case {
    CivilDate date;
    std::string text, key, long_form, short_form;
  };
  // Days keep two digits in the long and short forms too, and the year is filled to four, so year
  // 5 reads 0005.
  const std::vector<Case> cases = {
      {{2026, 12, 20}, "2026-12-20", "2026-12", "Sunday, 20 December 2026", "20 Dec 2026"},
      {{2026, 5, 7}, "2026-05-07", "2026-05", "Thursday, 07 May 2026", "07 May 2026"},
      {{2025, 9, 1}, "2025-09-01", "2025-09", "Monday, 01 September 2025", "01 Sep 2025"},
      {{5, 3, 7}, "0005-03-07", "0005-03", "Monday, 07 March 0005", "07 Mar 0005"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::date_text(c.date), c.text);
    EXPECT_EQ(common::month_key(c.date), c.key);
    EXPECT_EQ(common::long_date(c.date), c.long_form);
    EXPECT_EQ(common::short_date(c.date), c.short_form);
  }
  EXPECT_EQ(common::month_name(1), "January");
  EXPECT_EQ(common::month_abbrev(1), "Jan");
  EXPECT_EQ(common::month_name(9), "September");
  EXPECT_EQ(common::month_abbrev(9), "Sep");
  EXPECT_EQ(common::month_name(0), "");
  EXPECT_EQ(common::month_abbrev(13), "");
}

TEST(Dates, MomentForms) {
  struct Case {
    LocalDateTime moment;
    std::string twelve, short_moment, full, stamp;
  };
  // Hours 0 and 12 both show as 12, the first AM and the second PM; later hours lose 12, so 22
  // becomes 10 PM. The 12-hour forms drop the seconds without rounding: 12:05:59 stays 12:05 PM.
  const std::vector<Case> cases = {
      {{{2026, 12, 20}, 22, 5, 9},
       "10:05 PM",
       "20 Dec 2026, 10:05 PM",
       "2026-12-20 22:05:09",
       "20261220_220509"},
      {{{2026, 12, 20}, 14, 7, 0},
       "02:07 PM",
       "20 Dec 2026, 02:07 PM",
       "2026-12-20 14:07:00",
       "20261220_140700"},
      {{{2026, 1, 2}, 0, 30, 5},
       "12:30 AM",
       "02 Jan 2026, 12:30 AM",
       "2026-01-02 00:30:05",
       "20260102_003005"},
      {{{2026, 1, 2}, 12, 5, 59},
       "12:05 PM",
       "02 Jan 2026, 12:05 PM",
       "2026-01-02 12:05:59",
       "20260102_120559"},
      {{{2026, 1, 2}, 11, 59, 0},
       "11:59 AM",
       "02 Jan 2026, 11:59 AM",
       "2026-01-02 11:59:00",
       "20260102_115900"},
      {{{2026, 1, 2}, 23, 59, 59},
       "11:59 PM",
       "02 Jan 2026, 11:59 PM",
       "2026-01-02 23:59:59",
       "20260102_235959"},
      {{{2026, 1, 2}, 1, 0, 0},
       "01:00 AM",
       "02 Jan 2026, 01:00 AM",
       "2026-01-02 01:00:00",
       "20260102_010000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::time_12h(c.moment), c.twelve);
    EXPECT_EQ(common::short_date_time_12h(c.moment), c.short_moment);
    EXPECT_EQ(common::date_time_24h(c.moment), c.full);
    EXPECT_EQ(common::compact_stamp(c.moment), c.stamp);
  }
}

// The local date can differ from the UTC date by the zone offset only, never by a month or a year.
TEST(Dates, LocalClockGivesARealDateNearUtc) {
  using namespace std::chrono;
  const LocalDateTime moment = common::now_local();
  // Parsing rejects days that do not exist, so a successful round trip shows that the clock gave a
  // real date.
  ASSERT_TRUE(common::parse_date_text(common::date_text(moment.date)).has_value());
  EXPECT_GE(moment.hour, 0);
  EXPECT_LE(moment.hour, 23);
  EXPECT_GE(moment.minute, 0);
  EXPECT_LE(moment.minute, 59);
  EXPECT_GE(moment.second, 0);
  EXPECT_LE(moment.second, 59);

  const sys_days utc_today = floor<days>(system_clock::now());
  const CivilDate local_today = common::today_local();
  // Going through sys_days turns both dates into day counts, so 31 December and 1 January are one
  // apart although month and year differ.
  const sys_days local_day =
      sys_days(year(local_today.year) / month(static_cast<unsigned>(local_today.month)) /
               day(static_cast<unsigned>(local_today.day)));
  // The absolute value allows for zones on both sides of UTC, where the local date may be a day
  // ahead or a day behind.
  EXPECT_LE(std::abs((local_day - utc_today).count()), 1);
}

}  // namespace
