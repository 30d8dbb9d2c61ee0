#include "store/receipts.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/backup.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

class Receipts : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Receipts);
// Backups stay on the file for now: their cases run there only.

using store::ReceiptSaveStatus;
using testsupport::add_student;

// The dues Fee Collection shows for a student: course fee minus every "Paid" entry.
double dues_of(const std::string& reg_no) {
  const std::optional<store::StudentRecord> s = store::get_student(reg_no);
  return store::get_course_fee(s ? s->course : std::string()) - store::get_student_total_paid(reg_no);
}

// A receipt as the tab would hand it over: the summary computed from the dues loaded.
store::NewReceipt receipt(const std::string& number, const std::string& reg_no, double received,
                          double discount = 0) {
  store::NewReceipt r;
  r.receipt_no = number;
  r.receipt_date = "2026-12-21";
  r.reg_no = reg_no;
  r.loaded_dues = dues_of(reg_no);
  r.total_dues = r.loaded_dues;
  r.discount = discount;
  r.net_payable = r.total_dues - discount;
  r.received = received;
  r.balance = r.net_payable - received;
  r.month = "Shrawan";
  r.pay_method = "Cash";
  r.particulars = "Tuition";
  r.dues_particulars = "Monthly Fee (Arts)";
  r.saved_by = "admin";
  return r;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(Receipts, NumbersAdvanceFrom7165AndAfterTheLargestAllDigitNumber) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  EXPECT_EQ(store::next_receipt_number(), "7165");
  struct Step {
    std::string saved;
    std::string next;
  };
  const Step steps[] = {
      {"7165", "7166"},      {"7166", "7167"},   {"9000", "9001"},  // typed over the suggestion
      {"A-12", "9001"},      {"00420", "9001"},                     // not all digits; smaller by value
      {"0099999", "100000"}, {"7167", "100000"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(store::save_receipt(receipt(step.saved, "S1", 1)).status, ReceiptSaveStatus::saved)
        << step.saved;
    EXPECT_EQ(store::next_receipt_number(), step.next) << "after " << step.saved;
  }
  // Digits past what a 64-bit number holds still count by value.
  ASSERT_EQ(store::save_receipt(receipt("99999999999999999999", "S1", 1)).status, ReceiptSaveStatus::saved);
  EXPECT_EQ(store::next_receipt_number(), "100000000000000000000");
}

TEST_P(Receipts, StoresTheReceiptWithEveryFieldAndItsFeeEntriesAsBefore) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  store::upsert_course_fee("Arts", 2000);
  store::NewReceipt in = receipt(" 7165 ", "S1", 1200, 100);
  in.particulars = "शुल्क, \"Shrawan\"";
  const store::ReceiptSaveResult result = store::save_receipt(in);
  EXPECT_EQ(result,
            (store::ReceiptSaveResult{ReceiptSaveStatus::saved, "Receipt 7165 saved.", "7165", 800.0, 1, 2}));

  const std::vector<store::FeeListingRow> fees = store::get_all_fees();
  ASSERT_EQ(fees.size(), 2u);
  const std::string today = fees[0].date;
  EXPECT_EQ(fees[1], (store::FeeListingRow{1, "S1", "Ram", 1200, std::string("Fee Payment (Rcpt: 7165)"),
                                           today, "Paid"}));
  EXPECT_EQ(fees[0],
            (store::FeeListingRow{2, "S1", "Ram", 100, std::string("Discount Granted"), today, "Discount"}));
  EXPECT_EQ(dues_of("S1"), 800.0);

  const std::optional<store::Receipt> stored = store::get_receipt("7165");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->saved_at.substr(0, 11), today + " ") << "saved on the entries' day";
  EXPECT_EQ(stored->saved_at.size(), 19u);
  const store::Receipt expected{"7165",
                                "2026-12-21",
                                "S1",
                                "Ram",
                                "Arts",
                                "SYM-S1",
                                "Monthly Fee (Arts)",
                                2000,
                                100,
                                1900,
                                1200,
                                700,
                                "Shrawan",
                                "Cash",
                                "शुल्क, \"Shrawan\"",
                                1,
                                2,
                                "admin",
                                stored->saved_at};
  EXPECT_EQ(*stored, expected);

  // A later change of the student leaves the receipt as it was printed.
  store::StudentRecord renamed = testsupport::sample_student("S1", "Ramesh", "Commerce");
  ASSERT_TRUE(store::update_student(renamed).ok);
  EXPECT_EQ(store::get_receipt("7165"), expected);
  EXPECT_EQ(store::get_receipt("7166"), std::nullopt);
  EXPECT_EQ(store::get_receipt(" 7165 "), std::nullopt) << "read by the exact stored number";

  // A discount alone stores no "Paid" entry; the list shows the newest receipt first.
  in = receipt("7166", "S1", 0, 50);
  in.saved_by = "clerk";
  EXPECT_EQ(store::save_receipt(in).paid_invoice_no, std::nullopt);
  EXPECT_EQ(store::get_receipt("7166")->discount_invoice_no, 3);
  EXPECT_EQ(store::get_all_receipts(),
            (std::vector<store::ReceiptListingRow>{{"7166", "2026-12-21", "S1", "Ramesh", 0, 50, "clerk"},
                                                   {"7165", "2026-12-21", "S1", "Ram", 1200, 100, "admin"}}));
}

