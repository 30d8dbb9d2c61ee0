/*
 * Checks the attendance functions of store:: against a real test database: marking one student or
 * a list, and reading marks back as month tables, day counts, ranges and reports. Each test
 * prepares the database with init_test_db(), writes rows through the function under test or
 * straight into the table, and compares the results with literal values. The straight rows bring
 * in duplicates, unregistered students and odd statuses. The order in which a test writes its rows
 * is often part of what it expects, since later duplicates win and several lists follow storage
 * order. Where the SQL differs, on_server() picks the PostgreSQL or the SQLite text.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/dates.h"
#include "store/attendance.h"
#include "store/connection.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

// A TEST_P suite is named after its fixture class, so each group of tests has an empty subclass
// here; all behaviour comes from EngineTest.
class MarkStudentAttendance : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(MarkStudentAttendance);
// Shares its name with the result type store::AttendanceMatrix, so the tests must write that type
// with its namespace. The same holds for IndividualReport below.
class AttendanceMatrix : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(AttendanceMatrix);
class AttendanceStats : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(AttendanceStats);
class TodayAttendance : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(TodayAttendance);
class AttendanceByRange : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(AttendanceByRange);
class IndividualReport : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(IndividualReport);
class MonthlySummary : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(MonthlySummary);
class MonthlyAttendanceRate : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(MonthlyAttendanceRate);
// Its tests stand in the second unnamed namespace block, which is the same namespace within one
// source file.
class MarkStudentsAttendance : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(MarkStudentsAttendance);

using testsupport::add_student;

// A mark written as an import would: no update-or-insert, duplicates allowed.
void raw_mark(const std::string& reg_no, const std::string& date, const std::string& status) {
  store::engine::Lease db = store::engine::connect();
  // Declared after the lease, so it is destroyed first, while the connection it uses is still
  // held.
  store::engine::Statement insert(*db,
                                  "INSERT INTO student_attendance (reg_no, date, status) VALUES (?, ?, ?)");
  insert.bind(1, reg_no);
  insert.bind(2, date);
  insert.bind(3, status);
  insert.exec();
}

// Gives one entry for each stored row, in id order, so a result shows both how many duplicates
// there are and what each says. No mark gives an empty vector.
std::vector<std::string> statuses_of(const std::string& reg_no, const std::string& date) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(
      *db, "SELECT status FROM student_attendance WHERE reg_no = ? AND date = ? ORDER BY id");
  q.bind(1, reg_no);
  q.bind(2, date);
  std::vector<std::string> out;
  while (q.step()) out.push_back(store::engine::Cells(q).text());
  return out;
}

// Reads the clock on each call; a test that needs one date throughout keeps the result in a
// variable.
std::string today() { return common::date_text(common::today_local()); }

TEST_P(MarkStudentAttendance, KeepsOneMarkPerStudentAndDay) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  EXPECT_EQ(store::mark_student_attendance("S1", "2024-05-07", "P"), (store::Outcome{true, "Marked P."}));
  // Marking the same day again replaces P with L; a second row would show up as two entries in the
  // check below.
  EXPECT_EQ(store::mark_student_attendance("S1", "2024-05-07", "L"), (store::Outcome{true, "Marked L."}));
  EXPECT_EQ(statuses_of("S1", "2024-05-07"), std::vector<std::string>{"L"});

  // Other days and other students get marks of their own; unknown students are not checked.
  store::mark_student_attendance("S1", "2024-05-08", "A");
  store::mark_student_attendance("ghost", "2024-05-07", "P");
  EXPECT_EQ(statuses_of("S1", "2024-05-08"), std::vector<std::string>{"A"});
  EXPECT_EQ(statuses_of("ghost", "2024-05-07"), std::vector<std::string>{"P"});
  EXPECT_EQ(statuses_of("S1", "2024-05-07"), std::vector<std::string>{"L"});
}

// With two rows for one day, marking again changes both: neither is deleted, and neither keeps its
// old status.
TEST_P(MarkStudentAttendance, UpdatesEveryDuplicateAnImportBroughtIn) {
  testsupport::init_test_db();
  raw_mark("S1", "2024-05-07", "P");
  raw_mark("S1", "2024-05-07", "A");
  EXPECT_EQ(store::mark_student_attendance("S1", "2024-05-07", "L"), (store::Outcome{true, "Marked L."}));
  EXPECT_EQ(statuses_of("S1", "2024-05-07"), (std::vector<std::string>{"L", "L"}));
}

TEST_P(AttendanceMatrix, MapsDayNumbersOfTheMonthIncludingUnregisteredStudents) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  raw_mark("S1", "2024-05-01", "P");
  raw_mark("S1", "2024-05-17", "A");
  raw_mark("ghost", "2024-05-02", "L");
  raw_mark("S1", "2024-05-17", "L");  // a later stored duplicate wins
  // These three rows must stay out of May 2024: another month, a month beginning with 1 for the
  // "2024-1" case, and May of another year.
  raw_mark("S1", "2024-06-01", "A");
  raw_mark("S1", "2024-10-03", "A");
  raw_mark("S1", "2025-05-04", "A");

  const store::AttendanceMatrix may{{"S1", {{1, "P"}, {17, "L"}}}, {"ghost", {{2, "L"}}}};
  // The remaining empty results also follow from the pattern: "2024-5" misses the stored two-digit
  // months, and an empty month leaves only the part from the hyphen on, while stored dates begin
  // with a digit.
  struct Case {
    std::string month;
    store::AttendanceMatrix expected;
  } cases[] = {
      {"2024-05", may},
      {"2024_05", may},  // the month text is a LIKE pattern: "_" is any character
      {"2024-1", {}},    // "2024-1-%" does not reach October
      {"2024-10", {{"S1", {{3, "A"}}}}},
      {"2024-07", {}},
      {"2024-5", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store::get_student_attendance_matrix(c.month), c.expected) << c.month;
    // A page of students gives the same marks of those students only.
    EXPECT_EQ(store::get_student_attendance_matrix(c.month, {"nobody", "ghost", "S1"}), c.expected)
        << c.month;
    // A student without marks has no key at all, not an empty map. The guard is needed because
    // at() throws where the expected month lacks ghost, as in "2024-10".
    store::AttendanceMatrix ghost_only;
    if (c.expected.count("ghost")) ghost_only["ghost"] = c.expected.at("ghost");
    EXPECT_EQ(store::get_student_attendance_matrix(c.month, {"ghost"}), ghost_only) << c.month;
  }
  // An empty page means no students; it must not be taken as "no filter".
  EXPECT_TRUE(store::get_student_attendance_matrix("2024-05", {}).empty());
}

// A page of more students than one statement asks for: every student's marks, and of two on one day
// the later stored, as the whole month gives them.
TEST_P(AttendanceMatrix, ALargePageGivesTheWholeMonthsMarksOfItsStudents) {
  testsupport::init_test_db();
  // The result is counted as a whole below, so the table may hold only the marks written here.
  testsupport::run_sql("DELETE FROM student_attendance");
  constexpr int kStudents = 1200;
  std::string insert = "INSERT INTO student_attendance (reg_no, date, status) VALUES ";
  std::vector<std::string> page;
  for (int n = 0; n < kStudents; ++n) {
    const std::string reg_no = "S" + std::to_string(n);
    page.push_back(reg_no);
    // Student n gets P on May day 1 + n % 9 and A on 1 June. The day stays within 1 to 9, so the
    // fixed "0" before it always gives two digits; the June row must not reach the May result.
    insert.append(n ? ", ('" : "('")
        .append(reg_no)
        .append("', '2024-05-0")
        .append(std::to_string(1 + n % 9))
        .append("', 'P'), ('")
        .append(reg_no)
        .append("', '2024-06-01', 'A')");
  }
  // Later duplicates of some days, and a student's marks stored apart.
  insert += ", ('S7', '2024-05-08', 'L'), ('S1199', '2024-05-09', 'A'), ('S600', '2024-05-20', 'L')";
  // S7 already has day 8 (1 + 7 % 9), so its later L replaces the P. S1199 has day 3 and S600 day
  // 7, so their extra rows add a second day, 9 and 20.
  testsupport::run_sql(insert);
  // Asking in the reverse of storage order shows that the result does not depend on the order of
  // the page. The unknown student added next must bring no entry.
  std::reverse(page.begin(), page.end());
  page.push_back("nobody");
  const store::AttendanceMatrix month = store::get_student_attendance_matrix("2024-05");
  // The whole-month reading serves as the reference for the page, so its size and two students are
  // checked against fixed values first.
  ASSERT_EQ(month.size(), std::size_t{kStudents});
  EXPECT_EQ(month.at("S7"), (std::map<int, std::string>{{8, "L"}}));
  EXPECT_EQ(month.at("S600"), (std::map<int, std::string>{{7, "P"}, {20, "L"}}));
  EXPECT_EQ(store::get_student_attendance_matrix("2024-05", page), month);
}

// A bare year still keys marks by day of the month alone. 3 February and 3 January meet under key
// 3, where the later stored P stays; 9 March adds key 9, and December 2023 is left out.
TEST_P(AttendanceMatrix, AYearMergesDayNumbersInStorageOrder) {
  testsupport::init_test_db();
  raw_mark("S1", "2024-02-03", "A");
  raw_mark("S1", "2024-01-03", "P");  // stored later, though earlier in the calendar
  raw_mark("S1", "2024-03-09", "L");
  raw_mark("S1", "2023-12-03", "A");
  EXPECT_EQ(store::get_student_attendance_matrix("2024"),
            (store::AttendanceMatrix{{"S1", {{3, "P"}, {9, "L"}}}}));
  EXPECT_EQ(store::get_student_attendance_matrix("2024", {"S1"}),
            (store::AttendanceMatrix{{"S1", {{3, "P"}, {9, "L"}}}}));
}

// All three dates fit the month pattern, so they are selected and fail only when the day is read:
// a letter, nothing, and a digit followed by a space. Both forms of the call must throw instead of
// skipping the row.
TEST_P(AttendanceMatrix, ADateWithoutADayNumberReachesTheCaller) {
  for (const char* date : {"2024-05-x", "2024-05-", "2024-05-7 "}) {
    // A fresh table for each date, so that a throw can come only from the date being tried.
    testsupport::init_test_db();
    testsupport::run_sql("DELETE FROM student_attendance");
    raw_mark("S1", date, "P");
    EXPECT_THROW(store::get_student_attendance_matrix("2024-05"), store::Error) << date;
    EXPECT_THROW(store::get_student_attendance_matrix("2024-05", {"S1"}), store::Error) << date;
  }
}

TEST_P(AttendanceStats, CountsTheDayByStatus) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  // P, A and L are present even at zero, so callers can look them up on a day without marks.
  // Another status, such as X below, gets a key only once it occurs.
  EXPECT_EQ(store::get_attendance_stats("2024-05-07"), (store::CountMap{{"P", 0}, {"A", 0}, {"L", 0}}));
  raw_mark("S1", "2024-05-07", "P");
  raw_mark("ghost", "2024-05-07", "P");
  raw_mark("S2", "2024-05-07", "L");
  raw_mark("S3", "2024-05-07", "X");
  raw_mark("S4", "2024-05-08", "A");
  EXPECT_EQ(store::get_attendance_stats("2024-05-07"),
            (store::CountMap{{"P", 2}, {"A", 0}, {"L", 1}, {"X", 1}}));
}

TEST_P(TodayAttendance, ListsTodaysMarksAndTheRegisteredPresentOnes) {
  testsupport::init_test_db();
  add_student("S1", "Ram", "Commerce");
  add_student("S2", "Gita");
  add_student("S3", "Hari");
  // Taken once, so the stored rows and the expected ones carry the same date.
  const std::string now = today();
  raw_mark("S2", now, "P");
  raw_mark("ghost", now, "P");
  raw_mark("S3", now, "A");
  raw_mark("S1", now, "P");
  raw_mark("S1", "2000-01-01", "P");

  // The order is that of storage, not of reg_no, and ghost is listed though it has no student
  // record.
  EXPECT_EQ(store::get_today_attendance(),
            (std::vector<store::AttendanceMark>{
                {"S2", now, "P"}, {"ghost", now, "P"}, {"S3", now, "A"}, {"S1", now, "P"}}));
  // ghost drops out for want of a student record and S3 for its A. Gita was added without a
  // course, so her row shows the one add_student gives by default.
  EXPECT_EQ(store::get_today_present_list(now),
            (std::vector<store::PresentRow>{{"S2", "Gita", "Arts", "P"}, {"S1", "Ram", "Commerce", "P"}}));
  EXPECT_TRUE(store::get_today_present_list("1999-01-01").empty());
}

TEST_P(AttendanceByRange, SelectsIncludedDatesOfRegisteredStudentsNewestFirst) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  // Written out of date order, so that newest first cannot come from the order of storage.
  raw_mark("S1", "2024-05-01", "P");
  raw_mark("S1", "2024-05-03", "A");
  raw_mark("ghost", "2024-05-02", "P");
  raw_mark("S1", "2024-05-02", "L");
  raw_mark("S1", "2024-05-04", "P");

  // Cuts rows down to their dates for the table of cases; the last check of the test compares a
  // complete row.
  auto dates = [](const std::vector<store::RangeRow>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(r.date);
    return out;
  };
  // In the last case "2024-05" sorts before "2024-05-01" because it is a prefix of it, and
  // "2024-05-01~" sorts after that day but before "2024-05-02", so just one date falls between.
  struct Case {
    std::string start, end;
    std::vector<std::string> expected;
  } cases[] = {
      {"2024-05-01", "2024-05-03", {"2024-05-03", "2024-05-02", "2024-05-01"}},
      {"2024-05-02", "2024-05-02", {"2024-05-02"}},  // equal ends: that day
      {"2024-05-03", "2024-05-01", {}},              // reversed ends: nothing
      {"2024-05", "2024-05-01~", {"2024-05-01"}},    // plain text comparison
  };
  for (const Case& c : cases)
    EXPECT_EQ(dates(store::get_attendance_by_range(c.start, c.end)), c.expected) << c.start << ".." << c.end;
  EXPECT_EQ(store::get_attendance_by_range("2024-05-02", "2024-05-02"),
            (std::vector<store::RangeRow>{{"2024-05-02", "S1", "Ram", "L"}}));
}

TEST_P(IndividualReport, ListsTheMonthInDateOrderAndCountsOnlyPAL) {
  testsupport::init_test_db();
  raw_mark("S1", "2024-05-09", "P");
  raw_mark("S1", "2024-05-02", "A");
  // An empty status and a small "p" are listed as stored but add to no count: five rows, yet P, A
  // and L sum to three.
  raw_mark("S1", "2024-05-05", "");
  raw_mark("S1", "2024-05-06", "p");
  raw_mark("S1", "2024-05-07", "P");
  raw_mark("S1", "2024-06-01", "L");
  raw_mark("S2", "2024-05-03", "L");

  const store::IndividualReport report = store::get_individual_attendance_report("S1", "2024-05");
  EXPECT_EQ(report.rows, (std::vector<store::DayMark>{{"2024-05-02", "A"},
                                                      {"2024-05-05", ""},
                                                      {"2024-05-06", "p"},
                                                      {"2024-05-07", "P"},
                                                      {"2024-05-09", "P"}}));
  EXPECT_EQ(report.counts, (store::CountMap{{"P", 2}, {"A", 1}, {"L", 0}}));

  const store::IndividualReport empty = store::get_individual_attendance_report("S1", "2024-07");
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(empty.counts, (store::CountMap{{"P", 0}, {"A", 0}, {"L", 0}}));
  // Registration numbers are matched by case: "s1" does not find the marks of S1.
  EXPECT_TRUE(store::get_individual_attendance_report("s1", "2024-05").rows.empty());
}

TEST_P(IndividualReport, ListsANullStatusWithoutCountingIt) {
  testsupport::init_test_db();
  // A table made elsewhere, without the not-null rule.
  testsupport::run_sql("DROP TABLE student_attendance");
  testsupport::run_sql(on_server()
                           ? "CREATE TABLE student_attendance (id BIGSERIAL PRIMARY KEY, reg_no TEXT, "
                             "date TEXT, status TEXT, row_id BIGINT GENERATED ALWAYS AS (id) STORED)"
                           : "CREATE TABLE student_attendance (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "reg_no TEXT, date TEXT, status TEXT)");
  // The row with the null status has the later date but is stored first, so the expected order can
  // come only from sorting by date.
  testsupport::run_sql(
      "INSERT INTO student_attendance (reg_no, date, status) VALUES ('S1', '2024-05-02', NULL), "
      "('S1', '2024-05-01', 'L')");
  const store::IndividualReport report = store::get_individual_attendance_report("S1", "2024-05");
  // A null status arrives as std::nullopt, distinct from the empty text a row may also hold.
  EXPECT_EQ(report.rows, (std::vector<store::DayMark>{{"2024-05-01", "L"}, {"2024-05-02", std::nullopt}}));
  EXPECT_EQ(report.counts, (store::CountMap{{"P", 0}, {"A", 0}, {"L", 1}}));
}

TEST_P(MonthlySummary, OneRowPerRegisteredStudentInRegNoOrder) {
  testsupport::init_test_db();
  add_student("S2", "Gita");
  add_student("S10", "Hari");
  add_student("S1", "Ram");
  add_student("a1", "Asha");
  // Students without marks still get a row of zeros. The order compares text by character code:
  // "S10" comes before "S2" since 1 sorts before 2, and capitals come before small letters.
  EXPECT_EQ(store::get_monthly_summary_report("2024-05"),
            (std::vector<store::SummaryRow>{{"S1", "Ram", 0, 0, 0},
                                            {"S10", "Hari", 0, 0, 0},
                                            {"S2", "Gita", 0, 0, 0},
                                            {"a1", "Asha", 0, 0, 0}}));

  raw_mark("S2", "2024-05-01", "P");
  raw_mark("S2", "2024-05-02", "P");
  raw_mark("S2", "2024-05-03", "A");
  // X falls under none of the three counts, which stand in the order present, absent, late; S2
  // therefore shows 2, 1, 0 for May.
  raw_mark("S2", "2024-05-04", "X");
  raw_mark("S2", "2024-06-01", "P");
  raw_mark("S1", "2024-05-01", "L");
  raw_mark("ghost", "2024-05-01", "P");
  EXPECT_EQ(store::get_monthly_summary_report("2024-05"),
            (std::vector<store::SummaryRow>{{"S1", "Ram", 0, 0, 1},
                                            {"S10", "Hari", 0, 0, 0},
                                            {"S2", "Gita", 2, 1, 0},
                                            {"a1", "Asha", 0, 0, 0}}));
  // A bare year selects the whole year.
  EXPECT_EQ(store::get_monthly_summary_report("2024")[2], (store::SummaryRow{"S2", "Gita", 3, 1, 0}));
}

TEST_P(MonthlyAttendanceRate, RanksByPresentMarks) {
  testsupport::init_test_db();
  // The student with the fewest marks is added first and has the lowest number, so neither storage
  // nor reg_no order would pass for the ranking.
  const std::pair<const char*, int> present[] = {{"S1", 2}, {"S2", 5}, {"S3", 5}};
  for (const auto& [reg, days] : present) {
    add_student(reg, reg);
    for (int d = 1; d <= days; ++d) raw_mark(reg, "2024-05-0" + std::to_string(d), "P");
  }
  // An absence shows in the row of S1 but does not raise its rank.
  raw_mark("S1", "2024-05-09", "A");
  const auto rows = store::get_monthly_attendance_rate("2024-05");
  ASSERT_EQ(rows.size(), 3u);
  // S2 and S3 tie at 5 and their order is left open, so the first two rows are compared as a set.
  EXPECT_EQ((std::set<std::string>{rows[0].reg_no, rows[1].reg_no}), (std::set<std::string>{"S2", "S3"}));
  EXPECT_EQ(rows[0].present, 5);
  EXPECT_EQ(rows[1].present, 5);
  EXPECT_EQ(rows[2], (store::SummaryRow{"S1", "S1", 2, 1, 0}));
}

}  // namespace

namespace {

// Shows a whole day across students as "reg_no=status" in id order, so one comparison reveals
// which rows were changed in place and which were added at the end.
std::vector<std::string> marks_of_day(const std::string& date) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(
      *db, "SELECT reg_no || '=' || status FROM student_attendance WHERE date = ? ORDER BY id");
  q.bind(1, date);
  std::vector<std::string> out;
  while (q.step()) out.push_back(store::engine::Cells(q).text());
  return out;
}

TEST_P(MarkStudentsAttendance, MarksEachListedStudentAsOneMarkWould) {
  testsupport::init_test_db();
  raw_mark("S1", "2024-05-07", "A");
  raw_mark("S3", "2024-05-07", "P");
  raw_mark("S3", "2024-05-07", "P");  // an imported duplicate
  raw_mark("S2", "2024-05-06", "P");  // another day stays as it is

  EXPECT_EQ(store::mark_students_attendance({"S1", "S2", "S3"}, "2024-05-07", "L"),
            (store::Outcome{true, "Marked L."}));
  // S1 and both rows of S3 are updated where they stand. S2 had no mark on this day, so its row is
  // inserted and comes last, although S2 is second in the list.
  EXPECT_EQ(marks_of_day("2024-05-07"), (std::vector<std::string>{"S1=L", "S3=L", "S3=L", "S2=L"}));
  EXPECT_EQ(marks_of_day("2024-05-06"), std::vector<std::string>{"S2=P"});

  // An empty list succeeds with the usual message and writes nothing.
  EXPECT_EQ(store::mark_students_attendance({}, "2024-05-07", "P"), (store::Outcome{true, "Marked P."}));
  EXPECT_EQ(marks_of_day("2024-05-07"), (std::vector<std::string>{"S1=L", "S3=L", "S3=L", "S2=L"}));
}

TEST_P(MarkStudentsAttendance, AFailedMarkKeepsTheMarksBeforeItAndSaysWhichFailed) {
  // raise is the action word put into the SQLite trigger, stored is what the day must hold
  // afterwards, and kept is the number of marks the error must report as saved.
  struct Case {
    const char* raise;
    std::vector<std::string> stored;
    std::size_t kept;
  };
  const Case cases[] = {
      // The engine undoes the failed statement only: S1 is committed, S2 and S3 are not written.
      {"ABORT", {"S1=P"}, 1},
      // The engine ends the whole transaction: nothing stays, and the error says so.
      {"ROLLBACK", {}, 0},
  };
  for (const Case& c : cases) {
    // A server trigger cannot end the transaction itself: only the first case has a counterpart there.
    if (on_server() && std::string(c.raise) == "ROLLBACK") continue;
    testsupport::init_test_db();
    // The trigger below fires on inserts only, so S2 must have no mark yet: an existing row would
    // be updated and the failure would not happen.
    testsupport::run_sql("DELETE FROM student_attendance");
    // Both triggers refuse S2 alone and let other students through. The SQLite one is dropped
    // first because the loop creates it once per case with a different action.
    if (on_server())
      testsupport::run_sql(
          "CREATE FUNCTION refuse_s2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.reg_no = 'S2' "
          "THEN RAISE EXCEPTION 'no marks for S2'; END IF; RETURN NEW; END $$; CREATE TRIGGER refuse_s2 "
          "BEFORE INSERT ON student_attendance FOR EACH ROW EXECUTE FUNCTION refuse_s2()");
    else
      testsupport::run_sql(
          std::string("DROP TRIGGER IF EXISTS refuse_s2; CREATE TRIGGER refuse_s2 BEFORE "
                      "INSERT ON student_attendance WHEN NEW.reg_no = 'S2' BEGIN SELECT RAISE(") +
          c.raise + ", 'no marks for S2'); END;");
    // Caught by hand instead of with EXPECT_THROW, because the fields of the error are checked
    // too; reaching the line after the call is itself a failure.
    try {
      store::mark_students_attendance({"S1", "S2", "S3"}, "2024-05-07", "P");
      ADD_FAILURE() << c.raise << ": no failure reported";
    } catch (const store::MarkingError& e) {
      // The message is the trigger's own text alone; what the engine adds to it is looked for in
      // cause below.
      EXPECT_STREQ(e.what(), "no marks for S2") << c.raise;
      EXPECT_EQ(e.stage, "marking");
      EXPECT_EQ(e.reg_no, "S2");
      // Counted from one: S2 is the second student of the list.
      EXPECT_EQ(e.position, 2u);
      EXPECT_EQ(e.kept, c.kept) << c.raise;
      EXPECT_NE(e.cause.find(on_server() ? "SQLSTATE P0001" : "SQLite::Exception"), std::string::npos)
          << e.cause;
    }
    // Reads the table itself, so the reported number of kept marks is held against what is really
    // stored.
    EXPECT_EQ(marks_of_day("2024-05-07"), c.stored) << c.raise;
  }
}

}  // namespace
