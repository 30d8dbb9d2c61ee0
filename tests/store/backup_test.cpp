#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/institute.h"
#include "common/utf8.h"
#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/script_reader.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace store {
// Readable failure messages for outcomes.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok: \"" : "failed: \"") << outcome.message << '"';
}
}  // namespace store

namespace {

namespace fs = std::filesystem;

const char* const kTables[] = {"students",    "student_attendance", "fees",  "courses",
                               "course_fees", "teachers",           "users", "receipts"};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A cell's type and exact value: reals in hexadecimal, so that no digit can hide a difference.
std::string cell_text(const SQLite::Column& cell) {
  if (cell.isFloat()) {
    char real[64];
    std::snprintf(real, sizeof real, "%a", cell.getDouble());
    return "r:" + std::string(real);
  }
  const auto* bytes = static_cast<const char*>(cell.getBlob());
  return std::to_string(cell.getType()) + ":" + (bytes ? std::string(bytes, cell.getBytes()) : "");
}

// Every row of every exported table in storage order, plus the autoincrement counters.
std::vector<std::string> snapshot(const std::string& db_path = store::kDatabaseFile) {
  SQLite::Database db(db_path);
  std::vector<std::string> out;
  for (const char* table : kTables) {
    SQLite::Statement rows(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    while (rows.executeStep()) {
      std::string line = table;
      for (int i = 0; i < rows.getColumnCount(); ++i) line += "|" + cell_text(rows.getColumn(i));
      out.push_back(line);
    }
  }
  SQLite::Statement sequence(db, "SELECT name || '=' || seq FROM sqlite_sequence ORDER BY name");
  while (sequence.executeStep()) out.push_back(sequence.getColumn(0).getString());
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

bool on_server() { return store::engine::chosen_kind() == store::engine::Kind::server; }

// Every row of the store in use: the file's snapshot above, or the server's rows in insertion order.
std::vector<std::string> store_state() {
  if (!on_server()) return snapshot();
  std::vector<std::string> out;
  for (const auto& [table, rows] : testsupport::snapshot())
    for (const std::string& row : rows) out.push_back(std::string(table).append("|").append(row));
  return out;
}

// Backups of the store in use, on the file and on the server.
class Backups : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Backups);

// Rows of values that no screen stores but a file may hold, and texts that need care.
void add_awkward_rows(int first_invoice = 7) {
  SQLite::Database db = store::get_connection();
  SQLite::Statement teacher(db, "INSERT INTO teachers VALUES (?, ?, 'Maths', 'Lecturer', ?, ?)");
  const unsigned char blob[] = {0x00, 0xFF, 0x10};
  teacher.bind(1, "T1");
  teacher.bind(2, "D'Souza");
  teacher.bind(3, blob, sizeof blob);
  teacher.bind(4, "C:\\photos\\two\nlines");
  teacher.exec();
  teacher.reset();
  teacher.bind(1, "T2");
  teacher.bind(2, "नमस्ते 'quoted'");
  teacher.bind(3, std::string("a\rb\0c", 5));
  teacher.bind(4);
  teacher.exec();

  SQLite::Statement fee(db, "INSERT INTO fees VALUES (?, 'S1', ?, ?, '2026-01-02', 'Paid')");
  const double amounts[] = {1500,
                            0.1,
                            0.0001,
                            1e16,
                            1.5e-05,
                            2.5,
                            0.0,
                            -250.75,
                            1.0 / 3,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  int invoice = first_invoice;
  for (double amount : amounts) {
    fee.bind(1, invoice);
    fee.bind(2, amount);
    if (invoice == first_invoice)
      fee.bind(3);  // a null description
    else
      fee.bind(3, "Monthly fee");
    fee.exec();
    fee.reset();
    ++invoice;
  }
  db.exec("INSERT INTO student_attendance VALUES (-3, 'S1', '2026-01-02', 'P')");
}

TEST_P(Backups, ANewDatabaseGivesTheWholeBackupText) {
  make_schema();
  // Each password is stored with its own salt: the backup carries the stored text as it is.
  const auto stored_password = [](const char* user) {
    store::engine::Lease db = store::engine::connect();
    store::engine::Statement q(*db, "SELECT password FROM users WHERE username = ?");
    q.bind(1, user);
    return q.step() ? store::engine::Cells(q).text() : std::string();
  };
  ASSERT_EQ(store::export_sql_file("backup.sql"), (store::Outcome{true, "Database exported to backup.sql"}));
  std::string text = read_file("backup.sql");

  std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 2u);
  // The moment's form, not its value: "-- Exported on: " and YYYY-MM-DD HH:MM:SS.
  const std::string form = "-- Exported on: 0000-00-00 00:00:00";
  bool same_form = lines[1].size() == form.size();
  for (std::size_t i = 0; same_form && i < form.size(); ++i)
    same_form =
        form[i] == '0' ? std::isdigit(static_cast<unsigned char>(lines[1][i])) != 0 : form[i] == lines[1][i];
  EXPECT_TRUE(same_form) << lines[1];
  lines[1] = "-- Exported on: (moment)";
  std::string rejoined;
  for (std::size_t i = 0; i < lines.size(); ++i) rejoined += (i ? "\n" : "") + lines[i];

  const std::string expected =
      "-- Orvinta Database Export\n"
      "-- Exported on: (moment)\n"
      "-- =============================================\n"
      "\n"
      "\n"
      "-- Table: students\n"
      "-- Rows: 0\n"
      "\n"
      "-- Table: student_attendance\n"
      "-- Rows: 0\n"
      "\n"
      "-- Table: fees\n"
      "-- Rows: 0\n"
      "\n"
      "-- Table: courses\n"
      "-- Rows: 4\n"
      "INSERT OR REPLACE INTO courses (course_name) VALUES ('web devlopment');\n"
      "INSERT OR REPLACE INTO courses (course_name) VALUES ('Arts');\n"
      "INSERT OR REPLACE INTO courses (course_name) VALUES ('Commerce');\n"
      "INSERT OR REPLACE INTO courses (course_name) VALUES ('Management');\n"
      "\n"
      "-- Table: course_fees\n"
      "-- Rows: 0\n"
      "\n"
      "-- Table: teachers\n"
      "-- Rows: 0\n"
      "\n"
      "-- Table: users\n"
      "-- Rows: 2\n"
      "INSERT OR REPLACE INTO users (username, password, role) VALUES ('admin', '" +
      stored_password("admin") +
      "', 'admin');\n"
      "INSERT OR REPLACE INTO users (username, password, role) VALUES ('teacher', '" +
      stored_password("teacher") +
      "', 'teacher');\n"
      "\n"
      "-- Table: receipts\n"
      "-- Rows: 0";
  EXPECT_EQ(rejoined, expected);
}

TEST(ExportSqlFile, WritesEachKindOfValueInItsForm) {
  testsupport::init_test_db();
  add_awkward_rows();
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  const std::string text = read_file("backup.sql");

  const std::string fee =
      "INSERT OR REPLACE INTO fees (invoice_no, reg_no, amount, description, date, status) VALUES (";
  const std::string teacher =
      "INSERT OR REPLACE INTO teachers (teacher_id, name, department, designation, contact, email) VALUES (";
  const std::string statements[] = {
      fee + "7, 'S1', 1500.0, NULL, '2026-01-02', 'Paid');",
      fee + "8, 'S1', 0.1, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "9, 'S1', 0.0001, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "10, 'S1', 1e+16, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "11, 'S1', 1.5e-05, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "12, 'S1', 2.5, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "13, 'S1', 0.0, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "14, 'S1', -250.75, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "15, 'S1', 0.3333333333333333, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "16, 'S1', 9e999, 'Monthly fee', '2026-01-02', 'Paid');",
      fee + "17, 'S1', -9e999, 'Monthly fee', '2026-01-02', 'Paid');",
      teacher + "'T1', 'D''Souza', 'Maths', 'Lecturer', X'00FF10', 'C:\\photos\\two\nlines');",
      // A CR and a NUL would not survive the import's reading; the text is written as its bytes.
      teacher + "'T2', 'नमस्ते ''quoted''', 'Maths', 'Lecturer', CAST(X'610D620063' AS TEXT), NULL);",
      "INSERT OR REPLACE INTO student_attendance (id, reg_no, date, status) VALUES (-3, 'S1', '2026-01-02', "
      "'P');",
  };
  for (const std::string& statement : statements)
    EXPECT_NE(text.find("\n" + statement + "\n"), std::string::npos) << statement;
  EXPECT_NE(text.find("-- Table: fees\n-- Rows: 11\n"), std::string::npos);
}

// Exporting and loading back gives the same rows, whether the backup is loaded into the same
// database, into a new one by this program, or by the engine's own shell.
TEST(BackupRoundTrip, LoadsBackTheSameRows) {
  testsupport::init_test_db();
  fs::copy_file(store::kDatabaseFile, "fresh_shell.db");
  fs::copy_file(store::kDatabaseFile, "fresh_import.db");
  bench::generate_institute(store::kDatabaseFile,
                            {.students = 40, .courses = 6, .years_of_marks = 1, .fee_entries = 600});
  add_awkward_rows(90001);
  const std::vector<std::string> before = snapshot();
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);

  EXPECT_EQ(store::import_sql_file("backup.sql"), (store::Outcome{true, "SQL file imported successfully."}));
  EXPECT_EQ(snapshot(), before);

  // The engine's own shell, found when the tests were configured. Without waiting for the disk after
  // each of its 12,000 commits, so that the check stays quick.
  const std::string command =
      std::string(ORVINTA_SQLITE3_SHELL) + " -cmd \"PRAGMA synchronous = OFF\" fresh_shell.db < backup.sql";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(snapshot("fresh_shell.db"), before);

  fs::rename(store::kDatabaseFile, "original.db");
  fs::rename("fresh_import.db", store::kDatabaseFile);
  EXPECT_TRUE(store::import_sql_file("backup.sql").ok);
  EXPECT_EQ(snapshot(), before);
}

// The bench's large institute: the engine's shell, loading our backup into a new database, must end
// with the rows that our own import gives.
TEST(BackupRoundTrip, LargeInstituteLoadsAlikeInTheShell) {
  testsupport::init_test_db();
  fs::copy_file(store::kDatabaseFile, "shell.db");
  fs::copy_file(store::kDatabaseFile, "new.db");
  bench::generate_institute(store::kDatabaseFile, bench::InstituteSize{});
  const std::vector<std::string> before = snapshot();
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  // One transaction for the shell, or its 600,000 commits would take minutes.
  write_file("wrapped.sql", "BEGIN;\n" + read_file("backup.sql") + "\nCOMMIT;\n");
  const std::string command = std::string(ORVINTA_SQLITE3_SHELL) + " -bail shell.db < wrapped.sql";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  fs::rename(store::kDatabaseFile, "original.db");
  fs::rename("new.db", store::kDatabaseFile);
  ASSERT_TRUE(store::import_sql_file("backup.sql").ok);
  const std::vector<std::string> imported = snapshot();
  EXPECT_EQ(imported.size(), before.size());
  EXPECT_TRUE(imported == before);  // not printed: 600,000 rows
  EXPECT_TRUE(snapshot("shell.db") == imported);
}

TEST_P(Backups, MergeIntoAChangedDatabase) {
  make_schema();
  testsupport::run_sql(
      "INSERT INTO students VALUES "
      "('S1','A1','SY1','2025','Ram','Male','Arts','98','','Town',NULL,NULL,NULL,NULL,NULL)");
  testsupport::run_sql("INSERT INTO fees VALUES (40, 'S1', 1500, 'Monthly fee', '2026-01-02', 'Paid')");
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  testsupport::run_sql("UPDATE students SET student_name = 'Changed' WHERE reg_no = 'S1'");
  testsupport::run_sql("DELETE FROM courses WHERE course_name = 'web devlopment'");
  testsupport::run_sql("INSERT INTO courses VALUES ('Science')");
  testsupport::run_sql("DELETE FROM fees");
  testsupport::run_sql(on_server() ? "SELECT setval(pg_get_serial_sequence('fees', 'invoice_no'), 1, false)"
                                   : "DELETE FROM sqlite_sequence");
  ASSERT_TRUE(store::import_sql_file("backup.sql").ok);

  EXPECT_EQ(testsupport::query_value("SELECT student_name FROM students WHERE reg_no = 'S1'"),
            store::Value("Ram"));
  // Rows the backup does not mention stay; every loaded row counts as newly inserted.
  std::vector<std::string> courses;
  {
    store::engine::Lease db = store::engine::connect();
    store::engine::Statement query(*db, "SELECT course_name FROM courses ORDER BY rowid");
    while (query.step()) courses.push_back(store::engine::Cells(query).text());
  }
  EXPECT_EQ(courses,
            (std::vector<std::string>{"Science", "web devlopment", "Arts", "Commerce", "Management"}));
  // The loaded invoice number raises the counter: the next entry gets a higher one.
  ASSERT_TRUE(store::add_fee("S1", 10, "Monthly fee", "2026-01-03", "Paid").ok);
  EXPECT_EQ(testsupport::query_value("SELECT MAX(invoice_no) FROM fees"), store::Value(std::int64_t{41}));
}

// A missing table is skipped by the export, and an import that writes it fails there.
TEST_P(Backups, AMissingTableIsRecordedAsSkipped) {
  make_schema();
  testsupport::run_sql("DROP TABLE teachers");
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  EXPECT_NE(
      read_file("backup.sql").find("-- Rows: 0\n-- Skipped table: teachers (not found)\n\n-- Table: users\n"),
      std::string::npos);
  write_file(
      "script.sql",
      "INSERT INTO courses VALUES ('A1');\nINSERT INTO teachers VALUES ('T1', 'n', 'd', 'x', NULL, NULL);\n");
  EXPECT_EQ(store::import_sql_file("script.sql"),
            (store::Outcome{false, "Import failed: no such table: teachers"}));
  EXPECT_EQ(testsupport::count_rows("courses"), 5);
}

// A failed export leaves whatever was at the chosen path as it was, and no half-written file.
TEST(ExportSqlFile, FailureLeavesTheTargetAsItWas) {
  testsupport::init_test_db();
  write_file("old.sql", "-- the previous backup");

  const store::Outcome missing_folder = store::export_sql_file("no_such_folder/backup.sql");
  EXPECT_FALSE(missing_folder.ok);
  EXPECT_EQ(missing_folder.message,
            "Export failed: cannot create no_such_folder/backup.sql: No such file or directory");

  fs::create_directory("a_folder");
  const store::Outcome onto_folder = store::export_sql_file("a_folder");
  EXPECT_FALSE(onto_folder.ok);
  EXPECT_EQ(onto_folder.message.rfind("Export failed: cannot replace a_folder: ", 0), 0u)
      << onto_folder.message;
  EXPECT_TRUE(fs::is_directory("a_folder"));

  {
    // Another copy of the program holds the file past the 5 s wait: the export must not pass off
    // a backup without tables as written.
    SQLite::Database other(store::kDatabaseFile, SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    const store::Outcome locked = store::export_sql_file("old.sql");
    EXPECT_EQ(locked, (store::Outcome{false, "Export failed: database is locked"}));
    other.exec("ROLLBACK");
  }
  EXPECT_EQ(read_file("old.sql"), "-- the previous backup");

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a_folder", "brellin.db", "old.sql"}));
}

TEST(ExportSqlFile, ReplacesTheFileALinkNames) {
  testsupport::init_test_db();
  write_file("real.sql", "-- old");
  fs::create_symlink("real.sql", "link.sql");
  ASSERT_TRUE(store::export_sql_file("link.sql").ok);
  EXPECT_TRUE(fs::is_symlink("link.sql"));
  EXPECT_EQ(read_file("real.sql").rfind("-- Orvinta Database Export\n", 0), 0u);
}

struct ScriptCase {
  const char* name;
  std::string script;
  store::Outcome outcome;
  std::vector<std::string> state;  // as courses_and_tables() gives it
};

// The four seeded courses, then the given ones.
std::vector<std::string> seeded_and(std::vector<std::string> more) {
  std::vector<std::string> out = {"web devlopment", "Arts", "Commerce", "Management"};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

std::vector<std::string> courses_and_tables() {
  SQLite::Database db = store::get_connection();
  std::vector<std::string> out;
  SQLite::Statement courses(db, "SELECT course_name FROM courses ORDER BY rowid");
  while (courses.executeStep()) out.push_back(courses.getColumn(0).getString());
  SQLite::Statement fees(db, "SELECT course_name || '=' || monthly_fee FROM course_fees ORDER BY rowid");
  while (fees.executeStep()) out.push_back("fee " + fees.getColumn(0).getString());
  SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'extra'");
  while (tables.executeStep()) out.push_back("table " + tables.getColumn(0).getString());
  return out;
}

// Each script runs batched and one by one, each time in a new database: both must end the same.
TEST(ImportSqlFile, ScriptsEndAlikeBatchedOrOneByOne) {
  const std::string a1 = "INSERT INTO courses VALUES ('A1');\n";
  const std::string a2 = "INSERT INTO courses VALUES ('A2');\n";
  const std::string a4 = "INSERT INTO courses VALUES ('A4');\n";
  const store::Outcome ok{true, "SQL file imported successfully."};
  const std::vector<ScriptCase> cases = {
      {"third statement breaks a not-null rule",
       a1 + a2 + "INSERT INTO course_fees VALUES ('A3', NULL);\n" + a4,
       {false, "Import failed: NOT NULL constraint failed: course_fees.monthly_fee"},
       seeded_and({"A1", "A2"})},
      {"syntax error",
       a1 + a2 + "INSERTT INTO courses VALUES ('A3');\n" + a4,
       {false, "Import failed: near \"INSERTT\": syntax error"},
       seeded_and({"A1", "A2"})},
      {"rollback clause takes its batch along",
       a1 + a2 + "INSERT OR ROLLBACK INTO courses VALUES ('Arts');\n" + a4,
       {false, "Import failed: UNIQUE constraint failed: courses.course_name"},
       seeded_and({"A1", "A2"})},
      {"fail clause keeps what the statement did before",
       a1 + "INSERT OR FAIL INTO courses VALUES ('A2'), ('A3'), ('Arts'), ('A5');\n" + a4,
       {false, "Import failed: UNIQUE constraint failed: courses.course_name"},
       seeded_and({"A1", "A2", "A3"})},
      {"own transaction fails before its commit",
       a1 + "BEGIN;\n" + a2 + "INSERT INTO course_fees VALUES ('A3', NULL);\n",
       {false, "Import failed: NOT NULL constraint failed: course_fees.monthly_fee"},
       seeded_and({"A1"})},
      {"own transaction left open is committed", a1 + "BEGIN;\n" + a2, ok, seeded_and({"A1", "A2"})},
      {"own transaction committed, then a commit too many",
       "BEGIN;\n" + a1 + "COMMIT;\n" + a2 + "COMMIT;\n" + a4,
       {false, "Import failed: cannot commit - no transaction is active"},
       seeded_and({"A1", "A2"})},
      {"reads, updates and deletes, rows discarded",
       "SELECT * FROM courses;\n/* a comment; with a semicolon */ DELETE FROM courses WHERE course_name = "
       "'Commerce';\nUPDATE courses SET course_name = 'Arts 2' WHERE course_name = 'Arts';\n"
       "INSERT INTO course_fees VALUES ('Arts 2', 2000);\n-- the end",
       ok,
       {"web devlopment", "Arts 2", "Management", "fee Arts 2=2000.0"}},
      {"CR LF and CR read as line breaks", "INSERT INTO courses VALUES ('x\r\ny\rz\r\r\nw');\r\n" + a2 + "\r",
       ok, seeded_and({"x\ny\nz\n\nw", "A2"})},
      {"empty file", "", ok, seeded_and({})},
      {"not UTF-8",
       a1 + "-- caf\xE9\n" + a2,
       {false, "Import failed: the file is not valid UTF-8 text (byte 0xE9 at offset 41)"},
       seeded_and({})},
      {"NUL byte",
       a1 + std::string(1, '\0') + a2,
       {false, "Import failed: the file holds a NUL character at offset 35"},
       seeded_and({})},
  };

  int n = 0;
  for (const ScriptCase& c : cases) {
    for (const store::ScriptRun run : {store::ScriptRun::batched, store::ScriptRun::one_by_one}) {
      SCOPED_TRACE(std::string(c.name) + (run == store::ScriptRun::batched ? ", batched" : ", one by one"));
      const std::string folder = "case" + std::to_string(n++);
      fs::create_directory(folder);
      fs::current_path(folder);
      testsupport::init_test_db();
      write_file("script.sql", c.script);
      EXPECT_EQ(store::import_sql_file("script.sql", run), c.outcome);
      EXPECT_EQ(courses_and_tables(), c.state);
      fs::current_path("..");
    }
  }
}

// SQL finds a table whatever the letter case it was created with, and so does the export; a table
// that a script re-created without a rowid is read in the order of its key.
TEST(ExportSqlFile, FindsTablesAsSqlDoesAndReadsTablesWithoutRowidByKey) {
  testsupport::init_test_db();
  testsupport::run_sql(
      "DROP TABLE students; CREATE TABLE Students (reg_no TEXT PRIMARY KEY, admission_no TEXT NOT NULL, "
      "symbol_no TEXT NOT NULL, academic_year TEXT NOT NULL, student_name TEXT NOT NULL, gender TEXT NOT "
      "NULL, "
      "course TEXT NOT NULL, student_number TEXT NOT NULL, photo TEXT, address TEXT NOT NULL, see_year TEXT, "
      "see_grade TEXT, father_name TEXT, mother_name TEXT, emergency_contact TEXT)");
  testsupport::add_student("S2", "Gita");
  testsupport::add_student("S1", "Ram");
  testsupport::run_sql(
      "DROP TABLE courses; CREATE TABLE courses (course_name TEXT PRIMARY KEY) WITHOUT ROWID; "
      "INSERT INTO courses VALUES ('b'), ('C'), ('a')");
  ASSERT_EQ(store::export_sql_file("backup.sql"), (store::Outcome{true, "Database exported to backup.sql"}));
  const std::string text = read_file("backup.sql");
  EXPECT_NE(text.find("\n-- Table: students\n-- Rows: 2\nINSERT OR REPLACE INTO students (reg_no, "),
            std::string::npos);
  EXPECT_LT(text.find("VALUES ('S2'"), text.find("VALUES ('S1'"));
  EXPECT_NE(text.find("\n-- Table: courses\n-- Rows: 3\n"
                      "INSERT OR REPLACE INTO courses (course_name) VALUES ('C');\n"
                      "INSERT OR REPLACE INTO courses (course_name) VALUES ('a');\n"
                      "INSERT OR REPLACE INTO courses (course_name) VALUES ('b');\n"),
            std::string::npos);

  // The backup loads into a new database with every student.
  fs::rename(store::kDatabaseFile, "original.db");
  testsupport::init_test_db();
  testsupport::run_sql("DELETE FROM courses");
  ASSERT_TRUE(store::import_sql_file("backup.sql").ok);
  EXPECT_EQ(store::get_student("S1"), testsupport::sample_student("S1", "Ram"));
  EXPECT_EQ(store::get_student("S2"), testsupport::sample_student("S2", "Gita"));
  EXPECT_EQ(courses_and_tables(), (std::vector<std::string>{"C", "a", "b"}));
}

// Everything a script can leave behind: every table of the main file and of a file it attached, in
// storage order, the schema and the user version.
std::vector<std::string> whole_state() {
  std::vector<std::string> out;
  for (const char* file : {store::kDatabaseFile, "other.db"}) {
    if (!fs::exists(file)) continue;
    SQLite::Database db(file);
    out.push_back(std::string(file) + " version " + db.execAndGet("PRAGMA user_version").getString());
    std::vector<std::string> tables;
    SQLite::Statement schema(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    while (schema.executeStep()) {
      out.push_back(schema.getColumn(0).getString() + " " + schema.getColumn(1).getString() + ": " +
                    schema.getColumn(2).getString());
      if (schema.getColumn(0).getString() == "table") tables.push_back(schema.getColumn(1).getString());
    }
    for (const std::string& table : tables) {
      SQLite::Statement rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
      while (rows.executeStep()) {
        std::string line = table;
        for (int i = 0; i < rows.getColumnCount(); ++i) line += "|" + cell_text(rows.getColumn(i));
        out.push_back(line);
      }
    }
  }
  return out;
}

// The plain way to run a script: the engine's own loop, committing each statement as it completes,
// then the import's rule for a transaction the script left open.
store::Outcome autocommit_replay(const std::string& script) {
  SQLite::Database db = store::get_connection();
  sqlite3* handle = db.getHandle();
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, script.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(handle)) db.exec("ROLLBACK");
    return {false, "Import failed: " + message};
  }
  if (!sqlite3_get_autocommit(handle)) db.exec("COMMIT");
  return {true, "SQL file imported successfully."};
}

// Runs `script` in a new database of its own, in a new folder, by `run`; gives outcome and state.
std::pair<store::Outcome, std::vector<std::string>> run_in_new_database(
    const std::string& folder, const std::string& script,
    const std::function<store::Outcome(const std::string&)>& run) {
  fs::create_directory(folder);
  fs::current_path(folder);
  testsupport::init_test_db();
  // Every database salts its passwords afresh: the same stored text keeps two of them comparable.
  testsupport::run_sql("UPDATE users SET password = 'stored-' || username");
  write_file("script.sql", script);
  const store::Outcome outcome = run(script);
  std::pair<store::Outcome, std::vector<std::string>> result{outcome, whole_state()};
  fs::current_path("..");
  return result;
}

void expect_import_ends_as_autocommit_replay(const std::string& script, const std::string& folder) {
  SCOPED_TRACE(script);
  const auto replayed = run_in_new_database(folder + "-replay", script, autocommit_replay);
  const auto imported = run_in_new_database(
      folder + "-import", script, [](const std::string&) { return store::import_sql_file("script.sql"); });
  EXPECT_EQ(imported.first, replayed.first);
  EXPECT_EQ(imported.second, replayed.second);
}

// A failure at every place of a script that mixes changes and reads, for each way a statement can
// fail: the batched import keeps exactly what committing after each statement keeps.
TEST(ImportSqlFile, FailureAtAnyStatementEndsAsAutocommitReplay) {
  const std::vector<std::string> statements = {
      "INSERT INTO courses VALUES ('C1');",
      "UPDATE courses SET course_name = 'Arts 2' WHERE course_name = 'Arts';",
      "INSERT OR REPLACE INTO course_fees VALUES ('C1', 100);",
      "SELECT COUNT(*) FROM courses;",
      "DELETE FROM courses WHERE course_name = 'Commerce';",
      "WITH more(name) AS (VALUES ('W1'), ('W2')) INSERT INTO courses SELECT name FROM more;",
      "INSERT INTO course_fees VALUES ('C2', 200.5) RETURNING course_name;",
  };
  const std::vector<std::string> failures = {
      "INSERT INTO course_fees VALUES ('X', NULL);",
      "INSERT OR ROLLBACK INTO courses VALUES ('Management');",
      "INSERT OR FAIL INTO courses VALUES ('F1'), ('Management'), ('F2');",
      "UPDATE OR ROLLBACK courses SET course_name = 'Management' WHERE course_name = 'web devlopment';",
      "SELECT * FROM nowhere;",
  };
  int n = 0;
  for (const std::string& failure : failures) {
    for (std::size_t k = 0; k <= statements.size(); ++k) {
      std::string script;
      for (std::size_t i = 0; i < statements.size(); ++i) {
        if (i == k) script += failure + "\n";
        script += statements[i] + "\n";
      }
      if (k == statements.size()) script += failure + "\n";
      expect_import_ends_as_autocommit_replay(script, "case" + std::to_string(n++));
    }
  }
}

// The script's own transaction statements among changes that a batch would otherwise group.
TEST(ImportSqlFile, ScriptsOwnTransactionsEndAsAutocommitReplay) {
  const std::string s1 = "INSERT INTO courses VALUES ('C1');\n";
  const std::string s2 = "INSERT INTO course_fees VALUES ('C1', 100);\n";
  const std::string s3 = "UPDATE courses SET course_name = 'C3' WHERE course_name = 'Arts';\n";
  const std::string s4 = "INSERT INTO courses VALUES ('C4');\n";
  const std::string fail = "INSERT INTO course_fees VALUES ('X', NULL);\n";
  const std::string scripts[] = {
      // begins a transaction and fails before its commit
      s1 + "BEGIN;\n" + s2 + fail + "COMMIT;\n" + s4,
      // leaves its transaction open
      s1 + "BEGIN;\n" + s2 + s3,
      s1 + "BEGIN;\n" + s2 + "END;\n" + s3 + fail + s4,
      s1 + "BEGIN;\n" + s2 + "ROLLBACK;\n" + s3 + "ROLLBACK;\n" + s4,
      s1 + "SAVEPOINT a;\n" + s2 + "RELEASE a;\n" + s3 + fail + s4,
      s1 + "SAVEPOINT a;\n" + s2 + "ROLLBACK TO a;\n" + s3 + "RELEASE a;\n" + s4,
  };
  int n = 0;
  for (const std::string& script : scripts)
    expect_import_ends_as_autocommit_replay(script, "case" + std::to_string(n++));
}

// Every call the progress callback received.
struct ProgressLog {
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  store::Progress callback() {
    return [this](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); };
  }
  // From 0 of `total` onwards, never back, never past the total; up to it when the operation succeeded.
  void expect_run_to(std::int64_t total, bool succeeded) const {
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(std::int64_t{0}, total));
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].second, total) << "call " << i;
      EXPECT_LE(calls[i].first, total) << "call " << i;
      if (i > 0) {
        EXPECT_GE(calls[i].first, calls[i - 1].first) << "call " << i;
      }
    }
    if (succeeded) {
      EXPECT_EQ(calls.back().first, total);
    } else {
      EXPECT_LT(calls.back().first, total);
    }
  }
};

