#pragma once
// Students and teachers: registration, correction, removal and look-ups.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/read_session.h"
#include "store/types.h"

namespace store {

// A row of the student list: (reg_no, admission_no, student_name, gender, course, student_number).
struct StudentSearchRow {
  std::string reg_no;
  std::string admission_no;
  std::string student_name;
  std::string gender;
  std::string course;
  std::string student_number;
  friend bool operator==(const StudentSearchRow&, const StudentSearchRow&) = default;
};

// (reg_no, student_name) of one student.
struct StudentBasic {
  std::string reg_no;
  std::string student_name;
  friend bool operator==(const StudentBasic&, const StudentBasic&) = default;
};

// One row of `teachers`, fields in column order.
struct TeacherRecord {
  std::string teacher_id;
  std::string name;
  std::string department;
  std::string designation;
  std::optional<std::string> contact;
  std::optional<std::string> email;
  friend bool operator==(const TeacherRecord&, const TeacherRecord&) = default;
};

// (true, "Student registered successfully.") or, on a constraint violation, (false, "Registration No
// already exists.") with nothing stored. Other failures are thrown.
Outcome register_student(const StudentRecord& student);

// Overwrites the fourteen other columns of the row with student.reg_no: (true, "Student record
// updated."), also when no row has it. Every failure becomes (false, the engine's text), nothing stored.
Outcome update_student(const StudentRecord& student);

// Removes the student's marks, fee entries and row in one transaction: (true, "Student and related
// data removed."), also when nothing matched. Every failure becomes (false, the engine's text) and
// leaves all three in place.
Outcome delete_student(const std::string& reg_no);

// Every student when the query is empty, otherwise those whose reg_no or student_name is LIKE
// "%query%" (A-Z without case; "%" and "_" in the query are wildcards). Storage order.
std::vector<StudentSearchRow> search_students(const std::string& query = "");

// One page of search_students(query): at most `limit` of its rows, those stored after the row
// `after` (0: from the first). `next` is where the following page starts; `done` when no row is left.
// The pages of one list may share a `session`'s connection.
struct StudentSearchPage {
  std::vector<StudentSearchRow> rows;
  std::int64_t next = 0;
  bool done = true;
};
StudentSearchPage search_students_page(const std::string& query, std::int64_t after, std::size_t limit,
                                       ReadSession* session = nullptr);

// (reg_no, student_name) of every student, in storage order.
std::vector<StudentBasic> get_all_student_basics();

// The student whose reg_no equals the argument exactly (case matters), or nothing.
std::optional<StudentRecord> get_student(const std::string& reg_no);

// The first student in storage order whose reg_no equals the query or whose name contains it in the
// LIKE sense of search_students; an exact reg_no has no precedence over an earlier name match.
std::optional<StudentRecord> find_student(const std::string& query);

// (true, "Teacher registered successfully.") or, on a constraint violation, (false, "Teacher ID
// already exists.") with nothing stored. Other failures are thrown.
Outcome register_teacher(const TeacherRecord& teacher);

// Every teacher, in storage order.
std::vector<TeacherRecord> get_all_teachers();

}  // namespace store
