// The store on a PostgreSQL server, on the large institute (2,000 students, a year of marks, 30,000 fee
// entries) and on one ten times larger (20,000 students, 6 million marks, 300,000 fee entries), loaded
// into databases of a server of the run's own (or the one ORVINTA_BENCH_SERVER names):
//   read/<op>: each store read on the server against, in the same iterations, the same statements
//     prepared once (PQprepare) on a libpq connection that stays open, run with PQexecPrepared and
//     their cells read into the same C++ values (whole numbers, reals, copied texts). Target 1.3x.
//   scale/<op>: the same read on 2,000 and on 20,000 students, on the file and on the server, all
//     four in each iteration. The server's store keeps one connection per thread; changing database
//     opens a new one, so each server side is run once untimed first.
//   export/<size>: export_sql_file from the server against pg_dump --data-only --inserts of the same
//     tables. Target 1.5x.
//   import/<size>: import_sql_file of the institute's backup into a server database as the first
//     start leaves it, against psql replaying pg_dump's inserts of the same rows in one transaction
//     into the empty schema. Target 1.5x.
// The ratio tables at the end are medians of the repetitions.
//
//   build/bench/bench/server_bench            (add --benchmark_filter=... to run a subset)

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/server_support/server.h"
#include "bench/support/institute.h"
#include "common/dates.h"
#include "store/attendance.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/engine/dialect.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/stats.h"
#include "store/students.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One database the store can be pointed at. use() enters the folder and the settings found there
// pick the file or the server; uri gives the same server database to libpq, pg_dump and psql,
// which do not go through the store.
struct Place {
  fs::path folder;  // brellin.db, or orvinta.ini naming the server database
  std::string uri;  // the server database, empty for the file
};

// Filled by make_places() before any case is registered. Only import.uri changes later:
// import_against_replay() sets it anew in its rounds, because each import starts from a fresh
// database.
struct Places {
  fs::path root;
  Place file_small, file_large, server_small, server_large, import;
  std::string backup_small;  // the file engine's backup of the large institute
};

// Global because the registered cases run after main() has set them up: the export cases keep
// pointers to its members and the reads look it up when they run.
Places g;

// The store reads the working directory's orvinta.ini (or brellin.db) at its first connection.
void use(const Place& place) {
  // The working directory belongs to the whole process, so a relative path used after this call is
  // looked up in the place's folder.
  fs::current_path(place.folder);
  store::engine::forget_choice();
}

// Keeps the fraction of a microsecond, which matters for reads that take only a few.
double micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Takes the sum over the whole run; the library divides it by the iteration count before
// reporting. A sum of 600 over 5 iterations is shown as 120.
benchmark::Counter per_iteration(double sum) {
  return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}

// ---- the reads ----

struct Query {
  std::string sql;  // in the store's spelling; the dialect gives the server's
  // Bound by position. A statement that repeats ?1 needs one value for it, as search_students does
  // with its pattern.
  std::vector<store::Value> parameters;
};

// Reads a result into what the operation returns, for an operation whose result is not a list of rows.
using Build = std::function<void(const PGresult*)>;

struct ReadCase {
  // Leaving out build_ gives an empty function, which Prepared::run() takes as the sign to read
  // the cells into plain values.
  ReadCase(std::string name_, std::function<void()> op_, std::vector<Query> queries_, Build build_ = {})
      : name(std::move(name_)), op(std::move(op_)), queries(std::move(queries_)), build(std::move(build_)) {}
  std::string name;
  std::function<void()> op;
  std::vector<Query> queries;  // what the operation runs, in order
  Build build;                 // of the last query's result; none: every cell into a list of values
};

// The month's marks as the matrix holds them: per student, the day number and its status.
void build_matrix(const PGresult* result) {
  // Mirrors the shape the store's call returns, so that the libpq side also pays for building the
  // map and not just for reading cells.
  store::AttendanceMatrix matrix;
  for (int r = 0; r < PQntuples(result); ++r) {
    const char* date = PQgetvalue(result, r, 1);
    // The day is what follows the last dash: "2026-03-07" gives "07", read as 7. The date must
    // hold a dash, since strrchr() returns null without one.
    const char* day = std::strrchr(date, '-') + 1;
    int number = 0;
    std::from_chars(day, date + PQgetlength(result, r, 1), number);
    // A second row for the same student and day replaces the first, so the order of the rows
    // decides which status stays.
    matrix[PQgetvalue(result, r, 0)].insert_or_assign(number, PQgetvalue(result, r, 2));
  }
  benchmark::DoNotOptimize(matrix);
}

