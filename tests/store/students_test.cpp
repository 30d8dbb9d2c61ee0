#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/attendance.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace {

store::StudentRecord student(const std::string& reg_no, const std::string& name,
                             const std::string& course = "Arts") {
  return testsupport::sample_student(reg_no, name, course);
}

std::vector<std::string> reg_nos(const std::vector<store::StudentSearchRow>& rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(r.reg_no);
  return out;
}

using testsupport::count_rows;

TEST(RegisterStudent, StoresAllFieldsAndRefusesAnExistingRegNo) {
  testsupport::init_test_db();
  store::StudentRecord full = student("S1", "Ram Thapa");
  full.photo = "/photos/ram.png";
  full.see_year = "2079";
  full.see_grade = "3.6";
  full.father_name = "Hari";
  full.mother_name = "Sita";
  full.emergency_contact = "9811111111";
  EXPECT_EQ(store::register_student(full), (store::Outcome{true, "Student registered successfully."}));
  EXPECT_EQ(store::get_student("S1"), full);

  EXPECT_EQ(store::register_student(student("S1", "Someone Else")),
            (store::Outcome{false, "Registration No already exists."}));
  EXPECT_EQ(store::get_student("S1"), full);

  // Every field but reg_no empty; the optional ones left out are stored as empty text, not null.
  store::StudentRecord bare;
  bare.reg_no = "S2";
  EXPECT_TRUE(store::register_student(bare).ok);
  const auto stored = store::get_student("S2");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, bare);
  EXPECT_EQ(stored->see_year, std::optional<std::string>(""));
  EXPECT_EQ(stored->photo, std::optional<std::string>(""));
}

// Only a constraint violation becomes the fixed message; a failure of the insert itself (here a
// trigger whose function call fails) reaches the caller with nothing stored.
TEST(RegisterOperations, NonConstraintFailuresOfTheInsertReachTheCaller) {
  testsupport::init_test_db();
  {
    SQLite::Database db = store::get_connection();
    for (const char* table : {"students", "teachers", "courses"})
      db.exec(std::string("CREATE TRIGGER fail_") + table + " BEFORE INSERT ON " + table +
              " BEGIN SELECT json('not json'); END");
  }
  EXPECT_THROW(store::register_student(student("S1", "Ram")), SQLite::Exception);
  EXPECT_THROW(store::register_teacher({"T1", "Hari", "Science", "Lecturer", "", ""}), SQLite::Exception);
  EXPECT_THROW(store::add_course("Physics"), SQLite::Exception);
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(
      db.execAndGet("SELECT (SELECT COUNT(*) FROM students) + (SELECT COUNT(*) FROM teachers)").getInt(), 0);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM courses WHERE course_name = 'Physics'").getInt(), 0);
}

TEST(RegisterStudent, AMissingTableReachesTheCaller) {
  testsupport::init_test_db();
  testsupport::run_sql("DROP TABLE students");
  EXPECT_THROW(store::register_student(student("S1", "Ram")), SQLite::Exception);
}

TEST(GetStudent, MatchesRegNoExactlyAndKeepsNulls) {
  testsupport::init_test_db();
  store::register_student(student("abc-1", "Asha"));
  testsupport::run_sql("UPDATE students SET photo = NULL, see_year = NULL, emergency_contact = NULL");
  EXPECT_FALSE(store::get_student("ABC-1"));
  EXPECT_FALSE(store::get_student("abc-1 "));
  const auto found = store::get_student("abc-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->photo, std::nullopt);
  EXPECT_EQ(found->see_year, std::nullopt);
  EXPECT_EQ(found->see_grade, std::optional<std::string>("A"));
  EXPECT_EQ(found->emergency_contact, std::nullopt);
}

TEST(UpdateStudent, OverwritesEveryOtherColumnAndIgnoresUnknownRegNos) {
  testsupport::init_test_db();
  store::StudentRecord original = student("S1", "Ram");
  original.father_name = "Hari";
  store::register_student(original);
  store::register_student(student("S2", "Gita"));

  store::StudentRecord changed = student("S1", "Ram Bahadur", "Commerce");
  changed.admission_no = "A-9";
  changed.photo = std::nullopt;
  changed.father_name = "";
  changed.emergency_contact = "9800";
  EXPECT_EQ(store::update_student(changed), (store::Outcome{true, "Student record updated."}));
  EXPECT_EQ(store::get_student("S1"), changed);
  EXPECT_EQ(store::get_student("S2"), student("S2", "Gita"));

  EXPECT_EQ(store::update_student(student("S9", "Nobody")),
            (store::Outcome{true, "Student record updated."}));
  EXPECT_FALSE(store::get_student("S9"));
  EXPECT_EQ(store::get_all_student_basics().size(), 2u);
}

TEST(UpdateStudent, ReturnsTheEngineTextOnFailureAndStoresNothing) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  testsupport::run_sql(
      "CREATE TRIGGER no_edit BEFORE UPDATE ON students BEGIN SELECT RAISE(ABORT, 'edits are frozen'); "
      "END");
  EXPECT_EQ(store::update_student(student("S1", "Changed")), (store::Outcome{false, "edits are frozen"}));
  EXPECT_EQ(store::get_student("S1")->student_name, "Ram");
}