void generate_small_institute() {
  testsupport::init_test_db();
  bench::generate_institute(store::kDatabaseFile,
                            {.students = 40, .courses = 6, .years_of_marks = 1, .fee_entries = 600});
}

// The backup without its moment, which two exports may see differ.
std::string without_moment(const std::string& backup) {
  std::vector<std::string> lines = lines_of(backup);
  lines.at(1).clear();
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST_P(Backups, ExportProgressCountsRowsAndChangesNothing) {
  if (on_server()) {
    // The same institute, moved onto the server by its backup.
    fs::create_directory("desk");
    fs::current_path("desk");
    store::engine::forget_choice();
    generate_small_institute();
    ASSERT_TRUE(store::export_sql_file("../desk.sql").ok);
    fs::current_path("..");
    store::engine::forget_choice();
    make_schema();
    ASSERT_TRUE(store::import_sql_file("desk.sql").ok);
  } else {
    generate_small_institute();
  }
  std::int64_t rows = 0;
  for (const char* table : kTables) rows += testsupport::count_rows(table);
  ASSERT_TRUE(store::export_sql_file("plain.sql").ok);
  ProgressLog log;
  EXPECT_EQ(store::export_sql_file("reported.sql", log.callback()),
            (store::Outcome{true, "Database exported to reported.sql"}));
  EXPECT_EQ(without_moment(read_file("reported.sql")), without_moment(read_file("plain.sql")));
  log.expect_run_to(rows + 1, true);  // the rows, then putting the file in place
  EXPECT_GT(log.calls.size(), 10u) << "a long export moves the bar along the way";

  ProgressLog failing;
  EXPECT_EQ(store::export_sql_file("no_such_folder/backup.sql", failing.callback()),
            store::export_sql_file("no_such_folder/backup.sql"));
  failing.expect_run_to(rows + 1, false);
}

TEST(ImportSqlFile, ProgressCountsBytesAndChangesNothing) {
  generate_small_institute();
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  const std::string backup = read_file("backup.sql");
  // The same backup, then the same with a failing statement after its first half.
  const std::size_t half = backup.find('\n', backup.size() / 2);
  const std::pair<std::string, store::Outcome> cases[] = {
      {backup, {true, "SQL file imported successfully."}},
      {backup.substr(0, half) + "\nINSERT INTO course_fees VALUES ('X', NULL);" + backup.substr(half),
       {false, "Import failed: NOT NULL constraint failed: course_fees.monthly_fee"}}};
  int n = 0;
  for (const auto& [script, outcome] : cases) {
    SCOPED_TRACE(n);
    ProgressLog log;
    const auto reported =
        run_in_new_database("reported" + std::to_string(n), script, [&](const std::string&) {
          return store::import_sql_file("script.sql", store::ScriptRun::batched, log.callback());
        });
    const auto plain = run_in_new_database("plain" + std::to_string(n), script, [](const std::string&) {
      return store::import_sql_file("script.sql");
    });
    EXPECT_EQ(plain.first, outcome);
    EXPECT_EQ(reported.first, outcome);
    EXPECT_TRUE(reported.second == plain.second);
    log.expect_run_to(static_cast<std::int64_t>(script.size()), outcome.ok);
    EXPECT_GT(log.calls.size(), 10u);
    ++n;
  }
}

// The text the import runs: CR LF and a lone CR each read as LF.
std::string with_lf_breaks(const std::string& script) {
  std::string out;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '\r') {
      out += script[i];
      continue;
    }
    out += '\n';
    if (i + 1 < script.size() && script[i + 1] == '\n') ++i;
  }
  return out;
}

