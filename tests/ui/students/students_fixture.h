#pragma once
// The shared screen fixture showing the Students screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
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

  ListView* tree() const { return find<ListView>(QStringLiteral("student_tree")); }
  QLineEdit* search_entry() const { return find<QLineEdit>(QStringLiteral("search_var")); }
  QPushButton* button(const char* name) const { return find<QPushButton>(QString::fromUtf8(name)); }
  QTabWidget* notebook() const { return find<QTabWidget>(QStringLiteral("notebook")); }

  QStringList listed_reg_nos() const {
    QStringList regs;
    for (int row = 0; row < tree()->row_count(); ++row) regs << tree()->cell(row, 0);
    return regs;
  }

  // Types a search text and presses Return, as the user would.
  void search_for(const QString& text) const {
    retype(search_entry(), text);
    QTest::keyClick(search_entry(), Qt::Key_Return);
  }

  // Clicks a row of the list as the user would; Ctrl adds it to the selection.
  void click_row(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ScreenFixture::click_row(tree(), row, modifiers);
  }

  StudentsScreen* screen = nullptr;
};

}  // namespace students_test
