#pragma once
// Fee entries (payments, discounts, hand-made invoices), courses and their monthly fees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/read_session.h"
#include "store/types.h"

namespace store {

// The monthly fee of a course that has no row in `course_fees`.
inline constexpr double kDefaultMonthlyFee = 1500.0;

// A fee entry of a registered student with the student's name after the reg_no.
struct FeeListingRow {
  std::int64_t invoice_no = 0;
  std::string reg_no;
  std::string student_name;
  double amount = 0.0;
  std::optional<std::string> description;
  std::string date;
  std::string status;
  friend bool operator==(const FeeListingRow&, const FeeListingRow&) = default;
};

// (invoice_no, student_name, course, amount, description, date, status).
struct TransactionRow {
  std::int64_t invoice_no = 0;
  std::string student_name;
  std::string course;
  double amount = 0.0;
  std::optional<std::string> description;
  std::string date;
  std::string status;
  friend bool operator==(const TransactionRow&, const TransactionRow&) = default;
};

// (reg_no, student_name, course, paid, fee). Paid is the whole number 0 without "Paid" entries and a
// real sum otherwise; fee is the real course fee, or the whole number 1500 for the default.
struct DefaulterRow {
  std::string reg_no;
  std::string student_name;
  std::string course;
  Value paid;
  Value fee;
  friend bool operator==(const DefaulterRow&, const DefaulterRow&) = default;
};

// A fee entry joined with its student, the fields of an invoice document.
struct InvoiceDetail {
  std::int64_t invoice_no = 0;
  std::string reg_no;
  std::string student_name;
  std::string course;
  std::string symbol_no;
  double amount = 0.0;
  std::optional<std::string> description;
  std::string date;
  std::string status;
  std::string address;
  std::string student_number;
  friend bool operator==(const InvoiceDetail&, const InvoiceDetail&) = default;
};

// (course_name, monthly_fee).
struct CourseFeeRow {
  std::string course_name;
  double monthly_fee = 0.0;
  friend bool operator==(const CourseFeeRow&, const CourseFeeRow&) = default;
};

// Stores a new entry under the next invoice number: (true, "Fee record added."). Failures are thrown.
Outcome add_fee(const std::string& reg_no, double amount, const std::string& description,
                const std::string& date, const std::string& status);

// Entries of registered students with their names, newest invoice first.
std::vector<FeeListingRow> get_all_fees();
// get_all_fees a page at a time: at most `limit` of its rows whose invoice number is below `before`
// (from the newest when there is none), in its order. The next page is the one below the last
// invoice number returned; a page shorter than `limit` is the last.
std::vector<FeeListingRow> get_fees_page(std::optional<std::int64_t> before, int limit,
                                         ReadSession* session = nullptr);

// Sum of the student's "Paid" amounts; 0.0 when there are none.
double get_student_total_paid(const std::string& reg_no);

// Writes the course's fee anew (its row then comes last): (true, "Fee for {course_name} updated.").
Outcome upsert_course_fee(const std::string& course_name, double fee);

// The course's monthly fee, or 1500.0 when it has none.
double get_course_fee(const std::string& course_name);

// Every row of `course_fees`, in storage order.
std::vector<CourseFeeRow> get_all_course_fees();

// (true, "Course added.") or, on a constraint violation, (false, "Course already exists.").
Outcome add_course(const std::string& name);

// (true, "Course deleted."), also when none matched; the course's fee row and students stay.
Outcome delete_course(const std::string& name);

// Course names in code-point order (upper case before lower case).
std::vector<std::string> get_all_courses();

// Registered students whose "Paid" total is below their course fee, largest shortfall first, at most 20.
std::vector<DefaulterRow> get_fee_defaulters();

// Entries of registered students with name and course, newest date first, at most 50.
std::vector<TransactionRow> get_all_fee_transactions();

// Sum of all "Discount" amounts; 0.0 when there are none.
double get_total_discount();

// The entry with that number joined with its student, or nothing.
std::optional<InvoiceDetail> get_invoice_details(std::int64_t invoice_no);

// As get_all_fees when the query is empty; otherwise the entries whose invoice number in decimal,
// reg_no or student name is LIKE "%query%", newest invoice first.
std::vector<FeeListingRow> search_invoices(const std::string& query);

// One page of search_invoices(query): its entries numbered below `below`, at most `limit` of them.
// The next page starts below the last number given; a page shorter than `limit` is the last.
std::vector<FeeListingRow> search_invoices_page(const std::string& query, std::int64_t below,
                                                std::size_t limit, ReadSession* session = nullptr);

// A fee entry to store, before the engine numbers it.
struct NewFeeEntry {
  std::string reg_no;
  double amount = 0.0;
  std::string description;
  std::string date;
  std::string status;
};

// Stores the entries in one transaction, in the order given, under consecutive invoice numbers:
// all of them, or on any failure (thrown) none, so a retry never stores one twice.
// (true, "Fee record added.").
Outcome add_fees(const std::vector<NewFeeEntry>& entries);

}  // namespace store
