/*
 * Checks the numbers behind the dashboard and its charts on both engines: student count, money
 * totals, today's attendance share, and the series by month and by course. The cases store
 * students, marks and fees through the store's own functions and compare what the statistics
 * return. When there is nothing to show, the chart functions return a fixed sample series, so a
 * case sees real figures only after it has stored fitting rows.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/dates.h"
#include "store/attendance.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/stats.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

// The fixture classes are empty; they exist so that each group of cases has its own suite name,
// with the macro running it on both engines.
class Stats : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Stats);
class DashboardStats : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(DashboardStats);
class MonthlyRevenue : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(MonthlyRevenue);
class FeeTotals : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(FeeTotals);
class ClassWiseCount : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(ClassWiseCount);

using store::Value;

// Fills in a name, so that "S1" becomes "Student S1", and leaves the cases to choose the course
// that is being counted.
void add_student(const std::string& reg_no, const std::string& course) {
  testsupport::add_student(reg_no, "Student " + reg_no, course);
}

// Labels and values belong together by position, so both lists need the same length and order.
store::Series series(std::vector<std::string> labels, std::vector<Value> values) {
  return {std::move(labels), std::move(values)};
}

TEST_P(Stats, AnEmptyDatabaseGivesZeroesAndTheSampleSeries) {
  testsupport::init_test_db();
  const store::DashboardStats stats = store::get_dashboard_stats();
  EXPECT_EQ(stats.total_students, 0);
  EXPECT_EQ(stats.total_fees, 0.0);
  // With no students there is nothing to divide by. The share is then the whole number 0, while a
  // computed share below is the real 40.0.
  EXPECT_EQ(stats.att_perc, Value(std::int64_t{0}));
  EXPECT_EQ(store::get_monthly_revenue_stats(),
            series({"Apr", "May", "Jun"}, {std::int64_t{45000}, std::int64_t{52000}, std::int64_t{48000}}));
  EXPECT_EQ(store::get_class_wise_student_count(),
            series({"Web Dev", "Arts", "Mgmt"}, {std::int64_t{12}, std::int64_t{8}, std::int64_t{10}}));
  EXPECT_EQ(store::get_monthly_enrollment_stats(),
            series({"Jan", "Feb", "Mar", "Apr", "May", "Jun"},
                   {std::int64_t{12}, std::int64_t{18}, std::int64_t{15}, std::int64_t{25}, std::int64_t{30},
                    std::int64_t{22}}));
}

TEST_P(DashboardStats, CountsStudentsPaidMoneyAndTodaysPresentShare) {
  testsupport::init_test_db();
  for (int i = 0; i < 10; ++i) add_student("S" + std::to_string(i), "Arts");
  // The marks carry the local date, because that is the day the dashboard must take as today.
  const std::string today = common::date_text(common::today_local());
  for (int i = 0; i < 4; ++i) store::mark_student_attendance("S" + std::to_string(i), today, "P");
  store::mark_student_attendance("S5", today, "A");
  store::mark_student_attendance("S6", today, "L");
  store::mark_student_attendance("S7", "2000-01-01", "P");
  // Two entries make up the total: 1000 + 500.5 = 1500.5. An unregistered student or an unreadable
  // date does not keep paid money out, but the status "Discount" does.
  store::add_fee("S1", 1000, "Fee", "2024-01-01", "Paid");
  store::add_fee("ghost", 500.5, "Fee", "not a date", "Paid");
  store::add_fee("S1", 300, "Off", "2024-01-01", "Discount");

  const store::DashboardStats stats = store::get_dashboard_stats();
  EXPECT_EQ(stats.total_students, 10);
  EXPECT_EQ(stats.total_fees, 1500.5);
  // Four marks of "P" for today over ten registered students give 40. The divisor is the number of
  // students and not the six marks of today; "A", "L" and the mark from another day add nothing.
  EXPECT_EQ(stats.att_perc, Value(40.0));

  // Marks of unregistered students count too, so the share can pass 100.
  for (int i = 0; i < 12; ++i) store::mark_student_attendance("X" + std::to_string(i), today, "P");
  // Now 4 + 12 present marks stand over the same ten students, which gives 160.
  EXPECT_EQ(store::get_dashboard_stats().att_perc, Value(160.0));
}

TEST_P(MonthlyRevenue, SumsPaidEntriesByMonthNumberLowestFirst) {
  struct Entry {
    std::string date;
    double amount;
    const char* status;
  };
  std::vector<Entry> every_month = {{"undated", 1, "Paid"}};  // falls outside the six kept groups
  // Month m is paid m, so a value tells which month it belongs to. Of the groups the six with the
  // highest month numbers are kept, which leaves July to December.
  for (int m = 1; m <= 12; ++m)
    every_month.push_back(
        {"2024-" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "-15", 1.0 * m, "Paid"});
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    store::Series expected;
  } cases[] = {
      {"across a year end",
       {{"2023-11-05", 100, "Paid"},
        {"2023-12-05", 200, "Paid"},
        {"2024-01-05", 300, "Paid"},
        {"2025-01-20", 5, "Paid"},
        {"2024-02-05", 400, "Paid"},
        {"2024-02-06", 999, "Discount"}},
       series({"Jan", "Feb", "Nov", "Dec"}, {305.0, 400.0, 100.0, 200.0})},
      {"all twelve months", every_month,
       series({"Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}, {7.0, 8.0, 9.0, 10.0, 11.0, 12.0})},
      {"only discounts",
       {{"2024-03-01", 10, "Discount"}},
       series({"Apr", "May", "Jun"}, {std::int64_t{45000}, std::int64_t{52000}, std::int64_t{48000}})},
      {"unreadable dates go last",
       {{"2024-03-01", 10, "Paid"},
        {"soon", 20, "Paid"},
        {"2024-13-01", 5, "Paid"},
        {"2024-05-01", 30, "Paid"}},
       series({"Mar", "May", store::kUnreadableMonthLabel}, {10.0, 30.0, 25.0})},
      {"only unreadable dates", {{"", 20, "Paid"}}, series({store::kUnreadableMonthLabel}, {20.0})},
  };
  testsupport::init_test_db();
  for (const Case& c : cases) {
    // The cases share one store. Entries left from the case before would be added into the next
    // sums.
    testsupport::run_sql("DELETE FROM fees");
    for (const Entry& e : c.entries) store::add_fee("S1", e.amount, "Fee", e.date, e.status);
    // Years are not told apart: January is 300 from 2024 plus 5 from 2025. The text "soon" and the
    // month 13 fall into one unreadable group, 20 + 5 = 25. Discounts alone count as nothing paid
    // and bring the sample series.
    EXPECT_EQ(store::get_monthly_revenue_stats(), c.expected) << c.name;
  }
}

// The totals add the entries in the order they were stored, whatever index serves other reads: here
// that order gives 1, student by student (S1 first) the large amounts cancel after the 1 is lost.
TEST_P(FeeTotals, AddTheEntriesInStorageOrder) {
  testsupport::init_test_db();
  for (const char* status : {"Paid", "Discount"}) {
    // In storage order 1e16 - 1e16 + 1 is 1. Starting with S1's entry, 1 + 1e16 rounds back to
    // 1e16, since doubles of that size lie 2 apart, and the sum ends at 0.
    store::add_fee("S2", 1e16, "Fee", "2024-05-01", status);
    store::add_fee("S2", -1e16, "Fee", "2024-05-02", status);
    store::add_fee("S1", 1.0, "Fee", "2024-05-03", status);
  }
  EXPECT_EQ(store::get_dashboard_stats().total_fees, 1.0);
  EXPECT_EQ(store::get_monthly_revenue_stats(), series({"May"}, {1.0}));
  EXPECT_EQ(store::get_total_discount(), 1.0);
}

TEST_P(ClassWiseCount, CountsPerCourseMostFirstWithCutLabels) {
  testsupport::init_test_db();
  const std::pair<const char*, int> courses[] = {
      {"Arts", 3}, {"web devlopment", 4}, {"Commerce", 3}, {"Ürdü Sprachkurs", 1}};
  // Runs on across the courses so that no registration number repeats; a repeated one would be
  // refused and its course counted too low.
  int n = 0;
  for (const auto& [course, count] : courses)
    for (int i = 0; i < count; ++i) add_student("S" + std::to_string(n++), course);

  const store::Series s = store::get_class_wise_student_count();
  ASSERT_EQ(s.labels.size(), 4u);
  // The label is cut to ten characters, the space included.
  EXPECT_EQ(s.labels[0], "web devlop");
  EXPECT_EQ(s.values[0], Value(std::int64_t{4}));
  // Arts and Commerce both have three students and their order is left open, so the two labels are
  // compared as a set.
  EXPECT_EQ((std::set<std::string>{s.labels[1], s.labels[2]}), (std::set<std::string>{"Arts", "Commerce"}));
  EXPECT_EQ(s.values[1], Value(std::int64_t{3}));
  EXPECT_EQ(s.values[2], Value(std::int64_t{3}));
  EXPECT_EQ(s.labels[3], "Ürdü Sprac");  // ten characters, not ten bytes
  EXPECT_EQ(s.values[3], Value(std::int64_t{1}));
}

}  // namespace
