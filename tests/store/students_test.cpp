/*
 * Checks the records of students and teachers: storing, reading, changing, deleting, searching and
 * paging. Records are stored through the store's functions and read back through get_student, the
 * searches or the lists, while raw SQL sets up what those functions would not, such as NULL
 * columns, refusing triggers or a dropped table. Expected refusals come back as an Outcome with a
 * message; other failures of an insert throw store::Error. Lists and searches are expected in the
 * order the rows were stored, so the data is often stored out of key order to make a wrong sort
 * visible.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/attendance.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/like_match.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace {

class RegisterStudent : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(RegisterStudent);
class RegisterOperations : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(RegisterOperations);
class GetStudent : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(GetStudent);
class UpdateStudent : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(UpdateStudent);
class DeleteStudent : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(DeleteStudent);
class SearchStudents : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(SearchStudents);
class FindStudent : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(FindStudent);
class StudentBasics : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(StudentBasics);
class Teachers : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(Teachers);

// Builds a complete record whose other fields come from sample_student, so a case names only what
// it is about.
store::StudentRecord student(const std::string& reg_no, const std::string& name,
                             const std::string& course = "Arts") {
  return testsupport::sample_student(reg_no, name, course);
}

// Reduces search rows to their registration numbers and keeps their order, which the search cases
// compare as well.
std::vector<std::string> reg_nos(const std::vector<store::StudentSearchRow>& rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(r.reg_no);
  return out;
}

using testsupport::count_rows;

TEST_P(RegisterStudent, StoresAllFieldsAndRefusesAnExistingRegNo) {
  testsupport::init_test_db();
  store::StudentRecord full = student("S1", "Ram Thapa");
  full.photo = "/photos/ram.png";
  full.see_year = "2079";
  full.see_grade = "3.6";
  full.father_name = "Hari";
  full.mother_name = "Sita";
  full.emergency_contact = "9811111111";
  EXPECT_EQ(store::register_student(full), (store::Outcome{true, "Student registered successfully."}));
  // Compares the whole record, so a field that was dropped or stored in another's column would
  // show.
  EXPECT_EQ(store::get_student("S1"), full);

  EXPECT_EQ(store::register_student(student("S1", "Someone Else")),
            (store::Outcome{false, "Registration No already exists."}));
  // The refused registration must not have overwritten the student who already has the number.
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
// trigger that refuses every row) reaches the caller with nothing stored.
TEST_P(RegisterOperations, NonConstraintFailuresOfTheInsertReachTheCaller) {
  testsupport::init_test_db();
  // The same rule is tried on three tables, since students, teachers and courses each have an
  // insert function of their own.
  for (const char* table : {"students", "teachers", "courses"}) {
    // A trigger's RAISE is a constraint refusal on the file: there, a function call that fails.
    if (on_server())
      testsupport::refuse_rows("INSERT", table, "true", "refused");
    else
      testsupport::run_sql(std::string("CREATE TRIGGER fail_") + table + " BEFORE INSERT ON " + table +
                           " BEGIN SELECT json('not json'); END");
  }
  EXPECT_THROW(store::register_student(student("S1", "Ram")), store::Error);
  EXPECT_THROW(store::register_teacher({"T1", "Hari", "Science", "Lecturer", "", ""}), store::Error);
  EXPECT_THROW(store::add_course("Physics"), store::Error);
  // Counts cannot be negative, so a sum of 0 proves that both tables are empty.
  EXPECT_EQ(
      testsupport::query_value("SELECT (SELECT COUNT(*) FROM students) + (SELECT COUNT(*) FROM teachers)"),
      store::Value(std::int64_t{0}));
  // init_test_db has already put courses in, so only the refused name is looked for and not an
  // empty table.
  EXPECT_EQ(testsupport::query_value("SELECT COUNT(*) FROM courses WHERE course_name = 'Physics'"),
            store::Value(std::int64_t{0}));
}

TEST_P(RegisterStudent, AMissingTableReachesTheCaller) {
  testsupport::init_test_db();
  // A missing table is no constraint violation, so it must not be reported as a number that
  // already exists.
  testsupport::run_sql("DROP TABLE students");
  EXPECT_THROW(store::register_student(student("S1", "Ram")), store::Error);
}

TEST_P(GetStudent, MatchesRegNoExactlyAndKeepsNulls) {
  testsupport::init_test_db();
  store::register_student(student("abc-1", "Asha"));
  // Sets the NULLs with SQL, because registering stores left-out optional fields as empty text.
  // Reading must keep the two apart.
  testsupport::run_sql("UPDATE students SET photo = NULL, see_year = NULL, emergency_contact = NULL");
  // Neither another letter case nor a trailing space is forgiven here, unlike in the searches,
  // which ignore the case of A-Z.
  EXPECT_FALSE(store::get_student("ABC-1"));
  EXPECT_FALSE(store::get_student("abc-1 "));
  const auto found = store::get_student("abc-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->photo, std::nullopt);
  EXPECT_EQ(found->see_year, std::nullopt);
  // This column was not set to NULL, so it shows that reading does not turn the other optional
  // fields into NULL as well.
  EXPECT_EQ(found->see_grade, std::optional<std::string>("A"));
  EXPECT_EQ(found->emergency_contact, std::nullopt);
}

TEST_P(UpdateStudent, OverwritesEveryOtherColumnAndIgnoresUnknownRegNos) {
  testsupport::init_test_db();
  store::StudentRecord original = student("S1", "Ram");
  original.father_name = "Hari";
  store::register_student(original);
  store::register_student(student("S2", "Gita"));

  store::StudentRecord changed = student("S1", "Ram Bahadur", "Commerce");
  changed.admission_no = "A-9";
  // One field becomes NULL and the next one empty text. The comparison with get_student below
  // fails if the update stores one as the other.
  changed.photo = std::nullopt;
  changed.father_name = "";
  changed.emergency_contact = "9800";
  EXPECT_EQ(store::update_student(changed), (store::Outcome{true, "Student record updated."}));
  EXPECT_EQ(store::get_student("S1"), changed);
  // The second student shows that the update is limited to the given number.
  EXPECT_EQ(store::get_student("S2"), student("S2", "Gita"));

  // An update that matches no row is still a success, so a caller cannot tell from the Outcome
  // whether the student exists. What matters here is that no row is created, which the next two
  // checks confirm.
  EXPECT_EQ(store::update_student(student("S9", "Nobody")),
            (store::Outcome{true, "Student record updated."}));
  EXPECT_FALSE(store::get_student("S9"));
  EXPECT_EQ(store::get_all_student_basics().size(), 2u);
}

TEST_P(UpdateStudent, ReturnsTheEngineTextOnFailureAndStoresNothing) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  // The condition holds for each row, so any update of students is refused with this text.
  testsupport::refuse_rows("UPDATE", "students", "1 = 1", "edits are frozen");
  // The engine's words reach the caller unchanged in the Outcome, without an exception.
  EXPECT_EQ(store::update_student(student("S1", "Changed")), (store::Outcome{false, "edits are frozen"}));
  EXPECT_EQ(store::get_student("S1")->student_name, "Ram");
}

TEST_P(DeleteStudent, RemovesMarksFeesAndRowOfThatStudentOnly) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  store::register_student(student("S2", "Gita"));
  for (const char* reg : {"S1", "S2"}) {
    store::mark_student_attendance(reg, "2024-05-01", "P");
    store::mark_student_attendance(reg, "2024-05-02", "A");
    store::add_fee(reg, 500, "Admission", "2024-05-01", "Paid");
  }
  // The fee list starts with the newest entry, so front() holds the highest number. It belongs to
  // S2, whose fee was stored last and who is deleted next.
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
  // The highest number was deleted together with S2. If numbers were reused, the new entry would
  // get that same number and not a greater one.
  EXPECT_GT(store::get_all_fees().front().invoice_no, highest);

  // Deleting an unknown student removes nothing and still counts as success.
  EXPECT_EQ(store::delete_student("ghost"), (store::Outcome{true, "Student and related data removed."}));
}

TEST_P(DeleteStudent, LeavesEverythingInPlaceWhenAStepFails) {
  testsupport::init_test_db();
  store::register_student(student("S1", "Ram"));
  store::mark_student_attendance("S1", "2024-05-01", "P");
  store::add_fee("S1", 500, "Admission", "2024-05-01", "Paid");
  // The last of the three deletions fails, after marks and fees are already gone inside the transaction.
  testsupport::refuse_rows("DELETE", "students", "1 = 1", "student is locked");
  EXPECT_EQ(store::delete_student("S1"), (store::Outcome{false, "student is locked"}));
  EXPECT_TRUE(store::get_student("S1"));
  // The mark and the fee are back, which is only possible if the three deletions share one
  // transaction that was rolled back.
  EXPECT_EQ(count_rows("student_attendance", "S1"), 1);
  EXPECT_EQ(count_rows("fees", "S1"), 1);
}

TEST_P(SearchStudents, ContainsInTheLikeSenseInStorageOrder) {
  testsupport::init_test_db();
  // Stored out of key order so that storage order and reg_no order differ.
  for (const auto& s :
       {student("Z-1", "Ram Thapa"), student("A-2", "Gita Rai"), student("RAM-7", "Sita Gurung"),
        student("B-3", "axb"), student("C-4", "a_b"), student("D-5", "Éva Ramírez")})
    store::register_student(s);

  // The order of storing. Sorted by reg_no, A-2 would come first.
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
  // The row carries six fields of the student; the admission number and the phone number are the
  // ones sample_student derives from the reg_no.
  EXPECT_EQ(rows[0], (store::StudentSearchRow{"A-2", "ADM-A-2", "Gita Rai", "Female", "Arts", "98000A-2"}));
}

// A query fits if it equals the reg_no exactly or is contained in the name by the LIKE rules. Of
// the rows that fit, the one stored first is returned.
TEST_P(FindStudent, ReturnsTheFirstStoredMatchWithoutRegNoPrecedence) {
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
    // Turns "not found" into nullopt, so both outcomes can be compared in one line.
    EXPECT_EQ(found ? std::optional<std::string>(found->reg_no) : std::nullopt, c.reg_no) << c.query;
  }
  // The search must give the complete record, equal to the one read by number.
  EXPECT_EQ(store::find_student("Kiran"), store::get_student("12"));
}

// Past the engine's limit on LIKE patterns, the same rules hold: checked against the engine's own LIKE
// on patterns it takes.
TEST(LikeMatches, ReadsAPatternAsTheEnginesLike) {
  // An empty database in memory is enough, since LIKE is evaluated on bound values and no table is
  // read.
  SQLite::Database db(":memory:");
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"%ram%", "Sita Ramírez", true},
      {"%RAM%", "ram", true},
      {"%ram%", "Rm", false},
      {"a_b", "axb", true},
      {"a_b", "ab", false},
      {"a_b", "aéb", true},  // "_": one character
      {"a%b", "ab", true},
      {"a%b", "a-b-c", false},
      {"%a%b%c%", "xaybzc", true},
      {"%aab%", "aaab", true},
      {"%aab%", "abab", false},
      {"%", "", true},
      {"_", "", false},
      {"", "", true},
      {"", "x", false},
      {"%ÉVA%", "Éva", true},
      {"%éva%", "Éva", false},
      {"%eva%", "Éva", false},
      {"%[a]%", "[a]", true},
      {"%*%", "x", false},
      {"%%ab%%", "xaby", true},
      {"%12%", "3123", true},
      {"%_%_%", "é", false},
      {"ß", "SS", false},
  };
  // The text is the left operand and the pattern the right one, so the pattern is parameter 1 and
  // the text parameter 2, in the same order as the arguments of like_matches.
  SQLite::Statement like(db, "SELECT ?2 LIKE ?1");
  for (const auto& c : cases) {
    like.bind(1, c.pattern);
    like.bind(2, c.text);
    ASSERT_TRUE(like.executeStep());
    // The expectation is first checked against the engine. If this line fails, the table is wrong;
    // if only the next one fails, like_matches is.
    EXPECT_EQ(like.getColumn(0).getInt() == 1, c.match) << c.pattern << " / " << c.text << " (engine)";
    EXPECT_EQ(store::like_matches(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
    // SQLite refuses new values for a statement that has been stepped and not reset, so this is
    // needed before the next round binds.
    like.reset();
  }
  // And on short texts of a few letters, made in every arrangement a fixed seed gives.
  const std::string letters[] = {"a", "A", "b", "é", "%", "_"};
  std::uint32_t seed = 12345;
  // Gives a string of 0 to `longest` letters. The unsigned seed wraps around at 32 bits, which is
  // well defined, and the upper 16 bits are used because the low bits of such a generator repeat
  // after few steps. The sequence is the same in each run, so a failure can be repeated.
  const auto draw = [&](int longest) {
    std::string out;
    seed = seed * 1103515245u + 12345u;
    for (int n = static_cast<int>(seed >> 16) % (longest + 1); n > 0; --n) {
      seed = seed * 1103515245u + 12345u;
      out += letters[(seed >> 16) % 6];
    }
    return out;
  };
  for (int i = 0; i < 3000; ++i) {
    // The pattern is drawn first and the text second. Swapping them would change the whole
    // sequence that follows.
    const std::string pattern = draw(5), text = draw(6);
    like.bind(1, pattern);
    like.bind(2, text);
    ASSERT_TRUE(like.executeStep());
    EXPECT_EQ(store::like_matches(pattern, text), like.getColumn(0).getInt() == 1)
        << pattern << " / " << text;
    like.reset();
  }
}

// A search text of any length finds what contains it, or nothing; never the engine's "LIKE or GLOB
// pattern too complex".
TEST_P(SearchStudents, TextsPastTheEnginesPatternLimitFindWhatContainsThem) {
  testsupport::init_test_db();
  // SQLite by default takes LIKE patterns of up to 50000 bytes. The texts of 60000 and 100000
  // characters used here are all longer than that.
  const std::string long_text(100000, 'k');
  testsupport::add_student("L-1", "Long " + long_text + " Name");
  testsupport::add_student("R-2", "Ram Thapa");
  // One fee for each student, so that the invoice search can find the same two people as the
  // student search.
  ASSERT_TRUE(store::add_fee("L-1", 100, "Admission Fee", "2026-01-05", "Paid").ok);
  ASSERT_TRUE(store::add_fee("R-2", 200, "Admission Fee", "2026-01-05", "Paid").ok);
  const struct {
    std::string query;
    std::vector<std::string> students;
  } cases[] = {
      {long_text, {"L-1"}},
      {"LONG " + long_text, {"L-1"}},  // A-Z still without case
      {long_text + "x", {}},
      {std::string(100000, 'r'), {}},
      {std::string(60000, '%') + "ram", {"R-2"}},  // wildcards still wildcards
      {std::string(60000, '_'), {"L-1"}},
  };
  for (const auto& c : cases) {
    // Shows the first eight characters and the length, so that a failure does not print the whole
    // query.
    SCOPED_TRACE(c.query.substr(0, 8) + "... of " + std::to_string(c.query.size()));
    EXPECT_EQ(reg_nos(store::search_students(c.query)), c.students);
    const auto found = store::find_student(c.query);
    // An empty string stands for "nobody found" on both sides. The single result must be the first
    // of the students the list search gives.
    EXPECT_EQ(found ? found->reg_no : "", c.students.empty() ? "" : c.students.front());
    std::vector<std::string> invoiced;
    for (const auto& row : store::search_invoices(c.query)) invoiced.push_back(row.reg_no);
    EXPECT_EQ(invoiced, c.students);
  }
  // So does a month typed as a long text.
  testsupport::run_sql(
      "INSERT INTO student_attendance (reg_no, date, status) VALUES ('R-2', '2026-01-05', 'P')");
  EXPECT_TRUE(store::get_student_attendance_matrix(std::string(100000, 'k')).empty());
  // A month made only of percent signs fits any date. R-2 has the only mark, so it is the only
  // student in the matrix, with day 5 taken from 2026-01-05.
  EXPECT_EQ(store::get_student_attendance_matrix(std::string(60000, '%')),
            (store::AttendanceMatrix{{"R-2", {{5, "P"}}}}));
  // Here the wildcards follow a real year, so the pattern still has to match "2026" at the start
  // of the date.
  EXPECT_EQ(store::get_individual_attendance_report("R-2", "2026" + std::string(60000, '%')).rows.size(), 1u);
}

TEST_P(StudentBasics, ListEveryStudentInStorageOrder) {
  testsupport::init_test_db();
  EXPECT_TRUE(store::get_all_student_basics().empty());
  store::register_student(student("Z", "Zed"));
  store::register_student(student("A", "Ann"));
  // "Z" was stored before "A" and has to stay first; a sort by number or name would swap them.
  EXPECT_EQ(store::get_all_student_basics(), (std::vector<store::StudentBasic>{{"Z", "Zed"}, {"A", "Ann"}}));
}

TEST(SearchStudentsPage, PagesTogetherAreTheWholeSearchInItsOrder) {
  testsupport::init_test_db();
  // Stores P-22 down to P-0, so storage order is the reverse of the numbering. When i is divisible
  // by 3 the name is Sita, which gives 8 of them and 15 called Ram.
  for (int i = 0; i < 23; ++i)
    store::register_student(
        student("P-" + std::to_string(22 - i), i % 3 ? "Ram " + std::to_string(i) : "Sita"));
  for (const std::string query : {"", "ram", "P-1", "nobody"}) {
    // The page sizes cover single rows, a last page that is not full (23 = 4 * 5 + 3), a page that
    // holds exactly everything, and one with room to spare.
    for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{23}, std::size_t{100}}) {
      std::vector<store::StudentSearchRow> joined;
      std::int64_t after = 0;
      // A bound instead of an endless loop: 23 rows need far fewer than 30 turns even at one row a
      // page, so a `done` that is never set shows up as repeated or missing rows and not as a
      // hang.
      for (int pages = 0; pages < 30; ++pages) {
        const store::StudentSearchPage page = store::search_students_page(query, after, limit);
        EXPECT_LE(page.rows.size(), limit);
        joined.insert(joined.end(), page.rows.begin(), page.rows.end());
        // The cursor for the next call. It comes from the page itself, and 0 asks for the
        // beginning.
        after = page.next;
        if (page.done) break;
      }
      EXPECT_EQ(joined, store::search_students(query)) << query << " by " << limit;
    }
  }
  // A student removed between pages does not shift the rows after it.
  const store::StudentSearchPage first = store::search_students_page("", 0, 4);
  ASSERT_FALSE(first.done);
  // Removes the fourth row, the very one the cursor was taken from, so the cursor has to work
  // without that row.
  ASSERT_TRUE(store::delete_student(first.rows.back().reg_no).ok);
  const auto all = store::search_students("");
  // After the deletion the first page's three remaining students are at index 0 to 2, so the next
  // page is index 3 to 6. Counting four rows from the start would begin at index 4 and leave one
  // student out.
  EXPECT_EQ(store::search_students_page("", first.next, 4).rows,
            std::vector<store::StudentSearchRow>(all.begin() + 3, all.begin() + 7));
}

TEST_P(Teachers, RegisterRefusesAnExistingIdAndListsInStorageOrder) {
  testsupport::init_test_db();
  const store::TeacherRecord t2{"T2", "Bina", "Science", "Lecturer", "9800", "bina@example.org"};
  // Holds one NULL and one empty optional value. The final comparison of the list requires both to
  // come back as they were given.
  const store::TeacherRecord t1{"T1", "Arun", "Arts", "Head", std::nullopt, ""};
  EXPECT_EQ(store::register_teacher(t2), (store::Outcome{true, "Teacher registered successfully."}));
  EXPECT_EQ(store::register_teacher(t1), (store::Outcome{true, "Teacher registered successfully."}));
  // Only the ID is the same here, so it alone decides the refusal.
  EXPECT_EQ(store::register_teacher({"T2", "Other", "X", "Y", "", ""}),
            (store::Outcome{false, "Teacher ID already exists."}));
  // T2 comes first because it was stored first, and it still has its original values after the
  // refused registration.
  EXPECT_EQ(store::get_all_teachers(), (std::vector<store::TeacherRecord>{t2, t1}));
}

}  // namespace
