#pragma once
// Direct reads and writes of the test's database, for setting up states no operation makes and for
// checking what was stored.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/connection.h"
#include "store/students.h"
#include "tests/support/records.h"

namespace testsupport {

// Runs one or more statements on a connection of their own.
inline void run_sql(const std::string& sql) {
  SQLite::Database db = store::get_connection();
  db.exec(sql);
}

inline std::int64_t count_rows(const std::string& table) {
  SQLite::Database db = store::get_connection();
  return db.execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
}

// The rows of `table` that belong to the student.
inline std::int64_t count_rows(const std::string& table, const std::string& reg_no) {
  SQLite::Database db = store::get_connection();
  SQLite::Statement q(db, "SELECT COUNT(*) FROM " + table + " WHERE reg_no = ?");
  q.bind(1, reg_no);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Registers the fully filled sample student; fails the test when the store refuses.
inline void add_student(const std::string& reg_no, const std::string& name,
                        const std::string& course = "Arts") {
  ASSERT_TRUE(store::register_student(sample_student(reg_no, name, course)).ok) << reg_no;
}

}  // namespace testsupport
