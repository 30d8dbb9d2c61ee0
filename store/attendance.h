#pragma once
// Attendance marks, one per student and day, and the look-ups of the attendance screens and reports.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/read_session.h"
#include "store/types.h"

namespace store {

// Status text to number of marks.
using CountMap = std::map<std::string, std::int64_t>;

// reg_no to (day number to status). The day number is the whole number after the date's last "-".
using AttendanceMatrix = std::map<std::string, std::map<int, std::string>>;

// (reg_no, date, status) of one mark.
struct AttendanceMark {
  std::string reg_no;
  std::string date;
  std::string status;
  friend bool operator==(const AttendanceMark&, const AttendanceMark&) = default;
};

// (reg_no, student_name, course, status) of a present mark of a registered student.
struct PresentRow {
  std::string reg_no;
  std::string student_name;
  std::string course;
  std::string status;
  friend bool operator==(const PresentRow&, const PresentRow&) = default;
};

// (date, reg_no, student_name, status) of a mark of a registered student.
struct RangeRow {
  std::string date;
  std::string reg_no;
  std::string student_name;
  std::string status;
  friend bool operator==(const RangeRow&, const RangeRow&) = default;
};

// (date, status) of one of a student's marks; the status may be null in tables from elsewhere.
struct DayMark {
  std::string date;
  std::optional<std::string> status;
  friend bool operator==(const DayMark&, const DayMark&) = default;
};

// A student's marks of a month in date order, and the counts of "P", "A" and "L" among them.
struct IndividualReport {
  std::vector<DayMark> rows;
  CountMap counts;
};

// (reg_no, student_name, P count, A count, L count) of a registered student in a month.
struct SummaryRow {
  std::string reg_no;
  std::string student_name;
  std::int64_t present = 0;
  std::int64_t absent = 0;
  std::int64_t late = 0;
  friend bool operator==(const SummaryRow&, const SummaryRow&) = default;
};

// Sets the status of every mark of this student and day, or inserts one when there is none:
// (true, "Marked {status}."). Failures are thrown.
Outcome mark_student_attendance(const std::string& reg_no, const std::string& date,
                                const std::string& status);

// The marks of the month (date text beginning with "{year_month}-"), a later stored mark replacing
// an earlier one of the same student and day number. Throws store::Error for a date of the month
// whose text after its last "-" is not a whole number.
AttendanceMatrix get_student_attendance_matrix(const std::string& year_month);
// The same for the students `reg_nos` only: a page of a long list, each student's marks found
// through the student's index, so a page costs what its students have, not what the month has.
AttendanceMatrix get_student_attendance_matrix(const std::string& year_month,
                                               const std::vector<std::string>& reg_nos,
                                               ReadSession* session = nullptr);

// Marks of the day by status: "P", "A" and "L" always, plus any other status present that day.
CountMap get_attendance_stats(const std::string& date_today);

// Every mark dated today (local clock), in storage order.
std::vector<AttendanceMark> get_today_attendance();

// "P" marks of the day of registered students, in storage order.
std::vector<PresentRow> get_today_present_list(const std::string& date_today);

// Marks of registered students dated from start_date to end_date (text comparison, both included),
// newest date first.
std::vector<RangeRow> get_attendance_by_range(const std::string& start_date, const std::string& end_date);

// The student's marks of the month, sorted by date, and the counts of exactly "P", "A" and "L".
IndividualReport get_individual_attendance_report(const std::string& reg_no, const std::string& year_month);

// One row per registered student with the month's counts (0 when none), ascending by reg_no.
std::vector<SummaryRow> get_monthly_summary_report(const std::string& year_month);

// The rows of get_monthly_summary_report, most "P" marks first.
std::vector<SummaryRow> get_monthly_attendance_rate(const std::string& year_month);

// A mark of a list that failed, carrying the engine's text as what(). The marks of the list before
// it were committed and stay stored; the failed one and those after it were not written.
class MarkingError : public Error {
 public:
  MarkingError(const std::string& what, std::string stage, std::string reg_no, std::size_t position,
               std::size_t kept, std::string cause);
  std::string stage;     // "starting the transaction" (with opening the database), "marking", "committing"
  std::string reg_no;    // the student being marked, empty outside "marking"
  std::size_t position;  // 1-based place of reg_no in the list, 0 outside "marking"
  std::size_t kept;      // marks of the list committed before the failure
  std::string cause;     // kind of the original failure, with the engine's result code when known
};

// Marks every listed student for one date in one writer's transaction, each as
// mark_student_attendance would (update every mark of the day, else insert), in list order:
// (true, "Marked {status}."). When a mark fails, the marks before it are committed and a
// MarkingError is thrown, so the outcome matches marking the students one by one.
Outcome mark_students_attendance(const std::vector<std::string>& reg_nos, const std::string& date,
                                 const std::string& status);

}  // namespace store