// Wraps a store call as an operation without a result. The result is handed to DoNotOptimize so
// that the compiler cannot drop the call, and freeing it is part of the measured time. f is copied
// in, because the wrapper outlives read_cases(); for the same reason the lambdas given to it
// capture their strings by value.
template <typename F>
std::function<void()> keep(F f) {
  return [f] {
    auto result = f();
    benchmark::DoNotOptimize(result);
  };
}

// The padding depends on the size of the institute: student 100 is "S0100" among 2,000 and
// "S000100" among 20,000. It has to match the numbers stored in the institute, or the
// single-student reads would find nothing.
std::string reg_no(int n, int students) {
  char text[16];
  std::snprintf(text, sizeof text, "S%0*d", students > 9999 ? 6 : 4, n);
  return text;
}

// Turns each string into a text parameter, through the iterator-range constructor of the vector.
std::vector<store::Value> texts(std::vector<std::string> values) { return {values.begin(), values.end()}; }

// The reads of store_bench, on an institute of `students`, with the statements each runs.
std::vector<ReadCase> read_cases(int students) {
  // The same three students are asked for at both sizes, so the scale cases differ in the amount
  // of data around them and not in the request.
  const std::string s1000 = reg_no(1000, students), s2000 = reg_no(2000, students),
                    s0100 = reg_no(100, students);
  // Read once, when the cases are built. The libpq statements keep this date for the whole run.
  const common::CivilDate now = common::today_local();
  const std::string today = common::date_text(now);
  // The month before the current one, wrapping at the year: January 2026 gives December 2025. Day
  // 1 exists in any month, so the result is a valid date whatever today is.
  const common::CivilDate last_month =
      now.month == 1 ? common::CivilDate{now.year - 1, 12, 1} : common::CivilDate{now.year, now.month - 1, 1};
  const std::string month = common::month_key(last_month);
  // BETWEEN includes both ends, so this is seven days.
  const std::string week_start = month + "-01", week_end = month + "-07";
  // Ends in an open ORDER BY that the two monthly reports complete in their own way. The month's
  // bounds stand in the join condition and not in a WHERE, which keeps students without marks in
  // the result, with three zeros.
  const std::string summary_sql =
      "SELECT s.reg_no, s.student_name, COALESCE(SUM(CASE WHEN a.status = 'P' THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN a.status = 'A' THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN a.status = 'L' THEN 1 ELSE 0 END), 0) "
      "FROM students s LEFT JOIN student_attendance a ON a.reg_no = s.reg_no AND a.date >= ?1 AND "
      "a.date < ?2 GROUP BY s.reg_no ORDER BY ";
  // INDEXED BY is SQLite's own clause and PostgreSQL has none, so this text cannot be sent as it
  // stands: Prepared passes it through server_dialect() first.
  const std::string listing =
      "SELECT f.invoice_no, f.reg_no, s.student_name, f.amount, f.description, f.date, f.status "
      "FROM fees f JOIN students s INDEXED BY idx_students_reg_name ON s.reg_no = f.reg_no ";
  // Shared by get_student and find_student, so both read the same columns in the same order.
  const std::string student_columns =
      "reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, student_number, photo, "
      "address, see_year, see_grade, father_name, mother_name, emergency_contact";
  // A half-open range that selects one month by comparing text. In byte order '.' comes right
  // after '-', so from "2025-12-" up to but not including "2025-12." lies "2025-12-01" to
  // "2025-12-31", and "2026-01-01" falls outside.
  const std::vector<std::string> in_month = {month + "-", month + "."};

  // The order and the number of entries must not depend on `students`: register_reads() pairs the
  // small and the large list by position. The names become part of the benchmark names, by which
  // print_tables() finds the figures again. A statement changed in the store has to be changed
  // here too, or the two sides no longer do the same work.
  return {
      {"search_students",
       keep([] { return store::search_students("ram"); }),
       {{"SELECT reg_no, admission_no, student_name, gender, course, student_number FROM students "
         "WHERE reg_no LIKE ?1 OR student_name LIKE ?1 ORDER BY rowid",
         texts({"%ram%"})}}},
      {"search_students_all",
       keep([] { return store::search_students(); }),
       {{"SELECT reg_no, admission_no, student_name, gender, course, student_number FROM students ORDER BY "
         "rowid",
         {}}}},
      {"get_all_student_basics",
       keep([] { return store::get_all_student_basics(); }),
       {{"SELECT reg_no, student_name FROM students ORDER BY rowid", {}}}},
      {"get_student",
       keep([s1000] { return store::get_student(s1000); }),
       {{"SELECT " + student_columns + " FROM students WHERE reg_no = ?", texts({s1000})}}},
      {"find_student",
       keep([s2000] { return store::find_student(s2000); }),
       {{"SELECT " + student_columns +
             " FROM students WHERE reg_no = ?1 OR student_name LIKE ?2 ORDER BY rowid LIMIT 1",
         texts({s2000, "%" + s2000 + "%"})}}},
      {"get_all_teachers",
       keep([] { return store::get_all_teachers(); }),
       {{"SELECT teacher_id, name, department, designation, contact, email FROM teachers ORDER BY rowid",
         {}}}},
      {"get_student_attendance_matrix",
       keep([month] { return store::get_student_attendance_matrix(month); }),
       {{"SELECT reg_no, date, status FROM student_attendance WHERE date >= ?1 AND date < ?2",
         texts(in_month)}},
       build_matrix},
      {"get_attendance_stats",
       keep([today] { return store::get_attendance_stats(today); }),
       {{"SELECT status, COUNT(*) FROM student_attendance WHERE date = ? GROUP BY status", texts({today})}}},
      {"get_today_attendance",
       keep([] { return store::get_today_attendance(); }),
       {{"SELECT reg_no, date, status FROM student_attendance WHERE date = ? ORDER BY id", texts({today})}}},
      {"get_today_present_list",
       keep([today] { return store::get_today_present_list(today); }),
       {{"SELECT a.reg_no, s.student_name, s.course, a.status FROM student_attendance a "
         "JOIN students s ON s.reg_no = a.reg_no WHERE a.date = ? AND a.status = 'P' ORDER BY a.id",
         texts({today})}}},
      {"get_attendance_by_range",
       keep([week_start, week_end] { return store::get_attendance_by_range(week_start, week_end); }),
       {{"SELECT a.date, a.reg_no, s.student_name, a.status FROM student_attendance a "
         "JOIN students s ON s.reg_no = a.reg_no WHERE a.date BETWEEN ? AND ? ORDER BY a.date DESC, a.id "
         "DESC",
         texts({week_start, week_end})}}},
      {"get_individual_attendance_report",
       keep([month, s1000] { return store::get_individual_attendance_report(s1000, month); }),
       {{"SELECT date, status FROM student_attendance WHERE reg_no = ?1 AND date >= ?2 AND date < ?3 "
         "ORDER BY date, id",
         texts({s1000, month + "-", month + "."})}}},
      {"get_monthly_summary_report",
       keep([month] { return store::get_monthly_summary_report(month); }),
       {{summary_sql + "s.reg_no", texts(in_month)}}},
      {"get_monthly_attendance_rate",
       keep([month] { return store::get_monthly_attendance_rate(month); }),
       {{summary_sql + "3 DESC, s.reg_no", texts(in_month)}}},
      {"get_all_fees",
       keep([] { return store::get_all_fees(); }),
       {{"SELECT COUNT(*) FROM fees", {}}, {listing + "ORDER BY f.invoice_no DESC", {}}}},
      {"get_student_total_paid",
       keep([s0100] { return store::get_student_total_paid(s0100); }),
       {{"SELECT COALESCE(SUM(amount), 0.0) FROM fees WHERE reg_no = ? AND status = 'Paid'",
         texts({s0100})}}},
      {"get_course_fee",
       keep([] { return store::get_course_fee("Physics"); }),
       {{"SELECT monthly_fee FROM course_fees WHERE course_name = ?", texts({"Physics"})}}},
      {"get_all_course_fees",
       keep([] { return store::get_all_course_fees(); }),
       {{"SELECT course_name, monthly_fee FROM course_fees ORDER BY rowid", {}}}},
      {"get_all_courses",
       keep([] { return store::get_all_courses(); }),
       {{"SELECT course_name FROM courses ORDER BY course_name", {}}}},
      {"get_fee_defaulters",
       keep([] { return store::get_fee_defaulters(); }),
       {{"SELECT reg_no, student_name, course, total, monthly_fee FROM ("
         "SELECT s.rowid AS stored, s.reg_no, s.student_name, s.course, p.total, c.monthly_fee "
         "FROM students s "
         "LEFT JOIN (SELECT reg_no, SUM(amount) AS total FROM fees WHERE status = 'Paid' "
         "GROUP BY reg_no) p ON p.reg_no = s.reg_no "
         "LEFT JOIN course_fees c ON c.course_name = s.course) AS owing "
         "WHERE COALESCE(total, 0.0) < COALESCE(monthly_fee, ?1) "
         "ORDER BY COALESCE(monthly_fee, ?1) - COALESCE(total, 0.0) DESC, stored LIMIT 20",
         {store::Value(store::kDefaultMonthlyFee)}}}},
      {"get_all_fee_transactions",
       keep([] { return store::get_all_fee_transactions(); }),
       {{"SELECT f.invoice_no, s.student_name, s.course, f.amount, f.description, f.date, f.status "
         "FROM fees f JOIN students s ON s.reg_no = f.reg_no ORDER BY f.date DESC, f.invoice_no DESC LIMIT "
         "50",
         {}}}},
      {"get_total_discount",
       keep([] { return store::get_total_discount(); }),
       {{"SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Discount'", {}}}},
      {"get_invoice_details",
       keep([] { return store::get_invoice_details(15000); }),
       {{"SELECT f.invoice_no, f.reg_no, s.student_name, s.course, s.symbol_no, f.amount, "
         "f.description, f.date, f.status, s.address, s.student_number "
         "FROM fees f JOIN students s ON s.reg_no = f.reg_no WHERE f.invoice_no = ?",
         {store::Value(std::int64_t{15000})}}}},
      {"search_invoices",
       keep([] { return store::search_invoices("123"); }),
       {{listing + "WHERE CAST(f.invoice_no AS TEXT) LIKE ?1 OR f.reg_no LIKE ?1 OR s.student_name LIKE ?1 "
                   "ORDER BY f.invoice_no DESC",
         texts({"%123%"})}}},
      {"get_dashboard_stats",
       keep([] { return store::get_dashboard_stats(); }),
       {{"SELECT (SELECT COUNT(*) FROM students), "
         "(SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Paid'), "
         "(SELECT COUNT(*) FROM student_attendance WHERE date = ? AND status = 'P')",
         texts({today})}}},
      {"get_monthly_revenue_stats",
       keep([] { return store::get_monthly_revenue_stats(); }),
       {{"SELECT strftime('%m', date) AS month, SUM(amount) FROM fees NOT INDEXED WHERE status = 'Paid' "
         "GROUP BY month ORDER BY month DESC NULLS LAST LIMIT 6",
         {}}}},
      {"get_class_wise_student_count",
       keep([] { return store::get_class_wise_student_count(); }),
       {{"SELECT course, COUNT(*) AS n FROM students GROUP BY course ORDER BY n DESC, MIN(rowid)", {}}}},
  };
}

