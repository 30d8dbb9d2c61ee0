/*
 * Drives the Create Manual Invoice window from the Invoices screen: its opening state, what a save
 * stores, what it refuses, and how other screens follow. Tests register students before the window
 * opens, because its choices are read at that moment. They then fill the fields and press save. A
 * successful save stores a Paid fee row, closes the window and reloads the list, while a refusal
 * keeps the window and its texts and stores nothing. Windows are often held in a QPointer, which
 * turns null once the window is destroyed.
 */
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include "common/dates.h"
#include "tests/ui/fees/invoices_fixture.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/students/students_screen.h"

namespace invoices_test {
namespace {

using ManualTest = InvoicesFixture;

const QString kToday = QString::fromStdString(common::date_text(common::today_local()));

// Several windows may be open side by side, each with the choices it read when it was opened.
TEST_F(ManualTest, OpensNonModalWithChoicesReadOnceAndTodayPrefilledAndSeveralAtOnce) {
  register_student("S-2", "Ram Thapa");
  register_student("S-1", "Sita Rai");
  open_screen();

  ManualInvoiceWindow* first = open_manual_window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isWindow());
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->windowTitle(), "Create Manual Invoice");
  EXPECT_EQ(first->size(), QSize(500, 550));
  QStringList choices;
  for (int i = 0; i < student_combo(first)->count(); ++i) choices << student_combo(first)->itemText(i);
  EXPECT_EQ(choices, QStringList({"S-2 - Ram Thapa", "S-1 - Sita Rai"}));  // storage order
  // No student is picked beforehand, so a save without a choice can be told apart from a real one.
  EXPECT_EQ(student_combo(first)->currentIndex(), -1);
  EXPECT_FALSE(student_combo(first)->isEditable());
  EXPECT_TRUE(entry(first, "particulars_entry")->text().isEmpty());
  EXPECT_TRUE(entry(first, "amount_entry")->text().isEmpty());
  EXPECT_EQ(entry(first, "date_entry")->text(), kToday);
  EXPECT_EQ(first->findChild<QLabel*>("manual_invoice_heading")->text(), "Manual Invoice Creation");

  // A student registered now is offered by a window opened now, not by the one already open.
  register_student("S-3", "Hari KC");
  ManualInvoiceWindow* second = open_manual_window();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(manual_windows().size(), 2);
  // Two choices in the old window against three in the new one show that an open window does not
  // read the students again.
  EXPECT_EQ(student_combo(first)->count(), 2);
  EXPECT_EQ(student_combo(second)->count(), 3);
  EXPECT_TRUE(boxes->shown.empty());
}

// Each case is one save in a window of its own, checked in the dialog, the store and the list.
TEST_F(ManualTest, SavesAPaidEntryAsTypedClosesAndHeadsTheList) {
  register_student("S-1", "Sita Rai");
  // This entry takes number 1, so the four cases below become invoices 2 to 5.
  add_fee("S-1", 1500, "Admission Fee");
  open_screen();

  struct Case {
    QString particulars, amount, date;
    StoredFee stored;
  };
  // Blanks around the particulars, the amount and the date are cut off. The date is otherwise
  // stored as typed, even when it is no calendar date or is empty. The amount may be negative,
  // zero or carry a plus sign: "+12.50" is stored as 12.5.
  const Case cases[] = {
      {"  Exam Fee ", " 1500 ", kToday, {"S-1", 1500.0, "Exam Fee", kToday.toStdString(), "Paid"}},
      {"Refund", "-250.5", " 2025-13-45 ", {"S-1", -250.5, "Refund", "2025-13-45", "Paid"}},
      {"Waived", "0", "", {"S-1", 0.0, "Waived", "", "Paid"}},
      {"Books", "+12.50", "next tuesday", {"S-1", 12.5, "Books", "next tuesday", "Paid"}},
  };
  long long expected_count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount.toStdString());
    boxes->shown.clear();
    // A plain pointer would dangle after the save closes and destroys the window. The QPointer
    // turns null, which is what the check after the save looks at.
    QPointer<ManualInvoiceWindow> window = open_manual_window();
    ASSERT_TRUE(window);
    fill(window, "S-1 - Sita Rai", c.particulars, c.amount, c.date);
    click(part<QPushButton>(window, "save_btn"));
    settle();

    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->last(),
              (testsupport::ShownDialog{"info", "Success", "Manual invoice added successfully.", ""}));
    EXPECT_FALSE(window) << "the window closes after saving";
    ++expected_count;
    ASSERT_EQ(count_rows("fees"), expected_count);
    EXPECT_EQ(stored_fees().back(), c.stored);
    // The new invoice has the highest number, so it heads the reloaded list.
    ASSERT_EQ(inv_tree()->row_count(), expected_count);
    // Nothing is deleted in this test, so the newest number equals the count of entries: after the
    // first case both are 2.
    EXPECT_EQ(inv_tree()->cell(0, 0), QString::number(expected_count));
    EXPECT_EQ(inv_tree()->cell(0, 4), QString::fromStdString(c.stored.description));
  }
}

