// Backups between the two engines: the same rows give the same backup, a script leaves the same rows,
// and a backup moves from the file to a server and back unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/institute.h"
#include "store/attendance.h"
#include "store/backup.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/safety_copy.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace store {
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok: \"" : "failed: \"") << outcome.message << '"';
}
void PrintTo(const TableChanges& t, std::ostream* out) {
  *out << "{" << t.table << ", " << t.rows << ", " << t.replaced << ", " << t.other_statements << "}";
}
}  // namespace store

namespace {

namespace fs = std::filesystem;
using store::engine::Kind;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The store's backup now, without the line of its moment.
std::string exported() {
  const store::Outcome outcome = store::export_sql_file("exported.sql");
  EXPECT_TRUE(outcome.ok) << outcome.message;
  std::string text = read_file("exported.sql");
  fs::remove("exported.sql");
  const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
  return text.erase(first + 1, second - first);
}

// Seeded as init_db seeds, with the same stored password texts on either engine (each salts afresh).
void seeded() {
  testsupport::init_test_db();
  testsupport::run_sql("UPDATE users SET password = 'stored-' || username");
}

// Rows written with their own numbers do not move the server's sequences as they move the file's
// counters: set up as the file would be.
void settle_numbers() {
  if (store::engine::chosen_kind() != Kind::server) return;
  const std::pair<std::string, std::string> keys[] = {{"fees", "invoice_no"}, {"student_attendance", "id"}};
  for (const auto& [table, key] : keys) {
    std::string sql = "SELECT setval(pg_get_serial_sequence('";
    sql.append(table).append("', '").append(key).append("'), GREATEST((SELECT MAX(").append(key);
    sql.append(") FROM ").append(table).append("), 1), (SELECT MAX(").append(key).append(") > 0 FROM ");
    sql.append(table).append(") IS TRUE)");
    testsupport::run_sql(sql);
  }
}

// Values of every kind a server can hold, each in a form that needs care, written the same way on
// either engine.
void add_awkward_rows(std::int64_t first_invoice = 7) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement teacher(*db, "INSERT INTO teachers VALUES (?, ?, 'Maths', 'Lecturer', ?, ?)");
  teacher.bind(1, "T1");
  teacher.bind(2, "D'Souza");
  teacher.bind(3, "C:\\photos\\two\nlines\ttabbed");
  teacher.bind(4);
  teacher.exec();
  teacher.bind(1, "T2");
  teacher.bind(2, "नमस्ते 'quoted'");
  teacher.bind(3, "a\rb");
  teacher.bind(4, "");
  teacher.exec();
  store::engine::Statement fee(*db, "INSERT INTO fees VALUES (?, 'S1', ?, ?, '2026-01-02', 'Paid')");
  const double amounts[] = {1500,
                            0.1,
                            0.0001,
                            1e16,
                            1.5e-05,
                            -250.75,
                            1.0 / 3,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  std::int64_t invoice = first_invoice;
  for (const double amount : amounts) {
    fee.bind(1, invoice);
    fee.bind(2, amount);
    if (invoice == first_invoice)
      fee.bind(3);
    else
      fee.bind(3, "Monthly fee");
    fee.exec();
    ++invoice;
  }
  store::engine::Statement(*db, "INSERT INTO student_attendance VALUES (-3, 'S1', '2026-01-02', 'P')").exec();
  store::engine::Statement(
      *db, "INSERT OR REPLACE INTO course_fees (course_name, monthly_fee) VALUES ('Arts', 1500)")
      .exec();
  // A replaced row moves to the end of the storage order on both.
  store::engine::Statement(*db, "INSERT OR REPLACE INTO courses (course_name) VALUES ('Arts')").exec();
  settle_numbers();
}

class BackupAcrossEngines : public testsupport::EngineTest {
 protected:
  // Runs `fn` on the file engine in a folder of its own (no orvinta.ini there), then comes back to
  // this test's server.
  template <class Fn>
  auto on_file(const std::string& folder, Fn&& fn) {
    fs::create_directory(folder);
    fs::current_path(folder);
    store::engine::forget_choice();
    struct Back {
      ~Back() {
        fs::current_path("..");
        store::engine::forget_choice();
      }
    } back;
    return fn();
  }

