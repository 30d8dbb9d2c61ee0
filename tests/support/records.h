#pragma once
// A student with every field filled, each value derived from the number or the name so that a field
// written into the wrong column shows.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/dates.h"
#include "store/students.h"
#include "store/types.h"

namespace testsupport {

inline store::StudentRecord sample_student(const std::string& reg_no, const std::string& name,
                                           const std::string& course = "Arts") {
  store::StudentRecord s;
  s.reg_no = reg_no;
  s.admission_no = "ADM-" + reg_no;
  s.symbol_no = "SYM-" + reg_no;
  s.academic_year = "2081";
  s.student_name = name;
  s.gender = "Female";
  s.course = course;
  s.student_number = "98000" + reg_no;
  s.photo = "/photos/" + reg_no + ".png";
  s.address = "Kathmandu";
  s.see_year = "2079";
  s.see_grade = "A";
  s.father_name = "Father of " + name;
  s.mother_name = "Mother of " + name;
  s.emergency_contact = "97000" + reg_no;
  return s;
}

// Today's date as the screens store it.
inline std::string today() { return common::date_text(common::today_local()); }

// Registers each record; fails the test when the store refuses one.
inline void register_all(std::initializer_list<store::StudentRecord> students) {
  for (const auto& s : students) ASSERT_TRUE(store::register_student(s).ok) << s.reg_no;
}

}  // namespace testsupport
