#include "store/schema.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/engine/server_schema.h"
#include "store/password_hash.h"
#include "store/tables.h"
#include "store/types.h"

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
    // The receipt register; the number is the key, so no two receipts can share one.
    "CREATE TABLE IF NOT EXISTS receipts ("
    "receipt_no TEXT PRIMARY KEY, receipt_date TEXT NOT NULL, reg_no TEXT NOT NULL, "
    "student_name TEXT NOT NULL, course TEXT NOT NULL, symbol_no TEXT NOT NULL, "
    "dues_particulars TEXT NOT NULL, total_dues REAL NOT NULL, discount REAL NOT NULL, "
    "net_payable REAL NOT NULL, received REAL NOT NULL, balance REAL NOT NULL, month TEXT NOT NULL, "
    "pay_method TEXT NOT NULL, particulars TEXT NOT NULL, paid_invoice_no INTEGER, "
    "discount_invoice_no INTEGER, saved_by TEXT NOT NULL, saved_at TEXT NOT NULL, "
    "FOREIGN KEY (reg_no) REFERENCES students (reg_no))",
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

void run_group(engine::Connection& db, const auto& statements) {
  for (const char* sql : statements) {
    try {
      db.exec(sql);
    } catch (const engine::Failure&) {
      return;
    }
  }
}

std::int64_t count_rows(engine::Connection& db, const char* table) {
  engine::Statement query(db, std::string("SELECT COUNT(*) FROM ") + table);
  query.step();
  return engine::Cells(query).whole();
}

// The name after "IF NOT EXISTS " or "ADD COLUMN " in one of the statements above.
std::string created_name(std::string_view sql) {
  for (std::string_view marker : {"IF NOT EXISTS ", "ADD COLUMN "}) {
    const std::size_t at = sql.find(marker);
    if (at == std::string_view::npos) continue;
    const std::string_view rest = sql.substr(at + marker.size());
    return std::string(rest.substr(0, rest.find(' ')));
  }
  throw Error("no name in: " + std::string(sql));
}

bool has_row(engine::Connection& db, const char* sql, const std::string& name) {
  engine::Statement query(db, sql);
  query.bind(1, name);
  return query.step();
}

// Whether the server database has the table yet.
bool server_has_table(engine::Connection& db, const char* table) {
  engine::Statement query(db, "SELECT to_regclass(?) IS NOT NULL");
  query.bind(1, table);
  query.step();
  return engine::Cells(query).whole() != 0;
}

// True when every statement of init_db would change nothing: each table and index exists, each upgrade
// group's first column is there (so the group stops at once), and accounts and courses have rows.
bool complete(engine::Connection& db) {
  const auto tables_exist = [&](const auto& statements) {
    for (const char* sql : statements)
      if (!find_table(engine::file_handle(db), created_name(sql))) return false;
    return true;
  };
  if (!tables_exist(kCreateBefore) || !tables_exist(kCreateAfter)) return false;
  for (const char* sql : kIndexes)
    if (!has_row(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE",
                 created_name(sql)))
      return false;
  for (const char* first : {kUpgradeGroup1[0], kUpgradeGroup2[0]})
    if (!has_row(db, "SELECT 1 FROM pragma_table_info('students') WHERE name = ?1 COLLATE NOCASE",
                 created_name(first)))
      return false;
  return count_rows(db, "users") > 0 && count_rows(db, "courses") > 0;
}

// Seeds the accounts and courses of an empty database inside the caller's transaction.
void seed(engine::Connection& db, const FirstRunSettings& settings) {
  if (count_rows(db, "users") == 0) {
    // There is no built-in password: seeding needs the ones the operator gave at first run.
    if (settings.admin_password.empty() || settings.teacher_password.empty())
      throw Error("The initial passwords of \"admin\" and \"teacher\" are needed to create the accounts.");
    engine::Statement insert(db, "INSERT INTO users (username, password, role) VALUES (?, ?, ?)");
    const std::pair<const char*, const std::string*> accounts[] = {{"admin", &settings.admin_password},
                                                                   {"teacher", &settings.teacher_password}};
    for (const auto& [name, password] : accounts) {
      insert.bind(1, name);
      insert.bind(2, password_hash(*password));
      insert.bind(3, name);
      insert.exec();
    }
  }
  if (count_rows(db, "courses") == 0) {
    engine::Statement insert(db, "INSERT INTO courses (course_name) VALUES (?)");
    for (const char* course : kDefaultCourses) {
      insert.bind(1, course);
      insert.exec();
    }
  }
}

}  // namespace

void open_database_file() {
  engine::Lease db = engine::connect();
  // Opening reads nothing yet: the first read is what finds a file that is no database, and what rolls
  // back a journal that a killed writer left (the connection may write whenever the file allows it).
  // On the server, connecting is the test.
  if (db->kind() == engine::Kind::file) count_rows(*db, "sqlite_master");
}

bool needs_first_run() {
  if (engine::chosen_kind() == engine::Kind::file && !std::filesystem::exists(kDatabaseFile)) return true;
  engine::Lease db = engine::connect();
  if (db->kind() == engine::Kind::server) {
    if (!server_has_table(*db, "users")) return true;
  } else if (!find_table(engine::file_handle(*db), "users")) {
    return true;
  }
  return count_rows(*db, "users") == 0;
}

void make_file_tables(engine::Connection& db) {
  for (const char* sql : kCreateBefore) db.exec(sql);
  for (const char* sql : kCreateAfter) db.exec(sql);
}

void make_file_indexes(engine::Connection& db) {
  for (const char* sql : kIndexes) db.exec(sql);
}

void init_db(const FirstRunSettings& settings) {
  if (engine::chosen_kind() == engine::Kind::server) {
    // Tables, upgrades and seeding in one writer's transaction: two desks starting at once take turns,
    // and the second finds everything made.
    engine::write_transaction([&](engine::Connection& db) {
      engine::make_server_schema(db);
      seed(db, settings);
    });
    return;
  }
  {
    engine::Lease db = engine::connect();
    // A complete database is left untouched, so that a write-protected one still starts.
    if (complete(*db)) return;
    for (const char* sql : kCreateBefore) db->exec(sql);
    run_group(*db, kUpgradeGroup1);
    run_group(*db, kUpgradeGroup2);
    for (const char* sql : kCreateAfter) db->exec(sql);
    for (const char* sql : kIndexes) db->exec(sql);
  }
  engine::write_transaction([&](engine::Connection& db) { seed(db, settings); });
}

}  // namespace store
