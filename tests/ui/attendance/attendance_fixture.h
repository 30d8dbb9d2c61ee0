#pragma once
// The shared screen fixture showing the Attendance screen, with the few readings its tests share.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "common/dates.h"
#include "store/students.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/shell/delay.h"
#include "ui/shell/list_view.h"

// Readable failure messages for lists of cells.
inline void PrintTo(const QStringList& cells, std::ostream* out) {
  *out << "{\"" << cells.join(QStringLiteral("\", \"")).toStdString() << "\"}";
}

namespace attendance_test {

using testsupport::count_rows;
using testsupport::run_sql;
using testsupport::settle;

using testsupport::today;

// The first day of the month before this one, and that month's key.
inline common::CivilDate last_month() {
  common::CivilDate date = common::today_local();
  date.day = 1;
  if (--date.month == 0) {
    date.month = 12;
    --date.year;
  }
  return date;
}

// A mark stored directly, as an earlier day's work would have left it.
inline void mark(const std::string& reg_no, const std::string& date, const std::string& status) {
  run_sql("INSERT INTO student_attendance (reg_no, date, status) VALUES ('" + reg_no + "', '" + date +
          "', '" + status + "')");
}

class AttendanceFixture : public testsupport::ScreenFixture {
 protected:
  // Opens the screen and lets what it fills after its first paint come in.
  AttendanceScreen* open_screen(const QString& role = QStringLiteral("admin")) {
    screen = open<AttendanceScreen>(role);
    after_first_paint();
    return screen;
  }

  // The tabs behind the matrix are built after the first paint, and read what they show after
  // their own.
  static void after_first_paint() {
    pass_time(kAfterFirstPaintMs);
    pass_time(kAfterFirstPaintMs);
  }

  static void register_all(std::initializer_list<std::pair<std::string, std::string>> students) {
    for (const auto& [reg_no, name] : students)
      ASSERT_TRUE(store::register_student(testsupport::sample_student(reg_no, name)).ok) << reg_no;
  }

  // The value texts of the stat cards under `parent`, left to right.
  static QStringList card_values(const QWidget* parent) {
    QStringList values;
    for (const QLabel* label : parent->findChildren<QLabel*>(QStringLiteral("card_value")))
      values << label->text();
    return values;
  }

  static QStringList column_of(const ListView* tree, int column) {
    QStringList cells;
    for (int row = 0; row < tree->row_count(); ++row) cells << tree->cell(row, column);
    return cells;
  }

  // Lets the rebuild after a marking run, and what it fills after its first paint; returns the
  // screen shown then.
  AttendanceScreen* after_rebuild() {
    pass_time(AttendanceScreen::kRebuildDelayMs);
    after_first_paint();
    return app->shown_screen<AttendanceScreen>();
  }

  ListView* matrix() const { return find<ListView>(QStringLiteral("matrix_tree")); }
  QLineEdit* entry(const char* name) const { return find<QLineEdit>(QLatin1String(name)); }
  QPushButton* button(const char* name) const { return find<QPushButton>(QLatin1String(name)); }
  QString label_text(const char* name) const {
    const auto* label = find<QLabel>(QLatin1String(name));
    return label ? label->text() : QString();
  }
  // Clicks a student's name in the matrix, as a user picks rows; Ctrl or Shift extends the
  // selection.
  void click_name(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    auto* names = find<QTreeView>(QStringLiteral("matrix_names"));
    ASSERT_NE(names, nullptr);
    const QRect cell = names->visualRect(names->model()->index(row, 1));
    ASSERT_TRUE(names->viewport()->rect().contains(cell.center())) << "row " << row << " is not in sight";
    QTest::mouseClick(names->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  // The registration numbers of the selected matrix rows, top to bottom.
  QStringList selected_reg_nos() const {
    QStringList reg_nos;
    for (int row : matrix()->selected_rows()) reg_nos << matrix()->cell(row, 0);
    return reg_nos;
  }

  AttendanceScreen* screen = nullptr;
};

}  // namespace attendance_test
