#include "store/fees.h"

#include <algorithm>

#include "store/engine/engine.h"
#include "store/fee_inserts.h"
#include "store/like_match.h"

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
engine::Statement listing(engine::Connection& db, const std::string& rest) {
  try {
    return engine::Statement(db, kListingColumns + rest);
  } catch (const engine::Failure& failure) {
    if (failure.connection_lost()) throw;
    return engine::Statement(db, kListingColumnsWithoutIndex + rest);
  }
}

std::vector<FeeListingRow> read_listing(engine::Statement& q, std::size_t expected = 0) {
  std::vector<FeeListingRow> rows;
  rows.reserve(expected);
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.whole(), cells.text(), cells.text(), cells.real(), cells.optional_text(),
                    cells.text(), cells.text()});
  }
  return rows;
}

double sum_of(const char* sql, const std::string* parameter) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, sql);
  if (parameter) q.bind(1, *parameter);
  q.step();
  return engine::Cells(q).real();
}

}  // namespace

Outcome add_fee(const std::string& reg_no, double amount, const std::string& description,
                const std::string& date, const std::string& status) {
  return add_fees({{reg_no, amount, description, date, status}});
}

std::vector<FeeListingRow> get_all_fees() {
  engine::Lease db = engine::connect();
  // Room for every entry at once: a large listing grown by doubling would be copied and its memory
  // taken from the system again several times over.
  engine::Statement count(*db, "SELECT COUNT(*) FROM fees");
  count.step();
  const auto entries = static_cast<std::size_t>(engine::Cells(count).whole());
  count.reset();
  engine::Statement q = listing(*db, "ORDER BY f.invoice_no DESC");
  return read_listing(q, entries);
}

std::vector<FeeListingRow> get_fees_page(std::optional<std::int64_t> before, int limit,
                                         ReadSession* session) {
  engine::Lease db = engine::connect(session);
  // Numbered without gaps: the server must know the type of every parameter it is given.
  engine::Statement q = listing(*db, before ? "WHERE f.invoice_no < ?1 ORDER BY f.invoice_no DESC LIMIT ?2"
                                            : "ORDER BY f.invoice_no DESC LIMIT ?1");
  if (before) q.bind(1, *before);
  q.bind(before ? 2 : 1, limit);
  return read_listing(q);
}

double get_student_total_paid(const std::string& reg_no) {
  return sum_of("SELECT COALESCE(SUM(amount), 0.0) FROM fees WHERE reg_no = ? AND status = 'Paid'", &reg_no);
}

Outcome upsert_course_fee(const std::string& course_name, double fee) {
  engine::write_transaction([&](engine::Connection& db) {
    // REPLACE removes the old row and inserts a new one, so the course moves to the end of storage order.
    engine::Statement upsert(db,
                             "INSERT OR REPLACE INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
    upsert.bind(1, course_name);
    upsert.bind(2, fee);
    upsert.exec();
  });
  return {true, "Fee for " + course_name + " updated."};
}

double get_course_fee(const std::string& course_name) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT monthly_fee FROM course_fees WHERE course_name = ?");
  q.bind(1, course_name);
  if (!q.step()) return kDefaultMonthlyFee;
  return engine::Cells(q).real();
}

std::vector<CourseFeeRow> get_all_course_fees() {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT course_name, monthly_fee FROM course_fees ORDER BY rowid");
  std::vector<CourseFeeRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.real()});
  }
  return rows;
}

Outcome add_course(const std::string& name) {
  return engine::write_transaction([&](engine::Connection& db) -> Outcome {
    engine::Statement insert(db, "INSERT INTO courses (course_name) VALUES (?)");
    insert.bind(1, name);
    if (!engine::exec_unless_refused(insert)) return {false, "Course already exists."};
    return {true, "Course added."};
  });
}

Outcome delete_course(const std::string& name) {
  engine::write_transaction([&](engine::Connection& db) {
    engine::Statement remove(db, "DELETE FROM courses WHERE course_name = ?");
    remove.bind(1, name);
    remove.exec();
  });
  return {true, "Course deleted."};
}

std::vector<std::string> get_all_courses() {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT course_name FROM courses ORDER BY course_name");
  std::vector<std::string> names;
  while (q.step()) names.push_back(engine::Cells(q).text());
  return names;
}