// `feature` placed after a comment line so that its "|" (removed) falls on the end of the file's
// first piece moved by `shift` bytes.
std::string across_the_first_piece_end(std::string feature, int shift) {
  const std::size_t mark = feature.find('|');
  feature.erase(mark, 1);
  const std::size_t comment = store::kScriptPieceBytes + static_cast<std::size_t>(shift + 8) - 8 - mark;
  return "--" + std::string(comment - 3, 'x') + "\n" + feature;
}

// The file is read in pieces; wherever a piece ends (inside a statement, a quoted text, a comment
// mark, a multi-byte character or a CR LF), the import runs the statements of the
// whole text, with the same progress counts.
TEST(ImportSqlFile, APieceOfTheFileEndingAnywhereChangesNothing) {
  const std::string features[] = {
      "INSERT INTO courses VALUES ('stra|ddles');\n",
      "INSERT INTO courses VALUES ('ends here');|INSERT INTO courses VALUES ('next');",
      "INSERT INTO courses VALUES ('|\xF0\x9F\x8E\x93 \xE0\xA4\xA8');\n",
      "INSERT INTO courses VALUES ('a\r|\nb');\r\nINSERT INTO courses VALUES ('c\rd');\r\n-- last\r",
      "INSERT INTO courses VALUES ('e');\r|\nINSERT INTO courses VALUES ('f');",
      "-|- a comment; with a semicolon\nINSERT INTO courses VALUES ('after the line comment');\n",
      "/|* a; block */ INSERT INTO courses VALUES ('after the block');\n",
      "/* a; block *|/ INSERT INTO courses VALUES ('after the block');\n",
      "INSERT INTO courses VALUES ('it''|s');\n",
  };
  int n = 0;
  for (const std::string& feature : features) {
    for (int shift = -3; shift <= 3; ++shift) {
      const std::string script = across_the_first_piece_end(feature, shift);
      SCOPED_TRACE(feature + " moved by " + std::to_string(shift));
      ProgressLog log;
      const auto imported =
          run_in_new_database("import" + std::to_string(n), script, [&](const std::string&) {
            return store::import_sql_file("script.sql", store::ScriptRun::batched, log.callback());
          });
      const auto replayed = run_in_new_database(
          "replay" + std::to_string(n), script,
          [](const std::string& text) { return autocommit_replay(with_lf_breaks(text)); });
      ++n;
      EXPECT_EQ(imported.first, (store::Outcome{true, "SQL file imported successfully."}));
      EXPECT_EQ(imported.second, replayed.second);
      log.expect_run_to(static_cast<std::int64_t>(with_lf_breaks(script).size()), true);
    }
  }
}

