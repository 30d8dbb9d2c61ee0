/*
 * Checks the store's fee side through its public calls: fee entries, course fees, courses,
 * defaulters, transactions, discount totals, invoice details and search. Every case begins with
 * init_test_db, and the expected invoice numbers are literals counted from 1 in insertion order,
 * so adding or moving an add_fee call shifts the numbers after it. Entries under a "ghost"
 * registration number have no student behind them and show which queries join to students and
 * which do not. The TEST_P cases run per engine parameter, while the page walk is a plain TEST.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

// TEST_P takes its suite name from a fixture class, so each area has an empty one over EngineTest.
// A new area needs the same pair of lines, since a parameterized suite that is never instantiated
// runs no cases.
class AddFee : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(AddFee);
class StudentTotalPaid : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(StudentTotalPaid);
class CourseFees : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(CourseFees);
class Courses : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Courses);
class FeeDefaulters : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(FeeDefaulters);
class FeeTransactions : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(FeeTransactions);
class TotalDiscount : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(TotalDiscount);
class InvoiceDetails : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(InvoiceDetails);
class SearchInvoices : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(SearchInvoices);
class AddFees : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(AddFees);

using testsupport::add_student;

// Keeps the order and any duplicates of the rows, so comparing the result checks sorting as well
// as membership.
std::vector<std::int64_t> numbers(const std::vector<store::FeeListingRow>& rows) {
  std::vector<std::int64_t> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(r.invoice_no);
  return out;
}

TEST_P(AddFee, GivesConsecutiveNumbersAndListsNewestFirstForRegisteredStudents) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  EXPECT_EQ(store::add_fee("S1", 1500, "Admission", "2024-05-01", "Paid"),
            (store::Outcome{true, "Fee record added."}));
  // The entry is stored although no such student exists: it uses up number 2, which is why the
  // listing below goes from 3 to 1.
  store::add_fee("ghost", 700, "Tuition", "2024-05-02", "Paid");
  store::add_fee("S1", 250.5, "Discount", "2024-05-03", "Discount");

  EXPECT_EQ(store::get_all_fees(),
            (std::vector<store::FeeListingRow>{{3, "S1", "Ram", 250.5, "Discount", "2024-05-03", "Discount"},
                                               {1, "S1", "Ram", 1500.0, "Admission", "2024-05-01", "Paid"}}));
  // Removing the highest number shows that numbers are not reused: the next entry gets 4, not 3
  // again.
  testsupport::run_sql("DELETE FROM fees WHERE invoice_no = 3");
  // Invoice 1 is last in the newest-first listing, so back() is the row whose NULL description
  // must come back as nullopt.
  testsupport::run_sql("UPDATE fees SET description = NULL WHERE invoice_no = 1");
  store::add_fee("S1", 10, "Late", "2024-05-04", "Paid");
  EXPECT_EQ(numbers(store::get_all_fees()), (std::vector<std::int64_t>{4, 1}));
  EXPECT_EQ(store::get_all_fees().back().description, std::nullopt);
}

TEST_P(StudentTotalPaid, SumsOnlyPaidEntries) {
  testsupport::init_test_db();
  store::add_fee("S1", 300, "Discount", "2024-05-01", "Discount");
  EXPECT_EQ(store::get_student_total_paid("S1"), 0.0);
  EXPECT_EQ(store::get_student_total_paid("nobody"), 0.0);
  store::add_fee("S1", 1000, "Fee", "2024-05-01", "Paid");
  store::add_fee("S1", 0.25, "Fee", "2024-06-01", "Paid");
  // This entry and the next each differ from a counted one only in letter case, of the status and
  // then of the registration number. Neither may count, so the sum stays 1000 + 0.25 = 1000.25, a
  // value doubles hold exactly.
  store::add_fee("S1", 99, "Fee", "2024-06-01", "paid");
  store::add_fee("s1", 99, "Fee", "2024-06-01", "Paid");
  EXPECT_EQ(store::get_student_total_paid("S1"), 1000.25);
}

TEST_P(CourseFees, DefaultUpsertAndStorageOrder) {
  testsupport::init_test_db();
  // No fee is stored for Arts yet, so this is the default. The lookup of "arts" further down falls
  // back to it too, because course names match by exact case.
  EXPECT_EQ(store::get_course_fee("Arts"), 1500.0);
  EXPECT_EQ(store::upsert_course_fee("Arts", 900), (store::Outcome{true, "Fee for Arts updated."}));
  EXPECT_EQ(store::get_course_fee("Arts"), 900.0);
  EXPECT_EQ(store::get_course_fee("arts"), 1500.0);
  store::upsert_course_fee("Commerce", 1200);
  // Arts was stored before Commerce, yet the listing expects it last: updating a fee moves the
  // course to the end of the storage order.
  store::upsert_course_fee("Arts", 750);
  EXPECT_EQ(store::get_all_course_fees(),
            (std::vector<store::CourseFeeRow>{{"Commerce", 1200.0}, {"Arts", 750.0}}));
}

TEST_P(Courses, AddDeleteAndCodePointOrder) {
  testsupport::init_test_db();
  // These four courses are already there after init_test_db.
  EXPECT_EQ(store::get_all_courses(),
            (std::vector<std::string>{"Arts", "Commerce", "Management", "web devlopment"}));
  EXPECT_EQ(store::add_course("Arts"), (store::Outcome{false, "Course already exists."}));
  // "arts" is a different course from "Arts", and it sorts after "Management" because capitals
  // come before small letters in code point order.
  EXPECT_EQ(store::add_course("arts"), (store::Outcome{true, "Course added."}));
  // Deleting a course that does not exist still reports success and changes nothing.
  EXPECT_EQ(store::delete_course("nothing"), (store::Outcome{true, "Course deleted."}));
  EXPECT_EQ(store::get_all_courses(),
            (std::vector<std::string>{"Arts", "Commerce", "Management", "arts", "web devlopment"}));
}

// Deleting a course takes it off the course list only. Its fee row and the students' course field
// refer to it by name and stay as they were.
TEST_P(Courses, ADeletedAndReAddedCourseKeepsItsFeeAndStudents) {
  testsupport::init_test_db();
  add_student("S1", "Ram", "Commerce");
  store::upsert_course_fee("Commerce", 2200);
  EXPECT_EQ(store::delete_course("Commerce"), (store::Outcome{true, "Course deleted."}));
  EXPECT_EQ(store::get_all_courses(), (std::vector<std::string>{"Arts", "Management", "web devlopment"}));
  EXPECT_EQ(store::get_course_fee("Commerce"), 2200.0);
  store::add_course("Commerce");
  EXPECT_EQ(store::get_course_fee("Commerce"), 2200.0);
  EXPECT_EQ(store::get_student("S1")->course, "Commerce");
}

TEST_P(FeeDefaulters, ListsShortfallsWithTheEngineTypes) {
  testsupport::init_test_db();
  add_student("S1", "Exact", "Arts");       // default 1500, paid exactly 1500
  add_student("S2", "Short", "Arts");       // paid 999: shortfall 501
  add_student("S3", "Nothing", "Science");  // fee row 2000, nothing paid
  add_student("S4", "Discounted", "Arts");  // discounts do not count as paid
  add_student("S5", "Over", "Science");
  store::upsert_course_fee("Science", 2000);
  store::add_fee("S1", 1000, "Fee", "2023-01-01", "Paid");
  store::add_fee("S1", 500, "Fee", "2024-01-01", "Paid");
  store::add_fee("S2", 999, "Fee", "2024-01-01", "Paid");
  store::add_fee("S4", 1500, "Discount", "2024-01-01", "Discount");
  store::add_fee("S5", 2500, "Fee", "2024-01-01", "Paid");

  // Rows come by shortfall, largest first: 2000, 1500, 501. The literals keep integers and reals
  // apart: a student with no payments has integer 0 and the default fee is integer 1500, while
  // summed payments and a stored fee are reals. S1 owes nothing and S5 has overpaid, so neither is
  // listed.
  EXPECT_EQ(store::get_fee_defaulters(),
            (std::vector<store::DefaulterRow>{
                {"S3", "Nothing", "Science", std::int64_t{0}, 2000.0},
                {"S4", "Discounted", "Arts", std::int64_t{0}, std::int64_t{1500}},
                {"S2", "Short", "Arts", 999.0, std::int64_t{1500}},
            }));
}

// All 25 students owe something, from 1450 for S1 down to 250 for S25, so only the limit can
// shorten the list. It keeps S1 to S20, the last owing 500, and drops S21, who owes 450.
TEST_P(FeeDefaulters, KeepsTheTwentyLargestShortfalls) {
  testsupport::init_test_db();
  for (int i = 1; i <= 25; ++i) {
    const std::string reg = "S" + std::to_string(i);
    add_student(reg, reg);
    store::add_fee(reg, 50.0 * i, "Fee", "2024-01-01", "Paid");  // shortfall 1500 - 50 i
  }
  add_student("PAID", "Paid up");
  store::add_fee("PAID", 1500, "Fee", "2024-01-01", "Paid");

  const auto rows = store::get_fee_defaulters();
  ASSERT_EQ(rows.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(rows[i].reg_no, "S" + std::to_string(i + 1));
    EXPECT_EQ(rows[i].paid, store::Value(50.0 * (i + 1)));
  }
}

TEST_P(FeeTransactions, NewestDatesFirstAtMostFifty) {
  testsupport::init_test_db();
  add_student("S1", "Ram", "Commerce");
  for (int day = 1; day <= 28; ++day) {
    // The zero padding makes the text order of the dates agree with the calendar order.
    const std::string date = "2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    store::add_fee("S1", day, "Fee", date, "Paid");
    store::add_fee("S1", 1, "Off", date, "Discount");
  }
  // This takes number 57 and has the latest date of all, so it would come first if entries without
  // a student were listed. Row 0 is number 58 instead.
  store::add_fee("ghost", 5, "Fee", "2099-01-01", "Paid");
  store::add_fee("S1", 7, "Fee", "2024-03-01", "Paid");

  const auto rows = store::get_all_fee_transactions();
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows[0], (store::TransactionRow{58, "Ram", "Commerce", 7.0, "Fee", "2024-03-01", "Paid"}));
  // Two entries share each February date, so equal neighbours are allowed and their order within a
  // day is left open.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].date, rows[i].date);
  // One March entry and two for each day from 28 down to 5 make 49 rows, so the fiftieth is one of
  // the two from 4 February.
  EXPECT_EQ(rows.back().date, "2024-02-04");
}

TEST_P(TotalDiscount, SumsOnlyDiscounts) {
  testsupport::init_test_db();
  store::add_fee("S1", 800, "Fee", "2024-01-01", "Paid");
  EXPECT_EQ(store::get_total_discount(), 0.0);
  store::add_fee("S1", 100, "Off", "2024-01-01", "Discount");
  // The total needs no registered student, unlike the listings: 100 + 50.5 = 150.5.
  store::add_fee("ghost", 50.5, "Off", "2024-01-01", "Discount");
  EXPECT_EQ(store::get_total_discount(), 150.5);
}

TEST_P(InvoiceDetails, JoinsTheEntryWithItsStudent) {
  testsupport::init_test_db();
  add_student("S1", "Ram", "Commerce");
  store::add_fee("S1", 1500, "Tuition", "2024-05-01", "Paid");
  store::add_fee("ghost", 100, "Tuition", "2024-05-01", "Paid");
  // The symbol number, address and phone expected here are not set in this case; they come from
  // the add_student helper.
  EXPECT_EQ(store::get_invoice_details(1),
            (store::InvoiceDetail{1, "S1", "Ram", "Commerce", "SYM-S1", 1500.0, "Tuition", "2024-05-01",
                                  "Paid", "Kathmandu", "98000S1"}));
  EXPECT_EQ(store::get_invoice_details(2), std::nullopt);  // no registered student
  EXPECT_EQ(store::get_invoice_details(99), std::nullopt);
}

TEST_P(SearchInvoices, MatchesNumberRegNoOrNameInTheLikeSense) {
  testsupport::init_test_db();
  add_student("A", "Ram");
  add_student("R-1", "Gita");
  add_student("B", "Hari 1st");
  add_student("C", "Sita");
  for (int i = 1; i <= 22; ++i) store::add_fee("A", i, "Fee", "2024-05-01", "Paid");
  store::add_fee("R-1", 5, "Fee", "2024-05-01", "Paid");     // 23
  store::add_fee("B", 5, "Fee", "2024-05-01", "Paid");       // 24
  store::add_fee("C", 5, "Fee", "2024-05-01", "Paid");       // 25
  store::add_fee("ghost1", 5, "Fee", "2024-05-01", "Paid");  // 26, no student

  struct Case {
    std::string query;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {"1", {24, 23, 21, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 1}},
      {"r-", {23}},
      {"HARI", {24}},
      {"2_", {25, 24, 23, 22, 21, 20}},
      {"%", {25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"ghost", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers(store::search_invoices(c.query)), c.expected) << c.query;
  EXPECT_EQ(store::search_invoices(""), store::get_all_fees());
}

TEST(SearchInvoicesPage, PagesWalkedInTurnGiveTheWholeSearchInOrder) {
  testsupport::init_test_db();
  add_student("A", "Ram");
  add_student("R-1", "Gita 1st");
  for (int i = 1; i <= 30; ++i) store::add_fee(i % 3 ? "A" : "R-1", i, "Fee", "2024-05-01", "Paid");
  store::add_fee("ghost1", 5, "Fee", "2024-05-01", "Paid");  // no student: on no page
  for (const std::string query : {"", "1", "r-1", "GITA", "2_", "nobody"})
    for (const std::size_t limit : {1u, 4u, 7u, 100u}) {
      std::vector<store::FeeListingRow> walked;
      // The bound is exclusive, so starting at the largest value leaves no invoice out of the
      // first page.
      std::int64_t below = INT64_MAX;
      // The cap ends the walk if the bound were ever ignored and full pages kept coming. The
      // longest walk here, 30 rows one at a time, needs 31 pages.
      for (int pages = 0; pages < 100; ++pages) {
        const auto page = store::search_invoices_page(query, below, limit);
        ASSERT_LE(page.size(), limit);
        walked.insert(walked.end(), page.begin(), page.end());
        // A short page is the last one. When the rows divide evenly, an empty page ends the walk,
        // so back() below is reached only with a full, non-empty page.
        if (page.size() < limit) break;
        below = page.back().invoice_no;
      }
      EXPECT_EQ(walked, store::search_invoices(query)) << "'" << query << "' by " << limit;
    }
}

TEST_P(AddFees, StoresEveryEntryInOrderOrNoneOfThem) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  // Numbers follow the order of the list, so the payment gets 1 and the discount 2, and the
  // newest-first listing shows them reversed.
  EXPECT_EQ(store::add_fees({{"S1", 500, "Fee Payment (Rcpt: 7165)", "2024-05-01", "Paid"},
                             {"S1", 100, "Discount Granted", "2024-05-01", "Discount"}}),
            (store::Outcome{true, "Fee record added."}));
  const std::vector<store::FeeListingRow> stored = {
      {2, "S1", "Ram", 100, std::string("Discount Granted"), "2024-05-01", "Discount"},
      {1, "S1", "Ram", 500, std::string("Fee Payment (Rcpt: 7165)"), "2024-05-01", "Paid"},
  };
  EXPECT_EQ(store::get_all_fees(), stored);

  // The second entry fails after the first was inserted: the first is rolled back with it.
  testsupport::refuse_rows("INSERT", "fees", "NEW.status = 'Discount'", "discounts refused");
  EXPECT_THROW(store::add_fees({{"S1", 700, "Fee Payment (Rcpt: 8)", "2024-05-02", "Paid"},
                                {"S1", 50, "Discount Granted", "2024-05-02", "Discount"}}),
               store::Error);
  EXPECT_EQ(store::get_all_fees(), stored);
  // The total would be 1200 if the 700 payment had outlived the refused discount.
  EXPECT_EQ(store::get_student_total_paid("S1"), 500.0);

  // An empty list counts as success and stores nothing.
  EXPECT_TRUE(store::add_fees({}).ok);
  EXPECT_EQ(store::get_all_fees(), stored);
}

}  // namespace
