#pragma once
// A signed-in main window over a fresh database, with every box recorded by the scripted dialog
// service, and the few gestures every screen test needs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "tests/support/db.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/shell/attendance_app.h"
#include "ui/shell/list_view.h"

namespace testsupport {

// Lets deferred deletions (closed windows, replaced screens) and posted events happen.
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    init_test_db();
    boxes = &ScriptedDialogs::install();
  }

  void TearDown() override {
    root.reset();
    settle();
  }

  // The main window, signed in with `role`; built once per test.
  AttendanceApp* sign_in(const QString& role = QStringLiteral("admin")) {
    if (!root) {
      root = std::make_unique<QMainWindow>();
      app = new AttendanceApp(root.get(), role);
      root->show();
    }
    return app;
  }

  // Signs in if needed and shows a freshly built S; only what the user does from here on is
  // recorded.
  template <class S>
  S* open(const QString& role = QStringLiteral("admin")) {
    sign_in(role);
    S* shown = app->open_screen<S>();
    settle();
    boxes->shown.clear();
    return shown;
  }

  // Clicks a row of a list as the user would; Ctrl or Shift extends the selection.
  static void click_row(ListView* tree, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = tree->visualRect(tree->row_model()->index(row, 0));
    ASSERT_TRUE(cell.isValid()) << "row " << row << " is not on screen";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Clicks the tab headed `index` of a notebook.
  static void click_tab(QTabWidget* notebook, int index) {
    QTabBar* bar = notebook->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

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
  ScriptedDialogs* boxes = nullptr;
};

}  // namespace testsupport