// Faults are found at the offsets of the whole file, before anything runs, also across the end of a
// piece: broken UTF-8 before a NUL byte wherever each is.
TEST(ImportSqlFile, FaultsAcrossTheEndOfAPieceAreFoundAtTheirOffsets) {
  const std::string insert = "INSERT INTO courses VALUES ('x');";
  const std::string features[] = {
      insert + "\xE0|A",
      insert + "\xE0\xA4|A",
      insert + "\xF0\x9F|",  // cut off by the end of the file
      insert + "|" + std::string(1, '\0'),
      insert + std::string(1, '\0') + "|" + "\xC3",
  };
  int n = 0;
  for (const std::string& feature : features) {
    for (int shift = -3; shift <= 3; ++shift) {
      const std::string script = across_the_first_piece_end(feature, shift);
      SCOPED_TRACE(n);
      std::string expected;
      if (const std::size_t at = common::invalid_utf8_at(script); at != std::string::npos) {
        char text[96];
        std::snprintf(text, sizeof text, "the file is not valid UTF-8 text (byte 0x%02X at offset %zu)",
                      static_cast<unsigned char>(script[at]), at);
        expected = text;
      } else {
        expected = "the file holds a NUL character at offset " + std::to_string(script.find('\0'));
      }
      const std::string folder = "case" + std::to_string(n++);
      fs::create_directory(folder);
      fs::current_path(folder);
      testsupport::init_test_db();
      write_file("script.sql", script);
      EXPECT_EQ(store::import_sql_file("script.sql"), (store::Outcome{false, "Import failed: " + expected}));
      EXPECT_EQ(courses_and_tables(), seeded_and({}));
      fs::current_path("..");
    }
  }
}