TEST_P(Receipts, RefusalsStoreNothing) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  ASSERT_EQ(store::save_receipt(receipt("7165", "S1", 500)).status, ReceiptSaveStatus::saved);

  // Loaded before another payment.
  store::NewReceipt stale_payment = receipt("7166", "S1", 1000);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  store::NewReceipt not_a_number = receipt("7168", "S1", 10);
  not_a_number.balance = nan;
  struct Case {
    const char* what;
    store::NewReceipt in;
    ReceiptSaveStatus status;
    std::string message;
    double current_dues;
  };
  const Case cases[] = {
      {"number taken", receipt("7165", "S1", 100), ReceiptSaveStatus::number_exists,
       "Receipt 7165 exists already.", 0},
      {"number taken, with blanks", receipt("\t7165 ", "S1", 100), ReceiptSaveStatus::number_exists,
       "Receipt 7165 exists already.", 0},
      {"stale payment", stale_payment, ReceiptSaveStatus::dues_changed,
       "Another payment for S1 was recorded since it was loaded: dues are now 800.00. Reload the student?",
       800},
      {"no student", receipt("7169", "S9", 100), ReceiptSaveStatus::student_missing,
       "No student is registered as S9: nothing was stored.", 0},
      {"nothing", receipt("7170", "S1", 0, -5), ReceiptSaveStatus::nothing_to_store,
       "Receipt 7170 records neither a payment nor a discount: nothing was stored.", 0},
      {"blank number", receipt("  ", "S1", 100), ReceiptSaveStatus::no_number,
       "Please enter a receipt number.", 0},
      {"not a number", not_a_number, ReceiptSaveStatus::not_a_number,
       "An amount of the receipt is not a number.", 0},
  };
  // Between loading and saving, another clerk's payment of 200.
  store::add_fee("S1", 200, "Fee Payment (Rcpt: 9)", "2026-12-21", "Paid");
  const auto with_payment = testsupport::snapshot();
  for (const Case& c : cases) {
    const store::ReceiptSaveResult result = store::save_receipt(c.in);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    EXPECT_EQ(result.current_dues, c.current_dues) << c.what;
    EXPECT_EQ(result.paid_invoice_no, std::nullopt) << c.what;
    EXPECT_EQ(testsupport::snapshot(), with_payment) << c.what;
  }
  // A new monthly fee after loading changes the dues as well.
  store::NewReceipt stale_fee = receipt("7166", "S1", 100);
  store::upsert_course_fee("Arts", 1600);
  const auto with_fee = testsupport::snapshot();
  EXPECT_EQ(
      store::save_receipt(stale_fee).message,
      "Another payment for S1 was recorded since it was loaded: dues are now 900.00. Reload the student?");
  EXPECT_EQ(testsupport::snapshot(), with_fee);

  // Dues equal to the paisa count as unchanged: a sum in another order differs only in its last bits.
  store::NewReceipt fresh = receipt("7166", "S1", 100);
  fresh.loaded_dues += 0.004;
  EXPECT_EQ(store::save_receipt(fresh).status, ReceiptSaveStatus::saved);
}