// The case's statements prepared once on a connection of its own, as a program using libpq directly
// would keep them; each run reads every cell into the C++ value of its type.
class Prepared {
 public:
  // Opens the connection and prepares the statements, all outside the timed loop. A failure
  // throws, and conn_, already built by then, closes the connection.
  Prepared(const std::string& uri, const std::vector<Query>& queries, Build build)
      : conn_(PQconnectdb(uri.c_str()), &PQfinish), build_(std::move(build)) {
    // PQconnectdb() hands back a connection object even when connecting failed, so the status has
    // to be asked for, and the object still has to be freed with PQfinish().
    if (PQstatus(conn_.get()) != CONNECTION_OK)
      throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_.get()));
    for (std::size_t i = 0; i < queries.size(); ++i) {
      Statement s;
      // Names are per connection: "p0", "p1" and so on cannot clash with those of another
      // Prepared.
      s.name = "p" + std::to_string(i);
      std::vector<Oid> types;
      for (const store::Value& v : queries[i].parameters) {
        // Type numbers of the server: 20 is int8 and 701 is float8. 0 leaves the type for the
        // server to work out from the statement, which suits the text parameters.
        types.push_back(std::holds_alternative<std::int64_t>(v) ? 20
                        : std::holds_alternative<double>(v)     ? 701
                                                                : 0);
        // Values travel as text, whatever their type; a real gets six decimals from
        // std::to_string(). A null would add a type but no text and shift the values after it, so
        // the queries must not carry null parameters.
        if (const auto* text = std::get_if<std::string>(&v))
          s.texts.push_back(*text);
        else if (const auto* whole = std::get_if<std::int64_t>(&v))
          s.texts.push_back(std::to_string(*whole));
        else if (const auto* real = std::get_if<double>(&v))
          s.texts.push_back(std::to_string(*real));
      }
      // The conversion is done once here, so run() does not pay for it.
      const std::string sql = store::engine::server_dialect(queries[i].sql).text;
      PGresult* made =
          PQprepare(conn_.get(), s.name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data());
      // The status is taken before the result is cleared. The error text used below belongs to the
      // connection and outlives the result.
      const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
      PQclear(made);
      if (!ok) throw std::runtime_error("prepare: " + sql + ": " + PQerrorMessage(conn_.get()));
      statements_.push_back(std::move(s));
    }
  }

  // Runs every statement and reads its rows.
  std::size_t run() {
    // Counts the cells read into values; a result taken by build_ is not counted.
    std::size_t cells = 0;
    for (Statement& s : statements_) {
      // Pointers into s.texts, made anew for each run. They are valid for the call because nothing
      // changes the texts meanwhile.
      std::vector<const char*> values;
      for (const std::string& text : s.texts) values.push_back(text.c_str());
      // The null arrays for lengths and formats mean that the parameters are text, ended by a zero
      // byte. The last 0 asks for the results as text too, which cell() relies on.
      PGresult* result = PQexecPrepared(conn_.get(), s.name.c_str(), static_cast<int>(values.size()),
                                        values.data(), nullptr, nullptr, 0);
      // A SELECT that finds no rows still reports PGRES_TUPLES_OK, so an empty result is not an
      // error.
      if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        PQclear(result);
        throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_.get()));
      }
      // Comparing addresses tells the last statement. For a case with several statements, the
      // earlier ones still go through the plain reading below.
      if (build_ && &s == &statements_.back()) {
        build_(result);
        PQclear(result);
        continue;
      }
      const int rows = PQntuples(result), columns = PQnfields(result);
      std::vector<store::Value> read;
      // The size is known beforehand, so the list is allocated once and does not grow while cells
      // are added.
      read.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) read.push_back(cell(result, r, c));
      cells += read.size();
      benchmark::DoNotOptimize(read.data());
      PQclear(result);
    }
    return cells;
  }

 private:
  // Owns the parameter texts for as long as the connection is used, so that run() can pass plain
  // pointers.
  struct Statement {
    std::string name;
    std::vector<std::string> texts;
  };

  // Turns one text cell into the value of its column's type, the work a program reading through
  // libpq would have to do itself.
  static store::Value cell(const PGresult* result, int row, int column) {
    // Has to be asked first: PQgetvalue() gives an empty string for a null, which could not be
    // told from an empty text.
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
      case 20:  // int8, int2, int4
      case 21:
      case 23: {
        std::int64_t v = 0;
        // The text is parsed within its length; v stays 0 if it holds no number.
        std::from_chars(text, text + length, v);
        return v;
      }
      case 700:  // float4, float8, numeric
      case 701:
      // PostgreSQL returns the sum of int8 values as numeric, so this type has to be read as a
      // real as well.
      case 1700: {
        double v = 0;
        std::from_chars(text, text + length, v);
        return v;
      }
      default:
        // The length is already known to libpq, so the text is copied without searching for its
        // end.
        return std::string(text, static_cast<std::size_t>(length));
    }
  }

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
  Build build_;
  std::vector<Statement> statements_;
};