TEST_P(Backups, AnUnreadableFileFailsAndChangesNothing) {
  make_schema();
  const std::vector<std::string> before = store_state();
  EXPECT_EQ(store::import_sql_file("nothing.sql"),
            (store::Outcome{false, "Import failed: cannot open nothing.sql: No such file or directory"}));
  fs::create_directory("folder.sql");
  EXPECT_EQ(store::import_sql_file("folder.sql"),
            (store::Outcome{false, "Import failed: cannot read folder.sql: Is a directory"}));
  EXPECT_EQ(store_state(), before);
}

// A long backup is run in several batches; a failure far into it keeps exactly what came before,
// also when it throws away the whole batch it happens in.
TEST(ImportSqlFile, LongScriptKeepsEveryStatementBeforeItsFailure) {
  const std::pair<std::string, std::string> failures[] = {
      {"INSERT INTO student_attendance (reg_no, date, status) VALUES ('S', '2026-01-01', NULL);",
       "Import failed: NOT NULL constraint failed: student_attendance.status"},
      {"INSERT OR ROLLBACK INTO student_attendance VALUES (1, 'S', '2026-01-01', 'P');",
       "Import failed: UNIQUE constraint failed: student_attendance.id"}};
  for (const auto& [failing, message] : failures) {
    SCOPED_TRACE(failing);
    testsupport::init_test_db();
    SQLite::Database(store::kDatabaseFile, SQLite::OPEN_READWRITE).exec("DELETE FROM student_attendance");
    std::ostringstream script;
    const int before_failure = 50100;
    for (int i = 1; i <= 60000; ++i) {
      if (i == before_failure + 1) script << failing << "\n";
      script << "INSERT OR REPLACE INTO student_attendance (id, reg_no, date, status) VALUES (" << i
             << ", 'S', '2026-01-01', 'P');\n";
    }
    write_file("long.sql", script.str());
    EXPECT_EQ(store::import_sql_file("long.sql"), (store::Outcome{false, message}));
    EXPECT_EQ(testsupport::count_rows("student_attendance"), before_failure);
    SQLite::Database db = store::get_connection();
    EXPECT_EQ(db.execAndGet("SELECT MAX(id) FROM student_attendance").getInt(), before_failure);
  }
}

