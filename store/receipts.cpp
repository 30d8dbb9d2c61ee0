/*
 * Stores receipts together with the fee entries they give rise to, and reads them back by number,
 * as a list, or as the next number to offer. A save checks its own figures first, then does the
 * checks against stored data and the writes inside one write transaction, so the dues it compares
 * cannot shift before the rows go in. The fee entries are inserted ahead of the receipt because
 * the receipt row carries their invoice numbers.
 */
#include "store/receipts.h"

#include <cmath>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/engine/engine.h"
#include "store/fee_inserts.h"
#include "store/fees.h"

namespace store {
namespace {

// The order is binding: save_receipt binds its 19 values and get_receipt reads its cells by
// position, so a column added or moved here must change in both, along with the placeholders.
constexpr const char* kReceiptColumns =
    "receipt_no, receipt_date, reg_no, student_name, course, symbol_no, dues_particulars, total_dues, "
    "discount, net_payable, received, balance, month, pay_method, particulars, paid_invoice_no, "
    "discount_invoice_no, saved_by, saved_at";

// Dues compared in whole paisa, as the tab shows them: the same figure read twice may differ in its
// last bits only if it was summed in another order, never by a real payment.
long long paisa(double rupees) { return std::llround(rupees * 100.0); }

// What the student looks like inside the save's transaction.
struct StudentNow {
  std::string name;
  std::string course;
  std::string symbol_no;
  double dues = 0.0;
};

// The dues as Fee Collection computes them: the course's monthly fee (the default without a fee row) minus
// every "Paid" entry of the student.
std::optional<StudentNow> read_student(engine::Connection& db, const std::string& reg_no) {
  // Only "Paid" rows lower the dues: with a fee of 5000, 3000 paid and 500 discounted, the result
  // is 2000. It goes negative once payments exceed one monthly fee.
  engine::Statement q(db,
                      "SELECT s.student_name, s.course, s.symbol_no, "
                      "COALESCE((SELECT monthly_fee FROM course_fees WHERE course_name = s.course), ?2) - "
                      "COALESCE((SELECT SUM(amount) FROM fees WHERE reg_no = s.reg_no AND status = 'Paid'), "
                      "0.0) "
                      "FROM students s WHERE s.reg_no = ?1");
  q.bind(1, reg_no);
  q.bind(2, kDefaultMonthlyFee);
  if (!q.step()) return std::nullopt;
  engine::Cells cells(q);
  // Braces evaluate left to right, so the cells are taken in the order of the SELECT; the dues
  // come last.
  StudentNow now{cells.text(), cells.text(), cells.text()};
  now.dues = cells.real();
  return now;
}

bool number_taken(engine::Connection& db, const std::string& receipt_no) {
  engine::Statement q(db, "SELECT 1 FROM receipts WHERE receipt_no = ?");
  q.bind(1, receipt_no);
  return q.step();
}

void bind_optional(engine::Statement& statement, int index, const std::optional<std::int64_t>& value) {
  if (value)
    statement.bind(index, *value);
  else
    statement.bind(index);
}

ReceiptSaveResult refused(ReceiptSaveStatus status, std::string message, const std::string& receipt_no,
                          double current_dues = 0.0) {
  return {status, std::move(message), receipt_no, current_dues, std::nullopt, std::nullopt};
}

// A cell that holds no integer, NULL included, reads as no invoice number.
std::optional<std::int64_t> optional_whole(const Value& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return *whole;
  return std::nullopt;
}

// "0099" -> "100": decimal digits of any length, plus one.
std::string plus_one(const std::string& digits) {
  // Leading zeros go first. For "000" or an empty string nothing remains, the loop is skipped and
  // the result is "1".
  std::string out = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  // Carries from the right: "199" becomes "190", then "100", then "200". When each digit was a 9
  // the loop runs out and the 1 is put in front.
  for (std::size_t i = out.size(); i-- > 0;) {
    if (out[i] != '9') {
      ++out[i];
      return out;
    }
    out[i] = '0';
  }
  return "1" + out;
}

}  // namespace

ReceiptSaveResult save_receipt(const NewReceipt& in) {
  const std::string number = common::trim(in.receipt_no);
  if (number.empty()) return refused(ReceiptSaveStatus::no_number, "Please enter a receipt number.", number);
  // Has to precede the use of paisa, since llround gives no defined result for infinity or NaN.
  for (const double amount :
       {in.loaded_dues, in.total_dues, in.discount, in.net_payable, in.received, in.balance})
    if (!std::isfinite(amount))
      return refused(ReceiptSaveStatus::not_a_number, "An amount of the receipt is not a number.", number);
  // A negative amount counts as absent: received -50 with discount 0 is refused, while received
  // -50 with discount 10 goes on and stores a discount entry alone.
  if (!(in.received > 0) && !(in.discount > 0))
    return refused(ReceiptSaveStatus::nothing_to_store,
                   "Receipt " + number + " records neither a payment nor a discount: nothing was stored.",
                   number);

  // One reading of the clock: the entries' day is the day of the saving time.
  const common::LocalDateTime moment = common::now_local();
  const std::string today = common::date_text(moment.date);
  const std::string saved_at = common::date_time_24h(moment);

  // Refusals are returned before the first insert, so they leave nothing behind; a failure after
  // that point must throw, so that entries already inserted are rolled back.
  return engine::write_transaction([&](engine::Connection& db) -> ReceiptSaveResult {
    if (number_taken(db, number))
      return refused(ReceiptSaveStatus::number_exists, "Receipt " + number + " exists already.", number);
    const std::optional<StudentNow> student = read_student(db, in.reg_no);
    if (!student)
      return refused(ReceiptSaveStatus::student_missing,
                     "No student is registered as " + in.reg_no + ": nothing was stored.", number);
    // Loaded dues of 1500.004 against 1500.00 both round to 150000 and pass; 1500.01 gives 150001
    // and is refused.
    if (paisa(student->dues) != paisa(in.loaded_dues))
      return refused(ReceiptSaveStatus::dues_changed,
                     "Another payment for " + in.reg_no + " was recorded since it was loaded: dues are now " +
                         common::two_decimals(student->dues) + ". Reload the student?",
                     number, student->dues);

    std::vector<NewFeeEntry> entries;
    if (in.received > 0)
      entries.push_back({in.reg_no, in.received, "Fee Payment (Rcpt: " + number + ")", today, "Paid"});
    if (in.discount > 0) entries.push_back({in.reg_no, in.discount, "Discount Granted", today, "Discount"});
    const std::vector<std::int64_t> invoices = insert_fee_entries(db, entries);
    // The invoice numbers are taken in the order the entries were pushed, under the same two
    // conditions. With a discount only, invoices[0] is the discount's number, which is why a
    // running index is used instead of fixed places.
    std::optional<std::int64_t> paid;
    std::optional<std::int64_t> discounted;
    std::size_t next = 0;
    if (in.received > 0) paid = invoices[next++];
    if (in.discount > 0) discounted = invoices[next++];

    engine::Statement insert(db, std::string("INSERT INTO receipts (") + kReceiptColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int i = 0;
    insert.bind(++i, number);
    insert.bind(++i, in.receipt_date);
    insert.bind(++i, in.reg_no);
    // Name, course and symbol number come from the row read in this transaction, as NewReceipt
    // does not carry them.
    insert.bind(++i, student->name);
    insert.bind(++i, student->course);
    insert.bind(++i, student->symbol_no);
    insert.bind(++i, in.dues_particulars);
    for (const double amount : {in.total_dues, in.discount, in.net_payable, in.received, in.balance})
      insert.bind(++i, amount);
    insert.bind(++i, in.month);
    insert.bind(++i, in.pay_method);
    insert.bind(++i, in.particulars);
    // An absent invoice number still uses up its position, which keeps the values after it aligned
    // with their columns.
    bind_optional(insert, ++i, paid);
    bind_optional(insert, ++i, discounted);
    insert.bind(++i, in.saved_by);
    insert.bind(++i, saved_at);
    // The key refuses a number that the check above cannot have missed inside the write lock; should
    // it ever, the fee entries go with the rollback.
    if (!engine::exec_unless_refused(insert)) throw Error("Receipt " + number + " exists already.");

    // Follows the rule of read_student, where a discount does not reduce the dues: from 2000,
    // receiving 1500 with a discount of 500 leaves 500, not 0.
    double dues_after = student->dues;
    if (paid) dues_after -= in.received;
    return {ReceiptSaveStatus::saved, "Receipt " + number + " saved.", number, dues_after, paid, discounted};
  });
}

// The number is only a proposal and nothing reserves it. Two callers can be given the same one;
// the save that comes second is then refused as number_exists.
std::string next_receipt_number() {
  // Comparing stripped text by length and then by digits avoids converting to an integer, so long
  // numbers cannot overflow. Without the length, "99" would sort above "100".
  engine::Lease db = engine::connect();
  // The largest by value: more significant digits first, then the digits themselves.
  engine::Statement q(
      *db,
      "SELECT receipt_no FROM receipts WHERE receipt_no <> '' AND receipt_no NOT GLOB '*[^0-9]*' "
      "ORDER BY length(ltrim(receipt_no, '0')) DESC, ltrim(receipt_no, '0') DESC LIMIT 1");
  if (!q.step()) return kFirstReceiptNumber;
  return plus_one(engine::Cells(q).text());
}

std::optional<Receipt> get_receipt(const std::string& receipt_no) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, std::string("SELECT ") + kReceiptColumns + " FROM receipts WHERE receipt_no = ?");
  q.bind(1, receipt_no);
  if (!q.step()) return std::nullopt;
  engine::Cells cells(q);
  Receipt r;
  r.receipt_no = cells.text();
  r.receipt_date = cells.text();
  r.reg_no = cells.text();
  r.student_name = cells.text();
  r.course = cells.text();
  r.symbol_no = cells.text();
  r.dues_particulars = cells.text();
  r.total_dues = cells.real();
  r.discount = cells.real();
  r.net_payable = cells.real();
  r.received = cells.real();
  r.balance = cells.real();
  r.month = cells.text();
  r.pay_method = cells.text();
  r.particulars = cells.text();
  r.paid_invoice_no = optional_whole(cells.value());
  r.discount_invoice_no = optional_whole(cells.value());
  r.saved_by = cells.text();
  r.saved_at = cells.text();
  return r;
}

std::vector<ReceiptListingRow> get_all_receipts() {
  engine::Lease db = engine::connect();
  // saved_at has a fixed width with the year first, so sorting it as text sorts it by time.
  engine::Statement q(*db,
                      "SELECT receipt_no, receipt_date, reg_no, student_name, received, discount, saved_by "
                      "FROM receipts ORDER BY saved_at DESC, rowid DESC");
  std::vector<ReceiptListingRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    // As in read_student, the braces fix the reading order, so the fields must stay in the order
    // of the SELECT.
    rows.push_back(
        {cells.text(), cells.text(), cells.text(), cells.text(), cells.real(), cells.real(), cells.text()});
  }
  return rows;
}

}  // namespace store
