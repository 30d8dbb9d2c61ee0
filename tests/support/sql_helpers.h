#pragma once
// Direct reads and writes of the test's database, for setting up states no operation makes and for
// checking what was stored.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/students.h"
#include "tests/support/records.h"

namespace testsupport {

// Runs one or more statements, in the engine's own SQL, on the store the test uses (the file, or the
// server orvinta.ini names).
inline void run_sql(const std::string& sql) { store::engine::connect()->exec(sql); }

// The first cell of a query on the test's store, in SQLite's spelling.
inline store::Value query_value(const std::string& sql) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(*db, sql);
  if (!q.step()) return {};
  return q.column(0);
}

// Makes every `event` ("INSERT", "UPDATE", "DELETE") on `table` whose row meets `when` fail with
// `message`, the failed statement undone, on either engine. The file reports it as a constraint
// refusal (a trigger's RAISE), the server as a failure of its own kind.
inline void refuse_rows(const std::string& event, const std::string& table, const std::string& when,
                        const std::string& message) {
  store::engine::Lease db = store::engine::connect();
  const std::string name = "refuse_" + event + "_" + table;
  if (db->kind() == store::engine::Kind::server)
    db->exec("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + when +
             " THEN RAISE EXCEPTION '" + message + "'; END IF; RETURN NEW; END $$; CREATE TRIGGER " + name +
             " BEFORE " + event + " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
  else
    db->exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " WHEN " + when +
             " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
}

inline std::int64_t count_rows(const std::string& table) {
  return std::get<std::int64_t>(query_value("SELECT COUNT(*) FROM " + table));
}

// The rows of `table` that belong to the student.
inline std::int64_t count_rows(const std::string& table, const std::string& reg_no) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(*db, "SELECT COUNT(*) FROM " + table + " WHERE reg_no = ?");
  q.bind(1, reg_no);
  q.step();
  return store::engine::Cells(q).whole();
}

// Registers the fully filled sample student; fails the test when the store refuses.
inline void add_student(const std::string& reg_no, const std::string& name,
                        const std::string& course = "Arts") {
  ASSERT_TRUE(store::register_student(sample_student(reg_no, name, course)).ok) << reg_no;
}

// A stored fee entry as the table holds it; the amount as the engine reads it back.
struct StoredFee {
  std::string reg_no;
  double amount = 0.0;
  std::string description;
  std::string date;
  std::string status;
  bool operator==(const StoredFee&) const = default;
};

inline void PrintTo(const StoredFee& f, std::ostream* out) {
  *out << "{'" << f.reg_no << "', " << f.amount << ", '" << f.description << "', '" << f.date << "', '"
       << f.status << "'}";
}

// Every fee entry in invoice number order (a null description reads as empty).
inline std::vector<StoredFee> stored_fees() {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(
      *db, "SELECT reg_no, amount, description, date, status FROM fees ORDER BY invoice_no");
  std::vector<StoredFee> fees;
  while (q.step()) {
    store::engine::Cells cells(q);
    fees.push_back({cells.text(), cells.real(), cells.text(), cells.text(), cells.text()});
  }
  return fees;
}

// Every table of a database file with its rows in storage order, cells as text ("NULL" for null).
inline std::map<std::string, std::vector<std::string>> snapshot(
    const std::string& file = store::kDatabaseFile) {
  if (file == store::kDatabaseFile && store::engine::chosen_kind() == store::engine::Kind::server) {
    // The server's tables the same way, in insertion order; the insertion-order column itself is left
    // out, as the file's rowid is.
    store::engine::Lease server = store::engine::connect();
    std::vector<std::string> tables;
    store::engine::Statement names(
        *server, "SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    while (names.step()) tables.push_back(store::engine::Cells(names).text());
    std::map<std::string, std::vector<std::string>> all;
    for (const std::string& table : tables) {
      auto& rows = all[table];
      store::engine::Statement q(*server, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
      while (q.step()) {
        std::string row;
        store::engine::Cells cells(q);
        for (int c = 0; c < q.column_count(); ++c) {
          const std::string cell = cells.optional_text().value_or("NULL");
          if (q.column_name(c) != "row_id") row += cell + "|";
        }
        rows.push_back(row);
      }
    }
    return all;
  }
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  std::vector<std::string> tables;
  SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (names.executeStep()) tables.push_back(names.getColumn(0).getString());
  std::map<std::string, std::vector<std::string>> all;
  for (const std::string& table : tables) {
    auto& rows = all[table];
    SQLite::Statement q(db, "SELECT * FROM \"" + table + "\"");
    while (q.executeStep()) {
      std::string row;
      for (int c = 0; c < q.getColumnCount(); ++c)
        row += (q.getColumn(c).isNull() ? "NULL" : q.getColumn(c).getString()) + "|";
      rows.push_back(row);
    }
  }
  return all;
}

}  // namespace testsupport
