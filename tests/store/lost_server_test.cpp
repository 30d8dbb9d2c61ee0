// A server that goes away mid-session and comes back. Each case runs a server of its own, so that
// stopping it leaves the suite's shared server to the cases running beside it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "store/attendance.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/own_server.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace {

class LostServer : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<testsupport::OwnServer>();
    ASSERT_TRUE(server_->started());
    testsupport::init_test_db();
  }
  void TearDown() override { server_.reset(); }

  bool halt() const { return server_->halt(); }
  bool resume() const { return server_->resume(); }
  std::string unreachable() const { return server_->unreachable(); }
  const std::string& uri() const { return server_->uri(); }

  std::unique_ptr<testsupport::OwnServer> server_;
};

// What the desk is told: "saved" (or what it read) on success, otherwise the message it is shown.
std::string told(const std::function<std::string()>& operation) {
  try {
    return operation();
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string outcome(const store::Outcome& o) { return o.ok ? "saved" : o.message; }

std::string outcome(const store::ReceiptSaveResult& r) {
  return r.status == store::ReceiptSaveStatus::saved ? "saved" : r.message;
}

store::NewReceipt receipt(const std::string& number, double received) {
  store::NewReceipt r;
  r.receipt_no = number;
  r.receipt_date = "2026-12-21";
  r.reg_no = "S1";
  r.loaded_dues = store::get_course_fee("Arts") - store::get_student_total_paid("S1");
  r.total_dues = r.net_payable = r.loaded_dues;
  r.received = received;
  r.balance = r.net_payable - received;
  r.saved_by = "admin";
  return r;
}

// While the server is down every kind of operation fails saying so, and stores nothing; once it is
// back, the next operation opens a new connection and finds everything saved before the stop. A
// server restarted while the desk was idle goes unnoticed: the next write just works.
TEST_F(LostServer, OperationsWhileItIsDownSaySoAndTheNextOneAfterItWorks) {
  testsupport::add_student("S1", "Ram");
  store::mark_student_attendance("S1", "2026-03-01", "P");
  ASSERT_EQ(store::save_receipt(receipt("7165", 500)).status, store::ReceiptSaveStatus::saved);
  const store::NewReceipt next_receipt = receipt("7166", 100);
  const auto before = testsupport::snapshot();
  const store::Value backend = testsupport::query_value("SELECT pg_backend_pid()");

  ASSERT_TRUE(halt());
  struct Case {
    const char* what;
    std::function<std::string()> operation;
  };
  const Case cases[] = {
      {"registration",
       [] { return outcome(store::register_student(testsupport::sample_student("S2", "Sita"))); }},
      {"correction",
       [] { return outcome(store::update_student(testsupport::sample_student("S1", "Hari"))); }},
      {"removal", [] { return outcome(store::delete_student("S1")); }},
      {"a mark", [] { return outcome(store::mark_student_attendance("S1", "2026-03-02", "A")); }},
      {"a list of marks", [] { return outcome(store::mark_students_attendance({"S1"}, "2026-03-03", "L")); }},
      {"a receipt", [&] { return outcome(store::save_receipt(next_receipt)); }},
      {"a fee entry", [] { return outcome(store::add_fee("S1", 10, "Late fee", "2026-03-01", "Due")); }},
      {"a course", [] { return outcome(store::add_course("Music")); }},
      {"a look-up", [] { return store::get_student("S1") ? "read" : "none"; }},
      {"a list", [] { return std::to_string(store::get_all_fees().size()); }},
  };
  for (const Case& c : cases) {
    const std::string answer = told(c.operation);
    EXPECT_EQ(answer.rfind(unreachable(), 0), 0u) << c.what << ": " << answer;
    EXPECT_GT(answer.size(), unreachable().size()) << c.what << " gives no reason";
  }

  ASSERT_TRUE(resume());
  EXPECT_EQ(testsupport::snapshot(), before);
  EXPECT_NE(testsupport::query_value("SELECT pg_backend_pid()"), backend) << "not a new connection";
  EXPECT_EQ(outcome(store::save_receipt(next_receipt)), "saved");
  EXPECT_EQ(store::get_student_total_paid("S1"), 600.0);

  ASSERT_TRUE(halt());
  ASSERT_TRUE(resume());
  EXPECT_EQ(outcome(store::register_student(testsupport::sample_student("S2", "Sita"))), "saved");
  EXPECT_EQ(store::get_student("S2"), testsupport::sample_student("S2", "Sita"));
}

// An operation the stop cuts off, inside its transaction or at its commit, is reported failed and
// left nothing behind; done again after the server is back, it is stored once.
TEST_F(LostServer, AnOperationCutOffByTheStopIsReportedFailedAndLeavesNothing) {
  testsupport::add_student("S1", "Ram");
  // Holds a writer where the test wants it: until the test's own connection lets go of lock 77.
  testsupport::run_sql(
      "CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN PERFORM pg_advisory_lock_shared(77); RETURN NEW; END $$");
  struct Case {
    const char* what;
    const char* trigger;
    const char* table;
    std::function<std::string()> operation;
  };
  const Case cases[] = {
      {"cut off inside", "CREATE TRIGGER held BEFORE INSERT ON students FOR EACH ROW EXECUTE FUNCTION hold()",
       "students",
       [] { return outcome(store::register_student(testsupport::sample_student("S2", "Sita"))); }},
      {"cut off at commit",
       "CREATE CONSTRAINT TRIGGER held AFTER INSERT ON receipts DEFERRABLE INITIALLY DEFERRED "
       "FOR EACH ROW EXECUTE FUNCTION hold()",
       "receipts", [] { return outcome(store::save_receipt(receipt("7165", 500))); }},
  };
  for (const Case& c : cases) {
    testsupport::run_sql(c.trigger);
    const auto before = testsupport::snapshot();
    std::string answer;
    {
      const std::unique_ptr<store::engine::Connection> control = store::engine::open_server(uri());
      control->exec("SELECT pg_advisory_lock(77)");
      std::thread desk([&] { answer = told(c.operation); });
      bool waiting = false;
      for (int look = 0; look < 12000 && !waiting; ++look) {
        store::engine::Statement q(*control,
                                   "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = 77 "
                                   "AND NOT granted");
        q.step();
        waiting = store::engine::Cells(q).whole() == 1;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(waiting) << c.what << ": the operation never reached the held point";
      EXPECT_TRUE(halt());
      desk.join();
    }
    EXPECT_EQ(answer.rfind(unreachable(), 0), 0u) << c.what << ": " << answer;

    ASSERT_TRUE(resume());
    EXPECT_EQ(testsupport::snapshot(), before) << c.what;
    testsupport::run_sql(std::string("DROP TRIGGER held ON ") + c.table);
    EXPECT_EQ(told(c.operation), "saved") << c.what;
  }
  EXPECT_EQ(store::get_student("S2"), testsupport::sample_student("S2", "Sita"));
  EXPECT_EQ(store::get_student_total_paid("S1"), 500.0);
  EXPECT_EQ(testsupport::count_rows("receipts"), 1);
}

}  // namespace
