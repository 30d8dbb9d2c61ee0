#pragma once
// The shared screen fixture showing the Fee Billing screen, with the gestures its tests repeat.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/dates.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/fees/billing_history_tab.h"
#include "ui/fees/course_fee_setup_tab.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/fees/fee_collection_tab.h"
#include "ui/shell/list_view.h"

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace fees_test {

using testsupport::count_rows;
using testsupport::run_sql;
using testsupport::settle;
using testsupport::ShownDialog;

inline ShownDialog box(const char* kind, const char* title, const QString& text) {
  return {QString::fromLatin1(kind), QString::fromLatin1(title), text, {}};
}

using testsupport::register_all;
using testsupport::stored_fees;
using testsupport::StoredFee;
using testsupport::today;

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class FeesFixture : public testsupport::ScreenFixture {
 protected:
  FeeBillingScreen* open_fees() {
    screen = open<FeeBillingScreen>();
    tab = screen ? screen->findChild<FeeCollectionTab*>() : nullptr;
    return screen;
  }

  // Types the query into the search drop-down and presses Return.
  // Keys reach an editable drop-down itself, which has the focus and passes typing on to its text
  // field, as they arrive from the keyboard.
  void search(const QString& query) {
    QComboBox* drop_down = find<QComboBox>("fee_search_var");
    QTest::keyClick(drop_down, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(drop_down, Qt::Key_Backspace);
    QTest::keyClicks(drop_down, query);
    QTest::keyClick(drop_down, Qt::Key_Return);
  }

  QString profile(const char* key) const { return tab->profile_value(key); }
  QStringList dues_row() const {
    const ListView* dues = find<ListView>("dues_tree");
    return dues && dues->row_count() ? dues->row_cells(0) : QStringList();
  }
  // The five summary texts in order.
  QStringList amounts() const {
    QStringList texts;
    for (const char* name : {"total_dues", "discount", "net_payable", "received", "balance"})
      texts << find<QLineEdit>(name)->text();
    return texts;
  }
  QLineEdit* entry(const char* name) const { return find<QLineEdit>(name); }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  // A button of a preview window, by name.
  static QPushButton* preview_button(QWidget* preview, const char* name) {
    return preview ? preview->findChild<QPushButton*>(name) : nullptr;
  }

  FeeBillingScreen* screen = nullptr;
  FeeCollectionTab* tab = nullptr;
};

}  // namespace fees_test
