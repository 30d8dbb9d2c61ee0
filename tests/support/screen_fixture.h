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
#include "tests/support/manual_delays.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/list_view.h"

namespace testsupport {

// Lets deferred deletions (closed windows, replaced screens) and posted events happen.
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Lets `ms` milliseconds of delayed work (chart drawing, rebuilds) come due.
inline void pass_time(int ms) {
  ManualDelays::get().advance(ms);
  settle();
}

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    init_test_db();
    boxes = &ScriptedDialogs::install();
    ManualDelays::install();
  }

  void TearDown() override {
    root.reset();
    settle();
    ManualDelays::uninstall();
  }

  // The main window, signed in with `role` as `user`; built once per test.
  AttendanceApp* sign_in(const QString& role = QStringLiteral("admin"), const QString& user = {}) {
    if (!root) {
      root = std::make_unique<QMainWindow>();
      app = new AttendanceApp(root.get(), role, user.isEmpty() ? role : user);
      root->show();
    }
    return app;
  }

  // Signs in if needed and opens the screen `id` through the navigator, as the sidebar or a
  // button would; null when the role may not open it.
  Screen* open(ScreenId id, const QString& argument = {}) {
    sign_in();
    app->open(id, argument);
    settle();
    auto* shown = qobject_cast<Screen*>(app->current_frame);
    return shown && shown->id() == id ? shown : nullptr;
  }

  // The widget named `name` anywhere in the window or its child windows, as a user finds it by
  // its label; a test failure when there is none.
  template <class T = QWidget>
  T* find(const QString& name) const {
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found) ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named " << name.toStdString();
    return found;
  }

  static void pass_time(int ms) { testsupport::pass_time(ms); }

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

  // Types `text` at the end of the entry's text.
  static void type(QLineEdit* entry, const QString& text) { QTest::keyClicks(entry, text); }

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