// Two copies of the program save receipts for one student at once. In every round both load the
// same dues and the same suggested number and then save together: in odd rounds both keep the
// suggestion, in even rounds the second clerk types the number after it. Exactly one of each round
// may be stored; the other must be refused, for its number or for its stale dues.
TEST_P(Receipts, TwoProcessesSavingForOneStudentShareNoNumberAndNeverOvercollect) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  store::upsert_course_fee("Arts", 2000);
  constexpr double kPayment = 100;
  // A copy that died must fail the test, not end it with a broken pipe.
  ::signal(SIGPIPE, SIG_IGN);

  struct Channel {
    int to_child[2];
    int to_parent[2];
  };
  Channel channels[2];
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(::pipe(channels[c].to_child), 0);
    ASSERT_EQ(::pipe(channels[c].to_parent), 0);
  }
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      const int in = channels[c].to_child[0];
      const int out = channels[c].to_parent[1];
      char signal = 0;
      int code = 0;
      try {
        // 'N': load; 'G': save. Replies: 'L' loaded, 'E' nothing left to pay, then the outcome.
        for (int round = 1; ::read(in, &signal, 1) == 1 && signal == 'N'; ++round) {
          const double dues = dues_of("S1");
          std::string number = store::next_receipt_number();
          if (c == 1 && round % 2 == 0) number = std::to_string(std::stoll(number) + 1);
          store::NewReceipt mine = receipt(number, "S1", std::min(kPayment, dues));
          mine.saved_by = c == 0 ? "first" : "second";
          const bool done = dues <= 0;
          if (::write(out, done ? "E" : "L", 1) != 1 || done) break;
          if (::read(in, &signal, 1) != 1 || signal != 'G') break;
          const store::ReceiptSaveResult r = store::save_receipt(mine);
          const char outcome = r.status == ReceiptSaveStatus::saved           ? 's'
                               : r.status == ReceiptSaveStatus::dues_changed  ? 'd'
                               : r.status == ReceiptSaveStatus::number_exists ? 'n'
                                                                              : '?';
          if (::write(out, &outcome, 1) != 1) break;
        }
      } catch (const std::exception&) {
        code = 5;
      }
      ::_exit(code);
    }
  }
  for (Channel& channel : channels) {
    ::close(channel.to_child[0]);
    ::close(channel.to_parent[1]);
  }
  auto tell = [&](const char* what) {
    for (Channel& channel : channels) ASSERT_EQ(::write(channel.to_child[1], what, 1), 1);
  };
  auto hear = [&](int c) {
    char reply = 0;
    return ::read(channels[c].to_parent[0], &reply, 1) == 1 ? reply : 'x';
  };

  std::map<std::string, int> outcomes;  // per round, e.g. "sd": the first saved, the second was refused
  int rounds = 0;
  for (; rounds < 100; ++rounds) {
    tell("N");
    const char loaded[2] = {hear(0), hear(1)};
    if (loaded[0] != 'L' || loaded[1] != 'L') {
      EXPECT_EQ(std::string(loaded, 2), "EE") << "both see the same dues";
      break;
    }
    tell("G");
    const std::string round = {hear(0), hear(1)};
    ++outcomes[round];
    EXPECT_TRUE(round == "sd" || round == "ds" || round == "sn" || round == "ns")
        << round << " in round " << rounds;
  }
  for (Channel& channel : channels) {
    ::close(channel.to_child[1]);
    ::close(channel.to_parent[0]);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // Exactly the fee collected, one receipt and one "Paid" entry per round.
  EXPECT_EQ(rounds, 20);
  EXPECT_EQ(store::get_student_total_paid("S1"), 2000.0);
  EXPECT_EQ(testsupport::count_rows("fees"), 20);
  const std::vector<store::ReceiptListingRow> listed = store::get_all_receipts();
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_TRUE(outcomes.count("sd") + outcomes.count("ds") > 0) << "a stale save was refused for its dues";
  EXPECT_TRUE(outcomes.count("sn") + outcomes.count("ns") > 0) << "a save was refused for its number";

  // In the order they were stored, each receipt was made from the dues left by the one before, and
  // its "Paid" entry carries its own number.
  std::map<std::int64_t, store::Receipt> by_invoice;
  for (const auto& row : listed) {
    const store::Receipt r = *store::get_receipt(row.receipt_no);
    ASSERT_TRUE(r.paid_invoice_no);
    by_invoice[*r.paid_invoice_no] = r;
  }
  double dues = 2000;
  for (const auto& [invoice, r] : by_invoice) {
    EXPECT_EQ(r.total_dues, dues) << r.receipt_no;
    EXPECT_EQ(r.balance, dues - kPayment) << r.receipt_no;
    const std::optional<store::InvoiceDetail> entry = store::get_invoice_details(invoice);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->description, "Fee Payment (Rcpt: " + r.receipt_no + ")");
    dues -= r.received;
  }
  EXPECT_EQ(dues, 0.0);
}

