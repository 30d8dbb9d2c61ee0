#pragma once
// The shared screen fixture showing the Students screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>

#include "store/students.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/list_view.h"
#include "ui/students/students_screen.h"

// Readable failure messages for whole records.
namespace store {
inline void PrintTo(const StudentRecord& s, std::ostream* out) {
  auto opt = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("null"); };
  *out << "{'" << s.reg_no << "', '" << s.admission_no << "', '" << s.symbol_no << "', '" << s.academic_year
       << "', '" << s.student_name << "', '" << s.gender << "', '" << s.course << "', '" << s.student_number
       << "', " << opt(s.photo) << ", '" << s.address << "', " << opt(s.see_year) << ", " << opt(s.see_grade)
       << ", " << opt(s.father_name) << ", " << opt(s.mother_name) << ", " << opt(s.emergency_contact) << "}";
}
}  // namespace store

namespace students_test {

inline store::StudentRecord student(const std::string& reg_no, const std::string& name) {
  return testsupport::sample_student(reg_no, name);
}

using testsupport::count_rows;
using testsupport::register_all;
using testsupport::run_sql;
using testsupport::settle;

class StudentsFixture : public testsupport::ScreenFixture {
 protected:
  // Signs in with `role` and shows a freshly built Students screen.
  StudentsScreen* open_screen(const QString& role = QStringLiteral("admin")) {
    screen = open<StudentsScreen>(role);
    return screen;
  }

  QStringList listed_reg_nos() const {
    QStringList regs;
    for (int row = 0; row < screen->student_tree->row_count(); ++row)
      regs << screen->student_tree->cell(row, 0);
    return regs;
  }

  // Clicks a row of the list as the user would; Ctrl adds it to the selection.
  void click_row(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ScreenFixture::click_row(screen->student_tree, row, modifiers);
  }

  StudentsScreen* screen = nullptr;
};

}  // namespace students_test
