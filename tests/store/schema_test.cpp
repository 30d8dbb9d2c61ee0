/*
 * Checks what start-up does with the database before the program uses it: creating the tables,
 * seeding accounts and courses, adding columns an older students table lacks, rolling back a
 * half-done write and reading a protected file. FirstRun runs on both engines, while the plain
 * TEST cases work on the SQLite file named by store::kDatabaseFile. A typical case prepares a
 * state with raw SQL, runs the preparation through init_db or init_test_db, then reads the result
 * back over a new connection. The cases count on finding no database from an earlier one, since
 * several create students or courses themselves.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/password_hash.h"
#include "store/schema.h"
#include "store/students.h"
#include "store/types.h"
#include "store/users.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/killed_writer.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"
#include "tests/support/write_protected.h"

namespace {

// The start-up rules on either engine; the file's own cases (upgrades, damaged and protected files)
// follow below.
class FirstRun : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(FirstRun);

// Follows one store from empty to seeded and back. needs_first_run is asked after each step,
// because neither opening the store nor a refused seeding may change its answer.
TEST_P(FirstRun, AnEmptyStoreAsksUntilAccountsExistAndAMadeOneIsLeftAsItIs) {
  EXPECT_TRUE(store::needs_first_run());
  ASSERT_NO_THROW(store::open_database_file());
  EXPECT_THROW(store::init_db({}), store::Error);  // no passwords to seed with
  EXPECT_TRUE(store::needs_first_run());
  testsupport::init_test_db();
  EXPECT_FALSE(store::needs_first_run());
  EXPECT_EQ(testsupport::count_rows("users"), 2);
  EXPECT_EQ(testsupport::count_rows("courses"), 4);
  // With accounts present the passwords are not needed, so the empty pair that threw above is
  // accepted here and adds no rows.
  ASSERT_NO_THROW(store::init_db({}));
  EXPECT_EQ(testsupport::count_rows("users"), 2);
  EXPECT_EQ(store::verify_login("admin", testsupport::kAdminPassword).role, "admin");
  // The answer depends on the rows and not on the table: users still exists here, but with no
  // account in it the passwords are asked for again.
  testsupport::run_sql("DELETE FROM users");
  EXPECT_TRUE(store::needs_first_run());
}

// Returns the first column of each result row as text, in the order the query gives. A NULL comes
// back as an empty string, so callers that care about NULL test for it in SQL.
std::vector<std::string> strings(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement query(db, sql);
  std::vector<std::string> out;
  while (query.executeStep()) out.push_back(query.getColumn(0).getString());
  return out;
}

using testsupport::count_rows;

// Lists the column names by cid, their position in the table, so a comparison also catches a
// column that was added in the wrong place.
std::vector<std::string> columns(SQLite::Database& db, const std::string& table) {
  return strings(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Everything a second start could change: schema text and every row of every table.
std::vector<std::string> snapshot(SQLite::Database& db) {
  // The index SQLite makes by itself for a TEXT PRIMARY KEY has a NULL sql, and NULL joined with
  // || is NULL. Such an entry therefore shows up as an empty line.
  std::vector<std::string> out =
      strings(db, "SELECT type || ':' || name || ':' || sql FROM sqlite_master ORDER BY name");
  // Rows are taken from these six tables. For the others only the schema text above is compared.
  for (const std::string table :
       {"users", "courses", "course_fees", "students", "fees", "student_attendance"}) {
    // Without a fixed order two equal tables could give different vectors. Sorting by rowid makes
    // the comparison depend on the contents alone.
    SQLite::Statement rows(db, "SELECT * FROM " + table + " ORDER BY rowid");
    while (rows.executeStep()) {
      std::string line = table;
      // A row becomes the table name and its values joined by bars, so a course fee of 2000 for
      // Arts reads like "course_fees|Arts|2000.0".
      for (int i = 0; i < rows.getColumnCount(); ++i) line += "|" + rows.getColumn(i).getString();
      out.push_back(line);
    }
  }
  return out;
}

// A students table from before the upgrades: its first ten columns plus `extra` (", name TEXT"...).
void create_old_students_table(SQLite::Database& db, const std::string& extra) {
  // `extra` is pasted in directly after address, so it has to begin with a comma or be empty. Its
  // columns take the positions from index 10 on.
  db.exec(
      "CREATE TABLE students (reg_no TEXT PRIMARY KEY, admission_no TEXT NOT NULL, symbol_no TEXT NOT NULL, "
      "academic_year TEXT NOT NULL, student_name TEXT NOT NULL, gender TEXT NOT NULL, course TEXT NOT NULL, "
      "student_number TEXT NOT NULL, photo TEXT, address TEXT NOT NULL" +
      extra + ")");
}

// The order shared by a new table and a fully upgraded one. The first ten are those of
// create_old_students_table; the upgrades append the other five in two groups, see_year and
// see_grade, then father_name, mother_name and emergency_contact.
const std::vector<std::string> kStudentColumns = {
    "reg_no",   "admission_no", "symbol_no",      "academic_year", "student_name",
    "gender",   "course",       "student_number", "photo",         "address",
    "see_year", "see_grade",    "father_name",    "mother_name",   "emergency_contact"};

TEST(InitDb, NewFileHasTenTablesTwoAccountsAndFourCourses) {
  EXPECT_TRUE(store::needs_first_run());
  testsupport::init_test_db();
  EXPECT_FALSE(store::needs_first_run());

  SQLite::Database db = store::get_connection();
  // sqlite_sequence is left out because SQLite adds it on its own for AUTOINCREMENT. Sorting by
  // rowid lists the tables in the order they were created, so that order is checked too.
  EXPECT_EQ(strings(db,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                    "ORDER BY rowid"),
            (std::vector<std::string>{"employees", "attendance", "teachers", "students", "student_attendance",
                                      "fees", "course_fees", "courses", "users", "receipts"}));
  EXPECT_EQ(columns(db, "students"), kStudentColumns);
  EXPECT_EQ(columns(db, "fees"),
            (std::vector<std::string>{"invoice_no", "reg_no", "amount", "description", "date", "status"}));

  EXPECT_EQ(strings(db, "SELECT username || ':' || role FROM users ORDER BY rowid"),
            (std::vector<std::string>{"admin:admin", "teacher:teacher"}));
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // test: the column must hold an Argon2id hash and not the password itself.
  for (const std::string& hash : strings(db, "SELECT password FROM users"))
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  // The names are compared letter by letter, including the spelling of the first one, which is
  // stored data that other tests use as well.
  EXPECT_EQ(strings(db, "SELECT course_name FROM courses ORDER BY rowid"),
            (std::vector<std::string>{"web devlopment", "Arts", "Commerce", "Management"}));
  for (const char* table : {"course_fees", "students", "student_attendance", "fees", "teachers", "receipts"})
    EXPECT_EQ(count_rows(table), 0) << table;
}

TEST(InitDb, SecondRunChangesNothing) {
  testsupport::init_test_db();
  std::vector<std::string> before;
  {
    // The scope closes this connection before the second start, so init_db does not meet one that
    // is still open.
    SQLite::Database db = store::get_connection();
    before = snapshot(db);
  }
  // Different passwords prove the accounts are not seeded again.
  store::init_db({"other", "other"});
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(snapshot(db), before);
}

TEST(InitDb, UpgradesTenColumnStudentsTableInOrderWithNulls) {
  {
    // Builds the old layout on a file that has no other table yet. The connection is closed at the
    // end of the scope, before the upgrade runs.
    SQLite::Database db = store::get_connection();
    create_old_students_table(db, "");
    db.exec("INSERT INTO students VALUES ('1','a','s','2024','Ram','Male','Arts','98','', 'Town')");
  }
  testsupport::init_test_db();
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(columns(db, "students"), kStudentColumns);
  // The count is 1 only if the old row survived and all five added columns are NULL in it. An
  // upgrade that filled in empty text would give 0.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM students WHERE reg_no = '1' AND see_year IS NULL AND "
                          "see_grade IS NULL AND father_name IS NULL AND mother_name IS NULL AND "
                          "emergency_contact IS NULL")
                .getInt(),
            1);
}

TEST(InitDb, EachUpgradeGroupStopsAtItsFirstFailure) {
  {
    SQLite::Database db = store::get_connection();
    // Has see_year (group 1 fails at once) and father_name (group 2 fails at once).
    create_old_students_table(db, ", see_year TEXT, father_name TEXT");
  }
  testsupport::init_test_db();
  SQLite::Database db = store::get_connection();
  const auto cols = columns(db, "students");
  // Ten old columns plus the two given in `extra` make 12, so nothing was added. The start itself
  // still succeeds although both groups failed.
  EXPECT_EQ(cols.size(), 12u);
  // see_grade follows see_year in the first group, and mother_name and emergency_contact follow
  // father_name in the second. Once the first addition hits an existing column, the rest of its
  // group is not tried.
  EXPECT_EQ(std::count(cols.begin(), cols.end(), "see_grade"), 0);
  EXPECT_EQ(std::count(cols.begin(), cols.end(), "mother_name"), 0);
  EXPECT_EQ(std::count(cols.begin(), cols.end(), "emergency_contact"), 0);
}

TEST(InitDb, EmptiedTablesAreSeededAgainAndCourseFeesKept) {
  testsupport::init_test_db();
  testsupport::run_sql("DELETE FROM users");
  testsupport::run_sql("DELETE FROM courses");
  // course_fees is not among the seeded tables. This row must outlive the second start, which
  // refills users and courses around it.
  testsupport::run_sql("INSERT INTO course_fees VALUES ('Arts', 2000)");
  EXPECT_TRUE(store::needs_first_run());
  store::init_db({"new-admin", "new-teacher"});
  EXPECT_EQ(count_rows("users"), 2);
  EXPECT_EQ(count_rows("courses"), 4);
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(db.execAndGet("SELECT monthly_fee FROM course_fees WHERE course_name = 'Arts'").getDouble(),
            2000.0);
}

// SQL finds the accounts table whatever the letter case it was created with; so does the check that
// decides whether the first-run passwords are needed.
TEST(NeedsFirstRun, FindsTheAccountsTableAsSqlDoes) {
  testsupport::init_test_db();
  // Goes by way of a second name because SQLite regards Users as already taken while users exists,
  // so a rename that changes only the letter case is refused. The copy keeps the account rows.
  testsupport::run_sql(
      "CREATE TABLE kept AS SELECT * FROM users; DROP TABLE users; ALTER TABLE kept RENAME TO Users");
  EXPECT_FALSE(store::needs_first_run());
  testsupport::run_sql("DELETE FROM Users");
  EXPECT_TRUE(store::needs_first_run());
}

TEST(InitDb, RefusesToSeedAccountsWithoutPasswords) {
  // One blank password out of the two is enough for the refusal, whichever account it belongs to,
  // and neither account may be stored.
  EXPECT_THROW(store::init_db({"", "x"}), store::Error);
  EXPECT_THROW(store::init_db({"x", ""}), store::Error);
  EXPECT_EQ(count_rows("users"), 0);
}

TEST(InitDb, SeedsAccountsAndCoursesInOneTransaction) {
  // The table is made ahead of the start so that the trigger below can be attached to it. Start-up
  // then finds courses present and empty, and seeds it.
  testsupport::run_sql("CREATE TABLE courses (course_name TEXT PRIMARY KEY)");
  // The last seeded course fails, after both accounts and three courses went in.
  testsupport::run_sql(
      "CREATE TRIGGER no_management BEFORE INSERT ON courses WHEN NEW.course_name = 'Management' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(testsupport::init_test_db(), store::Error);
  // Both counts must be back at zero. If the accounts had stayed, needs_first_run would answer
  // false on a store whose courses were never completed.
  EXPECT_EQ(count_rows("users"), 0);
  EXPECT_EQ(count_rows("courses"), 0);
}

TEST(InitDb, AnAdditionThatSucceededStaysWhenALaterOneOfItsGroupFails) {
  {
    SQLite::Database db = store::get_connection();
    // Lacks see_year (added) but has see_grade (the group's second addition fails).
    create_old_students_table(db, ", see_grade TEXT");
  }
  testsupport::init_test_db();
  SQLite::Database db = store::get_connection();
  const auto cols = columns(db, "students");
  // Ten old columns, see_grade, the added see_year and the three of the second group make 15. A
  // failure in the first group does not hold back the second. The size is asserted first because
  // the lines below index into the vector.
  ASSERT_EQ(cols.size(), 15u);
  // see_grade was there before the upgrade and see_year was appended after it, so these two stand
  // the other way round than in kStudentColumns.
  EXPECT_EQ(cols[10], "see_grade");
  EXPECT_EQ(cols[11], "see_year");
}

TEST(InitDb, AutoincrementNumbersAreNeverReused) {
  testsupport::init_test_db();
  SQLite::Database db = store::get_connection();
  db.exec(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('1', 10, NULL, '2026-01-01', "
      "'Paid')");
  db.exec(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('1', 20, NULL, '2026-01-01', "
      "'Paid')");
  // Removes the highest number. Without AUTOINCREMENT SQLite would take the largest remaining
  // number plus one and hand out 2 again; the next entry must get 3.
  db.exec("DELETE FROM fees WHERE invoice_no = 2");
  db.exec(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('1', 30, NULL, '2026-01-01', "
      "'Paid')");
  EXPECT_EQ(db.execAndGet("SELECT MAX(invoice_no) FROM fees").getInt(), 3);
  // A whole number stored in the REAL column reads back as a real.
  EXPECT_EQ(db.execAndGet("SELECT typeof(amount) FROM fees WHERE invoice_no = 1").getString(), "real");
}

TEST(InitDb, UnusableFileReachesTheCaller) {
  {
    // The text takes the place of the database header. SQLite notices this on first use of the
    // file, and the failure has to arrive as store::Error and not as the library's own exception.
    std::FILE* f = std::fopen(store::kDatabaseFile, "wb");
    std::fputs("this is not a database file, just some text that is long enough", f);
    std::fclose(f);
  }
  EXPECT_THROW(testsupport::init_test_db(), store::Error);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A writer killed halfway through a transaction leaves changed pages in the file and their old
// contents in a hot journal. The start-up preparation rolls it back and starts on the data as it was.
TEST(StartUp, RollsBackWhatAKilledWriterLeftHalfDone) {
  testsupport::init_test_db();
  testsupport::add_marks(20000);
  // This is the helper from testsupport, which takes no connection, and not the local snapshot
  // above.
  const auto before = testsupport::snapshot();
  ASSERT_TRUE(testsupport::kill_writer_midway());
  // What start-up did before: a connection that may not write cannot read past the journal.
  EXPECT_THROW(
      SQLite::Database(store::kDatabaseFile, SQLite::OPEN_READONLY).execAndGet("SELECT 1 FROM users"),
      SQLite::Exception);

  // The order is that of a real start: opening comes first, because the journal must be rolled
  // back before needs_first_run and init_db can read the tables.
  ASSERT_NO_THROW(store::open_database_file());
  EXPECT_FALSE(store::needs_first_run());
  ASSERT_NO_THROW(store::init_db({}));
  // SQLite deletes the journal once the rollback is complete, so its absence shows that the
  // recovery was finished and not merely skipped.
  EXPECT_FALSE(std::filesystem::exists(std::string(store::kDatabaseFile) + "-journal"));
  EXPECT_EQ(testsupport::snapshot(), before);
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// A complete database on a write-protected file or in a write-protected folder starts as before: it
// is only read, look-ups and sign-in work (an old digest stays as it is), and each write fails with
// the engine's text.
TEST(StartUp, ACompleteWriteProtectedDatabaseIsOnlyRead) {
  using testsupport::WriteProtected;
  const char* engine_text = "attempt to write a readonly database";
  const struct {
    WriteProtected::Kind kind;
    const char* path;
  } places[] = {{WriteProtected::file, store::kDatabaseFile}, {WriteProtected::folder, "."}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.path);
    // The second round starts from a new file, without the student and the changed password of the
    // first.
    std::filesystem::remove(store::kDatabaseFile);
    testsupport::init_test_db();
    testsupport::add_student("S1", "Ram Thapa");
    testsupport::run_sql("UPDATE users SET password = '" +
                         store::legacy_password_digest(testsupport::kAdminPassword) +
                         "' WHERE username = 'admin'");
    // Taken after the last prepared change and before the protection begins, so any later
    // difference comes from the calls under test.
    const std::string bytes = file_bytes(store::kDatabaseFile);
    {
      // The protection lasts as long as this object. It must end with the inner scope, since the
      // next round deletes the file and creates it again.
      const WriteProtected protect(place.kind, place.path);
      ASSERT_NO_THROW(store::open_database_file());
      EXPECT_FALSE(store::needs_first_run());
      ASSERT_NO_THROW(store::init_db({}));

      ASSERT_EQ(store::search_students("ram").size(), 1u);
      EXPECT_EQ(store::verify_login("admin", testsupport::kAdminPassword).role, "admin");
      EXPECT_EQ(store::verify_login("teacher", testsupport::kTeacherPassword).role, "teacher");

      // The two writes report failure differently: register_student throws the engine's text,
      // while update_student returns it in an Outcome. Both must carry the same words.
      try {
        store::register_student(testsupport::sample_student("S2", "Sita Rai"));
        ADD_FAILURE() << "the registration was stored";
      } catch (const store::Error& e) {
        EXPECT_STREQ(e.what(), engine_text);
      }
      store::StudentRecord changed = *store::get_student("S1");
      changed.student_name = "Ram Bahadur Thapa";
      EXPECT_EQ(store::update_student(changed), (store::Outcome{false, engine_text}));
    }
    EXPECT_EQ(file_bytes(store::kDatabaseFile), bytes);
    EXPECT_FALSE(std::filesystem::exists(std::string(store::kDatabaseFile) + "-journal"));
  }
}

// Start-up stops only where the file cannot be opened or created, with the engine's reason.
TEST(StartUp, AFileThatIsNoDatabaseStopsTheStart) {
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before it is opened as a database.
  std::ofstream(store::kDatabaseFile) << "plain text where the database should be, long enough for a header";
  EXPECT_THROW(store::open_database_file(), store::Error);
}

}  // namespace