// Registers one "read/" and one "scale/" benchmark for each case. `ten_times` must hold the same
// cases in the same order as `cases`. The lambdas copy what they need, because they run later,
// from RunSpecifiedBenchmarks().
void register_reads(const std::vector<ReadCase>& cases, const std::vector<ReadCase>& ten_times) {
  for (const ReadCase& c : cases) {
    benchmark::RegisterBenchmark(("read/" + c.name).c_str(),
                                 [c](benchmark::State& state) {
                                   use(g.server_small);
                                   Prepared prepared(g.server_small.uri, c.queries, c.build);
                                   c.op();  // the thread's connection opened, the statements prepared
                                   prepared.run();
                                   // Only the store's time is reported as the iteration's time;
                                   // the libpq side is summed here and shown as a counter. With
                                   // 130 us for the store and 100 us for libpq, the table's ratio
                                   // is 1.30.
                                   double libpq = 0;
                                   for (auto _ : state) {
                                     // Three readings of the clock bound two intervals, so the
                                     // sides run back to back under nearly the same load.
                                     const auto t0 = Clock::now();
                                     c.op();
                                     const auto t1 = Clock::now();
                                     prepared.run();
                                     const auto t2 = Clock::now();
                                     // The library expects seconds, hence the division. It also
                                     // chooses the iteration count from this time alone, so the
                                     // libpq side makes the real run longer than the minimum time
                                     // asked for.
                                     state.SetIterationTime(micros(t0, t1) / 1e6);
                                     libpq += micros(t1, t2);
                                   }
                                   state.counters["libpq_us"] = per_iteration(libpq);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ReadCase small = cases[i], large = ten_times[i];
    benchmark::RegisterBenchmark(("scale/" + small.name).c_str(),
                                 [small, large](benchmark::State& state) {
                                   double file_small = 0, file_large = 0, server_large = 0;
                                   // Switches to the place and times one call. Switching is
                                   // outside the measured part; the file sides pass warm as false,
                                   // so their first connection after the switch is inside it.
                                   const auto timed = [](const Place& place, const ReadCase& c, bool warm) {
                                     use(place);
                                     if (warm) c.op();
                                     const auto t0 = Clock::now();
                                     c.op();
                                     return micros(t0, Clock::now());
                                   };
                                   for (auto _ : state) {
                                     file_small += timed(g.file_small, small, false);
                                     file_large += timed(g.file_large, large, false);
                                     // Kept apart from the three sums because it is the
                                     // iteration's own time, which the table prints under "server
                                     // 2k".
                                     const double server_small = timed(g.server_small, small, true);
                                     server_large += timed(g.server_large, large, true);
                                     state.SetIterationTime(server_small / 1e6);
                                   }
                                   state.counters["server_20000_us"] = per_iteration(server_large);
                                   state.counters["file_2000_us"] = per_iteration(file_small);
                                   state.counters["file_20000_us"] = per_iteration(file_large);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

// ---- export and import ----

bool run_command(benchmark::State& state, const std::string& command) {
  // Zero means that the shell ran the command and it succeeded. Otherwise the benchmark is marked
  // as failed here, so callers need only stop.
  if (std::system(command.c_str()) == 0) return true;
  state.SkipWithError(("failed: " + command).c_str());
  return false;
}

// Times just the work passed in; callers keep preparation and checks outside it.
template <class Work>
double seconds_of(Work&& work) {
  const auto began = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - began).count();
}

// Both sides in alternate rounds; their mean seconds and the ratio as counters.
template <class Ours, class Theirs>
void alternate(benchmark::State& state, const char* ours_name, const char* theirs_name, Ours&& ours,
               Theirs&& theirs) {
  // Each side returns its seconds, or a negative number after it has reported an error itself.
  double ours_total = 0, theirs_total = 0;
  int rounds = 0;
  for (auto _ : state) {
    // The side that goes first changes each round, so neither always profits from caches the other
    // has warmed: with three rounds the order is ours-theirs, theirs-ours, ours-theirs.
    const bool ours_first = rounds % 2 == 0;
    const double first = ours_first ? ours() : theirs();
    const double second = ours_first ? theirs() : ours();
    // The failing side has already called SkipWithError(), so leaving without counters is enough.
    if (first < 0 || second < 0) return;
    // Undoes the swap: in odd rounds `first` is the time of theirs.
    ours_total += ours_first ? first : second;
    theirs_total += ours_first ? second : first;
    state.SetIterationTime(first + second);
    ++rounds;
  }
  // Divided here, so these counters are plain values and not marked as averages.
  state.counters[std::string(ours_name) + "_s"] = ours_total / rounds;
  state.counters[std::string(theirs_name) + "_s"] = theirs_total / rounds;
  // The ratio of the totals, so a longer round weighs more than a short one: 6 s against 4 s in
  // all gives 1.5.
  state.counters["ratio"] = ours_total / theirs_total;
}

// The tables of the backup that the server has, as pg_dump arguments.
std::string dump_tables() {
  // Each piece starts with a space, so the result can be appended straight to a command.
  std::string tables;
  for (const char* table : store::kBackupTables) tables += std::string(" -t ") + table;
  return tables;
}

std::string pg_dump_command(const std::string& uri, const fs::path& out) {
  // The command goes through the shell. The single quotes keep characters such as & in the address
  // from being read by it, and so neither the path nor the address may hold a single quote.
  return bench::client_program("pg_dump") + " --data-only --inserts --no-owner --no-privileges" +
         dump_tables() + " -f '" + out.string() + "' '" + uri + "'";
}

// Times the two writers in turn on one server database, then compares the size of the last files
// they wrote.
void export_against_dump(benchmark::State& state, const Place* place) {
  use(*place);
  const fs::path ours = place->folder / "export.sql", theirs = place->folder / "dump.sql";
  alternate(
      state, "export", "pg_dump",
      [&] {
        // Declared outside the timed work so that its message can be read afterwards.
        store::Outcome outcome;
        const double s = seconds_of([&] { outcome = store::export_sql_file(ours.string()); });
        if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
        return outcome.ok ? s : -1;
      },
      [&] {
        bool ok = true;
        const double s = seconds_of([&] { ok = run_command(state, pg_dump_command(place->uri, theirs)); });
        return ok ? s : -1;
      });
  // Both write one INSERT per row: an export far smaller than the dump did not read the server.
  if (fs::exists(ours) && fs::exists(theirs)) {
    state.counters["export_MB"] = static_cast<double>(fs::file_size(ours)) / 1e6;
    state.counters["dump_MB"] = static_cast<double>(fs::file_size(theirs)) / 1e6;
    // Half leaves room for a different way of writing the same rows: against a dump of 60 MB, an
    // export under 30 MB is refused. It catches an export that succeeded on the wrong or an empty
    // database.
    if (fs::file_size(ours) * 2 < fs::file_size(theirs))
      state.SkipWithError("the export did not write the server's rows");
  }
  // Removing a file that was never written is not an error, so this also holds after a failed
  // round.
  fs::remove(ours);
  fs::remove(theirs);
}

// Fee entries of the server database, to tell an import that reached it.
long long fee_rows(const std::string& uri) {
  // Uses a connection of its own and not the store's, so the count comes from the named database
  // whichever one the store has chosen.
  std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(uri.c_str()), &PQfinish);
  PGresult* r = PQexec(c.get(), "SELECT COUNT(*) FROM fees");
  // A failed connection or query gives -1, which equals no number of entries, so the callers treat
  // it as missing rows.
  const long long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  return n;
}

// Both sides load the same rows into a database made fresh for the round; creating it and counting
// the rows afterwards are not timed.
void import_against_replay(benchmark::State& state, const bench::InstituteSize* size) {
  // Dumped once and kept in the root folder, so a later round or run replays the same file.
  const fs::path inserts = g.root / "replay.sql";
  if (!fs::exists(inserts) && !run_command(state, pg_dump_command(g.server_small.uri, inserts))) return;
  alternate(
      state, "import", "psql",
      [&] {
        // The address must be written to the folder's settings before use(), since the store finds
        // the server through them.
        g.import.uri = bench::fresh_server_database("bench_import", true);
        bench::choose_server(g.import.folder, g.import.uri);
        use(g.import);
        store::Outcome outcome;
        const double s = seconds_of([&] { outcome = store::import_sql_file(g.backup_small); });
        if (!outcome.ok)
          state.SkipWithError(outcome.message.c_str());
        else if (fee_rows(g.import.uri) != size->fee_entries)
          state.SkipWithError("the import did not write the backup's rows into the server");
        return outcome.ok ? s : -1;
      },
      [&] {
        const std::string uri = bench::fresh_server_database("bench_replay", false);
        bool ok = true;
        const double s = seconds_of([&] {
          // -X skips the user's own psql settings. Without ON_ERROR_STOP psql would carry on after
          // a failed statement and still exit with zero, and run_command() would take that for
          // success. The single transaction spares a commit for each row.
          ok = run_command(state, bench::client_program("psql") +
                                      " -X -q -v ON_ERROR_STOP=1 --single-transaction -f '" +
                                      inserts.string() + "' '" + uri + "' >/dev/null");
        });
        if (ok && fee_rows(uri) != size->fee_entries) {
          state.SkipWithError("the replay did not write the rows");
          ok = false;
        }
        return ok ? s : -1;
      });
  // Turns the store away from bench_import before that database is dropped.
  use(g.server_small);
  bench::drop_server_database("bench_import");
  bench::drop_server_database("bench_replay");
}

// ---- figures ----

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Collects the figures of each run for print_tables() and passes a shortened list to the
  // console: the median of repeated runs, or the run itself when there was just one.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // function_name is the name as registered, without the suffixes the library adds for
        // manual time or repetitions, so print_tables() can look it up by "read/" and the case's
        // name.
        Figures& figures = figures_[run.run_name.function_name];
        // In the unit the benchmark was registered with: microseconds for the reads, milliseconds
        // for export and import.
        figures["time"].push_back(run.GetAdjustedRealTime());
        for (const auto& [name, counter] : run.counters) figures[name].push_back(counter.value);
      }
      const bool repeated = run.run_type == Run::RT_Iteration && run.repetitions > 1;
      // Single repetitions are hidden, as are the mean and the deviation.
      if (!repeated && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void print_tables(const std::vector<ReadCase>& cases) const {
    std::printf("\n%-34s %10s %10s %7s\n", "server read", "store us", "libpq us", "ratio");
    for (const ReadCase& c : cases) {
      const std::string name = "read/" + c.name;
      // A case that was filtered out or failed has no figures and a median of -1, so its line is
      // left out.
      if (median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", c.name.c_str(), median(name, "time"),
                    median(name, "libpq_us"), median_ratio(name, "time", "libpq_us"));
    }
    // Growth is the time on 20,000 students over the time on 2,000: about 10 means a read that
    // grows with the data, about 1 one that does not.
    std::printf("\n%-34s %10s %10s %7s %10s %10s %7s\n", "read", "file 2k us", "file 20k us", "growth",
                "server 2k", "server 20k", "growth");
    for (const ReadCase& c : cases) {
      const std::string name = "scale/" + c.name;
      if (median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f\n", c.name.c_str(),
                    median(name, "file_2000_us"), median(name, "file_20000_us"),
                    median_ratio(name, "file_20000_us", "file_2000_us"), median(name, "time"),
                    median(name, "server_20000_us"), median_ratio(name, "server_20000_us", "time"));
    }
    for (const char* name : {"export/2000", "export/20000", "import/2000"}) {
      // Looked up with find(), as a filter may have left the benchmark out.
      const auto found = figures_.find(name);
      if (found == figures_.end()) continue;
      std::printf("\n%s:", name);
      for (const auto& [counter, values] : found->second)
        if (counter != "time") std::printf("  %s %.3f", counter.c_str(), median_of(values));
      std::printf("\n");
    }
  }

 private:
  using Figures = std::map<std::string, std::vector<double>>;

  // Takes a copy, because sorting would break the pairing by position that median_ratio() depends
  // on. {3, 1, 2} gives 2 and {1, 2, 3, 10} gives 2.5; an empty list gives -1.
  static double median_of(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }
  // Null when the run or the figure is unknown. Unlike operator[], find() adds no empty entry and
  // works on a const object.
  const std::vector<double>* figure(const std::string& run, const std::string& name) const {
    const auto found = figures_.find(run);
    if (found == figures_.end()) return nullptr;
    const auto values = found->second.find(name);
    return values == found->second.end() ? nullptr : &values->second;
  }
  double median(const std::string& run, const std::string& name) const {
    const auto* values = figure(run, name);
    return values ? median_of(*values) : -1.0;
  }
  // Divides within each repetition first and then takes the median. Tops 2, 9, 4 over bottoms 1,
  // 3, 4 give ratios 2, 3, 1 and so 2, where dividing the medians would give 1.33. The positions
  // match because ReportRuns() adds a run's figures together; lists of different length give -1.
  double median_ratio(const std::string& run, const std::string& top, const std::string& bottom) const {
    const auto *a = figure(run, top), *b = figure(run, bottom);
    if (!a || !b || a->size() != b->size()) return -1.0;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a->size(); ++i) ratios.push_back((*a)[i] / (*b)[i]);
    return median_of(ratios);
  }

  std::map<std::string, Figures> figures_;
};

void make_places() {
  // mkdtemp() replaces the six X in place, so it needs a string it may write to, and the folder's
  // name is known only after the call.
  std::string pattern = (fs::temp_directory_path() / "orvinta-server-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  g.root = pattern;
  const auto folder = [](const char* name) {
    fs::create_directory(g.root / name);
    return g.root / name;
  };
  g.file_small.folder = folder("file_2000");
  g.file_large.folder = folder("file_20000");
  g.server_small.folder = folder("server_2000");
  g.server_large.folder = folder("server_20000");
  g.import.folder = folder("import");
  // The file must carry the name the store looks for, as the store is given a folder and not a
  // file.
  bench::copy_of_institute((g.file_small.folder / store::kDatabaseFile).string(), bench::InstituteSize{});
  bench::copy_of_institute((g.file_large.folder / store::kDatabaseFile).string(), bench::kTenTimes);
  g.server_small.uri = bench::server_institute(bench::InstituteSize{});
  g.server_large.uri = bench::server_institute(bench::kTenTimes);
  // Comes after the addresses are known, since it puts them into the folders' settings.
  bench::choose_server(g.server_small.folder, g.server_small.uri);
  bench::choose_server(g.server_large.folder, g.server_large.uri);
  // The backup the file engine writes of the large institute: the same bytes as the server's export.
  use(g.file_small);
  // Written through the root folder's path, because the working directory changes from case to
  // case.
  g.backup_small = (g.root / "backup.sql").string();
  if (const store::Outcome outcome = store::export_sql_file(g.backup_small); !outcome.ok)
    throw std::runtime_error(outcome.message);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = {argv[0]};
  // Placed before the user's own flags. The library reads flags in order and the later one wins,
  // so any of these can be changed on the command line. `args` points into these strings, so they
  // have to live until Initialize() has read them.
  std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_min_time=0.2",
                            "--benchmark_enable_random_interleaving=true"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  // Initialize() lowers the count as it takes out the flags it knows; what is left is reported as
  // unrecognized.
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  // Kept because use() moves the process from folder to folder.
  const fs::path start = fs::current_path();
  try {
    make_places();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_bench: %s\n", e.what());
    return 1;
  }
  // Also used for the tables at the end, which list the reads in this order.
  const std::vector<ReadCase> cases = read_cases(bench::InstituteSize{}.students);
  register_reads(cases, read_cases(bench::kTenTimes.students));
  // Static because the registered import case keeps its address.
  static const bench::InstituteSize kSmall{};
  // The number of rounds is fixed, as one export takes long, and a single repetition overrides the
  // default of five; alternate() averages over the rounds instead.
  benchmark::RegisterBenchmark("export/2000", export_against_dump, &g.server_small)
      ->Iterations(3)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  // Two rounds let each side go first once.
  benchmark::RegisterBenchmark("export/20000", export_against_dump, &g.server_large)
      ->Iterations(2)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import/2000", import_against_replay, &kSmall)
      ->Iterations(2)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // After the run, when the reporter has the figures of all repetitions.
  reporter.print_tables(cases);
  benchmark::Shutdown();
  // Leaves the temporary folder before it is removed, and makes the store forget the last place it
  // was pointed at.
  fs::current_path(start);
  store::engine::forget_choice();
  // With an error code, a file that cannot be removed does not throw and end the program after the
  // results are printed.
  std::error_code ignored;
  fs::remove_all(g.root, ignored);
  return 0;
}