TEST(DeleteStudent, RemovesMarksFeesAndRowOfThatStudentOnly) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  store::register_student(student("S2", "Gita"));
  for (const char* reg : {"S1", "S2"}) {
    store::mark_student_attendance(reg, "2024-05-01", "P");
    store::mark_student_attendance(reg, "2024-05-02", "A");
    store::add_fee(reg, 500, "Admission", "2024-05-01", "Paid");
  }
  const std::int64_t highest = store::get_all_fees().front().invoice_no;
  EXPECT_EQ(store::delete_student("S2"), (store::Outcome{true, "Student and related data removed."}));

  EXPECT_FALSE(store::get_student("S2"));
  EXPECT_EQ(count_rows("student_attendance", "S2"), 0);
  EXPECT_EQ(count_rows("fees", "S2"), 0);
  EXPECT_EQ(count_rows("student_attendance", "S1"), 2);
  EXPECT_EQ(count_rows("fees", "S1"), 1);
  // Invoice listings show only the remaining student's entry.
  const auto listed = store::search_invoices("S");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].reg_no, "S1");
  ASSERT_EQ(store::get_all_fees().size(), 1u);
  EXPECT_EQ(store::get_all_fees()[0].reg_no, "S1");

  // The removed entry's number is not given out again.
  store::add_fee("S1", 100, "Fee", "2024-05-03", "Paid");
  EXPECT_GT(store::get_all_fees().front().invoice_no, highest);

  EXPECT_EQ(store::delete_student("ghost"), (store::Outcome{true, "Student and related data removed."}));
}

TEST(DeleteStudent, LeavesEverythingInPlaceWhenAStepFails) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  store::mark_student_attendance("S1", "2024-05-01", "P");
  store::add_fee("S1", 500, "Admission", "2024-05-01", "Paid");
  // The last of the three deletions fails, after marks and fees are already gone inside the transaction.
  testsupport::run_sql(
      "CREATE TRIGGER keep BEFORE DELETE ON students BEGIN SELECT RAISE(ABORT, 'student is locked'); END");
  EXPECT_EQ(store::delete_student("S1"), (store::Outcome{false, "student is locked"}));
  EXPECT_TRUE(store::get_student("S1"));
  EXPECT_EQ(count_rows("student_attendance", "S1"), 1);
  EXPECT_EQ(count_rows("fees", "S1"), 1);
}

TEST(SearchStudents, ContainsInTheLikeSenseInStorageOrder) {
  testsupport::init_test_db();
  // Stored out of key order so that storage order and reg_no order differ.
  for (const auto& s :
       {student("Z-1", "Ram Thapa"), student("A-2", "Gita Rai"), student("RAM-7", "Sita Gurung"),
        student("B-3", "axb"), student("C-4", "a_b"), student("D-5", "Éva Ramírez")})
    store::register_student(s);

  const std::vector<std::string> all = {"Z-1", "A-2", "RAM-7", "B-3", "C-4", "D-5"};
  struct Case {
    std::string query;
    std::vector<std::string> expected;
  } cases[] = {
      {"", all},
      {"%", all},
      {"ram", {"Z-1", "RAM-7", "D-5"}},  // name, then reg_no, then inside a name; ASCII without case
      {"a_b", {"B-3", "C-4"}},           // "_" stands for any one character
      {"a%b", {"B-3", "C-4"}},
      {"ÉVA", {"D-5"}},  // A-Z ignore case, other letters do not
      {"éva", {}},
      {"EVA", {}},
      {" ram", {"D-5"}},  // not trimmed: only "Éva Ramírez" has a space before Ram
      {"nobody", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(reg_nos(store::search_students(c.query)), c.expected) << c.query;

  const auto rows = store::search_students("Gita");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (store::StudentSearchRow{"A-2", "ADM-A-2", "Gita Rai", "Female", "Arts", "98000A-2"}));
}

TEST(FindStudent, ReturnsTheFirstStoredMatchWithoutRegNoPrecedence) {
  testsupport::init_test_db();
  store::register_student(student("B-100", "Batch 12 Rita"));
  store::register_student(student("12", "Kiran"));
  store::register_student(student("X-9", "Maya"));
  struct Case {
    std::string query;
    std::optional<std::string> reg_no;
  } cases[] = {
      {"12", "B-100"},  // the earlier name match wins over the later exact reg_no
      {"Kiran", "12"},          {"X-9", "X-9"},
      {"x-9", std::nullopt},  // reg_no is compared exactly, and no name contains it
      {"maya", "X-9"},          {"m_ya", "X-9"},
      {"Nobody", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = store::find_student(c.query);
    EXPECT_EQ(found ? std::optional<std::string>(found->reg_no) : std::nullopt, c.reg_no) << c.query;
  }
  EXPECT_EQ(store::find_student("Kiran"), store::get_student("12"));
}

TEST(StudentBasics, ListEveryStudentInStorageOrder) {
  testsupport::init_test_db();
  EXPECT_TRUE(store::get_all_student_basics().empty());
  store::register_student(student("Z", "Zed"));
  store::register_student(student("A", "Ann"));
  EXPECT_EQ(store::get_all_student_basics(), (std::vector<store::StudentBasic>{{"Z", "Zed"}, {"A", "Ann"}}));
}

TEST(Teachers, RegisterRefusesAnExistingIdAndListsInStorageOrder) {
  testsupport::init_test_db();
  const store::TeacherRecord t2{"T2", "Bina", "Science", "Lecturer", "9800", "bina@example.org"};
  const store::TeacherRecord t1{"T1", "Arun", "Arts", "Head", std::nullopt, ""};
  EXPECT_EQ(store::register_teacher(t2), (store::Outcome{true, "Teacher registered successfully."}));
  EXPECT_EQ(store::register_teacher(t1), (store::Outcome{true, "Teacher registered successfully."}));
  EXPECT_EQ(store::register_teacher({"T2", "Other", "X", "Y", "", ""}),
            (store::Outcome{false, "Teacher ID already exists."}));
  EXPECT_EQ(store::get_all_teachers(), (std::vector<store::TeacherRecord>{t2, t1}));
}

}  // namespace