  // Runs `fn` on a new server database copied from this test's, chosen in a folder of its own.
  template <class Fn>
  auto on_copy_of_server(const std::string& folder, Fn&& fn) {
    const std::string name = database() + "_" + folder;
    store::engine::forget_choice();  // a database with connections cannot be copied
    testsupport::open_test_server()->exec("CREATE DATABASE " + name + " TEMPLATE " + database());
    fs::create_directory(folder);
    fs::current_path(folder);
    std::ofstream("orvinta.ini") << "[database]\nserver = " << testsupport::test_server_uri(name) << "\n";
    store::engine::forget_choice();
    struct Back {
      std::string name;
      ~Back() {
        store::engine::forget_choice();
        fs::current_path("..");
        testsupport::open_test_server()->exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
      }
    } back{name};
    return fn();
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, BackupAcrossEngines, testing::Values(Kind::server),
                         testsupport::engine_name);

TEST_P(BackupAcrossEngines, TheSameRowsGiveTheSameBackup) {
  const auto make = [] {
    seeded();
    add_awkward_rows();
    testsupport::add_student("S1", "Ram");
    EXPECT_TRUE(store::add_fee("S1", 2500.5, "Admission", "2026-02-01", "Paid").ok);
    return exported();
  };
  const std::string on_file = this->on_file("file", make);
  const std::string on_server = make();
  EXPECT_EQ(on_server, on_file);
  // The rows are all there, in their forms.
  for (const char* expected : {"9e999, 'Monthly fee'", "CAST(X'610D62' AS TEXT)", "1e+16", "'D''Souza'",
                               "('Arts', 1500.0)", "VALUES (-3, 'S1'", "-- Rows: 10\n"})
    EXPECT_NE(on_server.find(expected), std::string::npos) << expected;
}

struct ScriptCase {
  const char* name;
  std::string script;
  store::Outcome outcome;
};

// Each script is checked and imported into a new file and a new server database holding the same
// rows: the check's findings, the outcome and the rows afterwards are the same, and so is the number
// the next fee gets.
TEST_P(BackupAcrossEngines, AScriptEndsAlikeOnBothEngines) {
  const auto base = [] {
    seeded();
    testsupport::add_student("S1", "Ram");
    testsupport::run_sql("INSERT INTO fees VALUES (40, 'S1', 1500, 'Monthly fee', '2026-01-02', 'Paid')");
    testsupport::run_sql("INSERT INTO users VALUES ('maria', 'stored-maria', 'teacher')");
    testsupport::run_sql(
        "INSERT INTO student_attendance VALUES (5, 'S1', '2026-01-01', 'P'), (6, 'S1', '2026-01-02', 'P')");
    settle_numbers();
  };
  base();
  const std::string student =
      "'A1','SY1','2025','Gita','Female','Arts','98','','Town',NULL,NULL,NULL,NULL,NULL)";
  const std::string a1 = "INSERT INTO courses VALUES ('A1');\n";
  const std::string a2 = "INSERT INTO courses VALUES ('A2');\n";
  const store::Outcome ok{true, "SQL file imported successfully."};
  const std::vector<ScriptCase> cases = {
      {"a backup merged",
       "INSERT OR REPLACE INTO students VALUES ('S1'," + student + ", ('S2'," + student +
           ";\nINSERT OR REPLACE INTO courses (course_name) VALUES ('Arts');\n"
           "INSERT OR REPLACE INTO fees VALUES (900, 'S2', 12.5, NULL, '2026-01-03', 'Paid');\n"
           "INSERT INTO fees (reg_no, amount, date, status) VALUES ('S2', 10, '2026-01-04', 'Paid');\n"
           "INSERT OR REPLACE INTO users (username, password, role) VALUES ('admin', 'x', 'admin');\n"
           "INSERT INTO users VALUES ('ravi', 'y', 'teacher');\n",
       ok},
      {"reads, updates and deletes",
       "SELECT * FROM courses;\nDELETE FROM courses WHERE course_name = 'Commerce';\n"
       "UPDATE courses SET course_name = 'Arts 2' WHERE course_name = 'Arts';\n"
       "INSERT INTO course_fees VALUES ('Arts 2', 2000);\nDELETE FROM fees;\n"
       "WITH more(name) AS (VALUES ('W1'), ('W2')) INSERT INTO courses SELECT name FROM more;\n"
       "INSERT INTO student_attendance (reg_no, date, status) SELECT reg_no, '2026-01-01', 'P' FROM "
       "students;\n",
       ok},
      {"numbered rows changed, removed and added",
       "UPDATE fees SET status = 'Due' WHERE invoice_no = 40;\n"
       "INSERT INTO fees VALUES (39, 'S1', 5.5, NULL, '2026-01-01', 'Paid');\n"
       "DELETE FROM student_attendance WHERE id = 5;\n"
       "INSERT OR REPLACE INTO student_attendance VALUES (6, 'S1', '2026-01-02', 'A');\n"
       "INSERT INTO student_attendance (reg_no, date, status) VALUES ('S1', '2026-01-03', 'P');\n",
       ok},
      {"a failing statement keeps what came before",
       a1 + a2 + "INSERT INTO course_fees VALUES ('A3', NULL);\n" + a1,
       {false, "Import failed: NOT NULL constraint failed: course_fees.monthly_fee"}},
      {"a rollback clause",
       a1 + "INSERT OR ROLLBACK INTO courses VALUES ('Arts');\n" + a2,
       {false, "Import failed: UNIQUE constraint failed: courses.course_name"}},
      {"the script's own transaction left open", a1 + "BEGIN;\n" + a2, ok},
      {"the script's own transaction failing",
       a1 + "BEGIN;\n" + a2 + "INSERT INTO course_fees VALUES ('A3', NULL);\n",
       {false, "Import failed: NOT NULL constraint failed: course_fees.monthly_fee"}},
      {"a syntax error",
       a1 + "INSERTT INTO courses VALUES ('A3');\n",
       {false, "Import failed: near \"INSERTT\": syntax error"}},
      {"a table that is not backed up",
       a1 + "SELECT * FROM attendance;\n",
       {false, "Import failed: not allowed in a backup: SELECT * FROM attendance;"}},
      {"a refused statement",
       a1 + "DROP TABLE users;\n" + a2,
       {false, "Import failed: not allowed in a backup: DROP TABLE users;"}},
      {"an account from an expression",
       a1 + "INSERT INTO users VALUES ('ev' || 'il', 'x', 'admin');\n",
       {false,
        "Import failed: not allowed in a backup: INSERT INTO users VALUES ('ev' || 'il', 'x', 'admin');"}},
  };
  int n = 0;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&] {
      write_file("script.sql", c.script);
      const store::ScriptCheck check = store::check_sql_file("script.sql");
      const store::Outcome outcome = store::import_sql_file("script.sql");
      EXPECT_TRUE(store::add_fee("S1", 1, "after", "2026-03-01", "Paid").ok);
      return std::make_tuple(check.outcome, check.tables, check.accounts_added, check.accounts_changed,
                             outcome, exported());
    };
    const auto file = on_file("file" + std::to_string(n), [&] {
      base();
      return run();
    });
    const auto server = on_copy_of_server("server" + std::to_string(n), [&] {
      auto result = run();
      // Nothing of the import is left in the folder.
      EXPECT_TRUE(!fs::exists("backups") || fs::is_empty("backups"));
      return result;
    });
    ++n;
    EXPECT_EQ(std::get<4>(file), c.outcome);
    EXPECT_EQ(std::get<4>(server), c.outcome);
    EXPECT_EQ(std::get<0>(server), std::get<0>(file));
    EXPECT_EQ(std::get<1>(server), std::get<1>(file));
    EXPECT_EQ(std::get<2>(server), std::get<2>(file));
    EXPECT_EQ(std::get<3>(server), std::get<3>(file));
    EXPECT_EQ(std::get<5>(server), std::get<5>(file));
  }
}

