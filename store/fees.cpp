#include "store/fees.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "store/columns_in_order.h"
#include "store/connection.h"
#include "store/fee_inserts.h"
#include "store/like_match.h"
#include "store/writes.h"

namespace store {
namespace {

// The planner would find each entry's student through the primary key's index and then the row;
// the covering index of names holds both in a tree that stays in the processor's caches at any size.
// A database whose index is missing (a script dropped the table since the start) is read without it.
constexpr const char* kListingColumns =
    "SELECT f.invoice_no, f.reg_no, s.student_name, f.amount, f.description, f.date, f.status "
    "FROM fees f JOIN students s INDEXED BY idx_students_reg_name ON s.reg_no = f.reg_no ";
constexpr const char* kListingColumnsWithoutIndex =
    "SELECT f.invoice_no, f.reg_no, s.student_name, f.amount, f.description, f.date, f.status "
    "FROM fees f JOIN students s ON s.reg_no = f.reg_no ";

// The listing statement with `rest` (its condition and order) appended.
SQLite::Statement listing(SQLite::Database& db, const std::string& rest) {
  try {
    return SQLite::Statement(db, kListingColumns + rest);
  } catch (const SQLite::Exception&) {
    return SQLite::Statement(db, kListingColumnsWithoutIndex + rest);
  }
}

std::vector<FeeListingRow> read_listing(SQLite::Statement& q, std::size_t expected = 0) {
  std::vector<FeeListingRow> rows;
  rows.reserve(expected);
  while (q.executeStep()) {
    ColumnsInOrder cells(q);
    rows.push_back({cells.whole(), cells.text(), cells.text(), cells.real(), cells.optional_text(),
                    cells.text(), cells.text()});
  }
  return rows;
}

double sum_of(const char* sql, const std::string* parameter) {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db, sql);
  if (parameter) q.bind(1, *parameter);
  q.executeStep();
  return q.getColumn(0).getDouble();
}

}  // namespace

Outcome add_fee(const std::string& reg_no, double amount, const std::string& description,
                const std::string& date, const std::string& status) {
  write_transaction([&](SQLite::Database& db) {
    SQLite::Statement insert(
        db, "INSERT INTO fees (reg_no, amount, description, date, status) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, reg_no);
    insert.bind(2, amount);
    insert.bind(3, description);
    insert.bind(4, date);
    insert.bind(5, status);
    insert.exec();
  });
  return {true, "Fee record added."};
}

std::vector<FeeListingRow> get_all_fees() {
  SQLite::Database db = get_connection();
  // Room for every entry at once: a large listing grown by doubling would be copied and its memory
  // taken from the system again several times over.
  SQLite::Statement count(db, "SELECT COUNT(*) FROM fees");
  count.executeStep();
  const auto entries = static_cast<std::size_t>(count.getColumn(0).getInt64());
  count.reset();
  SQLite::Statement q = listing(db, "ORDER BY f.invoice_no DESC");
  return read_listing(q, entries);
}

std::vector<FeeListingRow> get_fees_page(std::optional<std::int64_t> before, int limit) {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db, std::string(kListingColumns) + (before ? "WHERE f.invoice_no < ?1 " : "") +
                              "ORDER BY f.invoice_no DESC LIMIT ?2");
  if (before) q.bind(1, *before);
  q.bind(2, limit);
  return read_listing(q);
}

double get_student_total_paid(const std::string& reg_no) {
  return sum_of("SELECT COALESCE(SUM(amount), 0.0) FROM fees WHERE reg_no = ? AND status = 'Paid'", &reg_no);
}

Outcome upsert_course_fee(const std::string& course_name, double fee) {
  write_transaction([&](SQLite::Database& db) {
    // REPLACE removes the old row and inserts a new one, so the course moves to the end of storage order.
    SQLite::Statement upsert(db,
                             "INSERT OR REPLACE INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
    upsert.bind(1, course_name);
    upsert.bind(2, fee);
    upsert.exec();
  });
  return {true, "Fee for " + course_name + " updated."};
}

double get_course_fee(const std::string& course_name) {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db, "SELECT monthly_fee FROM course_fees WHERE course_name = ?");
  q.bind(1, course_name);
  if (!q.executeStep()) return kDefaultMonthlyFee;
  return q.getColumn(0).getDouble();
}

std::vector<CourseFeeRow> get_all_course_fees() {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db, "SELECT course_name, monthly_fee FROM course_fees ORDER BY rowid");
  std::vector<CourseFeeRow> rows;
  while (q.executeStep()) {
    ColumnsInOrder cells(q);
    rows.push_back({cells.text(), cells.real()});
  }
  return rows;
}

Outcome add_course(const std::string& name) {
  return write_transaction([&](SQLite::Database& db) -> Outcome {
    SQLite::Statement insert(db, "INSERT INTO courses (course_name) VALUES (?)");
    insert.bind(1, name);
    if (!exec_unless_refused(insert)) return {false, "Course already exists."};
    return {true, "Course added."};
  });
}

Outcome delete_course(const std::string& name) {
  write_transaction([&](SQLite::Database& db) {
    SQLite::Statement remove(db, "DELETE FROM courses WHERE course_name = ?");
    remove.bind(1, name);
    remove.exec();
  });
  return {true, "Course deleted."};
}

std::vector<std::string> get_all_courses() {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db, "SELECT course_name FROM courses ORDER BY course_name");
  std::vector<std::string> names;
  while (q.executeStep()) names.push_back(q.getColumn(0).getString());
  return names;
}

