/*
 * Compares the plain text made by receipt_text and invoice_text, line by line, with layouts
 * written out by hand. Each test starts from a fixed set of fields, changes the ones it is about
 * and splits the result into lines, picking them by index from 0. Receipt amounts arrive as
 * finished text, whereas the invoice amount is a number that invoice_text formats itself.
 */
#include "ui/fees/documents.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// getline drops the line feed and adds no empty line after a final one, so the size is the true
// line count. The closing line feed therefore needs its own check in the tests.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// One dues row and no discount or payment, which makes the balance equal to the total.
ReceiptFields arts_receipt() {
  ReceiptFields f;
  f.receipt_no = "7165";
  f.date = "2026-12-21";
  f.reg_no = "S-1";
  f.student_name = "Sita Rai";
  f.course = "Arts";
  f.symbol_no = "SYM-1";
  f.dues = {{"Monthly Fee (Arts)", "1500.00"}};
  f.total_dues = "1500.00";
  f.discount = "0.00";
  f.net_payable = "1500.00";
  f.received = "0.00";
  f.balance = "1500.00";
  return f;
}

// The description is optional and set here; a later test resets it to cover the empty case.
store::InvoiceDetail invoice_12() {
  return {12,
          "S-1",
          "Sita Rai",
          "Arts",
          "SYM-1",
          1500.0,
          std::string("Fee Payment (Rcpt: 7165)"),
          "2026-12-21",
          "Paid",
          "Kathmandu",
          "9800000001"};
}

TEST(Documents, ReceiptIsTwentyFourLinesByteForByte) {
  const std::string text = receipt_text(arts_receipt());
  const std::string eq(42, '='), dash(42, '-');
  const std::vector<std::string> expected = {
      eq,
      "     ORVINTA       ",
      eq,
      "",
      "Receipt No: " + spaces(11) + "7165" + spaces(10),
      "Date      : 2026-12-21",
      dash,
      "Reg No    : S-1",
      "Student   : Sita Rai",
      "Class     : Arts",
      "Roll No   : SYM-1",
      dash,
      "PARTICULARS" + spaces(16) + "AMOUNT (Rs.)" + spaces(3),
      dash,
      "Monthly Fee (Arts)" + spaces(7) + " " + spaces(5) + "1500.00",
      dash,
      "Total Dues: " + spaces(22) + "1500.00",
      "Discount  : " + spaces(25) + "0.00",
      "Net Pay   : " + spaces(22) + "1500.00",
      "Received  : " + spaces(25) + "0.00",
      "Balance   : " + spaces(22) + "1500.00",
      eq,
      "      This is a computer generated receipt. ",
      eq,
  };
  EXPECT_EQ(lines_of(text), expected);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // These sizes guard the expected table itself against a miscounted space. The dues row is the
  // name padded to 25, a space and the amount right-aligned in 12: 18 + 7 + 1 + 5 + 7 = 38.
  EXPECT_EQ(expected[12].size(), 42u);
  EXPECT_EQ(expected[14].size(), 38u);
  EXPECT_EQ(expected[16].size(), 41u);
  EXPECT_EQ(expected[22].size(), 44u);
}