// What only the file can hold (a text in a number column) refuses the whole import on the server,
// which stays as it was.
TEST_P(BackupAcrossEngines, AValueTheServerCannotHoldLeavesItAsItWas) {
  seeded();
  const std::string before = exported();
  write_file("script.sql",
             "INSERT INTO courses VALUES ('A1');\n"
             "INSERT INTO fees VALUES (5, 'S1', 'abc', NULL, '2026-01-02', 'Paid');\n");
  EXPECT_TRUE(on_file("file", [] {
                seeded();
                return store::import_sql_file("../script.sql");
              }).ok);
  EXPECT_EQ(store::import_sql_file("script.sql"),
            (store::Outcome{false, "Import failed: the server cannot store 'abc' in fees.amount"}));
  EXPECT_EQ(exported(), before);
  EXPECT_EQ(testsupport::count_rows("courses"), 4);
}

// An institute moves from the file to a server and back: each backup is the one before, and the
// server numbers the next entries above the imported ones.
TEST_P(BackupAcrossEngines, ABackupMovesFromTheFileToTheServerAndBackUnchanged) {
  const std::string original = on_file("desk", [] {
    seeded();
    bench::generate_institute(store::kDatabaseFile,
                              {.students = 40, .courses = 6, .years_of_marks = 1, .fee_entries = 600});
    add_awkward_rows(90001);
    EXPECT_TRUE(store::export_sql_file("../desk.sql").ok);
    return exported();
  });
  seeded();
  ASSERT_EQ(store::import_sql_file("desk.sql"), (store::Outcome{true, "SQL file imported successfully."}));
  EXPECT_EQ(exported(), original);
  ASSERT_TRUE(store::export_sql_file("server.sql").ok);

  const std::int64_t highest_fee =
      std::get<std::int64_t>(testsupport::query_value("SELECT MAX(invoice_no) FROM fees"));
  const std::int64_t highest_mark =
      std::get<std::int64_t>(testsupport::query_value("SELECT MAX(id) FROM student_attendance"));
  EXPECT_TRUE(store::add_fee("S1", 1, "after the move", "2026-03-01", "Paid").ok);
  EXPECT_EQ(testsupport::query_value("SELECT MAX(invoice_no) FROM fees"), store::Value(highest_fee + 1));
  EXPECT_TRUE(store::mark_student_attendance("S1", "2027-01-01", "P").ok);
  EXPECT_EQ(testsupport::query_value("SELECT MAX(id) FROM student_attendance"),
            store::Value(highest_mark + 1));

  const std::string back = on_file("back", [] {
    seeded();
    EXPECT_TRUE(store::import_sql_file("../server.sql").ok);
    return exported();
  });
  EXPECT_EQ(back, original);
}

