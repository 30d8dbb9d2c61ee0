/*
 * Drives the fee billing screen through its widgets and checks what they show against what the
 * store holds. The helpers open the screen, switch to a tab by its index (0 for fee collection, 1
 * for history, 2 for course setup) and read lists and tables back as strings, so one comparison
 * covers both content and order. Dialogs are checked through `boxes->shown`, which grows in the
 * order they come up. A reply to a question has to be in `boxes->answers` before the click that
 * asks it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "store/fees.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/shell/list_view.h"

namespace fees_test {
namespace {

using testsupport::count_rows;
using testsupport::register_all;
using testsupport::ShownDialog;

// The fourth member is left empty. `text` is a QString, while kind and title are plain Latin-1
// literals.
ShownDialog box(const char* kind, const char* title, const QString& text) {
  return {QString::fromLatin1(kind), QString::fromLatin1(title), text, {}};
}

class SetupTest : public testsupport::ScreenFixture {
 protected:
  // A failed ASSERT leaves this helper only, so the calling test carries on with its next line.
  void open_fees() { ASSERT_NE(open(ScreenId::fee_billing), nullptr); }
  void open_setup() {
    open_fees();
    click_tab(find<QTabWidget>("fee_notebook"), 2);
  }
  QListWidget* course_listbox() const { return find<QListWidget>("course_listbox"); }
  QComboBox* setup_course_cb() const { return find<QComboBox>("setup_course_cb"); }
  QLineEdit* new_course_ent() const { return find<QLineEdit>("new_course_ent"); }
  QLineEdit* setup_fee_ent() const { return find<QLineEdit>("setup_fee_ent"); }
  ListView* setup_tree() const { return find<ListView>("setup_tree"); }
  QPushButton* button(const QString& name) const { return find<QPushButton>(name); }

  // Names come in display order, so comparing with a list checks the sorting too.
  QStringList listed_courses() const {
    QStringList names;
    for (int i = 0; i < course_listbox()->count(); ++i) names << course_listbox()->item(i)->text();
    return names;
  }
  // Reads the items alone. The text shown in the drop-down is separate and may name a course that
  // is no longer an item.
  QStringList choices() const {
    QStringList names;
    for (int i = 0; i < setup_course_cb()->count(); ++i) names << setup_course_cb()->itemText(i);
    return names;
  }
  // One string for each row, its cells joined by "=": course Commerce with fee 900 reads
  // "Commerce=900.0".
  QStringList fee_rows() const {
    QStringList rows;
    for (int i = 0; i < setup_tree()->row_count(); ++i) rows << setup_tree()->row_cells(i).join("=");
    return rows;
  }
  // findText gives -1 for an unknown name, which clears the choice instead of failing the test.
  void choose_course(const QString& name) const {
    setup_course_cb()->setCurrentIndex(setup_course_cb()->findText(name));
  }
  // Clicks the item as a user would. The viewport receives the mouse events of an item view, and
  // visualItemRect is in its coordinates. The size check comes first because front() needs an
  // item.
  void select_listed(const QString& name) const {
    const auto found = course_listbox()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(course_listbox()->viewport(), Qt::LeftButton, {},
                      course_listbox()->visualItemRect(found.front()).center());
  }
  // Fee Collection's dues row for `reg_no`, looked up as the user does.
  QStringList dues_row(const QString& reg_no) const {
    // Select all and Backspace empty the box first, so `reg_no` replaces any earlier search;
    // Return starts the lookup. With no dues row the result is an empty list, on which value()
    // gives an empty string.
    auto* drop_down = find<QComboBox>("fee_search_var");
    QTest::keyClick(drop_down, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(drop_down, Qt::Key_Backspace);
    QTest::keyClicks(drop_down, reg_no);
    QTest::keyClick(drop_down, Qt::Key_Return);
    auto* dues = find<ListView>("dues_tree");
    return dues->row_count() ? dues->row_cells(0) : QStringList();
  }
};

// The courses present before a test adds its own, in list order. Capitals sort before small
// letters, so "web devlopment" is last and an added "arts" lands after "Science".
const QStringList kSeeded = {"Arts", "Commerce", "Management", "web devlopment"};

TEST_F(SetupTest, AddingTrimsTheNameRefusesADuplicateAndIgnoresABlankOne) {
  open_setup();
  EXPECT_EQ(listed_courses(), kSeeded);
  EXPECT_EQ(choices(), kSeeded);
  // Filling the drop-down selects no course.
  EXPECT_EQ(setup_course_cb()->currentText(), "");

  retype(new_course_ent(), "  Science ");
  click(button("add_btn"));
  EXPECT_EQ(new_course_ent()->text(), "");
  retype(new_course_ent(), "arts");  // letter case makes another course
  click(button("add_btn"));
  // Adding is silent: the two new courses brought up no dialog.
  EXPECT_TRUE(boxes->shown.empty());
  const QStringList added = {"Arts", "Commerce", "Management", "Science", "arts", "web devlopment"};
  EXPECT_EQ(listed_courses(), added);
  EXPECT_EQ(choices(), added);

  // Trimmed, this equals the existing "Arts" and is refused. The box keeps the text as typed,
  // leading space included, whereas a successful add empties it.
  retype(new_course_ent(), " Arts");
  click(button("add_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("error", "Error", "Course already exists.")}));
  EXPECT_EQ(new_course_ent()->text(), " Arts");
  retype(new_course_ent(), "   ");
  click(button("add_btn"));
  // The one box is still the duplicate error, so the blank name was dropped without a message. The
  // store holds the 4 seeded courses and the 2 added ones.
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(store::get_all_courses().size(), 6u);
}

TEST_F(SetupTest, ADeletedCourseKeepsItsFeeRowTheDropDownTextAndItsCharge) {
  // The student and the fee share the course name, so the charge can still be looked up after the
  // course is deleted.
  register_all({testsupport::sample_student("S-1", "Sita Rai", "Commerce")});
  store::upsert_course_fee("Commerce", 900);
  open_setup();
  choose_course("Commerce");

  click(button("delete_btn"));  // nothing selected: nothing asked
  EXPECT_TRUE(boxes->shown.empty());

  select_listed("Commerce");
  // Answering no must leave the list as it was.
  boxes->answers = {false};
  click(button("delete_btn"));
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>(
                {box("ask_yes_no", "Confirm",
                     "Delete course 'Commerce'? This won't delete students but may affect fee loading.")}));
  EXPECT_EQ(listed_courses(), kSeeded);

  // Selected anew, so the second deletion does not depend on the selection outliving the refusal.
  select_listed("Commerce");
  boxes->answers = {true};
  click(button("delete_btn"));
  EXPECT_EQ(listed_courses(), QStringList({"Arts", "Management", "web devlopment"}));
  EXPECT_EQ(choices(), QStringList({"Arts", "Management", "web devlopment"}));
  EXPECT_TRUE(course_listbox()->selectedItems().isEmpty());
  // The refilled drop-down has no Commerce item, yet its text stays, and the fee row stays with
  // it. Deleting removes the course alone.
  EXPECT_EQ(setup_course_cb()->currentText(), "Commerce");
  EXPECT_EQ(fee_rows(), QStringList({"Commerce=900.0"}));
  EXPECT_EQ(boxes->shown.size(), 2u);  // no message after deleting

  // The fee still applies, and SAVE FEE stores one for the name still shown.
  retype(setup_fee_ent(), "950");
  click(button("save_fee_btn"));
  EXPECT_EQ(boxes->last(), box("info", "Success", "Fee updated for Commerce"));
  EXPECT_EQ(store::get_course_fee("Commerce"), 950.0);
  click_tab(find<QTabWidget>("fee_notebook"), 0);
  // The dues table writes two decimals ("950.00"), unlike the fee list, which shows the same kind
  // of value as "900.0".
  EXPECT_EQ(dues_row("S-1").value(2), "950.00");
}

TEST_F(SetupTest, SavingAFeeReplacesItsRowAndRefusesMissingOrNonNumericFees) {
  open_setup();
  struct Case {
    QString course;
    QString fee;
    ShownDialog shown;
  };
  // "nan" and "inf" are refused although many number parsers accept them, and so is a comma
  // between thousands. The message repeats the text as typed.
  const Case cases[] = {
      {"", "1500", box("warning", "Warning", "Please select course and enter fee.")},
      {"Arts", "", box("warning", "Warning", "Please select course and enter fee.")},
      {"Arts", "12a", box("error", "Error", "Monthly fee is not a number: 12a")},
      {"Arts", "nan", box("error", "Error", "Monthly fee is not a number: nan")},
      {"Arts", "inf", box("error", "Error", "Monthly fee is not a number: inf")},
      {"Arts", "1,500", box("error", "Error", "Monthly fee is not a number: 1,500")},
  };
  for (const Case& c : cases) {
    boxes->shown.clear();
    // An empty course stands for no choice, index -1.
    setup_course_cb()->setCurrentIndex(c.course.isEmpty() ? -1 : setup_course_cb()->findText(c.course));
    retype(setup_fee_ent(), c.fee);
    click(button("save_fee_btn"));
    EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({c.shown})) << c.fee.toStdString();
  }
  // None of the refused saves may leave a row behind.
  EXPECT_EQ(count_rows("course_fees"), 0);

  // Zero is a fee like any other and is not taken for a missing one.
  choose_course("Management");
  retype(setup_fee_ent(), "0");
  click(button("save_fee_btn"));
  choose_course("Arts");
  retype(setup_fee_ent(), " 1500 ");
  click(button("save_fee_btn"));
  EXPECT_EQ(fee_rows(), QStringList({"Management=0.0", "Arts=1500.0"}));
  choose_course("Management");
  retype(setup_fee_ent(), "-12.5");
  click(button("save_fee_btn"));
  // Saving Management again moves it from first to last: the old row goes and a new one is added
  // at the end. Negative fees are accepted.
  EXPECT_EQ(fee_rows(), QStringList({"Arts=1500.0", "Management=-12.5"}));
  EXPECT_EQ(boxes->last(), box("info", "Success", "Fee updated for Management"));
  EXPECT_EQ(setup_fee_ent()->text(), "-12.5");  // both inputs keep their contents
  EXPECT_EQ(setup_course_cb()->currentText(), "Management");
}

TEST_F(SetupTest, BillingHistoryListsEveryEntryNewestFirstInPlainDecimalForm) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  store::add_fee("S-1", 1500, "Admission Fee", "2025-01-01", "Paid");
  // This entry has no matching student, so the history leaves it out, but it still uses up invoice
  // number 2. The rows below are therefore 3 and 1.
  store::add_fee("ghost", 10, "No student", "2025-01-02", "Paid");
  store::add_fee("S-1", 250.5, "Discount Granted", "2025-01-03", "Discount");
  open_fees();
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  ListView* history = find<ListView>("history_tree");
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->row_model()->headings(),
            QStringList({"Invoice", "Reg No", "Student Name", "Amount", "Particulars", "Date", "Status"}));
  ASSERT_EQ(history->row_count(), 2);
  EXPECT_EQ(history->row_cells(0),
            QStringList({"3", "S-1", "Sita Rai", "250.5", "Discount Granted", "2025-01-03", "Discount"}));
  EXPECT_EQ(history->row_cells(1),
            QStringList({"1", "S-1", "Sita Rai", "1500.0", "Admission Fee", "2025-01-01", "Paid"}));

  store::add_fee("S-1", 5, "Later", "2025-01-04", "Paid");
  EXPECT_EQ(history->row_count(), 2);  // read when shown
  click(find<QPushButton>("refresh_btn"));
  EXPECT_EQ(history->row_count(), 3);
  EXPECT_EQ(history->cell(0, 0), "4");
}

TEST_F(SetupTest, ReturnInTheCourseBoxAddsTheCourseAsTheButtonDoes) {
  open_setup();
  retype(new_course_ent(), " Science ");
  QTest::keyClick(new_course_ent(), Qt::Key_Return);
  EXPECT_EQ(new_course_ent()->text(), "");
  EXPECT_TRUE(listed_courses().contains("Science"));
  // The second Return meets the same duplicate check as the button, so the store gains one course
  // and not two.
  retype(new_course_ent(), "Science");
  QTest::keyClick(new_course_ent(), Qt::Key_Return);
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("error", "Error", "Course already exists.")}));
  EXPECT_EQ(store::get_all_courses().size(), kSeeded.size() + 1);
}

TEST_F(SetupTest, At1100x680TheFeeListCutsNoCourseNameOrFee) {
  store::upsert_course_fee("Computer Science and Information Technology", 1234567.5);
  store::upsert_course_fee("Arts", 900);
  sign_in();
  // A maximized window would not keep the requested size, so the state is reset before the resize.
  root->setWindowState(Qt::WindowNoState);
  root->resize(1100, 680);
  open_setup();
  ListView* list = setup_tree();
  ASSERT_EQ(list->row_count(), 2);
  // Measured in the list's own font. Each text needs its width plus 6 pixels inside its column,
  // and the long name and the long fee are the tight cases.
  const QFontMetrics cell(list->font());
  for (int column = 0; column < 2; ++column)
    for (int row = 0; row < 2; ++row)
      EXPECT_LE(cell.horizontalAdvance(list->cell(row, column)) + 6, list->columnWidth(column))
          << list->cell(row, column).toStdString();
}

}  // namespace
}  // namespace fees_test
