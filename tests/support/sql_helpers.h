#pragma once
// Direct reads and writes of the test database, for arranging a case and checking what was
// stored without going through the operation under test.

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "store/connection.h"

namespace testsupport {

inline void run_sql(const std::string& sql) {
  SQLite::Database db = store::get_connection();
  db.exec(sql);
}

// Rows of `table`, or only those of one student when `reg_no` is given.
inline long long count_rows(const std::string& table, const std::string& reg_no = {}) {
  SQLite::Database db = store::get_connection();
  SQLite::Statement q(db, "SELECT COUNT(*) FROM " + table + (reg_no.empty() ? "" : " WHERE reg_no = ?"));
  if (!reg_no.empty()) q.bind(1, reg_no);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

}  // namespace testsupport