TEST(ReceiptBackups, BackupWritesTheRegisterAfterUsersAndReadsItBack) {
  testsupport::init_test_db();
  add_student("S1", "D'Souza");
  store::NewReceipt in = receipt("7165", "S1", 1500);
  in.particulars = "two\nlines";
  ASSERT_EQ(store::save_receipt(in).status, ReceiptSaveStatus::saved);
  const std::string saved_at = store::get_receipt("7165")->saved_at;
  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  const std::string text = read_file("backup.sql");

  const std::string users_block = "\n\n-- Table: users\n-- Rows: 2\n";
  const std::string receipts_block =
      "\n\n-- Table: receipts\n-- Rows: 1\n"
      "INSERT OR REPLACE INTO receipts (receipt_no, receipt_date, reg_no, student_name, course, symbol_no, "
      "dues_particulars, total_dues, discount, net_payable, received, balance, month, pay_method, "
      "particulars, "
      "paid_invoice_no, discount_invoice_no, saved_by, saved_at) VALUES ('7165', '2026-12-21', 'S1', "
      "'D''Souza', 'Arts', 'SYM-S1', 'Monthly Fee (Arts)', 1500.0, 0.0, 1500.0, 1500.0, 0.0, 'Shrawan', "
      "'Cash', 'two\nlines', 1, NULL, 'admin', '" +
      saved_at + "');";
  ASSERT_NE(text.find(users_block), std::string::npos);
  ASSERT_GE(text.size(), receipts_block.size());
  EXPECT_EQ(text.substr(text.size() - receipts_block.size()), receipts_block) << "the last block of the file";
  EXPECT_LT(text.find(users_block), text.size() - receipts_block.size());

  // Round trip into an emptied register, and into a database whose register holds that number.
  const auto exported = testsupport::snapshot();
  testsupport::run_sql("DELETE FROM receipts; DELETE FROM fees");
  ASSERT_TRUE(store::import_sql_file("backup.sql").ok);
  EXPECT_EQ(testsupport::snapshot(), exported);
  ASSERT_TRUE(store::import_sql_file("backup.sql").ok);
  EXPECT_EQ(testsupport::snapshot(), exported);
  EXPECT_EQ(store::next_receipt_number(), "7166");
}

TEST(ReceiptBackups, AnOldBackupWithoutTheRegisterImportsAsBefore) {
  testsupport::init_test_db();
  add_student("S1", "Ram");
  ASSERT_EQ(store::save_receipt(receipt("7165", "S1", 300)).status, ReceiptSaveStatus::saved);
  // A backup of a program that had no register: its last block is `users`.
  std::ofstream("old.sql", std::ios::binary)
      << "-- Orvinta Database Export\n-- Exported on: 2025-01-01 10:00:00\n-- " << std::string(45, '=')
      << "\n\n\n-- Table: students\n-- Rows: 0\n\n-- Table: fees\n-- Rows: 1\n"
      << "INSERT OR REPLACE INTO fees (invoice_no, reg_no, amount, description, date, status) VALUES (7, "
         "'S1', "
         "1500.0, 'Fee Payment (Rcpt: 7165)', '2025-01-01', 'Paid');\n\n-- Table: users\n-- Rows: 0";
  ASSERT_EQ(store::import_sql_file("old.sql"), (store::Outcome{true, "SQL file imported successfully."}));
  EXPECT_EQ(store::get_student_total_paid("S1"), 1800.0);
  EXPECT_EQ(testsupport::count_rows("receipts"), 1) << "the register is left as it was";
  EXPECT_EQ(store::next_receipt_number(), "7166");

  // A database from before the register gains it at the next start; the rest stays.
  testsupport::run_sql("DROP TABLE receipts");
  const auto before = testsupport::snapshot();
  testsupport::init_test_db();
  auto after = testsupport::snapshot();
  EXPECT_EQ(after.erase("receipts"), 1u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(store::next_receipt_number(), "7165");
}

}  // namespace