std::vector<DefaulterRow> get_fee_defaulters() {
  engine::Lease db = engine::connect();
  // The nullable sum and fee are read as stored and their defaults applied here: COALESCE would give
  // them one type for the column on the server, where the file keeps a whole 0 and a whole 1500.
  // Ties in shortfall are left in storage order, which keeps the list stable between visits.
  engine::Statement q(*db,
                      "SELECT reg_no, student_name, course, total, monthly_fee FROM ("
                      "SELECT s.rowid AS stored, s.reg_no, s.student_name, s.course, p.total, c.monthly_fee "
                      "FROM students s "
                      "LEFT JOIN (SELECT reg_no, SUM(amount) AS total FROM fees WHERE status = 'Paid' "
                      "GROUP BY reg_no) p ON p.reg_no = s.reg_no "
                      "LEFT JOIN course_fees c ON c.course_name = s.course) AS owing "
                      "WHERE COALESCE(total, 0.0) < COALESCE(monthly_fee, ?1) "
                      "ORDER BY COALESCE(monthly_fee, ?1) - COALESCE(total, 0.0) DESC, stored LIMIT 20");
  q.bind(1, kDefaultMonthlyFee);
  const auto or_default = [](Value cell, std::int64_t otherwise) {
    return std::holds_alternative<std::monostate>(cell) ? Value(otherwise) : cell;
  };
  std::vector<DefaulterRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    DefaulterRow row{cells.text(), cells.text(), cells.text(), {}, {}};
    row.paid = or_default(cells.value(), 0);
    row.fee = or_default(cells.value(), static_cast<std::int64_t>(kDefaultMonthlyFee));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TransactionRow> get_all_fee_transactions() {
  engine::Lease db = engine::connect();
  engine::Statement q(
      *db,
      "SELECT f.invoice_no, s.student_name, s.course, f.amount, f.description, f.date, f.status "
      "FROM fees f JOIN students s ON s.reg_no = f.reg_no "
      "ORDER BY f.date DESC, f.invoice_no DESC LIMIT 50");
  std::vector<TransactionRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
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
  engine::Lease db = engine::connect();
  engine::Statement q(*db,
                      "SELECT f.invoice_no, f.reg_no, s.student_name, s.course, s.symbol_no, f.amount, "
                      "f.description, f.date, f.status, s.address, s.student_number "
                      "FROM fees f JOIN students s ON s.reg_no = f.reg_no WHERE f.invoice_no = ?");
  q.bind(1, invoice_no);
  if (!q.step()) return std::nullopt;
  engine::Cells cells(q);
  return InvoiceDetail{cells.whole(), cells.text(), cells.text(),          cells.text(),
                       cells.text(),  cells.real(), cells.optional_text(), cells.text(),
                       cells.text(),  cells.text(), cells.text()};
}

std::vector<FeeListingRow> search_invoices(const std::string& query) {
  if (query.empty()) return get_all_fees();
  engine::Lease db = engine::connect();
  const std::string pattern = "%" + query + "%";
  engine::Statement q =
      listing(*db, "WHERE " + like_condition(*db, "CAST(f.invoice_no AS TEXT)", "?1", pattern) + " OR " +
                       like_condition(*db, "f.reg_no", "?1", pattern) + " OR " +
                       like_condition(*db, "s.student_name", "?1", pattern) + " ORDER BY f.invoice_no DESC");
  q.bind(1, pattern);
  return read_listing(q);
}

std::vector<FeeListingRow> search_invoices_page(const std::string& query, std::int64_t below,
                                                std::size_t limit, ReadSession* session) {
  engine::Lease db = engine::connect(session);
  const std::string pattern = "%" + query + "%";
  // Walks the invoice numbers downwards from `below` and stops at `limit` matches. Parameters are
  // numbered without gaps: the server must know the type of every one it is given.
  std::string rest = "WHERE f.invoice_no < ?1 ";
  if (!query.empty())
    rest += "AND (" + like_condition(*db, "CAST(f.invoice_no AS TEXT)", "?3", pattern) + " OR " +
            like_condition(*db, "f.reg_no", "?3", pattern) + " OR " +
            like_condition(*db, "s.student_name", "?3", pattern) + ") ";
  rest += "ORDER BY f.invoice_no DESC LIMIT ?2";
  engine::Statement q = listing(*db, rest);
  q.bind(1, below);
  q.bind(2, static_cast<std::int64_t>(limit));
  if (!query.empty()) q.bind(3, pattern);
  return read_listing(q, std::min<std::size_t>(limit, 10000));
}

std::vector<std::int64_t> insert_fee_entries(engine::Connection& db,
                                             const std::vector<NewFeeEntry>& entries) {
  std::vector<std::int64_t> numbers;
  numbers.reserve(entries.size());
  engine::Statement insert(
      db,
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES (?, ?, ?, ?, ?) "
      "RETURNING invoice_no");
  for (const NewFeeEntry& entry : entries) {
    insert.reset();
    insert.bind(1, entry.reg_no);
    insert.bind(2, entry.amount);
    insert.bind(3, entry.description);
    insert.bind(4, entry.date);
    insert.bind(5, entry.status);
    if (!insert.step()) throw Error("The fee entry was not stored.");
    numbers.push_back(engine::Cells(insert).whole());
  }
  insert.reset();
  return numbers;
}

Outcome add_fees(const std::vector<NewFeeEntry>& entries) {
  // A throw before the commit rolls every entry back.
  engine::write_transaction([&](engine::Connection& db) { insert_fee_entries(db, entries); });
  return {true, "Fee record added."};
}

}  // namespace store
