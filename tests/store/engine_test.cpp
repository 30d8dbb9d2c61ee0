/*
 * Runs one set of SQL statements and transaction scenarios through the store's engine layer, on
 * the SQLite file and on the PostgreSQL server, and expects the same answers, so that code above
 * the layer can keep to SQLite's dialect. Tests in the Engine suite take the engine as their
 * parameter and branch on on_server() where the two may differ; those in the Server suite cover
 * what a session with a server adds, such as lost connections and schema upgrades. Most of them
 * make the tables, lease the thread's connection, run statements on it and compare single values
 * or columns of text. Where a second party is needed, a further connection is opened, since a
 * thread's leases on the server share one.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "store/connection.h"
#include "store/engine/dialect.h"
#include "store/engine/engine.h"
#include "store/engine/server_schema.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"

using store::Value;
using store::engine::Cells;
using store::engine::Connection;
using store::engine::Failure;
using store::engine::Kind;
using store::engine::Lease;
using store::engine::Statement;
using store::engine::Transaction;

namespace {

// Runs the query as far as its first row and returns that row's first column. The binds are given
// from zero but the engine numbers parameters from one, so binds[0] becomes ?1.
Value one_value(Connection& db, const std::string& sql, const std::vector<Value>& binds = {}) {
  Statement q(db, sql);
  for (std::size_t i = 0; i < binds.size(); ++i) q.bind(static_cast<int>(i + 1), binds[i]);
  EXPECT_TRUE(q.step()) << sql;
  return q.column(0);
}

// Collects the first column of each row in the order the query yields them, so a caller that
// compares the list needs an ORDER BY. Cells moves on one column with each read, and a new one per
// row starts at the first column again.
std::vector<std::string> texts(Connection& db, const std::string& sql) {
  Statement q(db, sql);
  std::vector<std::string> out;
  while (q.step()) out.push_back(Cells(q).text());
  return out;
}

class Engine : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Engine);

TEST_P(Engine, TheStoreIsTheOneOrvintaIniNames) {
  Lease db = store::engine::connect();
  EXPECT_EQ(db->kind(), kind());
  EXPECT_EQ(store::engine::chosen_kind(), kind());
  if (!on_server()) {
    // The file has a fixed name to compare with, while the server's database is picked by the
    // fixture, so where() is compared for the file alone.
    EXPECT_EQ(db->where(), "brellin.db");
  }
}

TEST_P(Engine, ValuesComeBackWithTheirKind) {
  Lease db = store::engine::connect();
  // Value is a variant, and two are equal when both the alternative and the content match. That is
  // why 1500 and 1500.0 are both here: an engine that returned the whole number as a real would
  // fail although the amounts agree.
  const Value cases[] = {Value(std::int64_t{1500}),
                         Value(1500.0),
                         Value(0.1),
                         Value(-2.5e-7),
                         Value(std::int64_t{INT64_MAX}),
                         Value(),
                         Value(std::string("सरस्वती विद्यालय")),
                         Value(std::string())};
  // The index in the message tells which alternative was sent, as a bare value would not show
  // whether 1500 was whole or real.
  for (const Value& v : cases) EXPECT_EQ(one_value(*db, "SELECT ?", {v}), v) << v.index();

  // A real column turns a whole number into a real; counts stay whole; sums of reals stay real.
  make_schema();
  Statement insert(*db, "INSERT INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
  insert.bind(1, "Arts");
  insert.bind(2, std::int64_t{1500});
  insert.exec();
  EXPECT_EQ(one_value(*db, "SELECT monthly_fee FROM course_fees"), Value(1500.0));
  EXPECT_EQ(one_value(*db, "SELECT COUNT(*) FROM course_fees"), Value(std::int64_t{1}));
  EXPECT_EQ(one_value(*db, "SELECT SUM(monthly_fee) FROM course_fees"), Value(1500.0));
  // The cells below are read from left to right, so the order of this column list has to match the
  // order of the calls: the fee first, then the course.
  Statement read(*db, "SELECT monthly_fee, course_name FROM course_fees");
  ASSERT_TRUE(read.step());
  Cells cells(read);
  // PostgreSQL by itself writes this number as 1500. The text with its decimal is what the layer
  // must give on both engines, or printed amounts would change with the engine.
  EXPECT_EQ(cells.text(), "1500.0");  // SQLite's text of a real
  EXPECT_EQ(cells.optional_text(), std::optional<std::string>("Arts"));
  EXPECT_FALSE(read.step());
}

TEST_P(Engine, ParametersAreNumberedAsSqliteNumbersThem) {
  Lease db = store::engine::connect();
  // A bare ? takes the number after the highest one used so far. Here ?2 and ?1 come first, so the
  // bare one is 3, and the statement has three parameters although five places use them.
  Statement q(*db, "SELECT ?2, ?1, ?, ?1 || ?2");
  q.bind(1, "a");
  q.bind(2, "b");
  q.bind(3, std::int64_t{3});
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.column(0), Value("b"));
  EXPECT_EQ(q.column(1), Value("a"));
  EXPECT_EQ(q.column(2), Value(std::int64_t{3}));
  EXPECT_EQ(q.column(3), Value("ab"));
  // One past the highest number is refused when it is bound, before the statement runs.
  EXPECT_THROW(q.bind(4, "x"), Failure);

  // Run again after a reset with new values.
  q.reset();
  // The reset keeps the earlier bindings: parameter 1 alone is bound anew and ?2 is still "b",
  // which gives "cb" below.
  q.bind(1, "c");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.column(3), Value("cb"));
}

TEST_P(Engine, StorageOrderIsInsertionOrderAndAReplacedRowGoesLast) {
  make_schema();
  Lease db = store::engine::connect();
  for (const char* name : {"Zoology", "Arts", "Music"}) {
    Statement insert(*db, "INSERT INTO course_fees (course_name, monthly_fee) VALUES (?, 1000)");
    insert.bind(1, name);
    insert.exec();
  }
  // The server has no rowid of its own; the name is translated to the row_id column that its
  // tables carry for this purpose.
  const std::string in_order = "SELECT course_name FROM course_fees ORDER BY rowid";
  EXPECT_EQ(texts(*db, in_order), (std::vector<std::string>{"Zoology", "Arts", "Music"}));

  // Replacing removes the old row and stores a new one with a new place. Zoology was first of
  // three and now follows Music; an update in place would have kept it first, and listings in
  // storage order would differ between the engines.
  Statement replace(*db, "INSERT OR REPLACE INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
  replace.bind(1, "Zoology");
  replace.bind(2, 2500.0);
  replace.exec();
  EXPECT_EQ(texts(*db, in_order), (std::vector<std::string>{"Arts", "Music", "Zoology"}));
  EXPECT_EQ(one_value(*db, "SELECT monthly_fee FROM course_fees WHERE course_name = 'Zoology'"),
            Value(2500.0));

  // An ignored insert leaves the row and its place alone.
  Statement ignore(*db, "INSERT OR IGNORE INTO course_fees (course_name, monthly_fee) VALUES ('Arts', 1)");
  // The count of changed rows is what tells a caller that the insert was ignored, since no failure
  // is raised.
  EXPECT_EQ(ignore.exec(), 0);
  EXPECT_EQ(texts(*db, in_order), (std::vector<std::string>{"Arts", "Music", "Zoology"}));

  // Fee entries are kept in invoice order, and numbers are never given out again.
  for (int i = 0; i < 3; ++i)
    db->prepare("INSERT INTO fees (reg_no, amount, date, status) VALUES ('R1', 10, '2024-05-01', 'Paid')")
        ->exec();
  // The highest number is deleted on purpose. A plain SQLite rowid takes the current maximum plus
  // one and would give out 3 again; the entry stored next must get 4, so that an invoice number
  // cannot come to mean two payments.
  db->prepare("DELETE FROM fees WHERE invoice_no = 3")->exec();
  db->prepare("INSERT INTO fees (reg_no, amount, date, status) VALUES ('R1', 10, '2024-05-01', 'Paid')")
      ->exec();
  EXPECT_EQ(texts(*db, "SELECT invoice_no FROM fees ORDER BY rowid"),
            (std::vector<std::string>{"1", "2", "4"}));
}

TEST_P(Engine, ARefusalIsToldApartFromOtherFailures) {
  make_schema();
  Lease db = store::engine::connect();
  {
    // After an error PostgreSQL refuses further statements until the transaction, or a savepoint
    // in it, is rolled back, whereas SQLite carries on. The refusals below must therefore be
    // confined to their own statement, and the last insert and the commit prove that they were.
    Transaction transaction(*db);
    Statement insert(*db, "INSERT INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
    insert.bind(1, "Arts");
    insert.bind(2, 1.0);
    EXPECT_TRUE(store::engine::exec_unless_refused(insert));
    // Run again without a reset or a new bind: exec leaves the statement ready with its values
    // kept, so this is the same row a second time.
    EXPECT_FALSE(store::engine::exec_unless_refused(insert));  // the key exists
    insert.bind(1, "Music");
    insert.bind(2);  // null where none may be
    EXPECT_FALSE(store::engine::exec_unless_refused(insert));
    // The transaction is still usable after the refusals.
    insert.bind(2, 2.0);
    // Parameter 1 still holds "Music" from before the refusal, so replacing the null was enough to
    // make the row acceptable.
    EXPECT_TRUE(store::engine::exec_unless_refused(insert));
    transaction.commit();
  }
  EXPECT_EQ(texts(*db, "SELECT course_name FROM course_fees ORDER BY rowid"),
            (std::vector<std::string>{"Arts", "Music"}));

  // The texts are fragments searched for in the message, because the wording around them belongs
  // to the engine.
  struct Case {
    const char* sql;
    bool constraint;
    const char* file_text;
    const char* server_text;
  };
  const Case cases[] = {
      {"INSERT INTO course_fees (course_name, monthly_fee) VALUES ('Arts', 1)", true,
       "UNIQUE constraint failed: course_fees.course_name", "duplicate key value violates unique constraint"},
      {"SELECT * FROM nowhere", false, "no such table: nowhere", "relation \"nowhere\" does not exist"},
      {"SELEC 1", false, "syntax error", "syntax error"},
  };
  for (const Case& c : cases) {
    try {
      // Both preparing and running stand inside the try, because engines find an error at
      // different moments: SQLite reports a missing table while it prepares, before there is
      // anything to run.
      Statement(*db, c.sql).exec();
      ADD_FAILURE() << c.sql << " ran";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.constraint_refusal(), c.constraint) << c.sql;
      EXPECT_NE(std::string(failure.what()).find(on_server() ? c.server_text : c.file_text),
                std::string::npos)
          << failure.what();
      // A statement the engine turned down must not pass for a broken connection, which callers
      // tell apart by this flag.
      EXPECT_FALSE(failure.connection_lost());
    }
  }
}

TEST_P(Engine, ATransactionCommitsOnceOrLeavesNothing) {
  make_schema();
  // Counts on the thread's own connection, which would also see rows not yet committed. It is
  // therefore called after the transaction in question has ended.
  auto count = [] {
    Lease db = store::engine::connect();
    return std::get<std::int64_t>(one_value(*db, "SELECT COUNT(*) FROM course_fees"));
  };
  {
    Lease db = store::engine::connect();
    // Leaving the scope without commit() has to roll back. Transaction is declared after the lease
    // and so is destroyed first, while the connection is still held.
    Transaction transaction(*db);
    db->prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('A', 1)")->exec();
  }  // not committed
  EXPECT_EQ(count(), 0);
  // The second insert breaks the key of the first. The failure passes out of the function and out
  // of write_transaction, and the first row, which had been accepted, must go with it.
  EXPECT_THROW(store::engine::write_transaction([](Connection& db) {
                 db.prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('A', 1)")->exec();
                 db.prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('A', 1)")->exec();
               }),
               Failure);
  EXPECT_EQ(count(), 0);
  // The function's return value is handed through after the commit. That 'A' can be stored now
  // also shows that neither earlier attempt left it behind.
  const int result = store::engine::write_transaction([](Connection& db) {
    db.prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('A', 1)")->exec();
    db.prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('B', 1)")->exec();
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(count(), 2);
}

// A writer that reads, then writes what it read, must see everything the writer before it stored:
// the second desk waits for the first desk's transaction to end.
TEST_P(Engine, WritersTakeTurns) {
  make_schema();
  // A separate connection for the first desk; the second desk's thread leases its own through
  // write_transaction.
  auto first = open_other();
  Transaction held(*first);
  first->prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('first-1', 0)")->exec();

  std::string failure;
  std::thread second([&] {
    try {
      store::engine::write_transaction([](Connection& db) {
        // The wait must come before this read. If the transaction began without the writer's lock
        // and waited at its insert, the count would be 0, as the first desk has committed nothing
        // yet, and 0 would be stored in place of 2.
        const Value seen = one_value(db, "SELECT COUNT(*) FROM course_fees");
        Statement insert(db, "INSERT INTO course_fees (course_name, monthly_fee) VALUES ('second', ?)");
        insert.bind(1, seen);
        insert.exec();
      });
    } catch (const std::exception& e) {
      // An exception that left the thread's function would end the whole process, so its text is
      // carried out and checked after the join.
      failure = e.what();
    }
  });
  if (on_server()) {
    // Until the second desk is seen waiting for the writer's lock.
    auto watch = testsupport::open_test_server();
    for (;;) {
      // The lock the writers queue for is an advisory lock, and a request not yet granted is a
      // desk that waits. The filter on the database name keeps out waiters of other databases on
      // the same server.
      Statement waiting(*watch,
                        "SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                        "WHERE l.locktype = 'advisory' AND NOT l.granted AND a.datname = ?");
      waiting.bind(1, database());
      ASSERT_TRUE(waiting.step());
      if (Cells(waiting).whole() > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    // The file engine shows no waiter; a pause gives the second desk the time to reach its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Written while the second desk is already waiting, so a count of 2 shows that it read after the
  // commit and not from a view taken when it began.
  first->prepare("INSERT INTO course_fees (course_name, monthly_fee) VALUES ('first-2', 0)")->exec();
  // The commit has to precede the join: the second thread cannot go on until the lock is released,
  // and joining first would leave the two waiting for each other.
  held.commit();
  second.join();
  ASSERT_EQ(failure, "");
  Lease db = store::engine::connect();
  EXPECT_EQ(one_value(*db, "SELECT monthly_fee FROM course_fees WHERE course_name = 'second'"), Value(2.0));
}

// The expected Value fixes the kind as well as the content, so "12" and 12 are different answers.
struct DialectCase {
  const char* sql;
  Value expected;
};

TEST_P(Engine, TheSameSqlGivesTheSameResults) {
  make_schema();  // the server's date and type functions come with its schema
  Lease db = store::engine::connect();
  // SQLite answers a comparison with the whole number 1 or 0. PostgreSQL has a boolean type, which
  // must come back as the same whole numbers.
  const std::int64_t yes = 1, no = 0;
  // Month arithmetic carries surplus days over instead of stopping at the month's end: 2024-01-31
  // plus one month is 31 February, and as that February has 29 days the result is 2024-03-02,
  // where PostgreSQL's own interval gives 29 February. Without a modifier a day up to 31 is taken
  // as written, so '2024-02-30' still has month 02, while day 32 gives null. The Devanagari sample
  // is three code points though it shows as one sign, hence the three underscores and the length
  // of 3.
  const DialectCase cases[] = {
      // LIKE ignores case for A-Z only and has no escape character.
      {"SELECT 'Abc' LIKE 'aB%'", yes},
      {"SELECT 'École' LIKE 'é%'", no},
      {"SELECT 'a\\b' LIKE 'a\\b'", yes},
      {"SELECT 'a%b' LIKE 'a\\%b'", no},
      {"SELECT 'ab' NOT LIKE 'A_'", no},
      {"SELECT 'क्ष' LIKE '___'", yes},
      {"SELECT (SELECT 'Mina') LIKE '%IN%'", yes},
      // GLOB is case-sensitive and anchored.
      {"SELECT '2024-05-07' GLOB '2024-*'", yes},
      {"SELECT 'abc' GLOB 'A*'", no},
      {"SELECT 'a.c' GLOB 'a?c'", yes},
      {"SELECT 'abc' GLOB 'a.c'", no},
      {"SELECT '0123' NOT GLOB '*[^0-9]*'", yes},
      {"SELECT '12a' NOT GLOB '*[^0-9]*'", no},
      // Dates and months as SQLite reads them.
      {"SELECT strftime('%m', '2024-05-07')", "05"},
      {"SELECT strftime('%Y-%m', '2024-05-07 10:11')", "2024-05"},
      {"SELECT strftime('%m', 'garbage')", Value()},
      {"SELECT strftime('%m', '2024-13-01')", Value()},
      {"SELECT strftime('%m', '2024-5-7')", Value()},
      {"SELECT strftime('%m', '2024-02-30')", "02"},
      {"SELECT strftime('%d/%Y %% m', '2024-05-07 23:59:59.25')", "07/2024 % m"},
      {"SELECT strftime('%m', '2024-05-07 10:61')", Value()},
      {"SELECT strftime('%d', '2024-01-31', '+1 month')", "02"},
      // A bare date at the edges of the month and day and of what counts as a digit.
      {"SELECT strftime('%m', '2024-12-31')", "12"},
      {"SELECT strftime('%Y/%d', '0024-10-01')", "0024/01"},
      {"SELECT strftime('%Y', '2024-05-07')", "2024"},
      {"SELECT strftime('%d', '2024-05-07 10:11')", "07"},
      {"SELECT strftime('%m', '2024-05-071')", Value()},
      {"SELECT strftime('%m', '2024-00-07')", Value()},
      {"SELECT strftime('%m', '2024-05-00')", Value()},
      {"SELECT strftime('%m', '2024-05-32')", Value()},
      {"SELECT strftime('%m', '2024-1a-07')", Value()},
      {"SELECT strftime('%m', '20-4-05-07')", Value()},
      {"SELECT strftime('%m', '2024-٠٥-07')", Value()},
      {"SELECT date('2024-05-07T10:11:12.5')", "2024-05-07"},
      {"SELECT date('2024-02-32')", Value()},
      {"SELECT date('2024-01-31', '+1 month')", "2024-03-02"},
      {"SELECT date('2024-03-31', '-1 month')", "2024-03-02"},
      {"SELECT date('2024-12-15', '+1 month')", "2025-01-15"},
      {"SELECT date('2024-01-15', '-1 months')", "2023-12-15"},
      {"SELECT date('2024-05-17', 'start of month', '+1 month')", "2024-06-01"},
      {"SELECT date('2024-02-29', '+1 year')", "2025-03-01"},
      {"SELECT date('2024-05-07', '+30 days')", "2024-06-06"},
      // typeof, ifnull, CAST.
      {"SELECT typeof(1)", "integer"},
      {"SELECT typeof(1.5)", "real"},
      {"SELECT typeof('x')", "text"},
      {"SELECT typeof(NULL)", "null"},
      {"SELECT ifnull(NULL, 3)", std::int64_t{3}},
      {"SELECT CAST('12' AS INTEGER)", std::int64_t{12}},
      {"SELECT CAST(3 AS REAL)", 3.0},
      {"SELECT CAST(12 AS TEXT)", "12"},
      // Where both agree without a rewrite.
      {"SELECT 'a' || 'b' || 'c'", "abc"},
      {"SELECT 7 / 2", std::int64_t{3}},
      {"SELECT -7 / 2", std::int64_t{-3}},
      {"SELECT 7.0 / 2", 3.5},
      {"SELECT 7 / NULLIF(0, 0)", Value()},
      {"SELECT COALESCE(NULL, 'x')", "x"},
      {"SELECT length('क्ष')", std::int64_t{3}},
      {"SELECT ltrim('007', '0')", "7"},
      // What looks like SQL inside a literal is left alone.
      {"SELECT 'rowid ? LIKE date(x)'", "rowid ? LIKE date(x)"},
  };
  for (const DialectCase& c : cases) {
    // Each case has its own try, so a statement the engine rejects is reported with its SQL and
    // the remaining cases still run.
    try {
      EXPECT_EQ(one_value(*db, c.sql), c.expected) << c.sql;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.sql << ": " << e.what();
    }
  }
  // Bound patterns keep the same rules.
  EXPECT_EQ(one_value(*db, "SELECT ? LIKE ?", {Value("Hello"), Value("h%")}), Value(yes));
  // One bound value serves both places, and || binds tighter than LIKE, so the pattern is the
  // whole joined text. The letters outside A-Z match here because they are identical, not through
  // folding of case.
  EXPECT_EQ(one_value(*db, "SELECT ?1 LIKE ?1 || '%'", {Value("Ünï")}), Value(yes));
}

TEST_P(Engine, AnUnknownDateModifierOrFormatIsAFailureOnTheServer) {
  make_schema();
  Lease db = store::engine::connect();
  if (!on_server()) {
    // The file knows them: the server refuses rather than answering differently.
    EXPECT_EQ(one_value(*db, "SELECT strftime('%H', '2024-05-07 10:11')"), Value("10"));
    return;
  }
  // These must fail rather than give null: null is also the answer for an unreadable date, and a
  // caller could not tell the two apart.
  EXPECT_THROW(one_value(*db, "SELECT strftime('%H', '2024-05-07 10:11')"), Failure);
  EXPECT_THROW(one_value(*db, "SELECT date('2024-05-07', 'weekday 0')"), Failure);
}

TEST(ServerDialect, RewritesOnlyOutsideLiteralsAndNames) {
  // A translation of text alone, with no connection. The bare ? is the first parameter and becomes
  // $1, ?5 becomes $5, and the marks inside the literal and the trailing comment stay as they are.
  const auto sql = store::engine::server_dialect(
      "SELECT s.rowid, \"rowid\", [date], 'it''s ?' FROM t s WHERE a = ? AND b LIKE ?5 -- ? rowid\n");
  // The "C" collation limits ILIKE's folding to A-Z, and the empty ESCAPE makes a backslash an
  // ordinary character; PostgreSQL's defaults differ on both counts. The name in square brackets,
  // a form PostgreSQL does not read, comes out in double quotes.
  EXPECT_EQ(sql.text,
            "SELECT s.row_id, \"rowid\", \"date\", 'it''s ?' FROM t s WHERE a = $1 AND b COLLATE \"C\" ILIKE "
            "$5 ESCAPE '' -- ? rowid\n");
  // This is the highest number used, not the count of places: two marks are translated, but
  // numbers 2 to 4 lie between them.
  EXPECT_EQ(sql.parameters, 5);
  // What cannot be translated faithfully is refused before it reaches a server: here a replace
  // into a table the translator does not know, and below a GLOB whose pattern is a parameter,
  // though literal patterns are translated.
  EXPECT_THROW(store::engine::server_dialect("INSERT OR REPLACE INTO nowhere (a) VALUES (1)"), store::Error);
  EXPECT_THROW(store::engine::server_dialect("SELECT a GLOB ?"), store::Error);
}

class Server : public testsupport::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, Server, testing::Values(Kind::server), testsupport::engine_name);

// The process number of the server's side of the session. Two equal answers mean the same
// connection, a different one means it was opened anew.
std::int64_t backend(Connection& db) {
  return std::get<std::int64_t>(one_value(db, "SELECT pg_backend_pid()"));
}

// Ends another session from a connection of its own, as the server would when it drops a client.
// The cast is needed because the function takes a 32-bit integer and whole numbers are bound as
// 64-bit.
void terminate(std::int64_t pid) {
  auto admin = testsupport::open_test_server();
  Statement kill(*admin, "SELECT pg_terminate_backend(?::int)");
  kill.bind(1, pid);
  kill.exec();
}

TEST_P(Server, AThreadReusesItsConnectionAndReconnectsOnceWhenBroken) {
  std::int64_t pid = 0;
  {
    Lease db = store::engine::connect();
    pid = backend(*db);
  }
  {
    Lease db = store::engine::connect();
    EXPECT_EQ(backend(*db), pid);
  }
  terminate(pid);
  {
    Lease db = store::engine::connect();
    const std::int64_t again = backend(*db);  // found broken, opened again, asked again
    EXPECT_NE(again, pid);
    // Kept for the next part, which must end the session now in use and not the one already gone.
    pid = again;
  }

  // Broken inside a transaction: that operation fails and says so; the next one goes.
  try {
    // Unlike the single query above, this cannot be repeated quietly on a new connection: whatever
    // the transaction had done went with the old one. The loss must reach the caller.
    store::engine::write_transaction([&](Connection& db) {
      terminate(pid);
      try {
        one_value(db, "SELECT 1");
      } catch (const Failure&) {
        // Swallowed: the next statement must not run outside the lost transaction, on a new connection.
      }
      one_value(db, "SELECT 1");
    });
    ADD_FAILURE() << "the transaction went on";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.connection_lost());
    // rfind with position 0 tests for a prefix. For a local socket the host is the path of a
    // directory, hence the slash.
    EXPECT_EQ(std::string(failure.what()).rfind("The server /", 0), 0u) << failure.what();
    EXPECT_NE(std::string(failure.what()).find(" cannot be reached: "), std::string::npos) << failure.what();
  }
  Lease db = store::engine::connect();
  EXPECT_EQ(one_value(*db, "SELECT 1"), Value(std::int64_t{1}));
}

TEST_P(Server, ATransactionInsideAnotherOnTheThreadsConnectionIsRefused) {
  make_schema();
  // Its commit would otherwise end the outer transaction half-way.
  EXPECT_THROW(store::engine::write_transaction([](Connection& outer) {
                 outer.prepare("INSERT INTO courses (course_name) VALUES ('A')")->exec();
                 // Refused at its beginning, although its function does nothing. The failure also
                 // leaves the outer function, so the row inserted above is rolled back, and the
                 // count below is 0.
                 store::engine::write_transaction([](Connection&) {});
               }),
               Failure);
  Lease db = store::engine::connect();
  EXPECT_EQ(one_value(*db, "SELECT COUNT(*) FROM courses WHERE course_name = 'A'"), Value(std::int64_t{0}));
}

TEST_P(Server, AnUnreachableServerSaysWhichAndWhy) {
  try {
    // Port 1 on the loopback address stands for a server that does not answer, and the timeout
    // bounds the wait. The message expected below names the host but neither the port nor the
    // user.
    store::engine::open_server("postgresql://orvinta@127.0.0.1:1/none?connect_timeout=5");
    ADD_FAILURE() << "connected";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.connection_lost());
    EXPECT_EQ(std::string(failure.what()).rfind("The server 127.0.0.1 cannot be reached: ", 0), 0u)
        << failure.what();
  }
}

// Every column in the order init_db makes it on the file, and what the server declares for it.
std::vector<std::string> file_columns() {
  std::vector<std::string> out;
  // Opened by name rather than through connect(), which would follow orvinta.ini to the server.
  auto db = store::engine::open_file(store::kDatabaseFile);
  for (const std::string& table : texts(*db,
                                        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                        "LIKE 'sqlite%' ORDER BY rowid")) {
    // The loop reads the cells in this order, so the two must change together. pk is the column's
    // place within the key, counted from one, and 0 for a column outside it, which is why it is
    // tested against zero.
    Statement q(*db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid");
    q.bind(1, table);
    while (q.step()) {
      Cells c(q);
      const std::string name = c.text();
      const std::string type = c.text();
      const bool not_null = c.whole() != 0;
      const bool key = c.whole() != 0;  // the server's keys refuse null; the file's text keys do not
      out.push_back(std::string(table).append(".").append(name).append(" ").append(type).append(
          not_null || key ? " not null" : ""));
    }
  }
  return out;
}

std::vector<std::string> server_columns(Connection& db) {
  std::vector<std::string> out;
  Statement q(db,
              "SELECT c.table_name, c.column_name, c.data_type, c.is_nullable = 'NO', c.collation_name "
              "FROM information_schema.columns c JOIN pg_class k ON k.relname = c.table_name "
              "WHERE c.table_schema = 'public' AND k.relkind = 'r' AND k.relnamespace = "
              "'public'::regnamespace AND c.column_name <> 'row_id' "
              "ORDER BY k.oid, c.ordinal_position");
  while (q.step()) {
    Cells c(q);
    // Declarators in one declaration are initialised from left to right, so each name gets its own
    // column. As arguments of one call the reads would have no fixed order.
    const std::string table = c.text(), name = c.text(), type = c.text();
    const bool not_null = c.whole();
    const std::optional<std::string> collation = c.optional_text();
    // A type outside the three is passed on under the server's name, so it appears in the failed
    // comparison instead of being hidden.
    const std::string file_type = type == "text"               ? "TEXT"
                                  : type == "bigint"           ? "INTEGER"
                                  : type == "double precision" ? "REAL"
                                                               : type;
    // SQLite compares text byte by byte by default. A column with the server's locale collation
    // would sort names differently from the file.
    EXPECT_TRUE(type != "text" || collation == "C") << table << "." << name;
    out.push_back(std::string(table).append(".").append(name).append(" ").append(file_type).append(
        not_null ? " not null" : ""));
  }
  return out;
}

TEST_P(Server, TheServerHasTheFilesTablesAndColumnsAndMakingThemAgainChangesNothing) {
  {
    // The file's own schema, in this working directory, made while orvinta.ini is out of the way.
    std::filesystem::rename(store::engine::kSettingsFile, "orvinta.ini.aside");
    // The choice of engine is remembered once made, so moving the settings file is not enough. It
    // is forgotten again after the file is back, or the rest of the test would stay on the file
    // engine.
    store::engine::forget_choice();
    testsupport::init_test_db();
    std::filesystem::rename("orvinta.ini.aside", store::engine::kSettingsFile);
    store::engine::forget_choice();
  }
  auto db = open_other();
  store::engine::create_server_schema(*db);
  // The second call meets a complete schema and must neither fail nor add a column; the comparison
  // after it covers both calls.
  store::engine::create_server_schema(*db);
  EXPECT_EQ(server_columns(*db), file_columns());
  // Every table has its insertion order.
  EXPECT_EQ(one_value(*db,
                      "SELECT COUNT(*) FROM pg_class k WHERE k.relnamespace = 'public'::regnamespace AND "
                      "k.relkind = 'r' AND NOT EXISTS (SELECT 1 FROM information_schema.columns c WHERE "
                      "c.table_name = k.relname AND c.column_name = 'row_id')"),
            Value(std::int64_t{0}));
}

TEST_P(Server, AnOldStudentsTableIsUpgradedByTheFilesRules) {
  auto db = open_other();
  // Has see_year but not see_grade: group one stops at once; group two is added whole.
  db->exec(
      "CREATE TABLE students (reg_no TEXT PRIMARY KEY, admission_no TEXT NOT NULL, symbol_no TEXT NOT NULL, "
      "academic_year TEXT NOT NULL, student_name TEXT NOT NULL, gender TEXT NOT NULL, course TEXT NOT NULL, "
      "student_number TEXT NOT NULL, photo TEXT, address TEXT NOT NULL, see_year TEXT, "
      "row_id BIGSERIAL NOT NULL UNIQUE)");
  store::engine::create_server_schema(*db);
  // The old table has eleven columns up to see_year, so positions above 11 show row_id and what
  // the upgrade appended. see_grade is absent from the expected list: the presence of see_year
  // ended that group before its second column was reached.
  EXPECT_EQ(texts(*db,
                  "SELECT column_name FROM information_schema.columns WHERE table_name = 'students' AND "
                  "ordinal_position > 11 ORDER BY ordinal_position"),
            (std::vector<std::string>{"row_id", "father_name", "mother_name", "emergency_contact"}));
}

TEST(Settings, TheServerIsTheDatabaseSectionsServerKey) {
  struct Case {
    const char* text;
    std::optional<std::string> server;
  };
  // The address is kept whole, although it has an equals sign of its own in sslmode=prefer. The
  // key counts in its own section alone, and a key with nothing after it means the same as no key.
  const Case cases[] = {
      {"[database]\nserver = postgresql://orvinta@192.168.1.10/institute?sslmode=prefer\n",
       "postgresql://orvinta@192.168.1.10/institute?sslmode=prefer"},
      {"; nothing chosen\n[database]\n", std::nullopt},
      {"[other]\nserver = postgresql://elsewhere/x\n", std::nullopt},
      {"[database]\nserver =\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before it is read. Each pass replaces the former content, and the call after it must
    // read the file afresh.
    std::ofstream("orvinta.ini") << c.text;
    EXPECT_EQ(store::engine::configured_server(), c.server) << c.text;
  }
  // A missing settings file is not an error: it means that no server is chosen.
  std::remove("orvinta.ini");
  EXPECT_EQ(store::engine::configured_server(), std::nullopt);

  std::ofstream("orvinta.ini") << "[database]\nthis line is not a setting\n";
  try {
    store::engine::configured_server();
    ADD_FAILURE() << "read";
  } catch (const store::Error& e) {
    EXPECT_STREQ(e.what(), "The settings file orvinta.ini cannot be read at line 2.");
  }
}

}  // namespace
