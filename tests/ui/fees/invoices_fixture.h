#pragma once
// The shared screen fixture showing the Invoices screen, with what its tests read back: the
// listed invoices and the stored fee entries.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/fees/invoices_screen.h"
#include "ui/fees/manual_invoice_window.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/list_view.h"

namespace invoices_test {

using testsupport::count_rows;
using testsupport::run_sql;
using testsupport::settle;

using testsupport::register_all;
using testsupport::stored_fees;
using testsupport::StoredFee;

class InvoicesFixture : public testsupport::ScreenFixture {
 protected:
  InvoicesScreen* open_screen() {
    screen = open<InvoicesScreen>();
    return screen;
  }

  // The main window at the smallest size the program is made for.
  void sign_in_small() {
    sign_in();
    root->setWindowState(Qt::WindowNoState);
    root->resize(1100, 680);
    settle();
  }

  static void register_student(const std::string& reg_no, const std::string& name) {
    ASSERT_TRUE(store::register_student(testsupport::sample_student(reg_no, name)).ok) << reg_no;
  }

  static void add_fee(const std::string& reg_no, double amount,
                      const std::string& description = "Monthly Fee", const std::string& date = "2025-01-05",
                      const std::string& status = "Paid") {
    ASSERT_TRUE(store::add_fee(reg_no, amount, description, date, status).ok);
  }

  ListView* inv_tree() const { return find<ListView>("inv_tree"); }
  QLineEdit* search_field() const { return find<QLineEdit>("inv_search_var"); }
  QPushButton* button(const QString& name) const { return find<QPushButton>(name); }

  // The widget named `name` inside one window (several manual invoice windows may be open).
  template <class T>
  static T* part(const QWidget* window, const QString& name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    if (!found) ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named " << name.toStdString();
    return found;
  }
  static QComboBox* student_combo(const QWidget* window) { return part<QComboBox>(window, "student_combo"); }
  static QLineEdit* entry(const QWidget* window, const QString& name) {
    return part<QLineEdit>(window, name);
  }

  // The "Invoice #" column, top to bottom.
  QStringList listed_invoices() const {
    QStringList numbers;
    for (int row = 0; row < inv_tree()->row_count(); ++row) numbers << inv_tree()->cell(row, 0);
    return numbers;
  }

  void search(const QString& text) {
    retype(search_field(), text);
    QTest::keyClick(search_field(), Qt::Key_Return);
  }

  QList<ManualInvoiceWindow*> manual_windows() const { return app->findChildren<ManualInvoiceWindow*>(); }

  // Presses "➕ CREATE MANUAL INVOICE" and returns the window it opened.
  ManualInvoiceWindow* open_manual_window() {
    const auto before = manual_windows();
    click(button("manual_btn"));
    for (ManualInvoiceWindow* window : manual_windows())
      if (!before.contains(window)) return window;
    ADD_FAILURE() << "no Create Manual Invoice window opened";
    return nullptr;
  }

  // Picks the student choice shown as `text`, as the user would in the drop-down.
  static void choose(ManualInvoiceWindow* window, const QString& text) {
    QComboBox* combo = student_combo(window);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << "no choice " << text.toStdString();
    combo->setCurrentIndex(index);
  }

  static void fill(ManualInvoiceWindow* window, const QString& student, const QString& particulars,
                   const QString& amount, const QString& date) {
    if (!student.isEmpty()) choose(window, student);
    retype(entry(window, "particulars_entry"), particulars);
    retype(entry(window, "amount_entry"), amount);
    retype(entry(window, "date_entry"), date);
  }

  InvoicesScreen* screen = nullptr;
};

}  // namespace invoices_test