// Files in the working folder, by name.
std::vector<std::string> files_here() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every kind of statement a backup may not hold, between two that it may: the whole script is
// refused before anything runs, naming the statement, and nothing of it is left behind anywhere.
TEST(ImportSqlFile, ARefusedStatementRefusesTheWholeScriptAndChangesNothing) {
  const std::string trigger =
      "CREATE TRIGGER wipe AFTER INSERT ON student_attendance BEGIN DELETE FROM fees; END;";
  std::string umlauts;
  for (int i = 0; i < 31; ++i) umlauts += "\xC3\x9C";  // Ü
  // statement, and the first 60 characters that the message shows when they differ
  const std::pair<std::string, std::string> cases[] = {
      {"ATTACH 'other.db' AS other;", ""},
      {"ATTACH 'backups/brellin-before-import-' || '99991231_235959.db' AS planted;",
       "ATTACH 'backups/brellin-before-import-' || '99991231_235959."},
      {"DETACH other;", ""},
      {"VACUUM;", ""},
      {"VACUUM INTO 'other.db';", ""},
      {"PRAGMA journal_mode = MEMORY;", ""},
      {"pragma journal_mode=WAL;", ""},
      {"PRAGMA user_version = 7;", ""},
      {"PRAGMA writable_schema = ON;", ""},
      {trigger, trigger.substr(0, 60)},
      {"CREATE VIEW v AS SELECT 1;", ""},
      {"CREATE TABLE extra (a);", ""},
      {"CREATE INDEX amounts ON fees (amount);", ""},
      {"DROP TABLE users;", ""},
      {"DROP VIEW IF EXISTS v;", ""},
      {"ALTER TABLE fees ADD COLUMN x;", ""},
      {"ANALYZE;", ""},
      {"DELETE FROM users;", ""},
      {"DELETE FROM users WHERE username = 'teacher';", ""},
      {"UPDATE users SET password = '" + umlauts + "';",
       "UPDATE users SET password = '" + umlauts.substr(0, 62)},
      {"INSERT INTO users VALUES ('ev' || 'il', 'x', 'admin');", ""},
      {"INSERT INTO users SELECT 'evil', password, role FROM users;", ""},
      {"INSERT INTO users VALUES ('admin', 'x', 'admin') ON CONFLICT (username) DO UPDATE SET password = "
       "'y';",
       "INSERT INTO users VALUES ('admin', 'x', 'admin') ON CONFLICT"},
      {"UPDATE sqlite_master SET sql = '' WHERE name = 'students';", ""},
      {"SELECT sql FROM sqlite_master;", ""},
      {"SELECT hex(fts3_tokenizer('simple'));", ""},
      {"SELECT load_extension('./evil.so');", ""},
      {"INSERT INTO employees VALUES ('E1', 'n', 'd', 'x');", ""},
      {"SELECT * FROM attendance;", ""},
      {"INSERT INTO nowhere VALUES (1);", ""},
      {"VACUUM\n\n", "VACUUM"},  // the last statement, without a semicolon
  };
  int n = 0;
  for (const auto& [statement, shown] : cases) {
    SCOPED_TRACE(statement);
    const std::string folder = "refused" + std::to_string(n++);
    fs::create_directory(folder);
    fs::current_path(folder);
    testsupport::init_test_db();
    const bool last = statement.back() != ';';
    write_file("script.sql", "INSERT INTO courses VALUES ('before');\n-- a comment\n  /* and; another */ " +
                                 statement + (last ? "" : "\nINSERT INTO courses VALUES ('after');\n"));
    const std::vector<std::string> before = whole_state();
    const store::Outcome refused{
        false, "Import failed: not allowed in a backup: " + (shown.empty() ? statement : shown)};
    EXPECT_EQ(store::check_sql_file("script.sql").outcome, refused);
    EXPECT_EQ(store::import_sql_file("script.sql"), refused);
    EXPECT_EQ(whole_state(), before);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"brellin.db", "script.sql"}));
    EXPECT_EQ(SQLite::Database(store::kDatabaseFile).execAndGet("PRAGMA journal_mode").getString(), "delete");
    fs::current_path("..");
  }
}