// Each required field is left out in turn, then all of them. The one window serves all cases,
// since a warning must not close it.
TEST_F(ManualTest, MissingStudentParticularsOrAmountWarnAndKeepTheWindow) {
  register_student("S-1", "Sita Rai");
  open_screen();
  QPointer<ManualInvoiceWindow> window = open_manual_window();
  ASSERT_TRUE(window);

  struct Case {
    QString student, particulars, amount;
  };
  const Case cases[] = {
      {"", "Exam Fee", "500"},
      {"S-1 - Sita Rai", "   ", "500"},
      {"S-1 - Sita Rai", "Exam Fee", "   "},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    boxes->shown.clear();
    // fill() skips the chooser when the student is empty, so the choice of the case before has to
    // be taken back here.
    student_combo(window)->setCurrentIndex(-1);
    fill(window, c.student, c.particulars, c.amount, "2025-01-05");
    click(part<QPushButton>(window, "save_btn"));
    settle();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->last(),
              (testsupport::ShownDialog{"warning", "Warning", "All fields are required.", ""}));
    ASSERT_TRUE(window && window->isVisible());
    // The texts stay exactly as typed. Particulars of three blanks count as missing but are not
    // trimmed in the field.
    EXPECT_EQ(entry(window, "particulars_entry")->text(), c.particulars);
    EXPECT_EQ(entry(window, "amount_entry")->text(), c.amount);
    EXPECT_EQ(student_combo(window)->currentText(), c.student);
  }
  EXPECT_EQ(count_rows("fees"), 0);
}

// The amount has to be written in plain digits. Words, separators, exponents and currency signs
// are all refused with the same message.
TEST_F(ManualTest, AnAmountThatIsNotAFiniteNumberIsRefusedAndNothingStored) {
  register_student("S-1", "Sita Rai");
  open_screen();
  QPointer<ManualInvoiceWindow> window = open_manual_window();
  ASSERT_TRUE(window);

  // A 1 followed by 400 zeros is well formed but lies beyond the largest double, about 1.8e308, so
  // it would turn into infinity.
  const QString overflow = QStringLiteral("1") + QString(400, QChar('0'));
  for (const QString& amount :
       {QStringLiteral("abc"), QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-Infinity"),
        QStringLiteral("1,500"), QStringLiteral("1e3"), QStringLiteral("Rs. 500"), overflow}) {
    SCOPED_TRACE(amount.left(20).toStdString());
    boxes->shown.clear();
    fill(window, "S-1 - Sita Rai", "Exam Fee", amount, "2025-01-05");
    click(part<QPushButton>(window, "save_btn"));
    settle();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->last(), (testsupport::ShownDialog{
                                 "error", "Error", "Amount must be a number, such as 1500 or 12.50.", ""}));
    ASSERT_TRUE(window && window->isVisible());
    // The refused amount stays in its field, so the user can correct it and need not type
    // everything again.
    EXPECT_EQ(entry(window, "amount_entry")->text(), amount);
    EXPECT_EQ(entry(window, "particulars_entry")->text(), "Exam Fee");
  }
  EXPECT_EQ(count_rows("fees"), 0);
  EXPECT_EQ(inv_tree()->row_count(), 0);
}

// A choice reads as number, separator and name, and both parts may contain the separator
// themselves.
TEST_F(ManualTest, ARegistrationNumberHoldingTheSeparatorIsKeptWhole) {
  // Registered so that a wrong cut would find a real student: "A - 1 - Bina - Rai" split at its
  // first separator gives A, and the fee would go to Asha unnoticed.
  register_student("A", "Asha");
  register_student("A - 1", "Bina - Rai");
  open_screen();
  ManualInvoiceWindow* window = open_manual_window();
  ASSERT_NE(window, nullptr);

  fill(window, "A - 1 - Bina - Rai", "Exam Fee", "500", "2025-01-05");
  click(part<QPushButton>(window, "save_btn"));
  settle();

  EXPECT_EQ(boxes->last(),
            (testsupport::ShownDialog{"info", "Success", "Manual invoice added successfully.", ""}));
  ASSERT_EQ(stored_fees().size(), 1u);
  EXPECT_EQ(stored_fees()[0].reg_no, "A - 1");
  // The list shows the number and the name whole, each in its own column. The amount appears here
  // with one decimal, 500.0.
  EXPECT_EQ(inv_tree()->row_cells(0),
            QStringList({"1", "A - 1", "Bina - Rai", "500.0", "Exam Fee", "2025-01-05", "Paid"}));
}

