/*
 * Composes receipts and invoices as fixed-width text, one line after another from top to bottom.
 * Both functions fill a Document, which owns the growing text and the column layout, and return
 * its content. A receipt prints its fields as ready-made texts, which receipt_fields can prepare
 * from a stored receipt, while an invoice formats its figures as it goes.
 */
#include "ui/fees/documents.h"

#include "common/text_forms.h"

namespace {

// The other widths are fitted to this one, so changing it means working through them again.
constexpr std::size_t kRuleWidth = 42;
// "INVOICE NO" and "Total Dues" fill these ten characters exactly.
constexpr std::size_t kLabelWidth = 10;
constexpr std::size_t kCentredWidth = 25;
constexpr std::size_t kParticularsWidth = 25;
constexpr std::size_t kAmountWidth = 12;
// Follows a label of 10 and ": ", so a summary figure ends at column 10 + 2 + 29 = 41.
constexpr std::size_t kSummaryWidth = 29;
// "Total Amount: " takes 14 characters, and 14 + 28 reaches the full 42 of the rule.
constexpr std::size_t kTotalWidth = 28;
// After the 12 characters of label and colon, 30 more end exactly at the rule's 42.
constexpr std::size_t kAddressLength = 30;

// Collects the document's text. Everything is added through line(), which is what gives the text
// its closing line feed.
class Document {
 public:
  void line(const std::string& text) {
    text_ += text;
    text_ += '\n';
  }
  void rule(char c) { line(std::string(kRuleWidth, c)); }
  void labelled(const std::string& label, const std::string& value) {
    line(common::pad_right(label, kLabelWidth) + ": " + value);
  }
  void title() { line("     ORVINTA       "); }
  // 11 + 16 + 12 + 3 characters make up the rule's 42.
  void heading() { line("PARTICULARS" + std::string(16, ' ') + "AMOUNT (Rs.)" + std::string(3, ' ')); }
  // Text of 25, a space and an amount of 12 put the amount's right edge at column 38.
  void particulars(const std::string& text, const std::string& amount) {
    line(common::pad_right(text, kParticularsWidth) + " " + common::pad_left(amount, kAmountWidth));
  }
  void closing(const char* document) {
    line("      This is a computer generated " + std::string(document) + ". ");
  }
  std::string text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::string receipt_text(const ReceiptFields& f) {
  Document d;
  d.rule('=');
  d.title();
  d.rule('=');
  d.line("");
  d.labelled("Receipt No", common::center_left_heavy(f.receipt_no, kCentredWidth));
  d.labelled("Date", f.date);
  d.rule('-');
  d.labelled("Reg No", f.reg_no);
  d.labelled("Student", f.student_name);
  d.labelled("Class", f.course);
  d.labelled("Roll No", f.symbol_no);
  d.rule('-');
  d.heading();
  d.rule('-');
  // Without dues rows, the two rules simply follow each other.
  for (const ReceiptDuesLine& row : f.dues) d.particulars(row.particulars, row.amount);
  d.rule('-');
  d.labelled("Total Dues", common::pad_left(f.total_dues, kSummaryWidth));
  d.labelled("Discount", common::pad_left(f.discount, kSummaryWidth));
  d.labelled("Net Pay", common::pad_left(f.net_payable, kSummaryWidth));
  d.labelled("Received", common::pad_left(f.received, kSummaryWidth));
  d.labelled("Balance", common::pad_left(f.balance, kSummaryWidth));
  d.rule('=');
  d.closing("receipt");
  d.rule('=');
  return d.text();
}

std::string invoice_text(const store::InvoiceDetail& detail) {
  Document d;
  d.rule('=');
  d.title();
  d.rule('=');
  d.line("");
  d.labelled("INVOICE NO",
             common::center_left_heavy(common::plain_integer(detail.invoice_no), kCentredWidth));
  d.labelled("Date", detail.date);
  d.labelled("Status", detail.status);
  d.rule('-');
  d.labelled("Reg No", detail.reg_no);
  d.labelled("Student", detail.student_name);
  d.labelled("Class", detail.course);
  d.labelled("Roll No", detail.symbol_no);
  d.labelled("Address", common::cut(detail.address, kAddressLength));
  d.rule('-');
  d.heading();
  d.rule('-');
  d.particulars(detail.description.value_or(std::string()), common::two_decimals(detail.amount));
  d.rule('-');
  // Not built with labelled(), as this label is longer than the ten characters kept there.
  d.line("Total Amount: " + common::pad_left(common::plain_decimal(detail.amount), kTotalWidth));
  d.rule('=');
  d.closing("invoice");
  d.rule('=');
  return d.text();
}

// Texts are taken over unchanged; only the figures are formatted.
ReceiptFields receipt_fields(const store::Receipt& receipt) {
  ReceiptFields fields;
  fields.receipt_no = receipt.receipt_no;
  fields.date = receipt.receipt_date;
  fields.reg_no = receipt.reg_no;
  fields.student_name = receipt.student_name;
  fields.course = receipt.course;
  fields.symbol_no = receipt.symbol_no;
  // A stored receipt gives exactly one dues row, and its amount is the same balance that the last
  // summary line shows.
  fields.dues.push_back({receipt.dues_particulars, common::two_decimals(receipt.balance)});
  fields.total_dues = common::two_decimals(receipt.total_dues);
  fields.discount = common::two_decimals(receipt.discount);
  fields.net_payable = common::two_decimals(receipt.net_payable);
  fields.received = common::two_decimals(receipt.received);
  fields.balance = common::two_decimals(receipt.balance);
  return fields;
}