TEST(Documents, ReceiptWidthsCountCodePointsAndLongTextsPushTheLine) {
  struct Case {
    std::string receipt_no;
    std::string line5;
  };
  // The number is centred in 25 places, and an odd space goes to the left: "12" or "№७" leaves 23,
  // split 12 and 11. Counting the 6 bytes of "№७" instead would leave 19. A number of 25 or more
  // gets no padding and is not cut.
  const std::vector<Case> centred = {
      {"71650", spaces(10) + "71650" + spaces(10)}, {"", spaces(25)},
      {std::string(25, '9'), std::string(25, '9')}, {std::string(30, '9'), std::string(30, '9')},
      {"№७", spaces(12) + "№७" + spaces(11)},
  };
  for (const Case& c : centred) {
    ReceiptFields f = arts_receipt();
    f.receipt_no = c.receipt_no;
    EXPECT_EQ(lines_of(receipt_text(f)).at(4), "Receipt No: " + c.line5) << c.receipt_no;
  }

  ReceiptFields f = arts_receipt();
  // The name has 37 characters, more than its 25 places, so it is kept whole and pushes the amount
  // to the right.
  f.dues = {{"Monthly Fee (Web Development Evening)", "-250.00"}};
  f.received = "1,500";
  // The summary values are right-aligned in 29 places; 31 digits overrun that and are printed in
  // full.
  f.discount = std::string(31, '7');
  const auto lines = lines_of(receipt_text(f));
  EXPECT_EQ(lines.at(14), "Monthly Fee (Web Development Evening) " + spaces(5) + "-250.00");
  EXPECT_EQ(lines.at(17), "Discount  : " + std::string(31, '7'));
  EXPECT_EQ(lines.at(19), "Received  : " + spaces(24) + "1,500");

  // Without a dues row the receipt has one line less.
  f.dues.clear();
  EXPECT_EQ(lines_of(receipt_text(f)).size(), 23u);
}

// The particulars row shows the amount with two decimals, "1500.00", and the total shows its short
// form, "1500.0", right-aligned in 28 places.
TEST(Documents, InvoiceIsTwentyTwoLinesWithTheAmountInTwoForms) {
  const std::string eq(42, '='), dash(42, '-');
  const std::vector<std::string> expected = {
      eq,
      "     ORVINTA       ",
      eq,
      "",
      "INVOICE NO: " + spaces(12) + "12" + spaces(11),
      "Date      : 2026-12-21",
      "Status    : Paid",
      dash,
      "Reg No    : S-1",
      "Student   : Sita Rai",
      "Class     : Arts",
      "Roll No   : SYM-1",
      "Address   : Kathmandu",
      dash,
      "PARTICULARS" + spaces(16) + "AMOUNT (Rs.)" + spaces(3),
      dash,
      "Fee Payment (Rcpt: 7165)" + spaces(1) + " " + spaces(5) + "1500.00",
      dash,
      "Total Amount: " + spaces(22) + "1500.0",
      eq,
      "      This is a computer generated invoice. ",
      eq,
  };
  const std::string text = invoice_text(invoice_12());
  EXPECT_EQ(lines_of(text), expected);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(expected[18].size(), 42u);
}

TEST(Documents, InvoiceCutsTheAddressAtThirtyCodePointsAndPrintsNoDescriptionAsEmpty) {
  store::InvoiceDetail d = invoice_12();
  std::string thirty;
  for (int i = 0; i < 29; ++i) thirty += "क";
  // The thirtieth character differs from the 29 before it, so a cut one place too early would
  // show.
  thirty += "ख";
  d.address = thirty + "गघ";  // 32 code points, 96 bytes
  d.description.reset();
  // As a double, 2.675 lies slightly below its written value, so two decimals give "2.67" and not
  // "2.68". The total uses the short form that still reads "2.675".
  d.amount = 2.675;
  d.invoice_no = 123456;
  const auto lines = lines_of(invoice_text(d));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines.at(4), "INVOICE NO: " + spaces(10) + "123456" + spaces(9));
  EXPECT_EQ(lines.at(12), "Address   : " + thirty);
  EXPECT_EQ(lines.at(16), spaces(25) + " " + spaces(8) + "2.67");
  EXPECT_EQ(lines.at(18), "Total Amount: " + spaces(23) + "2.675");

  d.address = "Pokhara";
  // From this size the short form switches to an exponent: "1e+16", 5 characters after 23 spaces.
  d.amount = 1e16;
  const auto big = lines_of(invoice_text(d));
  EXPECT_EQ(big.at(12), "Address   : Pokhara");
  EXPECT_EQ(big.at(18), "Total Amount: " + spaces(23) + "1e+16");
}

}  // namespace