// The choices may be older than the store, so the save has to notice that the chosen student is
// gone.
TEST_F(ManualTest, AStudentRemovedWhileTheWindowWasOpenIsRefusedByName) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  open_screen();
  QPointer<ManualInvoiceWindow> window = open_manual_window();
  ASSERT_TRUE(window);
  // Deleted after the window has read its choices, so S-2 is still on offer in it.
  ASSERT_TRUE(store::delete_student("S-2").ok);

  fill(window, "S-2 - Ram Thapa", "Exam Fee", "500", "2025-01-05");
  click(part<QPushButton>(window, "save_btn"));
  settle();

  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last(),
            (testsupport::ShownDialog{"error", "Error",
                                      "Student S-2 no longer exists. Please choose another student.", ""}));
  EXPECT_EQ(count_rows("fees"), 0);
  ASSERT_TRUE(window && window->isVisible());
  EXPECT_EQ(student_combo(window)->currentText(), "S-2 - Ram Thapa");

  // The same window still saves for a student that exists.
  choose(window, "S-1 - Sita Rai");
  // Only the student was chosen again. Particulars, amount and date are still those from the
  // refused attempt.
  click(part<QPushButton>(window, "save_btn"));
  settle();
  EXPECT_EQ(boxes->last().text, "Manual invoice added successfully.");
  ASSERT_EQ(stored_fees().size(), 1u);
  EXPECT_EQ(stored_fees()[0].reg_no, "S-1");
}

// An error raised by the database itself has to reach the user, together with the statement that
// nothing was stored.
TEST_F(ManualTest, AStoreFailureShowsItsTextAndKeepsTheWindowWithNothingStored) {
  register_student("S-1", "Sita Rai");
  open_screen();
  // The trigger aborts every insert into fees while the student and the form are in order, so the
  // failure can only come from the store.
  run_sql("CREATE TRIGGER no_fees BEFORE INSERT ON fees BEGIN SELECT RAISE(ABORT, 'fees are frozen'); END");
  QPointer<ManualInvoiceWindow> window = open_manual_window();
  ASSERT_TRUE(window);

  fill(window, "S-1 - Sita Rai", "Exam Fee", "500", "2025-01-05");
  click(part<QPushButton>(window, "save_btn"));
  settle();

  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_EQ(boxes->last().title, "Error");
  // Only two parts of the message are checked, the database's own text and the assurance, so the
  // wording around them is free to change.
  EXPECT_TRUE(boxes->last().text.contains("fees are frozen")) << boxes->last().text.toStdString();
  EXPECT_TRUE(boxes->last().text.contains("Nothing was stored")) << boxes->last().text.toStdString();
  EXPECT_EQ(count_rows("fees"), 0);
  ASSERT_TRUE(window && window->isVisible());
  EXPECT_EQ(entry(window, "amount_entry")->text(), "500");
}

// The window outlives the screen that opened it, so a save has to work with and without an
// Invoices list to reload.
TEST_F(ManualTest, SavingReloadsWithTheSearchTextHeldThenOrNothingWhenAnotherScreenIsShown) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  add_fee("S-1", 100);
  add_fee("S-2", 200);
  open_screen();
  ManualInvoiceWindow* window = open_manual_window();
  ASSERT_NE(window, nullptr);
  // Typed after the window opened and never applied: the reload uses it all the same.
  retype(search_field(), " sita ");
  fill(window, "S-1 - Sita Rai", "Exam Fee", "500", "2025-01-05");
  click(part<QPushButton>(window, "save_btn"));
  settle();
  // " sita " matches Sita Rai without regard to case or outer blanks. Her entries are 1 and 3, the
  // newest first, and number 2 of Ram Thapa is filtered out.
  EXPECT_EQ(listed_invoices(), QStringList({"3", "1"}));
  EXPECT_EQ(search_field()->text(), " sita ");

  // Saved while the Students screen is shown: stored, and the Students screen stays as it was.
  QPointer<ManualInvoiceWindow> later = open_manual_window();
  ASSERT_TRUE(later);
  // Leaves the Invoices screen while the second window stays open, so its save finds no list to
  // refresh.
  app->show_students();
  settle();
  ASSERT_NE(app->shown_screen<StudentsScreen>(), nullptr);
  fill(later, "S-2 - Ram Thapa", "Late Fee", "50", "2025-01-06");
  boxes->shown.clear();
  click(part<QPushButton>(later, "save_btn"));
  settle();
  EXPECT_EQ(boxes->last(),
            (testsupport::ShownDialog{"info", "Success", "Manual invoice added successfully.", ""}));
  EXPECT_FALSE(later);
  // Two entries added at the start and one from each window make four.
  EXPECT_EQ(count_rows("fees"), 4);
  EXPECT_NE(app->shown_screen<StudentsScreen>(), nullptr);
  // The save must not bring the Invoices screen back, not even hidden behind the one shown.
  EXPECT_TRUE(app->findChildren<InvoicesScreen*>().isEmpty());
}