// The checking pass counts what the script will insert and replace, names the accounts, and runs
// nothing.
TEST_P(Backups, TheCheckTellsWhatTheScriptWillDo) {
  make_schema();
  testsupport::run_sql(
      "INSERT INTO students VALUES "
      "('S1','A1','SY1','2025','Ram','Male','Arts','98','','Town',NULL,NULL,NULL,NULL,NULL)");
  const std::string student =
      "'A1','SY1','2025','Ram','Male','Arts','98','','Town',NULL,NULL,NULL,NULL,NULL)";
  write_file("script.sql",
             "INSERT OR REPLACE INTO students VALUES ('S1'," + student + ", ('S2'," + student +
                 ";\n"
                 "INSERT INTO courses VALUES ('Pottery');\n"
                 "REPLACE INTO courses VALUES ('Arts');\n"
                 "INSERT OR REPLACE INTO users (username, password, role) VALUES ('admin', 'x', 'admin');\n"
                 "INSERT INTO \"users\" VALUES ('maria', 'y', 'teacher');\n"
                 "INSERT OR IGNORE INTO users VALUES ('teacher', 'z', 'admin');\n"
                 "UPDATE fees SET status = 'Paid';\n"
                 "DELETE FROM course_fees;\n"
                 "INSERT INTO student_attendance (reg_no, date, status) SELECT reg_no, '2026-01-01', 'P' "
                 "FROM students;\n");
  const std::vector<std::string> before = store_state();
  const store::ScriptCheck check = store::check_sql_file("script.sql");
  EXPECT_EQ(check.outcome, (store::Outcome{true, ""}));
  EXPECT_EQ(check.tables, (std::vector<store::TableChanges>{{"students", 2, 1, 0},
                                                            {"student_attendance", 0, 0, 1},
                                                            {"fees", 0, 0, 1},
                                                            {"courses", 2, 1, 0},
                                                            {"course_fees", 0, 0, 1},
                                                            {"users", 3, 1, 0}}));
  EXPECT_EQ(check.accounts_added, std::vector<std::string>{"maria"});
  EXPECT_EQ(check.accounts_changed, std::vector<std::string>{"admin"});
  EXPECT_EQ(check.digest.size(), 64u);
  EXPECT_EQ(store_state(), before);

  // A backup of the database names every row as replacing one, and every account as changed, also one
  // whose name the backup writes as bytes (it holds a CR).
  testsupport::run_sql(on_server() ? "INSERT INTO users VALUES (E'a\\rb', 'x', 'teacher')"
                                   : "INSERT INTO users VALUES (CAST(X'610D62' AS TEXT), 'x', 'teacher')");
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  ASSERT_NE(read_file("backup.sql").find("VALUES (CAST(X'610D62' AS TEXT), "), std::string::npos);
  const store::ScriptCheck own = store::check_sql_file("backup.sql");
  EXPECT_EQ(own.tables, (std::vector<store::TableChanges>{
                            {"students", 1, 1, 0}, {"courses", 4, 4, 0}, {"users", 3, 3, 0}}));
  EXPECT_EQ(own.accounts_changed, (std::vector<std::string>{"admin", "teacher", "a\rb"}));
  EXPECT_TRUE(own.accounts_added.empty());

  // A script changed after its check is not run.
  write_file("backup.sql", read_file("backup.sql") + "\nINSERT INTO courses VALUES ('late');");
  const std::vector<std::string> exported = store_state();
  EXPECT_EQ(store::import_checked_sql_file("backup.sql", own),
            (store::Outcome{false, "Import failed: the file changed after it was checked"}));
  EXPECT_EQ(store_state(), exported);
}

}  // namespace