std::vector<DefaulterRow> get_fee_defaulters() {
  SQLite::Database db = get_connection();
  // COALESCE keeps the engine's types: whole 0 without "Paid" entries, whole 1500 without a fee row.
  // Ties in shortfall are left in storage order, which keeps the list stable between visits.
  SQLite::Statement q(
      db,
      "SELECT reg_no, student_name, course, paid, fee FROM ("
      "SELECT s.rowid AS stored, s.reg_no, s.student_name, s.course, COALESCE(p.total, 0) AS paid, "
      "COALESCE(c.monthly_fee, 1500) AS fee "
      "FROM students s "
      "LEFT JOIN (SELECT reg_no, SUM(amount) AS total FROM fees WHERE status = 'Paid' "
      "GROUP BY reg_no) p ON p.reg_no = s.reg_no "
      "LEFT JOIN course_fees c ON c.course_name = s.course) "
      "WHERE paid < fee ORDER BY fee - paid DESC, stored LIMIT 20");
  std::vector<DefaulterRow> rows;
  while (q.executeStep()) {
    ColumnsInOrder cells(q);
    rows.push_back({cells.text(), cells.text(), cells.text(), cells.value(), cells.value()});
  }
  return rows;
}

std::vector<TransactionRow> get_all_fee_transactions() {
  SQLite::Database db = get_connection();
  SQLite::Statement q(
      db,
      "SELECT f.invoice_no, s.student_name, s.course, f.amount, f.description, f.date, f.status "
      "FROM fees f JOIN students s ON s.reg_no = f.reg_no "
      "ORDER BY f.date DESC, f.invoice_no DESC LIMIT 50");
  std::vector<TransactionRow> rows;
  while (q.executeStep()) {
    ColumnsInOrder cells(q);
    rows.push_back({cells.whole(), cells.text(), cells.text(), cells.real(), cells.optional_text(),
                    cells.text(), cells.text()});
  }
  return rows;
}

double get_total_discount() {
  // In storage order: the index by status would add the amounts student by student, and a sum of
  // decimals can differ in its last bits with the order.
  return sum_of("SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Discount'", nullptr);
}

std::optional<InvoiceDetail> get_invoice_details(std::int64_t invoice_no) {
  SQLite::Database db = get_connection();
  SQLite::Statement q(db,
                      "SELECT f.invoice_no, f.reg_no, s.student_name, s.course, s.symbol_no, f.amount, "
                      "f.description, f.date, f.status, s.address, s.student_number "
                      "FROM fees f JOIN students s ON s.reg_no = f.reg_no WHERE f.invoice_no = ?");
  q.bind(1, invoice_no);
  if (!q.executeStep()) return std::nullopt;
  ColumnsInOrder cells(q);
  return InvoiceDetail{cells.whole(), cells.text(), cells.text(),          cells.text(),
                       cells.text(),  cells.real(), cells.optional_text(), cells.text(),
                       cells.text(),  cells.text(), cells.text()};
}

std::vector<FeeListingRow> search_invoices(const std::string& query) {
  if (query.empty()) return get_all_fees();
  SQLite::Database db = get_connection();
  const std::string pattern = "%" + query + "%";
  SQLite::Statement q =
      listing(db, "WHERE " + like_condition(db, "CAST(f.invoice_no AS TEXT)", "?1", pattern) + " OR " +
                      like_condition(db, "f.reg_no", "?1", pattern) + " OR " +
                      like_condition(db, "s.student_name", "?1", pattern) + " ORDER BY f.invoice_no DESC");
  q.bind(1, pattern);
  return read_listing(q);
}

std::vector<FeeListingRow> search_invoices_page(const std::string& query, std::int64_t below,
                                                std::size_t limit) {
  SQLite::Database db = get_connection();
  const std::string pattern = "%" + query + "%";
  // Walks the invoice numbers downwards from `below` and stops at `limit` matches.
  std::string rest = "WHERE f.invoice_no < ?2 ";
  if (!query.empty())
    rest += "AND (" + like_condition(db, "CAST(f.invoice_no AS TEXT)", "?1", pattern) + " OR " +
            like_condition(db, "f.reg_no", "?1", pattern) + " OR " +
            like_condition(db, "s.student_name", "?1", pattern) + ") ";
  rest += "ORDER BY f.invoice_no DESC LIMIT ?3";
  SQLite::Statement q = listing(db, rest);
  if (!query.empty()) q.bind(1, pattern);
  q.bind(2, below);
  q.bind(3, static_cast<std::int64_t>(limit));
  return read_listing(q, std::min<std::size_t>(limit, 10000));
}

std::vector<std::int64_t> insert_fee_entries(SQLite::Database& db, const std::vector<NewFeeEntry>& entries) {
  std::vector<std::int64_t> numbers;
  numbers.reserve(entries.size());
  SQLite::Statement insert(
      db, "INSERT INTO fees (reg_no, amount, description, date, status) VALUES (?, ?, ?, ?, ?)");
  for (const NewFeeEntry& entry : entries) {
    insert.bind(1, entry.reg_no);
    insert.bind(2, entry.amount);
    insert.bind(3, entry.description);
    insert.bind(4, entry.date);
    insert.bind(5, entry.status);
    insert.exec();
    insert.reset();
    numbers.push_back(db.getLastInsertRowid());
  }
  return numbers;
}

Outcome add_fees(const std::vector<NewFeeEntry>& entries) {
  // A throw before the commit rolls every entry back.
  write_transaction([&](SQLite::Database& db) { insert_fee_entries(db, entries); });
  return {true, "Fee record added."};
}

}  // namespace store
