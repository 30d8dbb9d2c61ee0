#include "store/attendance.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/dates.h"
#include "store/engine/engine.h"
#include "store/like_match.h"

namespace store {
namespace {

// A month is selected by its date text's beginning, "{month}-%" as LIKE reads it. When the month
// text holds only digits and "-" (no letters, no wildcards), the same rows are those from "K-" up to
// but excluding "K." ("." follows "-"), a range the date indexes can serve.
class MonthFilter {
 public:
  explicit MonthFilter(const std::string& year_month)
      : plain_(std::all_of(year_month.begin(), year_month.end(),
                           [](char c) { return (c >= '0' && c <= '9') || c == '-'; })),
        month_(year_month) {}

  // The condition on the given date column, with its parameters numbered from `first`.
  std::string sql(engine::Connection& db, const std::string& column, int first) const {
    if (!plain_) return like_condition(db, column, "?" + std::to_string(first), month_ + "-%");
    std::string condition = column;
    return condition.append(" >= ?")
        .append(std::to_string(first))
        .append(" AND ")
        .append(column)
        .append(" < ?")
        .append(std::to_string(first + 1));
  }

  void bind(engine::Statement& statement, int first) const {
    if (!plain_) {
      statement.bind(first, month_ + "-%");
      return;
    }
    statement.bind(first, month_ + "-");
    statement.bind(first + 1, month_ + ".");
  }

 private:
  bool plain_;
  std::string month_;
};

// The whole number after the date's last "-"; a date without one cannot be placed in the matrix.
int day_number(std::string_view date) {
  const std::size_t dash = date.rfind('-');
  const char* first = date.data() + (dash == std::string_view::npos ? 0 : dash + 1);
  const char* last = date.data() + date.size();
  int day = 0;
  const bool digits_only =
      first != last && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(first, last, day);
  if (!digits_only || error != std::errc() || end != last)
    throw Error("The attendance date \"" + std::string(date) +
                "\" has no whole day number after its last \"-\".");
  return day;
}

CountMap empty_counts() { return {{"P", 0}, {"A", 0}, {"L", 0}}; }

std::vector<SummaryRow> summary_rows(const std::string& year_month, const char* order) {
  const MonthFilter month(year_month);
  engine::Lease db = engine::connect();
  engine::Statement q(*db,
                      "SELECT s.reg_no, s.student_name, "
                      "COALESCE(SUM(CASE WHEN a.status = 'P' THEN 1 ELSE 0 END), 0), "
                      "COALESCE(SUM(CASE WHEN a.status = 'A' THEN 1 ELSE 0 END), 0), "
                      "COALESCE(SUM(CASE WHEN a.status = 'L' THEN 1 ELSE 0 END), 0) "
                      "FROM students s LEFT JOIN student_attendance a ON a.reg_no = s.reg_no AND " +
                          month.sql(*db, "a.date", 1) + " GROUP BY s.reg_no ORDER BY " + order);
  month.bind(q, 1);
  std::vector<SummaryRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.text(), cells.whole(), cells.whole(), cells.whole()});
  }
  return rows;
}

}  // namespace

namespace {

// Marks one student for one day inside the caller's transaction. Updating every mark of the day also
// mends duplicates that an import brought in; a student without one gets a new mark.
class DayMarker {
 public:
  explicit DayMarker(engine::Connection& db)
      : update_(db, "UPDATE student_attendance SET status = ? WHERE reg_no = ? AND date = ?"),
        insert_(db, "INSERT INTO student_attendance (reg_no, date, status) VALUES (?, ?, ?)") {}

  void mark(const std::string& reg_no, const std::string& date, const std::string& status) {
    update_.bind(1, status);
    update_.bind(2, reg_no);
    update_.bind(3, date);
    if (update_.exec() != 0) return;
    insert_.bind(1, reg_no);
    insert_.bind(2, date);
    insert_.bind(3, status);
    insert_.exec();
  }

 private:
  engine::Statement update_;
  engine::Statement insert_;
};

}  // namespace

Outcome mark_student_attendance(const std::string& reg_no, const std::string& date,
                                const std::string& status) {
  engine::write_transaction([&](engine::Connection& db) { DayMarker(db).mark(reg_no, date, status); });
  return {true, "Marked " + status + "."};
}

