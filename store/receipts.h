#pragma once
// The receipt register: every receipt saved at Fee Collection, with the figures it was printed with,
// so that it can be reprinted byte for byte and found again ("did this parent pay in Shrawan?").
//
// For the Fee Collection tab:
//   1. Pre-fill Receipt # with next_receipt_number().
//   2. When a student is loaded, keep the dues shown (course fee minus "Paid" total) as loaded_dues.
//   3. SAVE RECEIPT: save_receipt(NewReceipt{...}) and act on result.status:
//        saved             the receipt and its fee entries are stored; reload the student, empty
//                          Received and Discount, advance Receipt # with next_receipt_number();
//        number_exists     "Receipt {n} exists already." (result.message); nothing stored;
//        dues_changed      ask result.message, "Another payment for {reg_no} was recorded since it
//                          was loaded: dues are now {x}. Reload the student?"; nothing stored;
//        student_missing, nothing_to_store, no_number, not_a_number: show result.message; nothing
//                          stored.
//      Database failures (a lock held past the 5 s wait, a full disk) are thrown (std::exception,
//      with the engine's text) and store nothing.
//   4. PRINT after a save / REPRINT: get_receipt(number), then build the receipt document as
//        receipt_no, date = receipt_date, reg_no, student_name, course, symbol_no as stored;
//        one dues line {dues_particulars, two_decimals(balance)};
//        total_dues, discount, net_payable, received, balance each as two_decimals(...).
//      The first print after a save and every reprint are then the same bytes.
// Billing History's reprints list get_all_receipts().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace store {

// The number of the first receipt of a register that holds no all-digit number.
inline constexpr const char* kFirstReceiptNumber = "7165";

// What SAVE RECEIPT hands the store. Amounts are rupees as the tab computed them, stored as given
// (Net Payable and Balance are not computed again). An entry is stored for Received and for Discount
// only when it is above 0, as SAVE RECEIPT always did; a negative one is kept on the receipt alone.
struct NewReceipt {
  std::string receipt_no;    // surrounding blanks are removed; must not be empty then
  std::string receipt_date;  // the date printed on the receipt, as typed (the Date entry)
  std::string reg_no;        // the loaded student's exact registration number
  // The dues (monthly fee minus every "Paid" entry) the tab showed when it loaded the student. The
  // store reads them again inside its transaction and refuses the save when they differ by a paisa
  // or more: another payment (or a new course fee) came in meanwhile.
  double loaded_dues = 0.0;
  double total_dues = 0.0;
  double discount = 0.0;
  double net_payable = 0.0;
  double received = 0.0;
  double balance = 0.0;
  std::string month;             // as chosen; empty when none was
  std::string pay_method;        // as chosen; empty when none was
  std::string particulars;       // the Particulars entry as typed
  std::string dues_particulars;  // the dues row's Particulars as shown, "Monthly Fee ({course})"
  std::string saved_by;          // the signed-in user
};

// One receipt of the register, every column.
struct Receipt {
  std::string receipt_no;
  std::string receipt_date;
  std::string reg_no;
  // The student as read when the receipt was saved: a later change to the record leaves the
  // receipt as it was printed.
  std::string student_name;
  std::string course;
  std::string symbol_no;
  std::string dues_particulars;
  double total_dues = 0.0;
  double discount = 0.0;
  double net_payable = 0.0;
  double received = 0.0;
  double balance = 0.0;
  std::string month;
  std::string pay_method;
  std::string particulars;
  // The fee entries the receipt stored: its "Paid" entry (Received > 0) and its "Discount" entry
  // (Discount > 0); nothing where it stored none.
  std::optional<std::int64_t> paid_invoice_no;
  std::optional<std::int64_t> discount_invoice_no;
  std::string saved_by;
  std::string saved_at;  // local time of saving, "YYYY-MM-DD HH:MM:SS"
  friend bool operator==(const Receipt&, const Receipt&) = default;
};

enum class ReceiptSaveStatus {
  saved,
  number_exists,     // the number is in the register already
  dues_changed,      // the student's dues are no longer those loaded
  student_missing,   // no student has that registration number (any more)
  nothing_to_store,  // neither Received nor Discount is above 0
  no_number,         // the receipt number is empty or blank
  not_a_number,      // an amount is infinite or not a number
};

struct ReceiptSaveResult {
  ReceiptSaveStatus status = ReceiptSaveStatus::saved;
  // For the user: "Receipt {n} saved.", "Receipt {n} exists already.", the dues question, ...
  std::string message;
  std::string receipt_no;  // the number as stored (blanks removed)
  // The student's dues as read inside the transaction: after the receipt when saved, the current
  // ones when refused as dues_changed; 0 for the refusals decided before reading them.
  double current_dues = 0.0;
  std::optional<std::int64_t> paid_invoice_no;
  std::optional<std::int64_t> discount_invoice_no;
  friend bool operator==(const ReceiptSaveResult&, const ReceiptSaveResult&) = default;
};

// Stores the receipt and its fee entries in one transaction, or nothing at all. The entries are
// those SAVE RECEIPT always stored, dated with the local clock's day:
//   Received > 0: (reg_no, received, "Fee Payment (Rcpt: {n})", today, "Paid"), then
//   Discount > 0: (reg_no, discount, "Discount Granted", today, "Discount").
// Inside the transaction (which takes the write lock first, so two copies of the program take turns)
// the number is checked against the register and the dues are read again; the number is also the
// table's key, so a duplicate can never be stored.
ReceiptSaveResult save_receipt(const NewReceipt& receipt);

// The largest all-digit receipt number in the register plus one ("0099" gives "100"; numbers of any
// length), or "7165" while it holds none. Other numbers ("A-12") are stored but not counted.
std::string next_receipt_number();

// The receipt with exactly that number, or nothing.
std::optional<Receipt> get_receipt(const std::string& receipt_no);

// A line of the receipt list of Billing History.
struct ReceiptListingRow {
  std::string receipt_no;
  std::string receipt_date;
  std::string reg_no;
  std::string student_name;  // as on the receipt
  double received = 0.0;
  double discount = 0.0;
  std::string saved_by;
  friend bool operator==(const ReceiptListingRow&, const ReceiptListingRow&) = default;
};

// Every receipt, newest saving first (receipts saved in the same second: the later one first).
std::vector<ReceiptListingRow> get_all_receipts();

}  // namespace store