// Both screens work on the same fee entries, so a manual invoice counts as paid money in Fee
// Collection.
TEST_F(ManualTest, AManualInvoiceLowersTheDuesShownInFeeCollection) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  add_fee("S-1", 200, "Admission Fee");
  sign_in();

  // The dues row of Fee Collection after looking the student up: Fee, Paid and Bal.
  auto dues_of = [this](const QString& reg_no) {
    app->show_fees();
    settle();
    auto* fees = app->shown_screen<FeeBillingScreen>();
    EXPECT_NE(fees, nullptr);
    if (!fees) return QStringList();
    find<QComboBox>("fee_search_var")->setEditText(reg_no);
    click(find<QPushButton>("search_btn"));
    const ListView* dues = find<ListView>("dues_tree");
    // An empty list in place of the four texts makes the comparison fail at the caller, with no
    // read of a row that is not there.
    if (dues->row_count() != 1) return QStringList();
    const QStringList cells = dues->row_cells(0);
    // Cells 2, 3 and 5 are Dues, Paid and Bal. The Total Dues field is added because it has to
    // agree with Bal.
    return QStringList({cells[2], cells[3], cells[5], find<QLineEdit>("total_dues")->text()});
  };
  EXPECT_EQ(dues_of("S-1"), QStringList({"1500.00", "200.00", "1300.00", "1300.00"}));

  app->show_invoices();
  settle();
  // Reached through the application's own navigation and not through open_screen(), so the
  // fixture's pointer has to be set by hand.
  screen = app->shown_screen<InvoicesScreen>();
  ASSERT_NE(screen, nullptr);
  ManualInvoiceWindow* window = open_manual_window();
  ASSERT_NE(window, nullptr);
  fill(window, "S-1 - Sita Rai", "Exam Fee", "450.5", "2025-02-01");
  click(part<QPushButton>(window, "save_btn"));
  settle();
  ASSERT_EQ(boxes->last().text, "Manual invoice added successfully.");

  // 200 + 450.5 = 650.50 paid, which leaves 1500 - 650.5 = 849.50 of the fee.
  EXPECT_EQ(dues_of("S-1"), QStringList({"1500.00", "650.50", "849.50", "849.50"}));
  // The entry is counted for S-1 alone, so the other student still owes the full fee.
  EXPECT_EQ(dues_of("S-2"), QStringList({"1500.00", "0.00", "1500.00", "1500.00"}));
}

// One oversized record must not stretch the window past the screen or make its student impossible
// to choose.
TEST_F(ManualTest, AHugeNameIsElidedInTheChooserAndTheWindowStaysWithinTheScreen) {
  const std::string huge(5000, 'W');  // one pasted by mistake into the registration form
  register_student("S-1", "Sita Rai");
  register_student("S-9", huge);
  sign_in_small();
  open_screen();
  QPointer<ManualInvoiceWindow> window = open_manual_window();
  ASSERT_TRUE(window);
  settle();

  const QRect room = window->screen()->availableGeometry();
  EXPECT_LE(window->width(), room.width());
  EXPECT_LE(window->height(), room.height());
  // The size hint is checked besides the actual width, because a later layout pass could otherwise
  // ask for the full length of the name.
  EXPECT_LE(window->sizeHint().width(), room.width());
  QComboBox* combo = student_combo(window);
  EXPECT_LE(combo->width(), window->width());
  // The short name is shown whole; the huge one cut, with its whole text as the tooltip.
  EXPECT_EQ(combo->itemText(0), "S-1 - Sita Rai");
  const QString full = QStringLiteral("S-9 - ") + QString::fromStdString(huge);
  EXPECT_TRUE(combo->itemText(1).startsWith("S-9 - W"));
  // U+2026 is the ellipsis, the sign that the name goes on.
  EXPECT_TRUE(combo->itemText(1).endsWith(QChar(0x2026)));
  EXPECT_LT(combo->itemText(1).size(), 200);
  EXPECT_EQ(combo->itemData(1, Qt::ToolTipRole).toString(), full);

  // The cut choice still stands for its student.
  combo->setCurrentIndex(1);
  retype(entry(window, "particulars_entry"), "Exam Fee");
  retype(entry(window, "amount_entry"), "500");
  click(part<QPushButton>(window, "save_btn"));
  settle();
  // The saved number comes out whole although the shown choice is cut, so the student is not
  // looked up by the full label.
  ASSERT_EQ(stored_fees().size(), 1u);
  EXPECT_EQ(stored_fees().front().reg_no, "S-9");
}

}  // namespace
}  // namespace invoices_test