namespace {

// The month's marks into the matrix. In storage order, of two marks with the same student and day
// number the later one stands. In any other order (`ordered` false) a second mark of a student and
// day cannot be placed: the build gives up and says so.
std::optional<AttendanceMatrix> read_matrix(engine::Connection& db, const MonthFilter& month, bool ordered) {
  engine::Statement q(db, "SELECT reg_no, date, status FROM student_attendance WHERE " +
                              month.sql(db, "date", 1) + (ordered ? " ORDER BY id" : ""));
  month.bind(q, 1);
  AttendanceMatrix matrix;
  // A month repeats the same students day after day: find each one's entry by hash, not by search.
  std::unordered_map<std::string_view, std::map<int, std::string>*> students;
  while (q.step()) {
    engine::Cells cells(q);
    const std::string reg_no = cells.text();
    auto found = students.find(reg_no);
    if (found == students.end()) {
      auto entry = matrix.try_emplace(reg_no).first;
      found = students.emplace(entry->first, &entry->second).first;
    }
    std::map<int, std::string>& days = *found->second;
    const int day = day_number(cells.text());
    if (ordered) {
      days.insert_or_assign(days.end(), day, cells.text());
    } else {
      const std::size_t before = days.size();
      days.emplace_hint(days.end(), day, cells.text());
      if (days.size() == before) return std::nullopt;
    }
  }
  return matrix;
}

}  // namespace

AttendanceMatrix get_student_attendance_matrix(const std::string& year_month) {
  const MonthFilter month(year_month);
  engine::Lease db = engine::connect();
  // Sorting a month of a large institute's marks by storage order costs more than the rest of the
  // read, and decides nothing while each student has one mark a day: read them as the date index
  // gives them, and in storage order only when a student has two marks on one day number. Each
  // matrix comes wholly from one read, which is one snapshot on both engines.
  if (auto matrix = read_matrix(*db, month, false)) return std::move(*matrix);
  return *read_matrix(*db, month, true);
}

AttendanceMatrix get_student_attendance_matrix(const std::string& year_month,
                                               const std::vector<std::string>& reg_nos,
                                               ReadSession* session) {
  const MonthFilter month(year_month);
  engine::Lease db = engine::connect(session);
  // In storage order, so that of two marks with the same student and day number the later one stands.
  // Each student's marks come from one read.
  AttendanceMatrix matrix;
  if (db->kind() == engine::Kind::server) {
    // Every statement is a round trip to the server, which cost more than the marks themselves when
    // asked student by student: the students come in groups, each group's marks in storage order.
    constexpr std::size_t kGroup = 500;
    for (std::size_t from = 0; from < reg_nos.size(); from += kGroup) {
      const std::size_t count = std::min(kGroup, reg_nos.size() - from);
      std::string sql = "SELECT reg_no, date, status FROM student_attendance WHERE reg_no IN (";
      for (std::size_t i = 1; i <= count; ++i) sql.append(i > 1 ? ", ?" : "?").append(std::to_string(i));
      const int first = static_cast<int>(count) + 1;
      engine::Statement q(*db, sql + ") AND " + month.sql(*db, "date", first) + " ORDER BY id");
      for (std::size_t i = 0; i < count; ++i) q.bind(static_cast<int>(i) + 1, reg_nos[from + i]);
      month.bind(q, first);
      while (q.step()) {
        engine::Cells cells(q);
        std::map<int, std::string>& days = matrix[cells.text()];
        const int day = day_number(cells.text());
        days.insert_or_assign(day, cells.text());
      }
    }
    return matrix;
  }
  engine::Statement q(*db, "SELECT date, status FROM student_attendance WHERE reg_no = ?1 AND " +
                               month.sql(*db, "date", 2) + " ORDER BY id");
  for (const std::string& reg_no : reg_nos) {
    q.reset();
    q.bind(1, reg_no);
    month.bind(q, 2);
    std::map<int, std::string>* days = nullptr;
    while (q.step()) {
      engine::Cells cells(q);
      if (!days) days = &matrix[reg_no];
      const int day = day_number(cells.text());
      days->insert_or_assign(day, cells.text());
    }
  }
  return matrix;
}

CountMap get_attendance_stats(const std::string& date_today) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT status, COUNT(*) FROM student_attendance WHERE date = ? GROUP BY status");
  q.bind(1, date_today);
  CountMap counts = empty_counts();
  while (q.step()) {
    engine::Cells cells(q);
    std::string status = cells.text();
    counts[std::move(status)] = cells.whole();
  }
  return counts;
}

std::vector<AttendanceMark> get_today_attendance() {
  const std::string today = common::date_text(common::today_local());
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT reg_no, date, status FROM student_attendance WHERE date = ? ORDER BY id");
  q.bind(1, today);
  std::vector<AttendanceMark> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.text(), cells.text()});
  }
  return rows;
}