// A safety copy of one store is never put back into another: in a folder that used the file, the
// server finds no import to undo, and refuses the file's copy by name.
TEST_P(BackupAcrossEngines, ASafetyCopyOfTheFileIsNotRestoredIntoTheServer) {
  fs::rename("orvinta.ini", "orvinta.ini.aside");
  store::engine::forget_choice();
  seeded();
  const store::SafetyCopy copy = store::make_safety_copy({{2026, 12, 21}, 8, 0, 0});
  ASSERT_TRUE(store::undo_target().has_value());
  fs::rename("orvinta.ini.aside", "orvinta.ini");
  store::engine::forget_choice();
  seeded();
  const std::string before = exported();
  EXPECT_FALSE(store::undo_target().has_value());
  try {
    store::restore_safety_copy(copy);
    ADD_FAILURE() << "restored";
  } catch (const store::Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "the safety copy " + copy.path + " holds the records of another store; nothing was restored");
  }
  EXPECT_EQ(exported(), before);
}

// The screen asks for the undo target as it draws: a server that cannot be reached gives none rather
// than a failure.
TEST_P(BackupAcrossEngines, AnUnreachableServerHasNothingToUndo) {
  seeded();
  store::make_safety_copy({{2026, 12, 21}, 8, 0, 0});
  ASSERT_TRUE(store::undo_target().has_value());
  std::ofstream("orvinta.ini") << "[database]\nserver = postgresql:///nowhere?host="
                               << fs::current_path().string() << "\n";
  store::engine::forget_choice();
  EXPECT_FALSE(store::undo_target().has_value());
}

}  // namespace
