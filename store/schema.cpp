#include "store/schema.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <filesystem>

#include "store/connection.h"
#include "store/password_hash.h"
#include "store/tables.h"
#include "store/types.h"
#include "store/writes.h"

namespace store {
namespace {

constexpr const char* kCreateBefore[] = {
    "CREATE TABLE IF NOT EXISTS employees ("
    "emp_id TEXT PRIMARY KEY, name TEXT NOT NULL, department TEXT NOT NULL, "
    "designation TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS attendance ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, emp_id TEXT NOT NULL, date TEXT NOT NULL, "
    "time TEXT NOT NULL, status TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS teachers ("
    "teacher_id TEXT PRIMARY KEY, name TEXT NOT NULL, department TEXT NOT NULL, "
    "designation TEXT NOT NULL, contact TEXT, email TEXT)",
    "CREATE TABLE IF NOT EXISTS students ("
    "reg_no TEXT PRIMARY KEY, admission_no TEXT NOT NULL, symbol_no TEXT NOT NULL, "
    "academic_year TEXT NOT NULL, student_name TEXT NOT NULL, gender TEXT NOT NULL, "
    "course TEXT NOT NULL, student_number TEXT NOT NULL, photo TEXT, address TEXT NOT NULL, "
    "see_year TEXT, see_grade TEXT, father_name TEXT, mother_name TEXT, emergency_contact TEXT)",
};

// Each group stops at its first failing addition; the failure itself is not an error.
constexpr const char* kUpgradeGroup1[] = {
    "ALTER TABLE students ADD COLUMN see_year TEXT",
    "ALTER TABLE students ADD COLUMN see_grade TEXT",
};
constexpr const char* kUpgradeGroup2[] = {
    "ALTER TABLE students ADD COLUMN father_name TEXT",
    "ALTER TABLE students ADD COLUMN mother_name TEXT",
    "ALTER TABLE students ADD COLUMN emergency_contact TEXT",
};

constexpr const char* kCreateAfter[] = {
    "CREATE TABLE IF NOT EXISTS student_attendance ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, reg_no TEXT NOT NULL, date TEXT NOT NULL, "
    "status TEXT NOT NULL, FOREIGN KEY (reg_no) REFERENCES students (reg_no))",
    "CREATE TABLE IF NOT EXISTS fees ("
    "invoice_no INTEGER PRIMARY KEY AUTOINCREMENT, reg_no TEXT NOT NULL, amount REAL NOT NULL, "
    "description TEXT, date TEXT NOT NULL, status TEXT NOT NULL, "
    "FOREIGN KEY (reg_no) REFERENCES students (reg_no))",
    "CREATE TABLE IF NOT EXISTS course_fees (course_name TEXT PRIMARY KEY, monthly_fee REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS courses (course_name TEXT PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS users (username TEXT PRIMARY KEY, password TEXT NOT NULL, role TEXT NOT "
    "NULL)",
};

// Look-ups by day, by student and day, and by student; they change no result, only speed.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_student_attendance_date ON student_attendance (date)",
    "CREATE INDEX IF NOT EXISTS idx_student_attendance_reg_date ON student_attendance (reg_no, date)",
    "CREATE INDEX IF NOT EXISTS idx_fees_reg_no ON fees (reg_no)",
    // The newest transactions are read in date order without sorting every entry.
    "CREATE INDEX IF NOT EXISTS idx_fees_date ON fees (date)",
    // What each student paid, from the index alone, each student's entries in storage order as the
    // entries by student give them (the same sums to the last bit).
    "CREATE INDEX IF NOT EXISTS idx_fees_status_reg_invoice ON fees (status, reg_no, invoice_no, amount)",
    // The name of each fee entry's student from a tree a fraction of the students table's size.
    "CREATE INDEX IF NOT EXISTS idx_students_reg_name ON students (reg_no, student_name)",
};

constexpr const char* kDefaultCourses[] = {"web devlopment", "Arts", "Commerce", "Management"};

void run_group(SQLite::Database& db, const auto& statements) {
  for (const char* sql : statements) {
    try {
      db.exec(sql);
    } catch (const SQLite::Exception&) {
      return;
    }
  }
}

std::int64_t count_rows(SQLite::Database& db, const char* table) {
  SQLite::Statement query(db, std::string("SELECT COUNT(*) FROM ") + table);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

}  // namespace

void open_database_file() {
  SQLite::Database db(kDatabaseFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // The engine opens a file it may not write read-only, without a word.
  if (sqlite3_db_readonly(db.getHandle(), "main") == 1) throw Error("attempt to write a readonly database");
}

bool needs_first_run() {
  if (!std::filesystem::exists(kDatabaseFile)) return true;
  SQLite::Database db(kDatabaseFile, SQLite::OPEN_READONLY);
  db.setBusyTimeout(5000);
  if (!find_table(db.getHandle(), "users")) return true;
  return count_rows(db, "users") == 0;
}

void init_db(const FirstRunSettings& settings) {
  {
    SQLite::Database db = get_connection();
    for (const char* sql : kCreateBefore) db.exec(sql);
    run_group(db, kUpgradeGroup1);
    run_group(db, kUpgradeGroup2);
    for (const char* sql : kCreateAfter) db.exec(sql);
    for (const char* sql : kIndexes) db.exec(sql);
  }

  write_transaction([&](SQLite::Database& db) {
    if (count_rows(db, "users") == 0) {
      // There is no built-in password: seeding needs the ones the operator gave at first run.
      if (settings.admin_password.empty() || settings.teacher_password.empty())
        throw Error("The initial passwords of \"admin\" and \"teacher\" are needed to create the accounts.");
      SQLite::Statement insert(db, "INSERT INTO users (username, password, role) VALUES (?, ?, ?)");
      const std::pair<const char*, const std::string*> accounts[] = {{"admin", &settings.admin_password},
                                                                     {"teacher", &settings.teacher_password}};
      for (const auto& [name, password] : accounts) {
        insert.bind(1, name);
        insert.bind(2, password_hash(*password));
        insert.bind(3, name);
        insert.exec();
        insert.reset();
      }
    }
    if (count_rows(db, "courses") == 0) {
      SQLite::Statement insert(db, "INSERT INTO courses (course_name) VALUES (?)");
      for (const char* course : kDefaultCourses) {
        insert.bind(1, course);
        insert.exec();
        insert.reset();
      }
    }
  });
}

}  // namespace store
