/*
 * Stores and looks up students and teachers with one prepared statement per step, run on the
 * store's engine. Writes run inside engine::write_transaction, reads on a connection leased for
 * the call. Registrations turn only a refused insert into a failed Outcome and let other errors
 * propagate, while update and delete turn every std::exception into one. Full student rows depend
 * on one column order, shared by the column list, the binder and the reader. Lists come back in
 * rowid order, which also serves as the paging position.
 */
#include "store/students.h"

#include "store/engine/engine.h"
#include "store/like_match.h"

namespace store {
namespace {

// The order is a contract: the INSERT binds by position and read_student takes cells in the same
// sequence. A new column also needs a placeholder in register_student, a SET entry in
// update_student and a shift of the index bound after the fields there.
constexpr const char* kStudentColumns =
    "reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, student_number, photo, "
    "address, see_year, see_grade, father_name, mother_name, emergency_contact";

// The fourteen columns after reg_no, from the given parameter index on, in column order.
void bind_fields_after_reg_no(engine::Statement& statement, int first, const StudentRecord& s) {
  // `first` lets two statements share this: the INSERT passes 2 because reg_no is parameter 1, the
  // UPDATE passes 1 because its reg_no comes last.
  statement.bind(first, s.admission_no);
  statement.bind(first + 1, s.symbol_no);
  statement.bind(first + 2, s.academic_year);
  statement.bind(first + 3, s.student_name);
  statement.bind(first + 4, s.gender);
  statement.bind(first + 5, s.course);
  statement.bind(first + 6, s.student_number);
  statement.bind(first + 7, s.photo);
  statement.bind(first + 8, s.address);
  statement.bind(first + 9, s.see_year);
  statement.bind(first + 10, s.see_grade);
  statement.bind(first + 11, s.father_name);
  statement.bind(first + 12, s.mother_name);
  statement.bind(first + 13, s.emergency_contact);
}

StudentRecord read_student(const engine::Statement& q) {
  // Each call on `cells` takes the next column, so these lines can't be reordered without mixing
  // up fields. The columns read with optional_text may be null.
  engine::Cells cells(q);
  StudentRecord s;
  s.reg_no = cells.text();
  s.admission_no = cells.text();
  s.symbol_no = cells.text();
  s.academic_year = cells.text();
  s.student_name = cells.text();
  s.gender = cells.text();
  s.course = cells.text();
  s.student_number = cells.text();
  s.photo = cells.optional_text();
  s.address = cells.text();
  s.see_year = cells.optional_text();
  s.see_grade = cells.optional_text();
  s.father_name = cells.optional_text();
  s.mother_name = cells.optional_text();
  s.emergency_contact = cells.optional_text();
  return s;
}

// The query is not escaped, so its own "%" and "_" stay wildcards: "an" becomes "%an%", and an
// empty query becomes "%%", which matches any text that isn't null.
std::string contains_pattern(const std::string& query) { return "%" + query + "%"; }

}  // namespace

Outcome register_student(const StudentRecord& student) {
  return engine::write_transaction([&](engine::Connection& db) -> Outcome {
    engine::Statement insert(db, std::string("INSERT INTO students (") + kStudentColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, student.reg_no);
    bind_fields_after_reg_no(insert, 2, student);
    // A refusal is an ordinary return from the lambda, not an exception, so the caller gets a
    // message instead of an error.
    if (!engine::exec_unless_refused(insert)) return {false, "Registration No already exists."};
    return {true, "Student registered successfully."};
  });
}

Outcome update_student(const StudentRecord& student) {
  try {
    engine::write_transaction([&](engine::Connection& db) {
      engine::Statement update(db,
                               "UPDATE students SET admission_no = ?, symbol_no = ?, academic_year = ?, "
                               "student_name = ?, gender = ?, course = ?, student_number = ?, photo = ?, "
                               "address = ?, see_year = ?, see_grade = ?, father_name = ?, mother_name = ?, "
                               "emergency_contact = ? WHERE reg_no = ?");
      bind_fields_after_reg_no(update, 1, student);
      // The fields took parameters 1 to 14, so the WHERE clause's reg_no is 15. It only selects
      // the row; a registration number can't be changed here.
      update.bind(15, student.reg_no);
      update.exec();
    });
  } catch (const std::exception& e) {
    // Caught outside write_transaction, so the exception has already left the transaction before
    // it becomes an Outcome.
    return {false, e.what()};
  }
  return {true, "Student record updated."};
}

Outcome delete_student(const std::string& reg_no) {
  try {
    engine::write_transaction([&](engine::Connection& db) {
      // Marks and fees go before the student row, so at no step do they refer to a student already
      // deleted. One transaction spans the three deletes.
      for (const char* sql : {"DELETE FROM student_attendance WHERE reg_no = ?",
                              "DELETE FROM fees WHERE reg_no = ?", "DELETE FROM students WHERE reg_no = ?"}) {
        engine::Statement remove(db, sql);
        remove.bind(1, reg_no);
        remove.exec();
      }
    });
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
  return {true, "Student and related data removed."};
}

std::vector<StudentSearchRow> search_students(const std::string& query) {
  engine::Lease db = engine::connect();
  const std::string pattern = contains_pattern(query);
  std::string sql =
      "SELECT reg_no, admission_no, student_name, gender, course, student_number FROM students ";
  // An empty query leaves out the WHERE clause and with it the parameter, which is why the bind
  // below has the same condition. Both conditions use ?1, so one bind serves them.
  if (!query.empty())
    sql += "WHERE " + like_condition(*db, "reg_no", "?1", pattern) + " OR " +
           like_condition(*db, "student_name", "?1", pattern) + " ";
  engine::Statement q(*db, sql + "ORDER BY rowid");
  if (!query.empty()) q.bind(1, pattern);
  std::vector<StudentSearchRow> rows;
  while (q.step()) {
    engine::Cells cells(q);
    // Braces guarantee evaluation from left to right, so the successive cells land in the fields
    // in SELECT order; function-call arguments would not give that guarantee.
    rows.push_back({cells.text(), cells.text(), cells.text(), cells.text(), cells.text(), cells.text()});
  }
  return rows;
}

StudentSearchPage search_students_page(const std::string& query, std::int64_t after, std::size_t limit,
                                       ReadSession* session) {
  engine::Lease db = engine::connect(session);
  const std::string pattern = contains_pattern(query);
  // Pages continue from a rowid instead of an offset, so rows deleted from earlier pages don't
  // shift later ones. The parentheses around the two search conditions keep the rowid bound
  // applied to both; without them a name match could return rows from earlier pages.
  std::string sql =
      "SELECT rowid, reg_no, admission_no, student_name, gender, course, student_number FROM students "
      "WHERE rowid > ?1 ";
  // Parameters numbered without gaps: the server must know the type of every one it is given.
  if (!query.empty())
    sql += "AND (" + like_condition(*db, "reg_no", "?3", pattern) + " OR " +
           like_condition(*db, "student_name", "?3", pattern) + ") ";
  // One row more than asked tells whether another page follows.
  engine::Statement q(*db, sql + "ORDER BY rowid LIMIT ?2");
  q.bind(1, after);
  q.bind(2, static_cast<std::int64_t>(limit) + 1);
  if (!query.empty()) q.bind(3, pattern);
  StudentSearchPage page;
  // An empty page hands back the position it was given.
  page.next = after;
  page.rows.reserve(limit);
  while (q.step()) {
    // The extra row only proves that more follow; leaving before its cells are read keeps `next`
    // at the last row returned. With limit 2 and rowids 4, 7 and 9, the page holds 4 and 7, `next`
    // is 7 and the following page starts at 9.
    if (page.rows.size() == limit) {
      page.done = false;
      break;
    }
    engine::Cells cells(q);
    page.next = cells.whole();
    page.rows.push_back({cells.text(), cells.text(), cells.text(), cells.text(), cells.text(), cells.text()});
  }
  return page;
}

std::vector<StudentBasic> get_all_student_basics() {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, "SELECT reg_no, student_name FROM students ORDER BY rowid");
  std::vector<StudentBasic> rows;
  while (q.step()) {
    engine::Cells cells(q);
    rows.push_back({cells.text(), cells.text()});
  }
  return rows;
}

std::optional<StudentRecord> get_student(const std::string& reg_no) {
  engine::Lease db = engine::connect();
  engine::Statement q(*db, std::string("SELECT ") + kStudentColumns + " FROM students WHERE reg_no = ?");
  q.bind(1, reg_no);
  if (!q.step()) return std::nullopt;
  return read_student(q);
}

std::optional<StudentRecord> find_student(const std::string& query) {
  engine::Lease db = engine::connect();
  const std::string pattern = contains_pattern(query);
  // The exact comparison uses the raw query as ?1, the name match the wildcard pattern as ?2.
  // LIMIT 1 applies after the sort, so the lowest rowid wins whichever condition matched.
  engine::Statement q(*db, std::string("SELECT ") + kStudentColumns + " FROM students WHERE reg_no = ?1 OR " +
                               like_condition(*db, "student_name", "?2", pattern) +
                               " ORDER BY rowid LIMIT 1");
  q.bind(1, query);
  q.bind(2, pattern);
  if (!q.step()) return std::nullopt;
  return read_student(q);
}

Outcome register_teacher(const TeacherRecord& teacher) {
  return engine::write_transaction([&](engine::Connection& db) -> Outcome {
    engine::Statement insert(
        db,
        "INSERT INTO teachers (teacher_id, name, department, designation, contact, email) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, teacher.teacher_id);
    insert.bind(2, teacher.name);
    insert.bind(3, teacher.department);
    insert.bind(4, teacher.designation);
    insert.bind(5, teacher.contact);
    insert.bind(6, teacher.email);
    if (!engine::exec_unless_refused(insert)) return {false, "Teacher ID already exists."};
    return {true, "Teacher registered successfully."};
  });
}

std::vector<TeacherRecord> get_all_teachers() {
  engine::Lease db = engine::connect();
  engine::Statement q(*db,
                      "SELECT teacher_id, name, department, designation, contact, email FROM teachers "
                      "ORDER BY rowid");
  std::vector<TeacherRecord> rows;
  while (q.step()) {
    engine::Cells cells(q);
    // Cells are taken in SELECT order, which must stay the order of TeacherRecord's fields;
    // contact and email are the two that may be null.
    rows.push_back({cells.text(), cells.text(), cells.text(), cells.text(), cells.optional_text(),
                    cells.optional_text()});
  }
  return rows;
}

}  // namespace store
