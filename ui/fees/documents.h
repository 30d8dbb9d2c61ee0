#pragma once
// The receipt and invoice documents: fixed-layout plain texts for a monospaced font, built from
// their inputs alone (no widgets), so every screen and test gets the same bytes.

#include <string>
#include <vector>

#include "store/fees.h"
#include "store/receipts.h"

// One dues row as the receipt prints it: its particulars and, as the amount, its balance.
struct ReceiptDuesLine {
  std::string particulars;
  std::string amount;
};

// What the receipt shows, as the Fee Collection tab holds it: texts exactly as they stand.
struct ReceiptFields {
  std::string receipt_no;
  std::string date;
  std::string reg_no;
  std::string student_name;
  std::string course;
  std::string symbol_no;
  std::vector<ReceiptDuesLine> dues;
  std::string total_dues;
  std::string discount;
  std::string net_payable;
  std::string received;
  std::string balance;
};

// A receipt of the register as it was printed when saved: its own figures, two decimals each.
ReceiptFields receipt_fields(const store::Receipt& receipt);

// Lines joined by line feeds, the last one ending with a line feed too.
std::string receipt_text(const ReceiptFields& fields);
// An entry without description prints empty particulars.
std::string invoice_text(const store::InvoiceDetail& detail);
