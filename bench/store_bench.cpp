// Read operations of the store on a large institute (2,000 students, a year of marks, 30,000 fee
// entries). "read/" times each operation and, in the same iterations, its limit ("limit_us": the same
// statement, prepared once on a connection that stays open, reading every cell without copying it) and
// that limit plus the one overhead an operation may add ("fresh_us": its own connection, opened cold).
// "scale/" times each operation on that institute and, in the same iterations, on one ten times
// larger (20,000 students, 6 million marks, 300,000 fee entries). "history/" times the month and day
// look-ups on one year and on five years of marks; "mark/" one mark on the large file and on an empty
// one. "durability/" times a registration and the marking of all 2,000 students at the durability
// every connection uses (synchronous EXTRA) against the engine's default (FULL); "password/" one
// sign-in. The ratio tables at the end are medians of the repetitions.
//
//   build/store-rel/bench/store_bench            (add --benchmark_filter=... to run a subset)

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/institute.h"
#include "common/dates.h"
#include "store/attendance.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/schema.h"
#include "store/stats.h"
#include "store/students.h"
#include "store/users.h"

namespace {

namespace fs = std::filesystem;

// The members are folders, one per database, since the store tells databases apart by working
// directory alone. They sit under root, so removing root at the end of main clears them together.
// one_year_writes starts as a copy of one_year and takes the benchmarks that write, which leaves
// the file behind the read figures as it was generated.
struct Folders {
  fs::path root, one_year, five_years, one_year_writes, empty, ten_times;
};

// Filled by make_databases() before the benchmarks run. The registered lambdas look the folders up
// here when they run and do not capture them, so the paths must stay unchanged until the last
// benchmark has ended.
Folders g_folders;

// The store opens brellin.db in the working directory, so each database lives in a folder of its own.
void use(const fs::path& folder) { fs::current_path(folder); }

// Creates the folders and fills each with its database, changing the working directory as it goes
// and leaving it in the empty one. A caller that needs its own directory again must save it first,
// as main does.
void make_databases() {
  // mkdtemp replaces the six X characters in place, so after the call the same string holds the
  // name of the folder that was really created. It needs a writable buffer, hence a named string
  // and data().
  std::string pattern = (fs::temp_directory_path() / "orvinta-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  g_folders.root = pattern;
  g_folders.one_year = g_folders.root / "one_year";
  g_folders.five_years = g_folders.root / "five_years";
  g_folders.one_year_writes = g_folders.root / "one_year_writes";
  g_folders.empty = g_folders.root / "empty";
  g_folders.ten_times = g_folders.root / "ten_times";
  // The folders must exist before the first use(), because current_path throws for a folder that
  // is missing.
  for (const fs::path* folder : {&g_folders.one_year, &g_folders.five_years, &g_folders.one_year_writes,
                                 &g_folders.empty, &g_folders.ten_times})
    fs::create_directory(*folder);

  std::fprintf(stderr, "generating databases in %s ...\n", g_folders.root.c_str());
  // The default size serves the one-year file. The same object, with nothing but years_of_marks
  // changed, then makes the five-year file, so the history benchmarks compare two institutes that
  // differ in the length of their marks and not in the number of students.
  bench::InstituteSize size;
  use(g_folders.one_year);
  bench::copy_of_institute((g_folders.one_year / store::kDatabaseFile).string(), size);
  size.years_of_marks = 5;
  use(g_folders.five_years);
  bench::copy_of_institute((g_folders.five_years / store::kDatabaseFile).string(), size);
  use(g_folders.ten_times);
  bench::copy_of_institute((g_folders.ten_times / store::kDatabaseFile).string(), bench::kTenTimes);
  // Copied once the one-year file is complete, which is quicker than generating it again and gives
  // the writing benchmarks the same starting rows as the reading ones.
  fs::copy_file(g_folders.one_year / store::kDatabaseFile, g_folders.one_year_writes / store::kDatabaseFile);
  use(g_folders.empty);
  // init_db is given no path, so the use() before it decides where the database is made. The first
  // password is the one the password/verify_login benchmark later gives for admin; change the two
  // together.
  store::init_db({"bench-admin", "bench-teacher"});
}

// Touches every cell without copying it, as the least any caller of the statement must do.
void read_all_rows(SQLite::Statement& q) {
  // Steps through the whole result, so the time covers producing the last row as well as the
  // first. A result without rows ends the loop at once.
  while (q.executeStep()) {
    for (int i = 0; i < q.getColumnCount(); ++i) {
      const SQLite::Column cell = q.getColumn(i);
      // Each cell is read in the type it is stored in. Asking for the text of an integer would
      // make SQLite convert it, and that cost would wrongly count towards the limit. Text, blobs
      // and nulls take the default branch, where a pointer and a length are fetched and no bytes
      // are copied.
      switch (cell.getType()) {
        case SQLITE_INTEGER:
          benchmark::DoNotOptimize(cell.getInt64());
          break;
        case SQLITE_FLOAT:
          benchmark::DoNotOptimize(cell.getDouble());
          break;
        default:
          benchmark::DoNotOptimize(cell.getText());
          benchmark::DoNotOptimize(cell.getBytes());
      }
    }
  }
  // Makes the statement ready for another run and ends its read of the database. The read
  // benchmarks bind again before the next pass, and SQLite refuses to bind to a statement that has
  // been stepped and not reset.
  q.reset();
}

// One operation in two forms: op calls the store, while sql with bind does the same look-up
// directly. Nothing checks that the two agree, so a changed query in the store has to be changed
// here too, or the limit is measured on different work. name becomes part of the benchmark names,
// from which the ratio tables find their figures again.
struct ReadCase {
  std::string name;
  bool scoped;  // looks at one month or one day: must not grow with the history
  std::function<void()> op;
  std::string sql;  // the statement the operation runs
  std::function<void(SQLite::Statement&)> bind;
};

// Turns a store call with any result type into the plain void() that ReadCase holds.
template <typename F>
std::function<void()> keep(F f) {
  // f is copied into the closure because the case outlives the read_cases call that built it. The
  // result is a named local handed to DoNotOptimize, so the compiler cannot drop the work, and it
  // is destroyed before the closure returns: freeing the rows is part of the operation's time.
  return [f] {
    auto result = f();
    benchmark::DoNotOptimize(result);
  };
}

// Builds a binder that gives the values to parameters 1, 2, 3 and so on, as SQLite counts from 1:
// values[0] goes to ?1. A parameter used several times in the statement, like ?1 in
// search_invoices, needs its value once. The strings are captured by value, since the binder is
// called long after the caller's temporaries are gone.
std::function<void(SQLite::Statement&)> texts(std::vector<std::string> values) {
  return [values](SQLite::Statement& q) {
    for (std::size_t i = 0; i < values.size(); ++i) q.bind(static_cast<int>(i) + 1, values[i]);
  };
}

// The registration number of the n-th generated student; a larger institute's have more digits.
std::string reg_no(int n, int students) {
  // The star takes the width from the argument before n. With 2,000 students, number 100 becomes
  // S0100; with 20,000 it becomes S000100. The width has to match the generated rows, or the
  // look-ups by registration number would find nothing and look fast.
  char text[16];
  std::snprintf(text, sizeof text, "S%0*d", students > 9999 ? 6 : 4, n);
  return text;
}

// The read cases on an institute of `students`: the same look-ups, of the same generated students.
std::vector<ReadCase> read_cases(int students = bench::InstituteSize{}.students) {
  // The same three students are looked up at both sizes, and just the spelling of the key differs,
  // so a change in time comes from the size of the tables and not from the choice of student.
  const std::string s1000 = reg_no(1000, students), s2000 = reg_no(2000, students),
                    s0100 = reg_no(100, students);
  const common::CivilDate now = common::today_local();
  const std::string today = common::date_text(now);
  // The last whole month: every generated database holds it, whatever its history.
  const common::CivilDate last_month =
      now.month == 1 ? common::CivilDate{now.year - 1, 12, 1} : common::CivilDate{now.year, now.month - 1, 1};
  // The month is used as a text prefix. The cases pass month + "-" and month + "." as the bounds
  // of a half-open range; '.' is the character right after '-' in ASCII, so for 2040-04 the range
  // from "2040-04-" up to but not including "2040-04." holds exactly the dates that start with
  // "2040-04-". No month length is needed, and an index on the date can serve the range.
  const std::string month = common::month_key(last_month);
  // BETWEEN includes both ends, so this range is seven days, the 1st to the 7th.
  const std::string week_start = month + "-01", week_end = month + "-07";
  // Ends in an open ORDER BY, so each case must append its own ordering: one by registration
  // number, the other by "3 DESC", the third column, which is the count of 'P' marks. The date
  // bounds stand in the ON clause and not in a WHERE, so a student without marks in the month
  // stays in the result with three zeros.
  const std::string summary_sql =
      "SELECT s.reg_no, s.student_name, COALESCE(SUM(CASE WHEN a.status = 'P' THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN a.status = 'A' THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN a.status = 'L' THEN 1 ELSE 0 END), 0) FROM students s "
      "LEFT JOIN student_attendance a ON a.reg_no = s.reg_no AND a.date >= ?1 AND a.date < ?2 "
      "GROUP BY s.reg_no ORDER BY ";
  // Shared start of the two invoice lists; the cases append their WHERE and ORDER BY, hence the
  // space at the end. INDEXED BY is binding in SQLite: the statement fails to prepare if
  // idx_students_reg_name is missing or cannot be used, so the index must stay in the schema.
  const std::string listing =
      "SELECT f.invoice_no, f.reg_no, s.student_name, f.amount, f.description, f.date, f.status "
      "FROM fees f JOIN students s INDEXED BY idx_students_reg_name ON s.reg_no = f.reg_no ";
  // Shared by get_student and find_student, so that both limits read the same fifteen cells of a
  // student.
  const std::string student_columns =
      "reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, student_number, photo, "
      "address, see_year, see_grade, father_name, mother_name, emergency_contact";
  // For statements without parameters. It has to be a real function, because the read benchmarks
  // call bind without a check and an empty std::function would throw.
  const auto none = [](SQLite::Statement&) {};

  // The order of this list must not depend on the size of the institute: register_benchmarks pairs
  // the entries of two lists by position. Marking a case as scoped adds a history benchmark for
  // it, so that flag belongs to look-ups that should cost the same however many years are stored.
  return {
      // Students
      {"search_students", false, keep([] { return store::search_students("ram"); }),
       "SELECT reg_no, admission_no, student_name, gender, course, student_number FROM students "
       "WHERE reg_no LIKE ?1 OR student_name LIKE ?1 ORDER BY rowid",
       texts({"%ram%"})},
      {"search_students_all", false, keep([] { return store::search_students(); }),
       "SELECT reg_no, admission_no, student_name, gender, course, student_number FROM students ORDER BY "
       "rowid",
       none},
      {"get_all_student_basics", false, keep([] { return store::get_all_student_basics(); }),
       "SELECT reg_no, student_name FROM students ORDER BY rowid", none},
      {"get_student", false, keep([s1000] { return store::get_student(s1000); }),
       "SELECT " + student_columns + " FROM students WHERE reg_no = ?", texts({s1000})},
      {"find_student", false, keep([s2000] { return store::find_student(s2000); }),
       "SELECT " + student_columns +
           " FROM students WHERE reg_no = ?1 OR student_name LIKE ?2 ORDER BY rowid LIMIT 1",
       texts({s2000, "%" + s2000 + "%"})},
      {"get_all_teachers", false, keep([] { return store::get_all_teachers(); }),
       "SELECT teacher_id, name, department, designation, contact, email FROM teachers ORDER BY rowid", none},
      // Attendance
      {"get_student_attendance_matrix", true,
       keep([month] { return store::get_student_attendance_matrix(month); }),
       "SELECT reg_no, date, status FROM student_attendance WHERE date >= ?1 AND date < ?2",
       texts({month + "-", month + "."})},
      {"get_attendance_stats", true, keep([today] { return store::get_attendance_stats(today); }),
       "SELECT status, COUNT(*) FROM student_attendance WHERE date = ? GROUP BY status", texts({today})},
      {"get_today_attendance", true, keep([] { return store::get_today_attendance(); }),
       "SELECT reg_no, date, status FROM student_attendance WHERE date = ? ORDER BY id", texts({today})},
      {"get_today_present_list", true, keep([today] { return store::get_today_present_list(today); }),
       "SELECT a.reg_no, s.student_name, s.course, a.status FROM student_attendance a "
       "JOIN students s ON s.reg_no = a.reg_no WHERE a.date = ? AND a.status = 'P' ORDER BY a.id",
       texts({today})},
      {"get_attendance_by_range", false,
       keep([week_start, week_end] { return store::get_attendance_by_range(week_start, week_end); }),
       "SELECT a.date, a.reg_no, s.student_name, a.status FROM student_attendance a "
       "JOIN students s ON s.reg_no = a.reg_no WHERE a.date BETWEEN ? AND ? ORDER BY a.date DESC, a.id DESC",
       texts({week_start, week_end})},
      {"get_individual_attendance_report", true,
       keep([month, s1000] { return store::get_individual_attendance_report(s1000, month); }),
       "SELECT date, status FROM student_attendance WHERE reg_no = ?1 AND date >= ?2 AND date < ?3 "
       "ORDER BY date, id",
       texts({s1000, month + "-", month + "."})},
      {"get_monthly_summary_report", true, keep([month] { return store::get_monthly_summary_report(month); }),
       summary_sql + "s.reg_no", texts({month + "-", month + "."})},
      {"get_monthly_attendance_rate", true,
       keep([month] { return store::get_monthly_attendance_rate(month); }), summary_sql + "3 DESC, s.reg_no",
       texts({month + "-", month + "."})},
      // Fees
      {"get_all_fees", false, keep([] { return store::get_all_fees(); }),
       listing + "ORDER BY f.invoice_no DESC", none},
      {"get_student_total_paid", false, keep([s0100] { return store::get_student_total_paid(s0100); }),
       "SELECT COALESCE(SUM(amount), 0.0) FROM fees WHERE reg_no = ? AND status = 'Paid'", texts({s0100})},
      {"get_course_fee", false, keep([] { return store::get_course_fee("Physics"); }),
       "SELECT monthly_fee FROM course_fees WHERE course_name = ?", texts({"Physics"})},
      {"get_all_course_fees", false, keep([] { return store::get_all_course_fees(); }),
       "SELECT course_name, monthly_fee FROM course_fees ORDER BY rowid", none},
      {"get_all_courses", false, keep([] { return store::get_all_courses(); }),
       "SELECT course_name FROM courses ORDER BY course_name", none},
      {"get_fee_defaulters", false, keep([] { return store::get_fee_defaulters(); }),
       "SELECT reg_no, student_name, course, paid, fee FROM ("
       "SELECT s.rowid AS stored, s.reg_no, s.student_name, s.course, COALESCE(p.total, 0) AS paid, "
       "COALESCE(c.monthly_fee, 1500) AS fee FROM students s "
       "LEFT JOIN (SELECT reg_no, SUM(amount) AS total FROM fees WHERE status = 'Paid' GROUP BY reg_no) p "
       "ON p.reg_no = s.reg_no LEFT JOIN course_fees c ON c.course_name = s.course) "
       "WHERE paid < fee ORDER BY fee - paid DESC, stored LIMIT 20",
       none},
      {"get_all_fee_transactions", false, keep([] { return store::get_all_fee_transactions(); }),
       "SELECT f.invoice_no, s.student_name, s.course, f.amount, f.description, f.date, f.status "
       "FROM fees f JOIN students s ON s.reg_no = f.reg_no ORDER BY f.date DESC, f.invoice_no DESC LIMIT 50",
       none},
      {"get_total_discount", false, keep([] { return store::get_total_discount(); }),
       "SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Discount'", none},
      {"get_invoice_details", false, keep([] { return store::get_invoice_details(15000); }),
       "SELECT f.invoice_no, f.reg_no, s.student_name, s.course, s.symbol_no, f.amount, f.description, "
       "f.date, "
       "f.status, s.address, s.student_number FROM fees f JOIN students s ON s.reg_no = f.reg_no "
       "WHERE f.invoice_no = ?",
       [](SQLite::Statement& q) { q.bind(1, std::int64_t{15000}); }},
      {"search_invoices", false, keep([] { return store::search_invoices("123"); }),
       listing + "WHERE CAST(f.invoice_no AS TEXT) LIKE ?1 OR f.reg_no LIKE ?1 OR s.student_name LIKE ?1 "
                 "ORDER BY f.invoice_no DESC",
       texts({"%123%"})},
      // Statistics
      {"get_dashboard_stats", true, keep([] { return store::get_dashboard_stats(); }),
       "SELECT (SELECT COUNT(*) FROM students), "
       "(SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Paid'), "
       "(SELECT COUNT(*) FROM student_attendance WHERE date = ? AND status = 'P')",
       texts({today})},
      {"get_monthly_revenue_stats", false, keep([] { return store::get_monthly_revenue_stats(); }),
       "SELECT strftime('%m', date) AS month, SUM(amount) FROM fees NOT INDEXED WHERE status = 'Paid' "
       "GROUP BY month ORDER BY month DESC LIMIT 6",
       none},
      {"get_class_wise_student_count", false, keep([] { return store::get_class_wise_student_count(); }),
       "SELECT course, COUNT(*) AS n FROM students GROUP BY course ORDER BY n DESC, MIN(rowid)", none},
  };
}

using Clock = std::chrono::steady_clock;

// The result keeps its fraction. Callers add these up for the counters and divide by 1e6 where the
// benchmark library wants seconds, so 250 microseconds are passed on as 0.00025.
double micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// A sum of microseconds reported per iteration.
benchmark::Counter per_iteration(double sum) {
  // The library divides the sum by the number of iterations when it reports: 600 microseconds over
  // 3 iterations show as 200. That puts the counters on the same footing as the benchmark's own
  // time, which is per iteration too.
  return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}

// Each benchmark times its contestants one after the other in every iteration, so that both see the
// same machine at the same moment; the benchmark's own time is the operation's.
void register_benchmarks(const std::vector<ReadCase>& cases, const std::vector<ReadCase>& ten_times) {
  // Each operation on the large institute and on the one ten times larger, in the same iterations;
  // both measured the same way, the operation's own connection included.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Position i must be the same operation in both lists, which holds because both come from
    // read_cases. The pair is copied and captured by value, so the benchmark does not depend on
    // the vectors it was registered from.
    const ReadCase small = cases[i], large = ten_times[i];
    benchmark::RegisterBenchmark(("scale/" + small.name).c_str(),
                                 [small, large](benchmark::State& state) {
                                   double ten = 0;
                                   for (auto _ : state) {
                                     use(g_folders.one_year);
                                     const auto t0 = Clock::now();
                                     small.op();
                                     const auto t1 = Clock::now();
                                     use(g_folders.ten_times);
                                     large.op();
                                     const auto t2 = Clock::now();
                                     // With UseManualTime the library counts this value and
                                     // ignores its own clock, so it must be set in each iteration,
                                     // in seconds. The larger institute's time travels beside it
                                     // as a counter.
                                     state.SetIterationTime(micros(t0, t1) / 1e6);
                                     ten += micros(t1, t2);
                                   }
                                   state.counters["ten_times_us"] = per_iteration(ten);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }

  for (const ReadCase& c : cases) {
    benchmark::RegisterBenchmark(
        ("read/" + c.name).c_str(),
        [c](benchmark::State& state) {
          // op and get_connection() find the database through the working directory. This has to
          // be set at the start of the run, since another benchmark may have left the directory
          // elsewhere.
          use(g_folders.one_year);
          // Opened and prepared outside the loop, so neither cost enters the limit: what remains
          // there is binding, stepping and reading the cells.
          SQLite::Database open_db((g_folders.one_year / store::kDatabaseFile).string());
          SQLite::Statement prepared(open_db, c.sql);
          double limit = 0, fresh = 0;
          for (auto _ : state) {
            const auto t0 = Clock::now();
            c.op();
            const auto t1 = Clock::now();
            // Binding again is allowed because read_all_rows reset the statement at the end of the
            // previous iteration.
            c.bind(prepared);
            read_all_rows(prepared);
            const auto t2 = Clock::now();
            {
              // The limit plus the one overhead allowed: the operation's own connection, opened cold.
              SQLite::Database db = store::get_connection();
              // This block ends before t3 is taken, so fresh covers the whole life of a
              // connection: opening, preparing, reading and closing. The statement is declared
              // after the connection and is therefore destroyed first, as SQLite needs for a clean
              // close.
              SQLite::Statement q(db, c.sql);
              c.bind(q);
              read_all_rows(q);
            }
            const auto t3 = Clock::now();
            state.SetIterationTime(micros(t0, t1) / 1e6);
            limit += micros(t1, t2);
            fresh += micros(t2, t3);
          }
          // These counter names are the keys print_ratios asks for. A name changed on one side
          // alone leaves its column at -1.
          state.counters["limit_us"] = per_iteration(limit);
          state.counters["fresh_us"] = per_iteration(fresh);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

    // Cases that are not scoped get no history figure. For the others the same op runs on both
    // files without a second version, because the two institutes have the same number of students
    // and so the same registration numbers.
    if (!c.scoped) continue;
    benchmark::RegisterBenchmark(("history/" + c.name).c_str(),
                                 [c](benchmark::State& state) {
                                   double five = 0;
                                   for (auto _ : state) {
                                     use(g_folders.one_year);
                                     const auto t0 = Clock::now();
                                     c.op();
                                     const auto t1 = Clock::now();
                                     use(g_folders.five_years);
                                     c.op();
                                     const auto t2 = Clock::now();
                                     state.SetIterationTime(micros(t0, t1) / 1e6);
                                     five += micros(t1, t2);
                                   }
                                   state.counters["five_years_us"] = per_iteration(five);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }

  // What every operation pays before its first statement: open, read the schema, close.
  benchmark::RegisterBenchmark("connection/open_prepare_close", [](benchmark::State& state) {
    // WHERE 0 gives no row, so hardly anything is spent on running the statement, yet preparing it
    // makes SQLite read the schema, which it puts off until the first statement needs it. There is
    // no second contestant here, so the library's own clock is used.
    use(g_folders.one_year);
    for (auto _ : state) {
      SQLite::Database db = store::get_connection();
      SQLite::Statement q(db, "SELECT 1 FROM students WHERE 0");
      benchmark::DoNotOptimize(q.executeStep());
    }
  })->Unit(benchmark::kMicrosecond);

  // Marking today's mark again (update) and a new day's mark (insert), large file against empty.
  const std::string today = common::date_text(common::today_local());
  benchmark::RegisterBenchmark(
      "mark/update",
      [today](benchmark::State& state) {
        // Stores today's mark in both files before the timing starts, so the first timed call
        // already finds a mark to update and does not insert one.
        for (const fs::path* folder : {&g_folders.one_year_writes, &g_folders.empty}) {
          use(*folder);
          store::mark_student_attendance("S0001", today, "P");
        }
        bool late = false;
        double empty = 0;
        for (auto _ : state) {
          // The status flips in each iteration, so every update really changes the stored value.
          // The set-up stored "P", and the first pass turns late to true and writes "L". Both
          // files get the same status within an iteration.
          const char* status = (late = !late) ? "L" : "P";
          use(g_folders.one_year_writes);
          const auto t0 = Clock::now();
          store::mark_student_attendance("S0001", today, status);
          const auto t1 = Clock::now();
          use(g_folders.empty);
          store::mark_student_attendance("S0001", today, status);
          const auto t2 = Clock::now();
          state.SetIterationTime(micros(t0, t1) / 1e6);
          empty += micros(t1, t2);
        }
        state.counters["empty_us"] = per_iteration(empty);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("mark/insert",
                               [](benchmark::State& state) {
                                 // Static because the library calls this lambda several times, to
                                 // find the iteration count and for each repetition, while the
                                 // rows of earlier calls remain in the files. Starting again at 0
                                 // would reuse days and time updates instead of inserts. The first
                                 // day is "2999-100001".
                                 static int serial = 0;
                                 double empty = 0;
                                 for (auto _ : state) {
                                   // Far-future days of a student that does not exist: no read case sees
                                   // them.
                                   const std::string day = "2999-" + std::to_string(100000 + ++serial);
                                   use(g_folders.one_year_writes);
                                   const auto t0 = Clock::now();
                                   store::mark_student_attendance("BENCH", day, "P");
                                   const auto t1 = Clock::now();
                                   use(g_folders.empty);
                                   store::mark_student_attendance("BENCH", day, "P");
                                   const auto t2 = Clock::now();
                                   state.SetIterationTime(micros(t0, t1) / 1e6);
                                   empty += micros(t1, t2);
                                 }
                                 state.counters["empty_us"] = per_iteration(empty);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

// A commit at the durability every connection uses (EXTRA: the journal's deletion is synced too)
// against the engine's default (FULL), side by side in each iteration, the order alternating.
template <typename Op>
void durability_pair(benchmark::State& state, Op op) {
  // op must do a fresh write at each call, since it runs twice per iteration on the same file,
  // once at each durability.
  use(g_folders.one_year_writes);
  bool extra_first = false;
  double full = 0;
  for (auto _ : state) {
    // Alternating the order keeps an advantage of going first or second from always falling to the
    // same setting.
    extra_first = !extra_first;
    double times[2] = {0, 0};  // extra, full
    for (int k = 0; k < 2; ++k) {
      // In the first iteration extra_first is true, so k = 0 runs EXTRA and k = 1 runs FULL; in
      // the second it is false and the order is reversed. Either way the EXTRA time lands in
      // times[0] and the FULL time in times[1].
      const bool extra = (k == 0) == extra_first;
      store::set_durability(extra ? store::Durability::extra : store::Durability::full);
      const auto t0 = Clock::now();
      op();
      times[extra ? 0 : 1] = micros(t0, Clock::now());
    }
    state.SetIterationTime(times[0] / 1e6);
    full += times[1];
  }
  // The setting is not tied to this benchmark, and random interleaving may run any other one next.
  // Without this line that one could be measured at FULL.
  store::set_durability(store::Durability::extra);
  state.counters["full_us"] = per_iteration(full);
}

void register_durability_benchmarks() {
  benchmark::RegisterBenchmark("durability/register",
                               [](benchmark::State& state) {
                                 // Counts on across the library's repeated calls, like the serial
                                 // of mark/insert, because the students registered earlier stay in
                                 // the file.
                                 static int serial = 0;
                                 durability_pair(state, [] {
                                   store::StudentRecord s;
                                   // The DUR prefix does two things: it keeps these numbers apart
                                   // from the generated ones, which start with S, and it lets
                                   // durability/mark_2000 leave these students out.
                                   s.reg_no = "DUR" + std::to_string(++serial);
                                   s.admission_no = s.symbol_no = s.reg_no;
                                   s.academic_year = "2081";
                                   s.student_name = "Durable Student";
                                   s.gender = "Female";
                                   s.course = "Physics";
                                   s.student_number = "9800000000";
                                   s.address = "Kathmandu";
                                   // A refused registration would commit nothing and yet be timed
                                   // as a very fast one, so it stops the run instead.
                                   if (!store::register_student(s).ok)
                                     throw std::runtime_error("not registered");
                                 });
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("durability/mark_2000",
                               [](benchmark::State& state) {
                                 static int serial = 0;
                                 use(g_folders.one_year_writes);
                                 // Collected anew in each run and outside the timed part. With
                                 // random interleaving, durability/register may already have added
                                 // students to this same file; dropping the DUR numbers brings the
                                 // list back to the generated 2,000.
                                 std::vector<std::string> everyone;
                                 for (const store::StudentBasic& s : store::get_all_student_basics())
                                   if (s.reg_no.rfind("DUR", 0) != 0) everyone.push_back(s.reg_no);
                                 // The benchmark's name promises 2,000 marks per transaction, so
                                 // another count is reported as an error. SkipWithError does not
                                 // leave the function, hence the return.
                                 if (everyone.size() != 2000) {
                                   state.SkipWithError("not 2,000 students");
                                   return;
                                 }
                                 // Capturing by reference is fine here, as durability_pair has
                                 // finished with the closure before this function returns. Each
                                 // iteration uses up two days, one per durability. Year 2998 keeps
                                 // them apart from the 2999 days of mark/insert, which writes to
                                 // the same file.
                                 durability_pair(state, [&] {
                                   // A day of its own each time: 2,000 new marks in one transaction.
                                   const std::string day = "2998-" + std::to_string(100000 + ++serial);
                                   store::mark_students_attendance(everyone, day, "P");
                                 });
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  // One sign-in with the right password: the Argon2id check of the stored string.
  benchmark::RegisterBenchmark("password/verify_login", [](benchmark::State& state) {
    // This is the folder where init_db set the admin password that the check below gives.
    use(g_folders.empty);
    for (auto _ : state)
      if (!store::verify_login("admin", "bench-admin").ok) state.SkipWithError("sign-in failed");
  })->Unit(benchmark::kMillisecond);
}

// Prints the median of repeated runs (or the run itself when not repeated) and keeps every
// repetition's figures for the ratio tables.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Receives results in batches, either single repetitions or the aggregates computed from them.
  // The single ones feed figures_, and what goes on to the console is cut down to one line per
  // benchmark.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      // Aggregates are left out here, as a stored median would count as one more repetition.
      // Failed runs have no usable times.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // function_name is the name as registered, without suffixes such as the one for manual
        // time, so a look-up of "read/get_student" finds it.
        Figures& figures = figures_[run.run_name.function_name];
        // Given in the benchmark's own unit: microseconds for those with a counter in
        // microseconds, so the two can be divided directly, and milliseconds for
        // password/verify_login. Time and counters are stored together, which gives position i the
        // same repetition in each list.
        figures["time"].push_back(run.GetAdjustedRealTime());
        for (const auto& [name, counter] : run.counters) figures[name].push_back(counter.value);
      }
      // With 5 repetitions the five single lines are held back and, of the aggregates, just the
      // median is shown. With 1 repetition there are no aggregates, and the run itself is shown.
      const bool repeated = run.run_type == Run::RT_Iteration && run.repetitions > 1;
      if (!repeated && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Call it after the benchmarks have run. Figures that were not measured, for example because of
  // a filter, come back as -1, and the tables leave such rows out.
  void print_ratios(const std::vector<ReadCase>& cases) const {
    std::printf("\nconnection open + schema + close: %.1f us\n",
                median("connection/open_prepare_close", "time"));
    std::printf("\n%-34s %10s %10s %7s %10s %9s\n", "operation", "op us", "limit us", "op/lim", "fresh us",
                "op/fresh");
    // The ratio columns are medians of per-repetition ratios, so they need not equal the quotient
    // of the two medians printed beside them.
    for (const ReadCase& c : cases) {
      const std::string name = "read/" + c.name;
      const double op = median(name, "time"), limit = median(name, "limit_us"),
                   fresh = median(name, "fresh_us");
      if (op < 0) continue;
      std::printf("%-34s %10.1f %10.1f %7.2f %10.1f %9.2f\n", c.name.c_str(), op, limit,
                  median_ratio(name, "time", "limit_us"), fresh, median_ratio(name, "time", "fresh_us"));
    }
    std::printf("\n%-34s %10s %10s %7s\n", "month/day look-up", "1 year us", "5 years us", "5y/1y");
    // The ratio is turned round here: the counter is divided by the time, five years over one. A
    // value near 1 means the look-up does not slow down as history grows.
    for (const ReadCase& c : cases) {
      const std::string name = "history/" + c.name;
      if (c.scoped && median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", c.name.c_str(), median(name, "time"),
                    median(name, "five_years_us"), median_ratio(name, "five_years_us", "time"));
    }
    std::printf("\n%-34s %10s %10s %7s\n", "read", "2,000 us", "20,000 us", "growth");
    // The larger institute over the smaller one. Reading a whole table should come out near 10,
    // for example 100 us against 1,000 us, while a look-up through an index should stay close to
    // 1.
    for (const ReadCase& c : cases) {
      const std::string name = "scale/" + c.name;
      if (median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", c.name.c_str(), median(name, "time"),
                    median(name, "ten_times_us"), median_ratio(name, "ten_times_us", "time"));
    }
    std::printf("\n%-34s %10s %10s %7s\n", "mark_student_attendance", "large us", "empty us", "ratio");
    for (const char* kind : {"update", "insert"}) {
      const std::string name = std::string("mark/") + kind;
      if (median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", kind, median(name, "time"), median(name, "empty_us"),
                    median_ratio(name, "time", "empty_us"));
    }
    std::printf("\n%-34s %10s %10s %7s\n", "commit durability", "EXTRA us", "FULL us", "ratio");
    for (const char* kind : {"register", "mark_2000"}) {
      const std::string name = std::string("durability/") + kind;
      if (median(name, "time") > 0)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", kind, median(name, "time"), median(name, "full_us"),
                    median_ratio(name, "time", "full_us"));
    }
    // The value needs no conversion, because this benchmark was registered in milliseconds.
    if (median("password/verify_login", "time") > 0)
      std::printf("\nsign-in, verify_login (Argon2id): %.1f ms\n", median("password/verify_login", "time"));
  }

 private:
  using Figures = std::map<std::string, std::vector<double>>;

  // Takes its own copy, since sorting would otherwise break the order by repetition that
  // median_ratio depends on. {3, 1, 2} gives 2, and {4, 1, 3, 2} gives the mean of the middle two,
  // 2.5. No values give -1, which no measured time can be.
  static double median_of(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }
  // Uses find and not [], which would add empty entries and is not possible in a const method. The
  // pointer leads into figures_ and is meant for immediate use.
  const std::vector<double>* figure(const std::string& run, const std::string& name) const {
    const auto found = figures_.find(run);
    if (found == figures_.end()) return nullptr;
    const auto values = found->second.find(name);
    return values == found->second.end() ? nullptr : &values->second;
  }
  // The median over the repetitions, which a passing disturbance of the machine does not move.
  double median(const std::string& run, const std::string& name) const {
    const auto* values = figure(run, name);
    return values ? median_of(*values) : -1.0;
  }
  // The median of the ratios measured side by side in each repetition.
  double median_ratio(const std::string& run, const std::string& top, const std::string& bottom) const {
    const auto *a = figure(run, top), *b = figure(run, bottom);
    // Lists of different length cannot be paired by repetition, so they count as not measured.
    if (!a || !b || a->size() != b->size()) return -1.0;
    std::vector<double> ratios;
    // Dividing within a repetition cancels a slowdown that hit both sides. Times 10, 40, 30 over
    // limits 5, 10, 30 give the ratios 2, 4 and 1, so the median is 2; dividing the medians, 30 by
    // 10, would give 3.
    for (std::size_t i = 0; i < a->size(); ++i) ratios.push_back((*a)[i] / (*b)[i]);
    return median_of(ratios);
  }

  // Benchmark name, then figure name ("time" or a counter such as "limit_us"), then one value per
  // repetition in the order reported.
  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved by default, so that op and limit see the same machine; flags given on the
  // command line come later and win.
  std::vector<char*> args = {argv[0]};
  // args keeps pointers into these strings, so they are named locals that live as long as main,
  // not temporaries.
  std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_min_time=0.2",
                            "--benchmark_enable_random_interleaving=true"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  // Initialize takes out the flags it knows and lowers count. What is left is unknown, and the
  // next line ends the program on it before any time goes into generating databases.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  // Taken before make_databases(), which is the first to change the working directory.
  const fs::path start = fs::current_path();
  make_databases();
  const std::vector<ReadCase> cases = read_cases();
  // The second list spells its registration numbers for the larger institute, with six digits
  // instead of four. Both lists are built from the same function, which keeps them in step.
  register_benchmarks(cases, read_cases(bench::kTenTimes.students));
  register_durability_benchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(cases);
  benchmark::Shutdown();
  // The benchmarks leave the working directory inside the temporary folder, so the program steps
  // out before that folder is removed.
  fs::current_path(start);
  // With an error code, remove_all does not throw: a folder that cannot be cleared away does not
  // spoil a finished run, which still returns 0.
  std::error_code ignored;
  fs::remove_all(g_folders.root, ignored);
  return 0;
}
