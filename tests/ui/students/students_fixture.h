#pragma once
// A signed-in main window showing the Students screen, over a fresh database, with every box
// recorded by the scripted dialog service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>

#include "store/connection.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/records.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/shell/attendance_app.h"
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

inline void run_sql(const std::string& sql) {
  SQLite::Database db = store::get_connection();
  db.exec(sql);
}

inline long long count_rows(const std::string& table, const std::string& reg_no) {
  SQLite::Database db = store::get_connection();
  SQLite::Statement q(db, "SELECT COUNT(*) FROM " + table + " WHERE reg_no = ?");
  q.bind(1, reg_no);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Lets deferred deletions (windows closed with WA_DeleteOnClose) happen.
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class StudentsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::init_test_db();
    boxes = &testsupport::ScriptedDialogs::install();
  }

  void TearDown() override {
    root.reset();
    settle();
  }

  // Signs in with `role` and shows a freshly built Students screen.
  StudentsScreen* open_screen(const QString& role = QStringLiteral("admin")) {
    if (!root) {
      root = std::make_unique<QMainWindow>();
      app = new AttendanceApp(root.get(), role);
      root->show();
    }
    app->clear_main_content();
    screen = new StudentsScreen(app);
    app->set_screen(screen);
    QCoreApplication::processEvents();
    boxes->shown.clear();  // only what the user does from here on counts
    return screen;
  }

  static void register_all(std::initializer_list<store::StudentRecord> students) {
    for (const auto& s : students) ASSERT_TRUE(store::register_student(s).ok) << s.reg_no;
  }

  QStringList listed_reg_nos() const {
    QStringList regs;
    for (int row = 0; row < screen->student_tree->row_count(); ++row)
      regs << screen->student_tree->cell(row, 0);
    return regs;
  }

  // Clicks a row of the list as the user would; Ctrl adds it to the selection.
  void click_row(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ListView* tree = screen->student_tree;
    const QRect cell = tree->visualRect(tree->row_model()->index(row, 0));
    ASSERT_TRUE(cell.isValid()) << "row " << row << " is not on screen";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Replaces the entry's text by typing, as a user selecting all and typing over it.
  static void retype(QLineEdit* entry, const QString& text) {
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(entry, Qt::Key_Backspace);
    else
      QTest::keyClicks(entry, text);
  }

  std::unique_ptr<QMainWindow> root;
  AttendanceApp* app = nullptr;
  StudentsScreen* screen = nullptr;
  testsupport::ScriptedDialogs* boxes = nullptr;
};

}  // namespace students_test