std::vector<PresentRow> get_today_present_list(const std::string& date_today) {
  engine::Lease db = engine::connect();
  engine::Statement q(
      *db,
      "SELECT a.reg_no, s.student_name, s.course, a.status FROM student_attendance a "
      "JOIN students s ON s.reg_no = a.reg_no WHERE a.date = ? AND a.status = 'P' ORDER BY a.id");
  q.bind(1, date_today);
  std::vector<PresentRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.text(), cells.text(), cells.text()});
  }
  return rows;
}

std::vector<RangeRow> get_attendance_by_range(const std::string& start_date, const std::string& end_date) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db,
                      "SELECT a.date, a.reg_no, s.student_name, a.status FROM student_attendance a "
                      "JOIN students s ON s.reg_no = a.reg_no WHERE a.date BETWEEN ? AND ? "
                      "ORDER BY a.date DESC, a.id DESC");
  q.bind(1, start_date);
  q.bind(2, end_date);
  std::vector<RangeRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.text(), cells.text(), cells.text()});
  }
  return rows;
}

IndividualReport get_individual_attendance_report(const std::string& reg_no, const std::string& year_month) {
  const MonthFilter month(year_month);
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT date, status FROM student_attendance WHERE reg_no = ?1 AND " +
                               month.sql(*db, "date", 2) + " ORDER BY date, id");
  q.bind(1, reg_no);
  month.bind(q, 2);
  IndividualReport report{{}, empty_counts()};
  while (q.step()) {
    engine::Cells cells(q);
    DayMark mark{cells.text(), cells.optional_text()};
    if (mark.status) {
      if (auto counted = report.counts.find(*mark.status); counted != report.counts.end()) ++counted->second;
    }
    report.rows.push_back(std::move(mark));
  }
  return report;
}

std::vector<SummaryRow> get_monthly_summary_report(const std::string& year_month) {
  return summary_rows(year_month, "s.reg_no");
}

std::vector<SummaryRow> get_monthly_attendance_rate(const std::string& year_month) {
  return summary_rows(year_month, "3 DESC, s.reg_no");
}

MarkingError::MarkingError(const std::string& what, std::string stage_text, std::string failed_reg_no,
                           std::size_t failed_position, std::size_t kept_marks, std::string cause_text)
    : Error(what),
      stage(std::move(stage_text)),
      reg_no(std::move(failed_reg_no)),
      position(failed_position),
      kept(kept_marks),
      cause(std::move(cause_text)) {}

namespace {

std::string describe_cause(const std::exception& failure) {
  if (const auto* engine = dynamic_cast<const engine::Failure*>(&failure))
    if (!engine->cause().empty()) return engine->cause();
  return "std::exception";
}

// The mark of the list that failed, found inside the transaction and thrown after its commit.
struct FailedMark {
  std::string what;
  std::string cause;
  std::size_t position = 0;
};

}  // namespace

Outcome mark_students_attendance(const std::vector<std::string>& reg_nos, const std::string& date,
                                 const std::string& status) {
  // Opening the connection and taking the writer's lock are one step of the transaction helper.
  std::string stage = "starting the transaction";
  std::optional<FailedMark> failed;
  try {
    engine::write_transaction([&](engine::Connection& db) {
      stage = "marking";
      DayMarker marker(db);
      // On the server a failed statement spoils the whole transaction: each mark gets a savepoint, so
      // that the marks before a failure are kept there as on the file.
      const bool server = db.kind() == engine::Kind::server;
      for (std::size_t done = 0; done < reg_nos.size(); ++done) {
        try {
          if (server) db.exec(done == 0 ? "SAVEPOINT mark" : "RELEASE SAVEPOINT mark; SAVEPOINT mark");
          marker.mark(reg_nos[done], date, status);
        } catch (const std::exception& e) {
          // The failed statement was undone on its own; the marks before it are kept, as separate
          // calls would have kept them. Some engine errors end the transaction themselves, and then
          // the commit fails and nothing of the list is stored.
          failed = FailedMark{e.what(), describe_cause(e), done};
          if (server) {
            const auto* lost = dynamic_cast<const engine::Failure*>(&e);
            if (lost && lost->connection_lost()) throw;
            db.exec("ROLLBACK TO SAVEPOINT mark");
          }
          break;
        }
      }
      stage = "committing";
    });
  } catch (const std::exception& e) {
    if (failed)
      throw MarkingError(failed->what, "marking", reg_nos[failed->position], failed->position + 1, 0,
                         failed->cause);
    throw MarkingError(e.what(), stage, {}, 0, 0, describe_cause(e));
  }
  if (failed)
    throw MarkingError(failed->what, "marking", reg_nos[failed->position], failed->position + 1,
                       failed->position, failed->cause);
  return {true, "Marked " + status + "."};
}

}  // namespace store
